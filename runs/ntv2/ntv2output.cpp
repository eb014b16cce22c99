/*
 * Writes the NTv2 ASCII grid file from table "Daten" after the nodes have been transformed.
 * NTv2GsaAusgeben checks for data and a target latitude, asks for the spacing and the start
 * system, and reads that system's axes and ETRS89's from the GridKoordSys grid. AssembleFile then
 * reads the two corners, checks the node count against them and builds the whole text in memory.
 * The file is written only after assembly succeeds, so a refusal leaves no file. The recordset is
 * the shared state.PunktRecordset, so it stays open on "Daten" for later steps.
 */
#include "runs/ntv2/ntv2output.h"

#include "base/codec.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"

#include <QDir>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("NTv2");
const QString kCrLf = QStringLiteral("\r\n");
// Used twice: as the SYSTEM_T text and as the Systemname whose row supplies MAJOR_T and MINOR_T.
const QString kEtrs89 = QStringLiteral("ETRS89");

// The header values of the one sub-grid that come from the coordinate-system table.
struct GsaSystems {
    QString systemF;  // also the sub-grid's name
    double majorF = 0;
    double minorF = 0;
    double majorT = 0;
    double minorT = 0;
};

// The spacing as typed, in seconds.
struct Spacing {
    double lat = 0;
    double lon = 0;
};

// The texts of the width masks: longer texts stay whole.
QString RightIn(const QString& text, int width) {
    return text.rightJustified(width, u' ');
}
QString LeftIn(const QString& text, int width) {
    return text.leftJustified(width, u' ');
}

// The lenient reader for the corners and the start seconds; target seconds go through NumberIn so
// a node without them can be named and refused.
double LeadingNumber(const db::Recordset& records, int field) {
    return Val(records.Field(field).textOrEmpty());
}

// A strict number of the field, or nothing for an empty field or one that is no number.
std::optional<double> NumberIn(const db::Recordset& records, int field) {
    try {
        // CDbl throws on text that is no number; catching it turns that into an empty result
        // instead of a failed run.
        return CDbl(records.Field(field).textOrEmpty());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Step 3's guard: data in the grid and a target latitude on the first record.
bool HasTransformedData(MainWindowControls& controls, db::Recordset& records) {
    try {
        // Checked before MoveFirst, so a recordset left empty after a failed open returns false
        // instead of failing on the cursor.
        if (controls.GridKooDb.RowCount() == 0 || records.RecordCount() == 0) return false;
        records.MoveFirst();
        // The first record in "id" order is the RU corner; a target latitude of 0 there means the
        // transformation has not run.
        return Val(records.Field(u"BgDezSekZiel").textOrEmpty()) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Finds the start system by its exact Systemname, and ETRS89's axes. Empty systemF: no row matched.
// The answer "RD40/83" is written under its grid name "RD-83"; the replaced answer is compared from then on.
GsaSystems LookUpSystems(const Grid& grid, QString& answer) {
    GsaSystems systems;
    const QString name = QStringLiteral("Systemname");
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // Rows are 1-based and the loop never stops early, so if several rows match, the last one's
    // axes win. Both names are checked on every row, which lets one row serve as both start and
    // target.
    for (int row = 1; row <= grid.RowCount(); ++row) {
        const QString systemname = grid.CellText(row, name);
        if (systemname == answer) {
            if (answer == u"RD40/83") answer = QStringLiteral("RD-83");
            systems.systemF = answer;
            systems.majorF = Val(grid.CellText(row, a));
            systems.minorF = Val(grid.CellText(row, b));
        }
        if (systemname == kEtrs89) {
            systems.majorT = Val(grid.CellText(row, a));
            systems.minorT = Val(grid.CellText(row, b));
        }
    }
    return systems;
}

// The node count that the corners and the spacing give, rounded per axis as the interpolation does; 0 when
// it cannot be formed.
std::int64_t ExpectedNodeCount(double sLat, double nLat, double eLong, double wLong, const Spacing& spacing) {
    try {
        // Example: S = 180000, N = 183600, dLat = 60 gives 3600 / 60 + 0.5 = 60.5, so 60 + 1 = 61
        // rows. With E = 36000 and W = 32400 east, eLong = −36000 and wLong = −32400, so 3600 / 90
        // + 0.5 gives 40 + 1 = 41 columns and 2501 nodes.
        const std::int64_t rows = IntLng((nLat - sLat) / spacing.lat + 0.5) + 1;
        const std::int64_t columns = IntLng((wLong - eLong) / spacing.lon + 0.5) + 1;
        // A negative extent gives 0 or fewer rows or columns; 0 is then returned instead of a
        // product whose sign could be misleading.
        return rows > 0 && columns > 0 ? rows * columns : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Walks the records in "id" order and assembles the whole file. Returns the reason to refuse, or the empty
// text when `file` holds the text to write.
QString AssembleFile(db::Recordset& records, const GsaSystems& systems, const Spacing& spacing,
                     const QString& date, QString& file) {
    const int bg = records.FieldIndex(u"BgDezSek");
    const int lg = records.FieldIndex(u"LgDezSek");
    const int bgZiel = records.FieldIndex(u"BgDezSekZiel");
    const int lgZiel = records.FieldIndex(u"LgDezSekZiel");
    const int punkt = records.FieldIndex(u"Punkt");
    const int n = records.RecordCount();
    // Every record after the two corners is a node; the caller refuses fewer than three records,
    // so this is at least 1.
    const std::int64_t nodes = n - 2;

    records.MoveFirst();
    const double sLat = LeadingNumber(records, bg);
    // Negated because the table stores longitude positive east and NTv2 stores it positive west.
    const double eLong = -LeadingNumber(records, lg);
    records.MoveNext();
    const double nLat = LeadingNumber(records, bg);
    const double wLong = -LeadingNumber(records, lg);
    const std::int64_t expected = ExpectedNodeCount(sLat, nLat, eLong, wLong, spacing);
    // The refusal comes before any text is built, so `file` is still empty.
    if (expected != nodes)
        return QStringLiteral("Die Anzahl der Gitterpunkte (") + NumText(static_cast<double>(nodes)) +
               QStringLiteral(") passt nicht zu den Grenzen und dem Gitterabstand (") +
               NumText(static_cast<double>(expected)) + QStringLiteral(")! Abbruch!");

    const QString axisMask = QStringLiteral("0.000");
    // NUM_OREC counts the 11 overview lines (NUM_OREC to MINOR_T) and NUM_SREC the 11 sub-grid
    // lines (SUB_NAME to GS_COUNT); adding or removing a line means changing these counts.
    const QStringList header{
        QStringLiteral("NUM_OREC 11"),
        QStringLiteral("NUM_SREC 11"),
        QStringLiteral("NUM_FILE  1"),
        QStringLiteral("GS_TYPE SECONDS "),
        QStringLiteral("VERSION NTv2.0  "),
        QStringLiteral("SYSTEM_F") + LeftIn(systems.systemF, 8),
        QStringLiteral("SYSTEM_T") + LeftIn(kEtrs89, 8),
        QStringLiteral("MAJOR_F") + RightIn(FormatMask(systems.majorF, axisMask), 13),
        QStringLiteral("MINOR_F") + RightIn(FormatMask(systems.minorF, axisMask), 13),
        QStringLiteral("MAJOR_T") + RightIn(FormatMask(systems.majorT, axisMask), 13),
        QStringLiteral("MINOR_T") + RightIn(FormatMask(systems.minorT, axisMask), 13),
        QStringLiteral("SUB_NAME") + LeftIn(systems.systemF, 8),
        QStringLiteral("PARENT  NONE    "),
        QStringLiteral("CREATED ") + date,
        QStringLiteral("UPDATED ") + date,
        QStringLiteral("S_LAT   ") + RightIn(FormatFixed(sLat, 6), 15),
        QStringLiteral("N_LAT   ") + RightIn(FormatFixed(nLat, 6), 15),
        QStringLiteral("E_LONG  ") + RightIn(FormatFixed(eLong, 6), 15),
        QStringLiteral("W_LONG  ") + RightIn(FormatFixed(wLong, 6), 15),
        QStringLiteral("LAT_INC ") + RightIn(NumText(spacing.lat), 15),
        QStringLiteral("LONG_INC") + RightIn(NumText(spacing.lon), 15),
        QStringLiteral("GS_COUNT") + RightIn(NumText(static_cast<double>(nodes)), 6),
    };
    // From here on `file` holds partial text; after a later refusal the caller throws it away.
    file = header.join(kCrLf) + kCrLf;
    // A node line is about 45 characters.
    file.reserve(file.size() + nodes * 48 + 64);

    // Both accuracy columns are always written as zero.
    const QString accuracies = QStringLiteral("  0.000000  0.000000");
    for (std::int64_t i = 0; i < nodes; ++i) {
        // The first call moves from the LO corner to node 1, so node i is read from the record
        // with id i + 3.
        records.MoveNext();
        const std::optional<double> latTarget = NumberIn(records, bgZiel);
        const std::optional<double> lonTarget = NumberIn(records, lgZiel);
        if (!latTarget || !lonTarget)
            return QStringLiteral("Gitterpunkt ") +
                   TrimBlanks(records.Field(punkt).textOrEmpty()).toString() +
                   QStringLiteral(" ohne Zielkoordinaten! Abbruch!");
        // Latitude shifts positive north, longitude shifts positive west.
        const double dLat = *latTarget - LeadingNumber(records, bg);
        // Example: start 36000.5, target 36001.2 east gives −0.7, because the target lies further
        // east.
        const double dLon = LeadingNumber(records, lg) - *lonTarget;
        file += u' ';
        file += FormatFixed(dLat, 6);
        file += QStringLiteral("  ");
        file += FormatFixed(dLon, 6);
        file += accuracies;
        file += kCrLf;
    }
    // "END" padded to 40 characters.
    file += QStringLiteral("END") + QString(37, u' ') + kCrLf;
    return {};
}

}  // namespace

void NTv2GsaAusgeben(MainWindowControls& controls, SharedState& state) {
    Services& services = CurrentServices();
    // A reference, so the assignments below replace the shared cursor itself.
    db::Recordset& records = state.PunktRecordset;
    try {
        records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.SetIndex(QStringLiteral("id"));
    } catch (const std::exception&) {
        // An empty recordset makes the guard below report missing data instead of ending the run
        // with an exception.
        records = {};
    }

    if (!HasTransformedData(controls, records)) {
        services.MsgBox(QStringLiteral("Keine Daten gefunden! Führen Sie bitte zuerst die gewünschte "
                                       "Transformation durch! Abbruch!"),
                        vbCritical, kTitle);
        return;
    }
    // Two records are only the corners, with no node between them.
    if (records.RecordCount() < 3) {
        services.MsgBox(QStringLiteral("Keine Gitterpunkte gefunden! Abbruch!"), vbCritical, kTitle);
        return;
    }

    state.Antwort = services.InputBox(QStringLiteral("Geben Sie bitte den festgelegten Gitterabstand\n"
                                                     "[Breite; Länge] in Sekunden ein: "),
                                      QStringLiteral("Gitterabstand in Sekunden"), QStringLiteral("60; 90"));
    // An empty answer is treated as a cancel, whether the box was cancelled or the field was
    // cleared.
    if (state.Antwort.isEmpty()) return;
    Spacing spacing;
    try {
        // Example: "60; 90" gives lat 60 and lon 90.
        spacing = {Val(GetField(state.Antwort, 1, u";")), Val(GetField(state.Antwort, 2, u";"))};
    } catch (const std::exception&) {
        spacing = {};
    }
    // Written as a negated comparison so that NaN is refused as well.
    if (!(spacing.lat > 0) || !(spacing.lon > 0)) {
        services.MsgBox(
            QStringLiteral("Der Gitterabstand muss in Breite und Länge größer als 0 sein! Abbruch!"),
            vbCritical, kTitle);
        return;
    }

    state.Antwort =
        services.InputBox(QStringLiteral("Geben Sie bitte das Startsystem vor:\nRD40/83, GK42/83: "),
                          QStringLiteral("Zielsystem ETRS89"), QStringLiteral("RD40/83"));
    const GsaSystems systems = LookUpSystems(controls.GridKoordSys, state.Antwort);
    // An unknown system ends without a message; state.Antwort keeps the answer, renamed if it was
    // RD40/83.
    if (systems.systemF.isEmpty()) return;

    services.SetWaitCursor(true);
    FormVisible(controls, false);
    services.DoEvents();
    controls.GridKooDb.SuspendRedraw(true);
    services.DoEvents();

    QString file;
    QString refusal;
    try {
        // The dd-MM-yy date fills the 8-character value of CREATED and UPDATED.
        refusal = AssembleFile(records, systems, spacing, services.Now().date().toString(u"dd-MM-yy"), file);
    } catch (const std::exception& failure) {
        // Any failure during assembly becomes a refusal message, so the window is still restored
        // below.
        refusal = QString::fromUtf8(failure.what()) + QStringLiteral(" Abbruch!");
    }

    // The grid and the form are restored on both the success and the refusal path, before any
    // message is shown.
    controls.GridKooDb.SuspendRedraw(false);
    controls.GridKooDb.RefreshGrid();
    FormVisible(controls, true);
    services.SetWaitCursor(false);

    if (!refusal.isEmpty()) {
        services.MsgBox(refusal, vbCritical, kTitle);
        return;
    }
    // Windows-1252 with CR LF, written into the process's current folder only after the whole text
    // has been assembled.
    if (!WriteAnsiFile(QDir::current().filePath(kNTv2GsaDatei), file)) {
        services.MsgBox(QStringLiteral("Die Datei \"") + kNTv2GsaDatei +
                            QStringLiteral("\" konnte nicht geschrieben werden! Abbruch!"),
                        vbCritical, kTitle);
        return;
    }
    services.MsgBox(
        QStringLiteral("Prüfen Sie bitte die Kopf-Daten (Koordinatensystem, Parameter, etc.)!   ") + kCrLf +
            QStringLiteral("Daten nach \"") + kNTv2GsaDatei + QStringLiteral("\" ausgegeben!"),
        vbInformation, kTitle);
}

}  // namespace vermalto
