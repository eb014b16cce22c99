#include "runs/ntv2/ntv2nodes.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/angles.h"

#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("NTv2");

// The spacing in seconds of arc.
struct Spacing {
    double lat = 0;
    double lon = 0;
};

// The template's two corners: what the RU line copies, the LO number, and the corners in seconds of arc
// (longitude positive east).
struct Corners {
    QString ruNumber, ruLatitude, ruLongitude;
    QString loNumber;
    double south = 0, east = 0, north = 0, west = 0;
};

// A part of the answer that is no number, or none at all, counts as 0.
Spacing ParseSpacing(const QString& answer) {
    Spacing spacing;
    Attempt([&] { spacing.lat = Val(GetField(answer, 1, u";")); });
    Attempt([&] { spacing.lon = Val(GetField(answer, 2, u";")); });
    return spacing;
}

// The first two lines of the template with their fields separated by TAB. A template that holds no TAB at
// all separates its fields by blanks: it is read through a converted copy in which each run of blanks is one
// TAB and a line's leading blanks are gone.
QStringList TemplateLines(const QString& text) {
    const bool tabs = text.contains(u'\t');
    QStringList lines;
    for (const QStringView line : SplitLines(text)) {
        if (lines.size() == 2) break;
        lines << (tabs ? line.toString() : TrimSpaces(line).replace(u' ', u'\t'));
    }
    while (lines.size() < 2)
        lines << QString();
    return lines;
}

QString TemplateField(const QString& line, int n) {
    return GetField(TrimSpaces(line), n, u"\t");
}

// An angle text in seconds of arc; 0 when it cannot be read.
double Seconds(const QString& angle) {
    double seconds = 0;
    Attempt([&] {
        const double value = GradInRad(angle) * 3600 * 180 / kPi;
        if (std::isfinite(value)) seconds = value;
    });
    return seconds;
}

double SecondsToRad(double seconds) {
    return seconds / 3600 / 180 * kPi;
}

Corners ReadTemplate(const QString& path) {
    QString text;
    Attempt([&] { text = ReadFileText(path); });
    const QStringList lines = TemplateLines(text);
    Corners corners;
    corners.ruNumber = TemplateField(lines[0], 1);
    corners.ruLatitude = TemplateField(lines[0], 3);
    corners.ruLongitude = TemplateField(lines[0], 4);
    corners.loNumber = TemplateField(lines[1], 1);
    corners.south = Seconds(corners.ruLatitude);
    corners.east = Seconds(corners.ruLongitude);
    corners.north = Seconds(TemplateField(lines[1], 3));
    corners.west = Seconds(TemplateField(lines[1], 4));
    return corners;
}

// The whole grid steps within an extent; 0 when they cannot be counted. A quotient that misses a whole
// number only by the rounding of the angle conversions still counts that step.
std::int32_t GridSteps(double extent, double spacing) {
    std::int32_t steps = 0;
    Attempt([&] { steps = IntLng(extent / spacing + 1e-9); });
    return steps;
}

// The grid node file, written whole on Commit or not at all.
class NodeFile {
  public:
    explicit NodeFile(const QString& path) : file_(path) {
        if (!OpenForWriting(file_)) Fail();
    }
    void Line(const QString& number, const QString& latitude, const QString& longitude) {
        buffer_ += number;
        buffer_ += QStringLiteral("\t0\t");
        buffer_ += latitude;
        buffer_ += u'\t';
        buffer_ += longitude;
        buffer_ += QStringLiteral("\r\n");
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void Commit() {
        Flush();
        if (!file_.commit()) Fail();
    }

  private:
    static constexpr qsizetype kFlushSize = 256 * 1024;

    void Flush() {
        const QByteArray bytes = ToAnsi(buffer_);
        if (!WriteAll(file_, bytes)) Fail();
        buffer_.clear();
    }
    [[noreturn]] void Fail() const {
        throw Error::Engine(
            75,
            QStringLiteral("Pfad-/Dateizugriffsfehler: %1 (%2)").arg(file_.fileName(), file_.errorString()));
    }

    QSaveFile file_;
    QString buffer_;
};

// Writes the corners and the nodes; returns the number of nodes.
std::int64_t WriteNodeFile(const QString& path, const Corners& corners, const Spacing& spacing,
                           std::int32_t nLat, std::int32_t nLon, ProgressDisplay& progress) {
    NodeFile file(path);
    const QString progressText = QStringLiteral(" Zeilen, Daten erzeugt...");
    std::int64_t k = 0;
    for (std::int64_t i = 0; i <= nLat; ++i) {
        ZeigeFortschritt(progress, static_cast<double>(i), 0, nLat, true, progressText);
        const QString latitude =
            RadInGrad(SecondsToRad(corners.south + static_cast<double>(i) * spacing.lat));
        for (std::int64_t j = 0; j <= nLon; ++j) {
            ++k;
            if (k == 1) {
                file.Line(corners.ruNumber, corners.ruLatitude, corners.ruLongitude);
                file.Line(corners.loNumber, RadInGrad(SecondsToRad(corners.south + nLat * spacing.lat)),
                          RadInGrad(SecondsToRad(corners.east - nLon * spacing.lon)));
            }
            file.Line(NumText(static_cast<double>(k)), latitude,
                      RadInGrad(SecondsToRad(corners.east - static_cast<double>(j) * spacing.lon)));
        }
    }
    file.Commit();
    return k;
}

}  // namespace

void NTv2GitterErzeugen(MainWindowControls& controls, SharedState& state,
                        const std::function<void()>& enterImportRoad) {
    Services& services = CurrentServices();
    FileDialogState& dialog = controls.CommonDialog1;
    dialog.cancelError = true;
    dialog.filter = QStringLiteral("alle (*.*)|*.*|PCBL (*.head)|*.head|");
    dialog.initialFolder = state.VorgabeVerzeichnis;
    dialog.filterIndex = 2;
    if (!services.ShowOpen(dialog)) return;
    if (dialog.fileName.isEmpty()) {
        services.MsgBox(QStringLiteral("Datei mit RU/Süd-Ost und LO/Nord-West \n"
                                       "mit jeweils Nr_Code_Breite_Länge [Grad/Min/Sek] wird verlangt!"),
                        vbInformation, kTitle);
        return;
    }

    state.Antwort = services.InputBox(QStringLiteral("Dateivorlage: mit RU/Süd-Ost und LO/Nord-West \n"
                                                     "Format: Nr_C_Breite_Länge\n\n"
                                                     "Geben Sie bitte den gewünschten Gitterabstand\n"
                                                     "[Breite; Länge] in Sekunden ein: "),
                                      QStringLiteral("Gitterabstand in Sekunden"), QStringLiteral("60; 90"));
    if (state.Antwort.isEmpty()) return;
    const Spacing spacing = ParseSpacing(state.Antwort);
    if (!(spacing.lat > 0) || !(spacing.lon > 0)) {
        services.MsgBox(
            QStringLiteral("Der Gitterabstand muss in Breite und Länge größer als 0 sein! Abbruch!"),
            vbCritical, kTitle);
        return;
    }

    services.SetWaitCursor(true);
    FormVisible(controls, false);
    services.DoEvents();
    const Corners corners = ReadTemplate(dialog.fileName);
    const std::int32_t nLat = GridSteps(corners.north - corners.south, spacing.lat);
    const std::int32_t nLon = GridSteps(corners.east - corners.west, spacing.lon);

    state.progress.LoadFormStatus().Show();
    const QString name = QStringLiteral("NTv2_") + NumText(spacing.lat) + u'x' + NumText(spacing.lon) + u'_' +
                         DatumZeitStempel() + QStringLiteral(".bl");
    const QString path = QDir::current().filePath(name);
    std::optional<std::int64_t> nodes;
    try {
        nodes = WriteNodeFile(path, corners, spacing, nLat, nLon, state.progress);
    } catch (const std::exception&) {
        nodes.reset();
    }
    state.progress.UnloadFormStatus();
    FormVisible(controls, true);
    services.SetWaitCursor(false);

    if (!nodes) {
        services.MsgBox(QStringLiteral("Die Datei \"") + name +
                            QStringLiteral("\" konnte nicht geschrieben werden! Abbruch!"),
                        vbCritical, kTitle);
        return;
    }
    services.MsgBox(NumText(static_cast<double>(nLat) + 1) + u'/' + NumText(static_cast<double>(nLon) + 1) +
                        u'-' + NumText(static_cast<double>(*nodes)) +
                        QStringLiteral(" geographische Koordinaten im Gitterabstand:\r\nBreite: ") +
                        NumText(spacing.lat) + QStringLiteral(", Länge: ") + NumText(spacing.lon) +
                        QStringLiteral(" nach \"") + name + QStringLiteral("\" ausgegeben."),
                    vbInformation, kTitle);

    state.ImportDatei = path;
    dialog.filterIndex = 4;
    enterImportRoad();
}

}  // namespace vermalto
