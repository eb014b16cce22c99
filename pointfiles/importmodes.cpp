#include "pointfiles/importmodes.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/dao.h"
#include "foundation/pointdb.h"
#include "platform/db/filelocks.h"
#include "pointfiles/pointgrid.h"
#include "runs/heights/geoidtool.h"

#include <QFile>

#include <exception>
#include <memory>

namespace vermalto {

namespace {

const QString kTitel = QStringLiteral("Vermalto");
const QString kDaten = QStringLiteral("Daten");
const QString kTab = QStringLiteral("\t");
const QString kNoMatch = QStringLiteral("-1");

// One run of a mode: the matching database with its table, and the line last read from the file, which
// the failure message shows.
struct ModeRun {
    MainWindowControls& c;
    SharedState& state;
    db::Database AbgleichDatenbank;
    db::Recordset AbgleichRecordset;
    QString line;
};

// The Geograf formats (filter index 1 to 4) separate their fields by runs of blanks: one TAB each.
QString CleanGeografLine(const QString& line) {
    QString cleaned = TrimBlanks(ReplaceAll(line, u"  ", u" ")).toString();
    cleaned.replace(u' ', u'\t');
    return cleaned;
}

bool IsGeografFormat(int filterIndex) {
    return filterIndex >= 1 && filterIndex <= 4;
}

// Preparation steps 3 and 4: a fresh matching database with table "Daten" (id, Zeile), both indexed.
void CreateMatchingDatabase(ModeRun& run) {
    SharedState& state = run.state;
    if (FileExists(state.AbgleichDatenbankPfad)) db::DeleteDatabaseFile(state.AbgleichDatenbankPfad);
    state.AbgleichDatenbankPfad = RequireTempFolder(state) + QStringLiteral("tmp_dao_vermalto_h_") +
                                  DatumZeitStempel() + QStringLiteral(".mdb");
    DAO_CreateDB(run.AbgleichDatenbank, state.AbgleichDatenbankPfad, false);
    DAO_CreatedNewTable(run.AbgleichDatenbank, kDaten, QStringLiteral("id"), dbText);
    DAO_AddField(run.AbgleichDatenbank, kDaten, QStringLiteral("Zeile"), dbText, 0);
    DAO_CreateIndex(run.AbgleichDatenbank, kDaten, QStringLiteral("id"), false, false, QStringLiteral("id"));
    DAO_CreateIndex(run.AbgleichDatenbank, kDaten, QStringLiteral("Zeile"), false, false,
                    QStringLiteral("Zeile"));
}

// Preparation step 8: every line of the working copy as one record of the matching table.
void LoadMatchingTable(ModeRun& run) {
    SharedState& state = run.state;
    QFile file(state.ImportArbeitsDatei);
    if (!file.open(QIODevice::ReadOnly))
        throw Error::Engine(53, QStringLiteral("Datei nicht gefunden: ") + state.ImportArbeitsDatei);
    db::Recordset& matching = run.AbgleichRecordset;
    const int idField = matching.FieldIndex(u"id");
    const int lineField = matching.FieldIndex(u"Zeile");
    const bool clean = IsGeografFormat(run.c.CommonDialog1.filterIndex);
    const QString progressText = QStringLiteral(" Zeilen eingelesen...");
    ChunkedLineReader lines(file);
    QByteArrayView bytes;
    for (int n = 1; lines.Next(bytes); ++n) {
        ZeigeFortschritt(state.progress, n, 0, state.ZeilenAnzahl, true, progressText);
        run.line = FromAnsi(bytes);
        if (clean) run.line = CleanGeografLine(run.line);
        matching.AddNew();
        matching.SetField(idField, GetField(run.line, 1, kTab));
        matching.SetField(lineField, run.line);
        matching.Update();
    }
    file.close();
}

// The preparation that both modes share (steps 3 to 9).
void Prepare(ModeRun& run) {
    MainWindowControls& c = run.c;
    SharedState& state = run.state;
    Services& services = CurrentServices();
    CreateMatchingDatabase(run);
    run.AbgleichRecordset = run.AbgleichDatenbank.OpenTable(kDaten);
    // Creating the matching database closed every database: the point database is opened anew.
    state.PunktDatenbank = db::Database::Open(state.PunktDatenbankPfad);
    state.PunktRecordset = state.PunktDatenbank.OpenTable(kDaten);

    services.DoEvents();
    const int lines = CountFileLines(state.ImportArbeitsDatei, 0);
    state.ZeilenAnzahl = lines > 0 ? lines : 1;
    services.DoEvents();

    c.GridKooDb.SuspendRedraw(true);
    c.GridKooDb.ClearGrid();
    LoadMatchingTable(run);
}

// The end of a mode on the point grid: bound to table "Daten" of the point database (sorted by `orderBy`
// when given) without column set-up, row 1 current, drawn again.
void ShowModeResult(MainWindowControls& c, SharedState& state, const QString& orderBy) {
    c.GridKooDb.BindRowSource(PointGridSource(c, state, orderBy));
    c.GridKooDb.SetCurrentRow(1);
    c.GridKooDb.SuspendRedraw(false);
    c.GridKooDb.RefreshGrid();
}

// The end of both modes: the cursors and the matching database closed. The point database stays open,
// because the point grid reads the table through it.
void CloseMode(ModeRun& run) {
    Attempt([&] { run.AbgleichRecordset.Close(); });
    Attempt([&] {
        run.state.PunktRecordset.Close();
        run.state.PunktRecordset = db::Recordset();
    });
    Attempt([&] { run.AbgleichDatenbank.Close(); });
}

void Fail(ModeRun& run, const QString& description) {
    MainWindowControls& c = run.c;
    SharedState& state = run.state;
    Services& services = CurrentServices();
    services.MsgBox(QStringLiteral("Fehler: ") + description +
                        QStringLiteral(" Bitte prüfen Sie Ihre Daten!") + u'\n' + run.line + u'\n' +
                        QStringLiteral("Abbruch!"),
                    vbCritical | vbOKOnly, kTitel);
    Attempt([&] { StatusSchliessen(c, state.progress); });
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] {
        if (!state.PunktDatenbank.IsOpen())
            state.PunktDatenbank = db::Database::Open(state.PunktDatenbankPfad);
        c.GridKooDb.BindRowSource(PointGridSource(c, state, QString()));
    });
    Attempt([&] { c.GridKooDb.SuspendRedraw(false); });
    Attempt([&] { c.GridKooDb.RefreshGrid(); });
    CloseMode(run);
    Attempt([&] { services.SetWaitCursor(false); });
}

// The frame of both modes: nothing without a chosen file; busy display, preparation, the mode's own steps
// and the end, or the failure path.
template <typename Steps>
void RunMode(MainWindowControls& c, SharedState& state, Steps&& steps) {
    if (!state.ImportDateiGewaehlt) return;
    Services& services = CurrentServices();
    ModeRun run{c, state, {}, {}, {}};
    try {
        services.SetWaitCursor(true);
        c.xpStatusBar1.SetPanelText(9, QString());
        FormVisible(c, false);
        Prepare(run);
        steps(run);
        CloseMode(run);
        FormVisible(c, true);
        services.SetWaitCursor(false);
    } catch (const Error& failure) {
        Fail(run, failure.description());
    } catch (const std::exception& failure) {
        Fail(run, QString::fromLocal8Bit(failure.what()));
    }
}

// A stored point number as the modes compare it: trimmed. A point without a number (null) is a failure.
QString PointKey(const db::Recordset& points, int punktField) {
    return TrimBlanks(points.Field(punktField).toText()).toString();
}

// Field 5 of a line as the overwrite stores it: a number with four decimals, any other text unchanged.
QString HeightText(const QString& field) {
    try {
        return FormatFixed(CDbl(field), 4);
    } catch (const Error&) {
        return field;
    }
}

void OverwriteHeights(ModeRun& run) {
    MainWindowControls& c = run.c;
    SharedState& state = run.state;
    db::Recordset& points = state.PunktRecordset;
    points.MoveFirst();
    const int n = state.ZeilenAnzahl = points.RecordCount();
    const int punktField = points.FieldIndex(u"Punkt");
    const int heightField = points.FieldIndex(u"sZe");
    const QString progressText = QStringLiteral(" Zeilen, Höhen umgerechnet...");
    int overwritten = 0;
    for (int i = 1; i <= n; ++i) {
        ZeigeFortschritt(state.progress, i, 0, n, true, progressText);
        points.Edit();
        const QString key = PointKey(points, punktField);
        if (!key.isEmpty()) {
            const QString line =
                DAO_SeekValue(run.AbgleichRecordset, QStringLiteral("id"), QStringLiteral("Zeile"), key);
            // Every stored line has its text: an empty answer is a failed lookup, not a line.
            if (line != kNoMatch && !line.isEmpty()) {
                ++overwritten;
                points.SetField(heightField, HeightText(GetField(line, 5, kTab)));
            }
        }
        points.Update();
        if (i != n) points.MoveNext();
    }
    // The heights count as overwritten only once they are in the file.
    state.PunktDatenbank.Flush();
    ShowModeResult(c, state, {});
    CurrentServices().MsgBox(
        QStringLiteral("Es wurden ") + NumText(overwritten) + QStringLiteral(" Höhen überschrieben!   "),
        vbInformation | vbOKOnly, kTitel);
}

// The largest id of table "Daten" (0 when it has none).
std::int32_t LargestId(SharedState& state) {
    db::Recordset largest = state.PunktDatenbank.OpenRecordset(QStringLiteral("SELECT max(id) FROM Daten"));
    const db::Value value = largest.Field(0);
    largest.Close();
    return value.isNull() ? 0 : value.toLong();
}

void AppendMissingPoints(ModeRun& run) {
    MainWindowControls& c = run.c;
    SharedState& state = run.state;
    db::Recordset& points = state.PunktRecordset;
    db::Recordset& matching = run.AbgleichRecordset;
    points.MoveFirst();
    const int n = state.ZeilenAnzahl = points.RecordCount();
    const int punktField = points.FieldIndex(u"Punkt");
    // Step 2: one line of the file removed for every stored point of its number.
    const QString searchText = QStringLiteral(" Zeilen suchen, Daten löschen...");
    matching.SetIndex(QStringLiteral("id"));
    for (int i = 1; i <= n; ++i) {
        ZeigeFortschritt(state.progress, i, 0, n, true, searchText);
        if (matching.Seek(u"=", db::Value(PointKey(points, punktField)))) matching.Delete();
        if (i != n) points.MoveNext();
    }
    // Steps 3 and 4: the lines left, in the order of the matching index, appended.
    const int left = state.ZeilenAnzahl = matching.RecordCount();
    if (left > 0) {
        const int lineField = matching.FieldIndex(u"Zeile");
        const int fields[] = {points.FieldIndex(u"C"), points.FieldIndex(u"sYe"), points.FieldIndex(u"sXe"),
                              points.FieldIndex(u"sZe")};
        const int idField = points.FieldIndex(u"id");
        const QString appendText = QStringLiteral(" Zeilen geprüft, Daten anhängen...");
        std::int32_t id = LargestId(state);
        matching.MoveFirst();
        for (int k = 1; k <= left; ++k) {
            ZeigeFortschritt(state.progress, k, 0, left, true, appendText);
            const QString line = matching.Field(lineField).textOrEmpty();
            points.AddNew();
            points.SetField(punktField, AlignedPointNumber(GetField(line, 1, kTab)));
            for (int f = 0; f < 4; ++f)
                points.SetField(fields[f], GetField(line, f + 2, kTab));
            points.SetField(idField, CLng(static_cast<double>(id) + 1));
            ++id;
            points.Update();
            if (k != left) matching.MoveNext();
        }
    }
    // The records count as appended only once they are in the file.
    state.PunktDatenbank.Flush();
    ShowModeResult(c, state, QStringLiteral("Punkt"));
    CurrentServices().MsgBox(
        QStringLiteral("Es wurden ") + NumText(left) + QStringLiteral(" Datensätze angefügt!   "),
        vbInformation | vbOKOnly, kTitel);
}

}  // namespace

void HoehenUeberschreiben(MainWindowControls& controls, SharedState& state) {
    RunMode(controls, state, OverwriteHeights);
}

void DatenAnfuegen(MainWindowControls& controls, SharedState& state) {
    RunMode(controls, state, AppendMissingPoints);
}

}  // namespace vermalto
