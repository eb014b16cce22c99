#include "pointfiles/pointedit.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "geodesy/angles.h"
#include "geodesy/projection.h"
#include "platform/db/database.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importcompletion.h"
#include "pointfiles/importrecords.h"
#include "pointfiles/pointgridcolumns.h"
#include "pointfiles/pointtexts.h"
#include "runs/heights/pointundulation.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace vermalto {

namespace {

using namespace daten;

const QString kGeographic = QStringLiteral("geographisch");
constexpr QChar kDegree = u'°';

constexpr std::uint64_t Bit(int field) {
    return std::uint64_t{1} << field;
}

bool IsVarnel(const LoadedImport& import) {
    return import.kind == 2 && import.filterIndex == kFormatVarnel;
}

bool IsWgs1984(const LoadedImport& import) {
    return import.start.Ellipsoidname == u"WGS1984";
}

// The input cells of a line's three coordinates, fields 3 to 5 of the line, for the import's choices.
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
    const int height = IsWgs1984(import) ? kSHg : kSZe;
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

bool IsLatitude(int field) {
    return field == kSBg || field == kBgDez || field == kBgDezSek;
}

bool IsAngleText(const LoadedImport& import, int field) {
    return import.kind == 2 && (field == kSBg || field == kSLg);
}

// --- what a typed text must be ---

// A typed text without the white space of any kind around it (blanks, TABs, no-break spaces, line breaks,
// as a paste brings them), which is no part of the value.
QString WithoutWhiteSpaceAround(const QString& typed) {
    return typed.trimmed();
}

std::optional<double> StrictNumber(QStringView text) {
    try {
        return CDbl(text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool WithinDegrees(double degrees, int field) {
    const double bound = IsLatitude(field) ? 90 : 180;
    return std::isfinite(degrees) && std::abs(degrees) <= bound;
}

// A typed latitude or longitude without its hemisphere letters, as the import reads the field, and without
// the white space that removing them left around it.
QString WithoutHemisphereLetters(QStringView typed, int field) {
    return (IsLatitude(field) ? LatitudeText(typed) : LongitudeText(typed)).trimmed();
}

// An angle typed into a cell of degrees, minutes and seconds: its text as the import stores such a field,
// and the parts that text shows.
struct TypedAngle {
    QString text;
    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
};

// An angle text typed into a cell of degrees, minutes and seconds, as the import reads such a field: the
// hemisphere letters and the blanks behind the signs removed, runs of blanks collapsed, and the
// blank-separated form rebuilt into an angle text. Nothing when the import would not read it as the angle
// the cell then shows: a form other than degrees "°", minutes "'" and seconds with their sign, parts that
// the reader takes otherwise, or a bare number, which the import marks instead of showing.
std::optional<TypedAngle> AngleAsCellShowsIt(QStringView typed, int field) {
    QString text = WithoutHemisphereLetters(typed, field);
    MergeAngleSigns(text);
    text = TrimBlanks(ReplaceAll(text, u"  ", u" ")).toString();
    if (!text.contains(kDegree)) {
        // The import reads three blank-separated parts at most; a fourth would be lost.
        if (text.count(u' ') > 2) return {};
        text = RebuiltAngle(text);
    }
    if (IsMarkedAngle(text)) return {};
    static const QRegularExpression form(QStringLiteral(
        R"(^(-?[0-9]+(?:\.[0-9]+)?)°(?:([0-9]+(?:\.[0-9]+)?)'(?:([0-9]+(?:\.[0-9]+)?)?(?:"|''))?)?$)"));
    const QRegularExpressionMatch parts = form.match(text);
    if (!parts.hasMatch()) return {};
    // A part left out reads as 0; one beyond the number range is no angle.
    const auto part = [&](int n) {
        return parts.capturedLength(n) > 0 ? StrictNumber(parts.captured(n)) : 0.0;
    };
    const std::optional<double> degrees = part(1);
    const std::optional<double> minutes = part(2);
    const std::optional<double> seconds = part(3);
    if (!degrees || !minutes || !seconds || *minutes >= 60 || *seconds > 60) return {};
    const double shown = *degrees + *minutes / 60 + *seconds / 3600;
    const double read = GradInRad(text) * 180 / kPi;
    if (std::abs(read - shown) > 1e-9 || !WithinDegrees(read, field)) return {};
    return TypedAngle{text, *degrees, *minutes, *seconds};
}

// The angle text the import stores for the angle of a line in degrees and decimal minutes (DezMinInGrad):
// whole degrees and minutes, seconds with five decimals. Fractions of the degrees or minutes go down into
// the parts below them.
QString DecimalMinutesAngleText(const TypedAngle& angle) {
    double degrees = angle.degrees;
    double minutes = angle.minutes;
    double seconds = angle.seconds;
    if (degrees != std::floor(degrees) || minutes != std::floor(minutes)) {
        const double total = degrees * 3600 + minutes * 60 + seconds;
        degrees = std::floor(total / 3600);
        const double rest = total - degrees * 3600;
        minutes = std::floor(rest / 60);
        seconds = rest - minutes * 60;
    }
    return AngleText(degrees, minutes, seconds);
}

// The text the cell takes for a typed text without white space around it, as the import would store it,
// or nothing when the import would not read it as the cell's value or the value is no position near the
// Earth. The text given is the text the branch reads: nothing around a number that a field of the line
// would not hold.
std::optional<QString> TypedValue(const LoadedImport& import, int field, const QString& typed) {
    if (IsHeight(field)) {
        // Empty, the import takes the approximate height.
        if (typed.isEmpty()) return typed;
        const std::optional<double> height = StrictNumber(typed);
        if (!height || std::abs(*height) > kEditHeightBound) return std::nullopt;
        return typed;
    }
    if (IsAngleText(import, field)) {
        const std::optional<TypedAngle> angle = AngleAsCellShowsIt(typed, field);
        if (!angle) return std::nullopt;
        return import.notation == 2 ? DecimalMinutesAngleText(*angle) : angle->text;
    }
    if (import.kind != 2) return StrictNumber(typed) ? std::optional<QString>(typed) : std::nullopt;
    const QString angle = WithoutHemisphereLetters(typed, field);
    // The sign behind the number, as the notation's files write it, is passed over as the import does.
    QStringView number = angle;
    if (import.notation == 1 && number.endsWith(kDegree)) number.chop(1);
    if (import.notation == 3 && number.endsWith(u"''")) number.chop(2);
    if (import.notation == 3 && number.endsWith(u'"')) number.chop(1);
    const std::optional<double> value = StrictNumber(number);
    if (!value) return std::nullopt;
    if (!WithinDegrees(import.notation == 3 ? *value / 3600 : *value, field)) return std::nullopt;
    return angle;
}

// The form a value of the field is expected in, as the refusal names it.
QString ExpectedForm(const LoadedImport& import, int field) {
    const QString point = QStringLiteral(" mit Punkt als Dezimaltrenner");
    const QString range = IsLatitude(field) ? QStringLiteral(" zwischen -90° und 90°")
                                            : QStringLiteral(" zwischen -180° und 180°");
    if (field == kSYe) {
        const bool utm = import.start.Ellipsoidname == u"GRS1980";
        return QStringLiteral("ein Rechtswert in Metern") + point +
               (utm ? QStringLiteral(" und mit Zonenziffer, z. B. 32500123.456 oder 2500123.456")
                    : QStringLiteral(" und mit Streifenziffer, z. B. 4500123.456"));
    }
    if (field == kSXe)
        return QStringLiteral("ein Hochwert in Metern") + point + QStringLiteral(", z. B. 5650123.456");
    if (IsHeight(field))
        return QStringLiteral("eine Höhe in Metern") + point + QStringLiteral(" zwischen -") +
               NumText(kEditHeightBound) + QStringLiteral(" und ") + NumText(kEditHeightBound) +
               QStringLiteral(", z. B. 123.456 (leer: die Näherungshöhe)");
    if (field == kSXz || field == kSYz || field == kSZz)
        return QStringLiteral("eine geozentrische Koordinate in Metern") + point +
               QStringLiteral(" eines Punkts nahe der Erdoberfläche, z. B. 3800000.000");
    if (field == kBgDez || field == kLgDez)
        return QStringLiteral("ein Winkel in Dezimalgrad") + point + range +
               QStringLiteral(", z. B. 51.504200");
    if (field == kBgDezSek || field == kLgDezSek)
        return QStringLiteral("ein Winkel in Bogensekunden") + point + range +
               QStringLiteral(", z. B. 185415.12345");
    return QStringLiteral("ein Winkel in Grad, Minuten und Sekunden") + range +
           QStringLiteral(", z. B. 51°30'15.12345\" oder 51 30 15.12345");
}

QString Refusal(const LoadedImport& import, const QString& punkt, int field, const QString& text) {
    return QStringLiteral("Punkt ") + MessageQuote(TrimBlanks(punkt)) + QStringLiteral(", ") +
           PointGridCaption(field) + QStringLiteral(": \"") + text + u'"' +
           QStringLiteral(" ist kein gültiger Wert. Erwartet wird ") + ExpectedForm(import, field) + u'.';
}

// --- the record's coordinates as the import read them ---

// The bare number the import read where it stored the marker: the angle's decimal degrees, which the
// completion wrote from the angle read (from its radians where they are gone).
QString BareDegrees(const QStringList& stored, int degrees, int radians) {
    const QString text = stored.value(degrees);
    return StrictNumber(text) ? text : NumText(Val(stored.value(radians)) * 180 / kPi);
}

// The text the import read for input field `field` of the stored record: for projected data the values as
// read (before the zone rules and the height rules, which may have left "Fehler"), for geographic data the
// height read and, for a marked angle, the bare number it was read from.
QString AsRead(const LoadedImport& import, const QStringList& stored, int field) {
    if (import.kind == 0) {
        if (field == kSYe) return stored.value(kSYori);
        if (field == kSXe) return stored.value(kSXori);
        if (field == kSZe) return stored.value(kSZori);
    }
    if (import.kind == 2) {
        if (IsHeight(field)) return stored.value(kSHg);
        if (field == kSBg && stored.value(kSBg) == kEingabeformat) return BareDegrees(stored, kBgDez, kRadBg);
        if (field == kSLg && stored.value(kSLg) == kEingabeformat) return BareDegrees(stored, kLgDez, kRadLg);
    }
    return stored.value(field);
}

// An angle text as degrees, minutes and seconds separated by blanks, which the branch rebuilds into the
// same text where it was rebuilt from that form.
QString BlankSeparated(const QString& angle) {
    QString text = angle;
    text.replace(kDegree, u' ').replace(u'\'', u' ').remove(u'"');
    return TrimBlanks(text).toString();
}

// The three coordinates for the branch, the edit in place. The branch rebuilds both angles when one is
// given without "°", as the import did where it marked an angle. So where a typed angle stands beside a
// marked one, the marked one's bare number takes the sign, which the reader passes over: the typed angle
// is read as typed, the other as the import read it. Where another cell is edited, a marked angle makes
// the branch rebuild both again, the other one from its blank-separated form, as the import did.
std::array<QString, 3> LineCoordinates(const LoadedImport& import, const QStringList& stored, int field,
                                       const QString& value) {
    const std::array<int, 3> fields = LineCoordinateFields(import);
    std::array<QString, 3> coordinates;
    for (std::size_t i = 0; i < fields.size(); ++i)
        coordinates[i] = fields[i] == field ? value : AsRead(import, stored, fields[i]);
    if (!IsAngleText(import, fields[0])) return coordinates;
    const bool angleEdited = field == fields[0] || field == fields[1];
    const std::array<bool, 2> bare{!coordinates[0].contains(kDegree), !coordinates[1].contains(kDegree)};
    for (std::size_t i = 0; i < 2; ++i) {
        if (angleEdited && bare[i])
            coordinates[i] += kDegree;
        else if (!angleEdited && !bare[i] && bare[1 - i])
            coordinates[i] = BlankSeparated(coordinates[i]);
    }
    return coordinates;
}

// --- reading the line again ---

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

// The window's choices held while the geoid tool's turns of the event loop run: the parameter frames are
// disabled as during a run, and enabled again only after the lent choices went back (this object outlives
// them), so no change of the window is overwritten by them.
class HeldWindowChoices {
  public:
    HeldWindowChoices(MainWindowControls& controls, ProgressDisplay& progress)
        : controls_(controls), progress_(progress) {}
    ~HeldWindowChoices() {
        if (held_ && !progressShown_) Attempt([&] { StatusSchliessen(controls_, progress_); });
    }
    HeldWindowChoices(const HeldWindowChoices&) = delete;
    HeldWindowChoices& operator=(const HeldWindowChoices&) = delete;

    void Hold() {
        if (held_) return;
        held_ = true;
        progressShown_ = progress_.LoadedFormStatus() != nullptr;
        FormVisible(controls_, false);
    }

  private:
    MainWindowControls& controls_;
    ProgressDisplay& progress_;
    bool held_ = false;
    bool progressShown_ = false;
};

// Runs the branch of the import's start kind over a line of the three coordinates. Point number and code
// stand apart: whatever they hold never shifts a field nor stops the branch. False when the import would
// stop at the line.
bool ReadCoordinatesAgain(MainWindowControls& controls, SharedState& state, const MeridianCoefficients& k,
                          const std::array<QString, 3>& coordinates, ImportRecord& record) {
    const LoadedImport& import = state.PunktImport;
    RecordBranches branches(controls, state, k);
    branches.UseApproximateHeight(import.approximateHeight);
    const QString line =
        QStringLiteral("0\t0\t") + coordinates[0] + u'\t' + coordinates[1] + u'\t' + coordinates[2];
    TabFields fields;
    fields.Split(line);
    const ImportLine importLine{line, QString(), fields, import.filterIndex};
    record.Clear();
    // The branches name a line they cannot read in message boxes and ask for a missing zone digit; for an
    // edit, such a line is refused with one message of its own instead.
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

// Whether the typed value makes a position together with the record's other coordinates: projected
// eastings and northings, and geocentric X, Y, Z. A typed angle or height is checked alone; coordinates not
// typed stay as the import took them (an edit of the height beside a latitude of 95° that the import took
// is an import of that corrected line), so a refusal never blames a typed value for them.
bool MakesPositionWithTheOthers(const LoadedImport& import, int field) {
    return import.kind == 1 || (import.kind == 0 && !IsHeight(field));
}

// Whether the branch found a position on the Earth from projected or geocentric coordinates: latitude and
// longitude within their ranges, the projected coordinates given back by that position (an easting or
// northing beyond the projection's reach gives a position that does not), and an ellipsoidal height within
// the bound.
bool IsPositionOnEarth(const LoadedImport& import, const EllipsoidDaten& a, const MeridianCoefficients& k,
                       const ImportRecord& record) {
    const double latitude = record.latitude * 180 / kPi;
    const double longitude = record.longitude * 180 / kPi;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
        std::abs(longitude) > 180)
        return false;
    // Geocentric coordinates give the height; projected ones take the height read, checked as typed.
    if (import.kind == 1) return std::abs(Val(record.Text(kSHg))) <= kEditHeightBound;
    // Projected coordinates come back from their position to well within a metre wherever the projection
    // holds.
    constexpr double kRoundTrip = 1;
    const PlanePoint plane = GeographischInVerebnet(Val(record.Text(kRadBg)), Val(record.Text(kRadLg)), a.A,
                                                    a.E, k, a.M, a.EllipsKO, a.Zone);
    return std::abs(plane[0] - Val(record.Text(kSXe))) <= kRoundTrip &&
           std::abs(plane[1] - Val(record.Text(kSYe))) <= kRoundTrip;
}

// The height rules with the undulation the import would have found at the record's position: the stored
// one where the position stayed, a new one from the geoid tool where it moved.
void CompleteHeights(SharedState& state, HeldWindowChoices& window, const QStringList& stored,
                     ImportRecord& record) {
    const bool moved =
        record.Text(kRadBg) != stored.value(kRadBg) || record.Text(kRadLg) != stored.value(kRadLg);
    double n = 0;
    if (moved) {
        window.Hold();
        n = UndulationAt(state, record.Utf8(kRadBg), record.Utf8(kRadLg)).value_or(kNoUndulation);
    } else {
        n = UndulationOfResult(stored.value(kGeoidundulation));
    }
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

QString QuotedName(int field) {
    return u'"' + kDatenFields[static_cast<std::size_t>(field)].name.toString() + u'"';
}

// Sets the fields of record `rowid` in one statement and commits it.
void UpdateRecord(db::Database& database, std::int64_t rowid, const std::vector<int>& fields,
                  std::vector<db::Value> values) {
    QString sql = QStringLiteral("UPDATE Daten SET ");
    for (std::size_t i = 0; i < fields.size(); ++i)
        sql += (i > 0 ? QStringLiteral(", ") : QString()) + QuotedName(fields[i]) + QStringLiteral(" = ?");
    sql += QStringLiteral(" WHERE rowid = ?");
    values.emplace_back(static_cast<long long>(rowid));
    if (database.Execute(sql, values) == 0) throw RecordGone();
    database.Flush();
}

// Every field but id and Zeile as the record holds it; a field it does not hold (the target fields among
// them) becomes empty of any value, as after the import.
void WriteRecord(db::Database& database, std::int64_t rowid, const ImportRecord& record) {
    std::vector<int> fields;
    std::vector<db::Value> values;
    for (int field = 0; field < ImportRecord::kFieldCount; ++field) {
        if (field == kId || field == kZeile) continue;
        fields.push_back(field);
        values.push_back(record.HasValue(field) ? db::Value(record.Text(field)) : db::Value());
    }
    UpdateRecord(database, rowid, fields, std::move(values));
}

QStringList StoredValues(db::Database& database, std::int64_t rowid) {
    db::Recordset records = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten WHERE rowid = ?"),
                                                   {db::Value(static_cast<long long>(rowid))});
    std::vector<QStringList> rows = records.ReadTexts(0, 1);
    records.Close();
    if (rows.empty()) throw RecordGone();
    return rows.front();
}

// A point number or code typed without white space around it as a cleaned line's field holds it: no
// blank, TAB or line break inside it.
QString AsImportedText(const QString& typed) {
    QString result = typed;
    for (QChar& c : result)
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') c = u'_';
    return result;
}

}  // namespace

std::uint64_t InputFields(const LoadedImport& import) {
    if (!import.loaded || import.kind < 0 || import.kind > 2 || IsVarnel(import)) return 0;
    if (import.kind == 0 && IsWgs1984(import)) return 0;
    std::uint64_t fields = 0;
    for (const int field : LineCoordinateFields(import))
        fields |= Bit(field);
    return fields;
}

bool RebuildEditedRecord(MainWindowControls& controls, SharedState& state, std::int64_t rowid, int field,
                         const QString& text, QString& error) {
    const LoadedImport& import = state.PunktImport;
    if ((InputFields(import) & Bit(field)) == 0) {
        error = QStringLiteral("Die Daten können nicht geändert werden.");
        return false;
    }
    try {
        const QStringList stored = StoredValues(state.PunktDatenbank, rowid);
        const std::optional<QString> value = TypedValue(import, field, WithoutWhiteSpaceAround(text));
        if (!value) {
            error = Refusal(import, stored.value(kPunkt), field, text);
            return false;
        }
        HeldWindowChoices window(controls, state.progress);
        const LentImportChoices lent(state, static_cast<std::int32_t>(Val(stored.value(kZone))),
                                     Val(stored.value(kEllipsKO)));
        const EllipsoidDaten& a = state.EllipsoidDatenA;
        const MeridianCoefficients k = MeridianbogenKoeffizienten(a.A, a.E);
        ImportRecord record;
        if (!ReadCoordinatesAgain(controls, state, k, LineCoordinates(import, stored, field, *value),
                                  record) ||
            (MakesPositionWithTheOthers(import, field) && !IsPositionOnEarth(import, a, k, record))) {
            error = Refusal(import, stored.value(kPunkt), field, text);
            return false;
        }
        record.Set(kPunkt, stored.value(kPunkt));
        record.Set(kC, stored.value(kC));
        CompleteRecordFields(state.EllipsoidDatenA, import.etrs89, record);
        if (import.geoidReady) CompleteHeights(state, window, stored, record);
        WriteRecord(state.PunktDatenbank, rowid, record);
        return true;
    } catch (const Error& failure) {
        error = failure.description();
        return false;
    }
}

bool StoreEditedText(SharedState& state, std::int64_t rowid, int field, const QString& text, QString& error) {
    try {
        const QString typed = WithoutWhiteSpaceAround(text);
        const QString value = AsImportedText(typed);
        if (const QString reason = UncarriedTextReason(state.PunktImport, field, value); !reason.isEmpty()) {
            error =
                TextRefusal(StoredValues(state.PunktDatenbank, rowid).value(kPunkt), field, typed, reason);
            return false;
        }
        if (field == kC) {
            UpdateRecord(state.PunktDatenbank, rowid, {kC}, {db::Value(value)});
            return true;
        }
        const QString punkt = AlignedPointNumber(value);
        if (!IsVarnel(state.PunktImport)) {
            UpdateRecord(state.PunktDatenbank, rowid, {kPunkt}, {db::Value(punkt)});
            return true;
        }
        // The Varnel export writes the kept line back: it begins with the point number as the record's.
        const QString zeile = StoredValues(state.PunktDatenbank, rowid).value(kZeile);
        const qsizetype semicolon = zeile.indexOf(u';');
        const QString rest = semicolon < 0 ? QString() : zeile.sliced(semicolon);
        UpdateRecord(state.PunktDatenbank, rowid, {kPunkt, kZeile},
                     {db::Value(punkt), db::Value(TrimBlanks(punkt).toString() + rest)});
        return true;
    } catch (const Error& failure) {
        error = failure.description();
        return false;
    }
}

}  // namespace vermalto
