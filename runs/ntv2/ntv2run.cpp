#include "runs/ntv2/ntv2run.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/dao.h"
#include "foundation/pointdb.h"
#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/systemlookup.h"
#include "runs/heights/geoidtool.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/targetsystem.h"
#include "runs/zonechange.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("NTv2");
const QString kFailureTitle = QStringLiteral("Umrechnung NTv2");
const QString kOhne = QStringLiteral("ohne");
const QString kProgressText = QStringLiteral(" Zeilen, Transformation NTv2...");

void Message(const QString& text, const QString& title = kTitle) {
    CurrentServices().MsgBox(text, vbOKOnly | vbCritical, title);
}

// A refusal that also takes the chosen entry back.
void RefuseEntry(MainWindowControls& c, const QString& text) {
    Message(text);
    c.ComboTrafoPara.SetText(kOhne);
}

QString Description(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->description();
    return QString::fromUtf8(failure.what());
}

// A cell of the chosen catalogue row; the row is taken from the list's position at every read.
QString EntryCell(const MainWindowControls& c, const QString& key) {
    return c.GridNTv2Sys.RowAt(c.ComboTrafoPara.ListIndex() + 1).CellText(key);
}

// The grid file the entry names in the data folder (a catalogue written on Windows may spell it in another
// case).
QString GridFilePath(const MainWindowControls& c, const SharedState& state) {
    const QString name = EntryCell(c, QStringLiteral("Trafosatz"));
    const QString found = FindDataFile(state.DatenVerzeichnis, name);
    return found.isEmpty() ? state.DatenVerzeichnis + name : found;
}

// Step 3: the cache of the grid file, fresh, opened into state.NTv2Datenbank. The cache of the previous
// run is closed first, so a cache that is rebuilt is never read through the connection to its old file.
// A cache taken from an earlier build is checked before any record is touched.
void PrepareCache(MainWindowControls& c, SharedState& state) {
    const QString grid = GridFilePath(c, state);
    const QString cache = NTv2CachePfad(grid);
    state.NTv2Datenbank.Close();
    state.NTv2Datenbank = db::Database();

    NTv2DateiKopf dateiKopf;
    {
        GsaFile file(grid);
        NTv2DateiKopfLesen(file, dateiKopf, &state.NTv2Teilgitter);
    }
    const bool taken = NTv2CacheIstAktuell(grid, cache, state.NTv2Teilgitter);
    if (!taken) NTv2DatenbankErstellen(state, grid, cache, dateiKopf);

    state.progress.LoadFormStatus().Show();
    state.NTv2Datenbank = OpenNTv2Cache(cache, taken);
    state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    state.NTv2Teilgitter = DAO_CountDigitTables(state.NTv2Datenbank);
}

// Step 4: the systems of the direction. False after a refusal.
bool SelectSystems(MainWindowControls& c, SharedState& state, bool forward) {
    const QString a = EntryCell(c, QStringLiteral("EllipsoidA"));
    const QString b = EntryCell(c, QStringLiteral("EllipsoidB"));
    state.StartEllipsoid = forward ? a : b;
    if (!EllipsoidADatenZuordnen(c, state, state.StartEllipsoid) || state.EllipsoidDatenA.A == 0) {
        RefuseEntry(c, kSystemparameterFehlen);
        return false;
    }
    state.ZielEllipsoid = forward ? b : a;
    // Only the target system just looked up will do: never the constants of an earlier one.
    if (!EllipsoidBDatenZuordnen(c, state, state.ZielEllipsoid) || state.EllipsoidDatenB.A == 0) {
        RefuseEntry(c, kSystemparameterFehlen);
        return false;
    }
    if (state.StartEllipsoid != state.StartEllipsoidImport) {
        Message(forward ? DirectionMessage(QStringLiteral("Hin"), c.txtTrafoParaStart.Text())
                        : DirectionMessage(QStringLiteral("Rück"), c.txtTrafoParaZiel.Text()));
        return false;
    }
    return true;
}

// The fields the walk writes; a point outside the grid gets the empty text in all of them.
enum TargetField {
    kBgDezZiel,
    kLgDezZiel,
    kBgDezSekZiel,
    kLgDezSekZiel,
    kRadBgZiel,
    kRadLgZiel,
    kSBgZiel,
    kSLgZiel,
    kSHgZiel,
    kSXzZiel,
    kSYzZiel,
    kSZzZiel,
    kSXeZiel,
    kSYeZiel,
    kSZeZiel,
    kGeoidundulation,
    kTargetFieldCount
};
const QStringList kTargetFieldNames = {"BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel",
                                       "radBgZiel", "radLgZiel", "sBgZiel",      "sLgZiel",
                                       "sHgZiel",   "sXzZiel",   "sYzZiel",      "sZzZiel",
                                       "sXeZiel",   "sYeZiel",   "sZeZiel",      "Geoidundulation"};

// The fields the walk reads.
enum StartField { kBgDez, kLgDez, kBgDezSek, kLgDezSek, kSZe };
const QStringList kStartFieldNames = {"BgDez", "LgDez", "BgDezSek", "LgDezSek", "sZe"};

// The walk over table "Daten" (step 6): every record of the shared cursor PunktRecordset rewritten in
// place, the start position read and the target fields written as bytes.
class PointWalk {
  public:
    PointWalk(MainWindowControls& c, SharedState& state, const TargetSystem& target)
        : c_(c), state_(state), target_(target), grid_(state.NTv2Datenbank, state.NTv2Teilgitter) {}

    void Run() {
        db::Recordset& records = state_.PunktRecordset;
        c_.GridKooDb.SuspendRedraw(true);
        records.MoveFirst();
        state_.ZeilenAnzahl = records.RecordCount();
        db::TableWalk walk = records.Walk(kStartFieldNames, kTargetFieldNames);

        const std::int32_t count = state_.ZeilenAnzahl;
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state_.progress, i, 0, count, true, kProgressText);
            if (!walk.Next()) throw Error::NoCurrentRecord();
            Point(walk, i);
            walk.Update();
        }
    }

  private:
    static double Number(db::TableWalk& walk, StartField field) { return CDbl(walk.Utf8(field)); }

    // Steps 6.2 to 6.9 for the current record.
    void Point(db::TableWalk& walk, std::int32_t i) {
        const bool forward = c_.AuswahlTrafoRichtung.Value(0);
        const double latitude = Number(walk, kBgDez);
        const double longitude = Number(walk, kLgDez);
        const std::optional<LgBg> target =
            forward ? Forward(latitude, longitude) : Reverse(latitude, longitude);
        if (!target) {
            Outside(walk);
            return;
        }
        const double fi = target->Bg;
        const double lambda = target->Lg;
        const NumberText bgDezSek = NumTextOf(3600 * fi);
        const NumberText lgDezSek = NumTextOf(3600 * lambda);

        const double testLatitude = forward ? Number(walk, kBgDezSek) : bgDezSek.value();
        const double testLongitude = forward ? Number(walk, kLgDezSek) : lgDezSek.value();
        // Strict on all four bounds; longitudes positive west in the header, positive east in the table.
        const bool inside = kopf_.S_LAT < testLatitude && testLatitude < kopf_.N_LAT &&
                            std::abs(kopf_.W_LONG) < testLongitude && testLongitude < std::abs(kopf_.E_LONG);
        if (!inside) {
            Outside(walk);
            return;
        }
        const NumberText lgDez = NumTextOf(lambda);
        Put(walk, kBgDezZiel, NumTextOf(fi));
        Put(walk, kLgDezZiel, lgDez);
        Put(walk, kBgDezSekZiel, bgDezSek);
        Put(walk, kLgDezSekZiel, lgDezSek);
        Inside(walk, fi, lambda, lgDez.value(), i);
    }

    static void Put(db::TableWalk& walk, TargetField field, const NumberText& text) {
        walk.SetText(field, text.text());
    }

    // "Hin": the grid applied once at the start point.
    std::optional<LgBg> Forward(double latitude, double longitude) {
        return grid_.Transformieren(kopf_, latitude, longitude);
    }

    // "Rück": the source point by three refinements, each starting from the point itself. A failed
    // interpolation makes the point count as outside.
    std::optional<LgBg> Reverse(double latitude, double longitude) {
        std::optional<LgBg> shifts = grid_.Verschiebung(kopf_, latitude, longitude);
        for (int k = 0; k < 3 && shifts; ++k)
            shifts = grid_.Verschiebung(kopf_, latitude - shifts->Bg / 3600, longitude - shifts->Lg / 3600);
        if (!shifts) return std::nullopt;
        return LgBg{longitude - shifts->Lg / 3600, latitude - shifts->Bg / 3600};
    }

    // A point outside the grid: the empty text in every target field.
    static void Outside(db::TableWalk& walk) {
        for (int f = 0; f < kTargetFieldCount; ++f)
            walk.SetText(f, std::string_view());
    }

    // Step 6.9: a point inside the grid; `longitude` is the number the text of LgDezZiel reads as.
    void Inside(db::TableWalk& walk, double fi, double lambda, double longitude, std::int32_t i) {
        // The radians handed on are the numbers their texts read back as.
        const NumberText radFi = NumTextOf(fi * kPi / 180);
        const NumberText radLambda = NumTextOf(lambda * kPi / 180);
        Put(walk, kRadBgZiel, radFi);
        Put(walk, kRadLgZiel, radLambda);
        RadInGradUtf8(fi * kPi / 180, angle_);
        walk.SetText(kSBgZiel, angle_);
        RadInGradUtf8(lambda * kPi / 180, angle_);
        walk.SetText(kSLgZiel, angle_);

        HeightAndGeocentric(walk, radFi.value(), radLambda.value());

        EllipsoidDaten& b = state_.EllipsoidDatenB;
        const TargetPlane plane = ToTargetPlane(target_, longitude, radFi.value(), radLambda.value());
        b.Zone = plane.zone;
        b.EllipsKO = plane.ellipsKO;
        Put(walk, kSXeZiel, plane.northing);
        Put(walk, kSYeZiel, plane.easting);
        if (i == 1) ShowTargetPanels(c_, b);
        walk.SetText(kGeoidundulation, std::string_view());
    }

    // The start height carried over into sHgZiel and sZeZiel, and the geocentric target at it. A start
    // height that failed gives no target height and no geocentric position, which needs one.
    void HeightAndGeocentric(db::TableWalk& walk, double radFi, double radLambda) const {
        const std::string_view startHeight = walk.Utf8(kSZe);
        if (IsFehler(startHeight)) {
            walk.SetText(kSHgZiel, kFehlerUtf8);
            walk.SetText(kSZeZiel, kFehlerUtf8);
            for (const TargetField f : {kSXzZiel, kSYzZiel, kSZzZiel})
                walk.SetText(f, std::string_view());
            return;
        }
        const double h = Val(startHeight);
        const NumberText height = FixedTextOf(h, 4);
        Put(walk, kSHgZiel, height);
        Put(walk, kSZeZiel, height);
        const GeoPoint xyz = EllToGeoZent(radFi, radLambda, h, target_.a, target_.e);
        Put(walk, kSXzZiel, FixedTextOf(xyz[0], 5));
        Put(walk, kSYzZiel, FixedTextOf(xyz[1], 5));
        Put(walk, kSZzZiel, FixedTextOf(xyz[2], 5));
    }

    MainWindowControls& c_;
    SharedState& state_;
    const TargetSystem& target_;
    NTv2GridInMemory grid_;
    NTv2Kopf kopf_;      // the header of the sub-grid of the last interpolation
    std::string angle_;  // the angle text being written, reused
};

void CloseRecordset(SharedState& state) {
    state.PunktRecordset.Close();
    state.PunktRecordset = db::Recordset();
}

// Steps 2 to 7, after the guards.
void RunChosenEntry(MainWindowControls& c, SharedState& state) {
    Services& services = CurrentServices();
    services.SetWaitCursor(true);
    state.progress.LoadFormStatus().Show();
    FormVisible(c, false);
    services.DoEvents();

    PrepareCache(c, state);
    const bool forward = c.AuswahlTrafoRichtung.Value(0);
    if (!SelectSystems(c, state, forward)) return;
    const TargetSystem target = PrepareTargetSystem(state.EllipsoidDatenB);
    PointWalk(c, state, target).Run();
    // The run is done only when its last batch is in the file; closing the cursor would commit unreported.
    state.PunktDatenbank.Flush();

    services.DoEvents();
    c.GridKooDb.SuspendRedraw(false);
    c.GridKooDb.RefreshGrid();
    CloseRecordset(state);
    FormVisible(c, true);
    services.DoEvents();
    ZoneUmrechnen(c, state);
    services.SetWaitCursor(false);
}

// A cache the engine could not read goes, so that the next run builds it anew; the message says so.
QString RemoveDamagedCache(SharedState& state, const NTv2CacheFault& fault) {
    try {
        RemoveNTv2Cache(state, fault.CachePath());
        return QStringLiteral(" und wurde gelöscht; der nächste Lauf erstellt ihn neu");
    } catch (const std::exception& failure) {
        return QStringLiteral(" und konnte nicht gelöscht werden: ") + Description(failure);
    }
}

// The failure path: the message, then the window back to normal; every step on its own.
void Fail(MainWindowControls& c, SharedState& state, const std::exception& failure) {
    QString description = Description(failure);
    if (const auto* fault = dynamic_cast<const NTv2CacheFault*>(&failure))
        description += RemoveDamagedCache(state, *fault);
    Attempt([&] {
        Message(QStringLiteral("Fehler: ") + description + QStringLiteral("! Abbruch!"), kFailureTitle);
    });
    Attempt([&] { StatusSchliessen(c, state.progress); });
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] {
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
    });
    Attempt([&] { CloseRecordset(state); });
    Attempt([&] { CurrentServices().SetWaitCursor(false); });
}

}  // namespace

void TransformationNTv2(MainWindowControls& c, SharedState& state) {
    if (TrimBlanks(c.ComboTrafoPara.Text()) == kOhne) {
        RefuseEntry(c, kSystemparameterFehlen);
        return;
    }
    if (c.GridKooDb.RowCount() == 0) {
        RefuseEntry(c, kDatenFehlen);
        return;
    }
    try {
        RunChosenEntry(c, state);
    } catch (const std::exception& failure) {
        Fail(c, state, failure);
    }
}

}  // namespace vermalto
