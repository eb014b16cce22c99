#include "pointfiles/pointedit.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "geodesy/projection.h"
#include "platform/db/database.h"
#include "platform/db/filelocks.h"
#include "platform/grid/dbrowsource.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importcompletion.h"
#include "pointfiles/importrecords.h"
#include "runs/heights/geoidheights.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace vermalto {

namespace {

using namespace daten;

const QString kDaten = QStringLiteral("Daten");
const QString kGeographic = QStringLiteral("geographisch");
constexpr QChar kDegree = u'°';

constexpr std::uint64_t Bit(int field) {
    return std::uint64_t{1} << field;
}

// The fields that give a line its coordinates, fields 3 to 5 of the line, for the import's choices.
std::array<int, 3> LineCoordinateFields(const LoadedImport& import) {
    switch (import.kind) {
        case 0:
            return {kSYe, kSXe, kSZe};
        case 1:
            return {kSXz, kSYz, kSZz};
        default:
            break;
    }
    // WGS1984 keeps no projected fields: the height read stays in the ellipsoidal height alone.
    const int height = import.start.Ellipsoidname == u"WGS1984" ? kSHg : kSZe;
    switch (import.notation) {
        case 1:
            return {kBgDez, kLgDez, height};
        case 3:
            return {kBgDezSek, kLgDezSek, height};
        default:
            return {kSBg, kSLg, height};
    }
}

bool IsHeight(int field) {
    return field == kSZe || field == kSHg;
}

bool IsVarnel(const LoadedImport& import) {
    return import.kind == 2 && import.filterIndex == kFormatVarnel;
}

// --- what a text must be ---

bool IsNumber(QStringView text) {
    try {
        CDbl(text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// One to three numbers, degrees, minutes and seconds, each behind "°", "'", a double quote or blanks.
bool IsAngleText(QStringView text) {
    QString plain = text.toString();
    for (const QChar sign : {kDegree, QChar(u'\''), QChar(u'"')})
        plain.replace(sign, u' ');
    const QStringList parts = plain.split(u' ', Qt::SkipEmptyParts);
    return !parts.isEmpty() && parts.size() <= 3 &&
           std::all_of(parts.begin(), parts.end(), [](const QString& part) { return IsNumber(part); });
}

// Whether the import reads `text` as the value of input field `field`; the hemisphere letters it removes
// are allowed, and an empty height, which it takes as the approximate height.
bool ReadsAsValue(const LoadedImport& import, int field, QStringView text) {
    if (IsHeight(field) && TrimBlanks(text).isEmpty()) return true;
    if (import.kind != 2 || IsHeight(field)) return IsNumber(text);
    const bool latitude = field == kSBg || field == kBgDez || field == kBgDezSek;
    QString angle = latitude ? LatitudeText(text) : LongitudeText(text);
    switch (import.notation) {
        case 1:
            return IsNumber(angle.remove(kDegree));
        case 3:
            return IsNumber(angle);
        default:
            return IsAngleText(angle);
    }
}

// The form a value of the field is expected in, as the refusal names it.
QString ExpectedForm(const LoadedImport& import, int field) {
    const QString point = QStringLiteral(" mit Punkt als Dezimaltrenner");
    if (field == kSYe) {
        const bool utm = import.start.Ellipsoidname == u"GRS1980";
        return QStringLiteral("ein Rechtswert in Metern") + point +
               (utm ? QStringLiteral(" und mit Zonenziffer, z. B. 32500123.456 oder 2500123.456")
                    : QStringLiteral(" und mit Streifenziffer, z. B. 4500123.456"));
    }
    if (field == kSXe)
        return QStringLiteral("ein Hochwert in Metern") + point + QStringLiteral(", z. B. 5650123.456");
    if (IsHeight(field))
        return QStringLiteral("eine Höhe in Metern") + point +
               QStringLiteral(", z. B. 123.456 (leer: die Näherungshöhe)");
    if (field == kSXz || field == kSYz || field == kSZz)
        return QStringLiteral("eine geozentrische Koordinate in Metern") + point +
               QStringLiteral(", z. B. 3800000.000");
    if (field == kBgDez || field == kLgDez)
        return QStringLiteral("ein Winkel in Dezimalgrad") + point + QStringLiteral(", z. B. 51.504200");
    if (field == kBgDezSek || field == kLgDezSek)
        return QStringLiteral("ein Winkel in Bogensekunden") + point + QStringLiteral(", z. B. 185415.12345");
    return QStringLiteral(
        "ein Winkel in Grad, Minuten und Sekunden, z. B. 51°30'15.12345\" oder 51 30 15.12345");
}

QString CellCaption(int field) {
    const QString name = kDatenFields[static_cast<std::size_t>(field)].name.toString();
    for (const PointGridColumn& column : PointGridColumns())
        if (column.key == name) return column.caption;
    return name;
}

QString Refusal(const LoadedImport& import, int field, const QString& text) {
    return CellCaption(field) + QStringLiteral(": \"") + text + u'"' +
           QStringLiteral(" ist kein gültiger Wert. Erwartet wird ") + ExpectedForm(import, field) + u'.';
}

// --- reading the line again ---

// The branches name a line they cannot read in message boxes and ask for a missing zone digit; for an
// edit, such a line is refused with one message of its own instead.
class QuietServices : public Services {
  public:
    explicit QuietServices(Services& outer) : outer_(outer) {}

    bool Refused() const { return refused_; }

    int MsgBox(const QString&, int buttons, const QString&) override {
        refused_ = true;
        return FirstButtonAnswer(buttons);
    }
    QString InputBox(const QString&, const QString&, const QString&) override {
        refused_ = true;
        return {};
    }
    bool ShowOpen(FileDialogState& dialog) override { return outer_.ShowOpen(dialog); }
    bool ShowSave(FileDialogState& dialog) override { return outer_.ShowSave(dialog); }
    int ShowPopupMenu(const std::vector<MenuEntry>& entries) override {
        return outer_.ShowPopupMenu(entries);
    }
    bool OpenUrl(const QString& url) override { return outer_.OpenUrl(url); }
    bool OpenDocument(const QString& path) override { return outer_.OpenDocument(path); }
    ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                             const QString& workingFolder, int timeoutMs) override {
        return outer_.RunAndWait(program, arguments, workingFolder, timeoutMs);
    }
    void DoEvents() override { outer_.DoEvents(); }
    void SetWaitCursor(bool on) override { outer_.SetWaitCursor(on); }
    QDateTime Now() override { return outer_.Now(); }

  private:
    Services& outer_;
    bool refused_ = false;
};

// The start system, zone digit, notation and geoid choice of the import, lent to the shared state for the
// steps of the import that read them there; the state gets its own values back at the end.
class LentImportChoices {
  public:
    LentImportChoices(SharedState& state, std::int32_t zone, double falseEasting)
        : state_(state),
          start_(state.EllipsoidDatenA),
          meridiankennziffer_(state.StartMKZ),
          notation_(state.GeoEingabeFormat),
          lines_(state.ZeilenAnzahl),
          geoidReady_(state.GeoidBereit),
          geoidApp_(state.GeoidApp),
          geoidName_(state.GeoidName),
          geoidModelFile_(state.GeoidModellDatei) {
        const LoadedImport& import = state.PunktImport;
        state.EllipsoidDatenA = import.start;
        // Where the zone rules give no zone, the import kept the previous record's: this record's own.
        state.EllipsoidDatenA.Zone = zone;
        state.EllipsoidDatenA.EllipsKO = falseEasting;
        state.StartMKZ = import.meridiankennziffer;
        // Degrees and decimal minutes are kept only as angle texts, which are read as they stand.
        state.GeoEingabeFormat = import.notation == 2 ? 0 : import.notation;
        state.GeoidBereit = import.geoidReady;
        state.GeoidApp = import.geoidApp;
        state.GeoidName = import.geoidName;
        state.GeoidModellDatei = import.geoidModelFile;
    }
    ~LentImportChoices() {
        state_.EllipsoidDatenA = start_;
        state_.StartMKZ = meridiankennziffer_;
        state_.GeoEingabeFormat = notation_;
        state_.ZeilenAnzahl = lines_;
        state_.GeoidBereit = geoidReady_;
        state_.GeoidApp = geoidApp_;
        state_.GeoidName = geoidName_;
        state_.GeoidModellDatei = geoidModelFile_;
    }
    LentImportChoices(const LentImportChoices&) = delete;
    LentImportChoices& operator=(const LentImportChoices&) = delete;

  private:
    SharedState& state_;
    EllipsoidDaten start_;
    std::int32_t meridiankennziffer_;
    std::int32_t notation_;
    std::int32_t lines_;
    bool geoidReady_;
    QString geoidApp_;
    QString geoidName_;
    QString geoidModelFile_;
};

// The record's line as the import's clean-up leaves it: point number, code and the three coordinates,
// separated by TAB, with the edit in place.
QString EditedLine(const LoadedImport& import, const QStringList& values, int field, const QString& text) {
    QStringList line{values.value(kPunkt), IsVarnel(import) ? QString() : values.value(kC)};
    for (const int coordinate : LineCoordinateFields(import))
        line << (coordinate == field ? text : values.value(coordinate));
    QString joined = line.join(u'\t');
    MergeAngleSigns(joined);
    return joined;
}

// Runs the branch of the import's start kind over the line. False when the import would stop at it.
bool ReadLineAgain(MainWindowControls& controls, SharedState& state, const QString& line, const QString& raw,
                   ImportRecord& record) {
    const LoadedImport& import = state.PunktImport;
    const EllipsoidDaten& a = state.EllipsoidDatenA;
    const MeridianCoefficients k = MeridianbogenKoeffizienten(a.A, a.E);
    RecordBranches branches(controls, state, k);
    branches.UseApproximateHeight(import.approximateHeight);
    TabFields fields;
    fields.Split(line);
    const ImportLine importLine{line, raw, fields, import.filterIndex};
    record.Clear();
    QuietServices quiet(CurrentServices());
    const ServicesScope scope(quiet);
    try {
        BranchResult result = BranchResult::StopReading;
        switch (import.kind) {
            case 0:
                result = branches.Projected(importLine, record);
                break;
            case 1:
                result = branches.Geocentric(importLine, record);
                break;
            case 2:
                result = branches.Geographic(importLine, record);
                break;
            default:
                return false;
        }
        return result == BranchResult::Complete && !quiet.Refused();
    } catch (const Error&) {
        return false;
    }
}

// --- the undulation of one point ---

// A table of its own in the temporary folder, removed with this object.
class ScratchTable {
  public:
    explicit ScratchTable(const QString& folder) {
        path_ = CreatePointDatabaseFile(folder, QStringLiteral("e_") + DatumZeitStempel(), database_);
    }
    ~ScratchTable() {
        Attempt([&] { database_.Close(); });
        Attempt([&] { db::DeleteDatabaseFile(path_); });
    }
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;
    db::Database& Database() { return database_; }

  private:
    db::Database database_;
    QString path_;
};

// The undulation at a stored position from the geoid tool (kNoUndulation when it gave none), asked as the
// import asks it for every record.
double UndulationAt(MainWindowControls& controls, SharedState& state, std::string_view radBg,
                    std::string_view radLg) {
    const bool progressShown = state.progress.LoadedFormStatus() != nullptr;
    ScratchTable scratch(state.TempVerzeichnis);
    db::Database& database = scratch.Database();
    database.CreateTable(kDaten, {QStringLiteral("radBg")});
    database.AddField(kDaten, {QStringLiteral("radLg")});
    database.AddField(kDaten, {QStringLiteral("Geoidundulation")});
    {
        db::TableAppend append =
            database.AppendTo(kDaten, {QStringLiteral("radBg"), QStringLiteral("radLg")});
        append.SetText(0, radBg);
        append.SetText(1, radLg);
        append.Append();
    }
    db::Recordset records = database.OpenTable(kDaten);
    const bool toolRan =
        BerechneGeoidundulation(state, records, u"radBg", u"radLg", u"Geoidundulation", state.GeoidApp);
    double n = kNoUndulation;
    if (toolRan) {
        records.MoveFirst();
        n = UndulationOfResult(records.Field(u"Geoidundulation").textOrEmpty());
    }
    records.Close();
    if (!progressShown) StatusSchliessen(controls, state.progress);
    return n;
}

// The height rules with the undulation the import would have found at the record's position: the stored
// one where the position stayed, a new one from the geoid tool where it moved.
void CompleteHeights(MainWindowControls& controls, SharedState& state, const QStringList& stored,
                     ImportRecord& record) {
    const bool moved =
        record.Text(kRadBg) != stored.value(kRadBg) || record.Text(kRadLg) != stored.value(kRadLg);
    const double n = moved ? UndulationAt(controls, state, record.Utf8(kRadBg), record.Utf8(kRadLg))
                           : UndulationOfResult(stored.value(kGeoidundulation));
    QString undulation;
    QString sZe = record.Text(kSZe);
    QString sHg = record.Text(kSHg);
    ApplyUndulation(n, state.PunktImport.kindText == kGeographic, undulation, sZe, sHg);
    record.Set(kGeoidundulation, undulation);
    record.Set(kSZe, sZe);
    record.Set(kSHg, sHg);
}

Error RecordGone() {
    return Error::Engine(3021, QStringLiteral("Der Datensatz ist nicht mehr vorhanden."));
}

// Every field but id and Zeile as the record holds it; a field it does not hold (the target fields among
// them) becomes empty of any value, as after the import.
void WriteRecord(db::Database& database, std::int64_t rowid, const ImportRecord& record) {
    QString sql = QStringLiteral("UPDATE Daten SET ");
    std::vector<db::Value> values;
    for (int field = 0; field < ImportRecord::kFieldCount; ++field) {
        if (field == kId || field == kZeile) continue;
        if (!values.empty()) sql += QStringLiteral(", ");
        sql +=
            u'"' + kDatenFields[static_cast<std::size_t>(field)].name.toString() + QStringLiteral("\" = ?");
        values.push_back(record.HasValue(field) ? db::Value(record.Text(field)) : db::Value());
    }
    sql += QStringLiteral(" WHERE rowid = ?");
    values.emplace_back(static_cast<long long>(rowid));
    if (database.Execute(sql, values) == 0) throw RecordGone();
    database.Flush();
}

QStringList StoredValues(db::Database& database, std::int64_t rowid) {
    db::Recordset records = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE rowid = ?"),
                                                   {db::Value(static_cast<long long>(rowid))});
    std::vector<QStringList> rows = records.ReadTexts(0, 1);
    records.Close();
    if (rows.empty()) throw RecordGone();
    return rows.front();
}

// --- the grid's rows ---

class PointGridRows : public GridRowSource {
  public:
    PointGridRows(MainWindowControls& controls, SharedState& state, std::unique_ptr<DbRowSource> rows)
        : controls_(controls), state_(state), rows_(std::move(rows)) {}

    QStringList ColumnNames() const override { return rows_->ColumnNames(); }
    int RowCount() const override { return rows_->RowCount(); }
    bool FetchRows(int first, int count, std::vector<QStringList>& rows) override {
        return rows_->FetchRows(first, count, rows);
    }
    bool FetchFields(int first, int count, const std::vector<int>& fields,
                     std::vector<QStringList>& rows) override {
        return rows_->FetchFields(first, count, fields, rows);
    }
    bool FetchFieldBytes(int first, int count, const std::vector<int>& fields, db::Utf8Rows& rows) override {
        return rows_->FetchFieldBytes(first, count, fields, rows);
    }
    void Refresh() override { rows_->Refresh(); }
    bool SortBy(int field, bool descending) override { return rows_->SortBy(field, descending); }
    std::int64_t RowKey(int row) const override { return rows_->RowKey(row); }
    void Detach() override { rows_->Detach(); }

    bool CanWrite(int field) const override {
        if (!rows_->CanWrite(field)) return false;
        return field == kPunkt || field == kC || (InputFields(state_.PunktImport) & Bit(field)) != 0;
    }
    bool WriteText(int row, int field, const QString& text, QString& error) override {
        if (field == kPunkt || field == kC) return rows_->WriteText(row, field, text, error);
        return RebuildEditedRecord(controls_, state_, rows_->RowKey(row), field, text, error);
    }

  private:
    MainWindowControls& controls_;
    SharedState& state_;
    std::unique_ptr<DbRowSource> rows_;
};

}  // namespace

std::uint64_t InputFields(const LoadedImport& import) {
    if (!import.loaded || import.kind < 0 || import.kind > 2) return 0;
    std::uint64_t fields = 0;
    for (const int field : LineCoordinateFields(import))
        fields |= Bit(field);
    // The height of a Varnel record is fixed, whatever its file holds.
    if (IsVarnel(import)) fields &= ~(Bit(kSZe) | Bit(kSHg));
    return fields;
}

bool RebuildEditedRecord(MainWindowControls& controls, SharedState& state, std::int64_t rowid, int field,
                         const QString& text, QString& error) {
    const LoadedImport& import = state.PunktImport;
    if ((InputFields(import) & Bit(field)) == 0) {
        error = QStringLiteral("Die Daten können nicht geändert werden.");
        return false;
    }
    if (!ReadsAsValue(import, field, text)) {
        error = Refusal(import, field, text);
        return false;
    }
    try {
        const QStringList stored = StoredValues(state.PunktDatenbank, rowid);
        const LentImportChoices lent(state, static_cast<std::int32_t>(Val(stored.value(kZone))),
                                     Val(stored.value(kEllipsKO)));
        ImportRecord record;
        if (!ReadLineAgain(controls, state, EditedLine(import, stored, field, text), stored.value(kZeile),
                           record)) {
            error = Refusal(import, field, text);
            return false;
        }
        CompleteRecordFields(state.EllipsoidDatenA, import.etrs89, record);
        if (import.geoidReady) CompleteHeights(controls, state, stored, record);
        WriteRecord(state.PunktDatenbank, rowid, record);
        return true;
    } catch (const Error& failure) {
        error = failure.description();
        return false;
    }
}

std::unique_ptr<GridRowSource> PointGridSource(MainWindowControls& controls, SharedState& state,
                                               const QString& orderBy) {
    auto rows = std::make_unique<DbRowSource>(state.PunktDatenbank, kDaten, orderBy);
    if (!rows->Ok()) throw Error::Engine(3078, rows->ErrorText());
    return std::make_unique<PointGridRows>(controls, state, std::move(rows));
}

}  // namespace vermalto
