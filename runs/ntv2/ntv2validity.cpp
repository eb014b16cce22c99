#include "runs/ntv2/ntv2validity.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "runs/heights/geoidtool.h"
#include "runs/ntv2/ntv2file.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("NTv2-Export");

// The number of lines as GsaFile reads them: a line ends at CR LF, at CR or at LF, and a last line without
// a line end counts too. Counted in blocks, so the grid file is not held twice.
int CountGridLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error::Engine(53, QStringLiteral("Datei nicht gefunden: %1").arg(path));
    std::int64_t lineEnds = 0;
    char previous = '\n';
    QByteArray block;
    block.resize(64 * 1024);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) throw Error::Engine(57, QStringLiteral("Lesefehler: %1").arg(path));
        if (got == 0) break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = block[i];
            if (c == '\r' || (c == '\n' && previous != '\r')) ++lineEnds;
            previous = c;
        }
    }
    const bool openLastLine = previous != '\n' && previous != '\r';
    return FixLng(static_cast<double>(lineEnds + (openLastLine ? 1 : 0)));
}

// An output file replaced by the export and written line by line (CR LF, Windows-1252); closed when it
// goes out of scope, also on a failure.
class OutputFile {
  public:
    explicit OutputFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error::Engine(75, QStringLiteral("Pfad-/Dateizugriffsfehler: %1").arg(path));
    }
    void WriteLine(const QString& line) {
        const QByteArray bytes = ToAnsi(line + QStringLiteral("\r\n"));
        if (file_.write(bytes) != bytes.size())
            throw Error::Engine(57, QStringLiteral("Schreibfehler: %1").arg(file_.fileName()));
    }

  private:
    QFile file_;
};

// The rest of a sub-grid header after its SUB_NAME line. A line that lacks its key leaves the field as it
// was; the increments and longitudes are kept as absolute values, the latitudes with their signs.
void ReadSubGridHeader(GsaFile& grid, NTv2Kopf& kopf) {
    for (int i = 0; i < 3; ++i)
        grid.ReadLine();  // PARENT, CREATED, UPDATED
    const auto take = [&grid](QStringView key, double& field, bool absolute) {
        const QString line = grid.ReadLine();
        if (!line.contains(key)) return;
        const double value = Val(GsaHeaderValue(line, key));
        field = absolute ? std::abs(value) : value;
    };
    take(u"S_LAT", kopf.S_LAT, false);
    take(u"N_LAT", kopf.N_LAT, false);
    take(u"E_LONG", kopf.E_LONG, true);
    take(u"W_LONG", kopf.W_LONG, true);
    take(u"LAT_INC", kopf.LAT_INC, true);
    take(u"LONG_INC", kopf.LONG_INC, true);
}

// The steps of one side of the border: its count of increments when that is whole (up to rounding noise),
// else the next whole number above it, the last step then being shorter. Beyond 32 bits: Overflow.
std::int32_t SideSteps(double count) {
    const double nearest = std::round(count);
    const bool whole = std::abs(count - nearest) <= 1e-9 * std::max(1.0, nearest);
    return CLng(whole ? nearest : std::ceil(count));
}

// Step j of `steps` along a side from `from` to `to`; the last step lands exactly on `to`.
double Along(double from, double to, double increment, std::int32_t j, std::int32_t steps) {
    if (j == steps) return to;
    return to >= from ? from + j * increment : from - j * increment;
}

// The ring of one sub-grid: its point lines and segment lines, the point number running from 1.
class Ring {
  public:
    Ring(OutputFile& points, OutputFile& lines, const QString& name, int subGrid)
        : points_(points), lines_(lines), name_(name), subGrid_(NumText(subGrid)) {}

    std::int32_t Number() const { return number_; }
    void Point(double latitude, double longitude) {
        points_.WriteLine(name_ + NumText(number_) + u' ' + subGrid_ + u' ' + NumText(latitude) + u' ' +
                          NumText(longitude));
    }
    void SegmentToNext() { Segment(number_ + 1); }
    void ClosingSegment() { Segment(1); }

  private:
    void Segment(std::int32_t to) {
        lines_.WriteLine(QStringLiteral("1 ( ") + name_ + NumText(number_) + u' ' + name_ + NumText(to) +
                         QStringLiteral(" )"));
        ++number_;
    }

    OutputFile& points_;
    OutputFile& lines_;
    const QString name_;
    const QString subGrid_;
    std::int32_t number_ = 1;
};

// The border walk: west side north to south, south side west to east, east side south to north, each
// ending on its corner without a segment; the north side east to west stops one step short of the north-west
// corner and closes the ring to point 1.
void WalkBorder(const NTv2Kopf& kopf, Ring& ring) {
    const double north = std::abs(kopf.N_LAT);
    const double south = std::abs(kopf.S_LAT);
    const double west = kopf.W_LONG;
    const double east = kopf.E_LONG;
    const std::int32_t rows = SideSteps(std::abs(south - north) / kopf.LAT_INC);
    const std::int32_t columns = SideSteps(std::abs(east - west) / kopf.LONG_INC);

    for (std::int32_t j = 0; j <= rows; ++j) {
        ring.Point(Along(north, south, kopf.LAT_INC, j, rows), west);
        if (j < rows) ring.SegmentToNext();
    }
    for (std::int32_t j = 0; j <= columns; ++j) {
        ring.Point(south, Along(west, east, kopf.LONG_INC, j, columns));
        if (j < columns) ring.SegmentToNext();
    }
    for (std::int32_t j = 0; j <= rows; ++j) {
        ring.Point(Along(south, north, kopf.LAT_INC, j, rows), east);
        if (j < rows) ring.SegmentToNext();
    }
    for (std::int32_t j = 0; j < columns; ++j) {
        ring.Point(north, Along(east, west, kopf.LONG_INC, j, columns));
        if (j < columns - 1)
            ring.SegmentToNext();
        else
            ring.ClosingSegment();
    }
    // A sub-grid of one column has no north side: its east side ended where point 1 stands.
    if (columns == 0 && ring.Number() > 1) ring.ClosingSegment();
}

QString ProgressText(int subGrid) {
    return QStringLiteral(" Zeilen, ") + NumText(subGrid) + QStringLiteral(".Block ...");
}

// Reads the grid file once and writes the rings of all sub-grids. Returns the message that ends the export
// at a sub-grid without increment, or the empty text; other failures throw.
QString ExportRings(SharedState& state, const QString& gridPath) {
    const int total = CountGridLines(gridPath);
    state.progress.LoadFormStatus().Show();

    GsaFile grid(gridPath);
    OutputFile points(gridPath + kNTv2UmringPunkte);
    OutputFile lines(gridPath + kNTv2UmringLinien);

    NTv2Kopf kopf;
    int subGrid = 0;
    QString progressText = ProgressText(subGrid);
    while (!grid.AtEnd()) {
        const QString line = grid.ReadLine();
        ZeigeFortschritt(state.progress, grid.LineNumber(), 0, total, true, progressText);
        if (!line.contains(u"SUB_NAME")) continue;

        ++subGrid;
        progressText = ProgressText(subGrid);
        ZeigeFortschritt(state.progress, grid.LineNumber(), 0, total, true, progressText);
        kopf.SUB_NAME = GetField(line, 2, u"SUB_NAME");
        ReadSubGridHeader(grid, kopf);
        if (kopf.LAT_INC == 0 || kopf.LONG_INC == 0)
            return QStringLiteral("Das Teilgitter \"") + kopf.SUB_NAME +
                   QStringLiteral("\" hat die Schrittweite 0 (LAT_INC oder LONG_INC)! Abbruch!");
        Ring ring(points, lines, kopf.SUB_NAME, subGrid);
        WalkBorder(kopf, ring);
    }
    return {};
}

// The grid file a catalogue cell names in the data folder.
QString GridFilePath(const SharedState& state, const QString& trafosatz) {
    const QString found = FindDataFile(state.DatenVerzeichnis, trafosatz);
    return found.isEmpty() ? state.DatenVerzeichnis + trafosatz : found;
}

}  // namespace

void NTv2GeltungsbereichExportieren(MainWindowControls& controls, SharedState& state) {
    Services& services = CurrentServices();
    const Grid& catalogue = controls.GridNTv2Sys;
    const int row = catalogue.CurrentRow();
    if (row == 0) return;

    controls.sevTabStrip1.SelectTab(4);
    services.DoEvents();
    const QString trafosatz = QStringLiteral("Trafosatz");
    const QString question =
        QStringLiteral(
            "Auswahl NTv2-Gitter mittels Ntv2-Tab. Möchten Sie die Geltungsbereiche der NTv2-Datei \"") +
        catalogue.CellText(row, trafosatz) + QStringLiteral("\" exportieren?   ");
    if (services.MsgBox(question, vbQuestion | vbYesNo, kTitle) != vbYes) return;

    services.SetWaitCursor(true);
    QString refusal;
    try {
        refusal = ExportRings(state, GridFilePath(state, catalogue.CellText(row, trafosatz)));
    } catch (const std::exception&) {
        // A failing step ends the export without a message; what was written stays in the two files.
    }
    services.SetWaitCursor(false);
    state.progress.UnloadFormStatus();
    if (!refusal.isEmpty()) services.MsgBox(refusal, vbCritical, kTitle);
}

}  // namespace vermalto
