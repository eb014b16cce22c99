#include "runs/ntv2/ntv2run.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/dao.h"
#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/systemlookup.h"
#include "runs/heights/geoidtool.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/targetsystem.h"
#include "runs/zonechange.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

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
constexpr std::array<QStringView, kTargetFieldCount> kTargetFieldNames = {
    u"BgDezZiel", u"LgDezZiel", u"BgDezSekZiel", u"LgDezSekZiel",   u"radBgZiel", u"radLgZiel",
    u"sBgZiel",   u"sLgZiel",   u"sHgZiel",      u"sXzZiel",        u"sYzZiel",   u"sZzZiel",
    u"sXeZiel",   u"sYeZiel",   u"sZeZiel",      u"Geoidundulation"};

using TargetTexts = std::array<QString, kTargetFieldCount>;

// The walk over table "Daten" (step 6): the shared cursor PunktRecordset edits every record in place.
class PointWalk {
  public:
    PointWalk(MainWindowControls& c, SharedState& state, const TargetSystem& target)
        : c_(c), state_(state), target_(target), grid_(state.NTv2Datenbank, state.NTv2Teilgitter) {}

    void Run() {
        db::Recordset& records = state_.PunktRecordset;
        c_.GridKooDb.SuspendRedraw(true);
        records.MoveFirst();
        state_.ZeilenAnzahl = records.RecordCount();
        ResolveFields(records);

        const std::int32_t count = state_.ZeilenAnzahl;
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state_.progress, i, 0, count, true, kProgressText);
            records.Edit();
            Point(records, i);
            for (std::size_t f = 0; f < texts_.size(); ++f)
                records.SetField(targetIndex_[f], std::move(texts_[f]));
            records.Update();
            if (i != count) records.MoveNext();
        }
    }

  private:
    void ResolveFields(const db::Recordset& records) {
        for (std::size_t f = 0; f < kTargetFieldCount; ++f)
            targetIndex_[f] = records.FieldIndex(kTargetFieldNames[f]);
        bgDez_ = records.FieldIndex(u"BgDez");
        lgDez_ = records.FieldIndex(u"LgDez");
        bgDezSek_ = records.FieldIndex(u"BgDezSek");
        lgDezSek_ = records.FieldIndex(u"LgDezSek");
        sZe_ = records.FieldIndex(u"sZe");
    }

    double Number(const db::Recordset& records, int field) const {
        return CDbl(records.Field(field).textOrEmpty());
    }

    // Steps 6.2 to 6.9 for the current record; the texts to write are left in texts_.
    void Point(const db::Recordset& records, std::int32_t i) {
        const bool forward = c_.AuswahlTrafoRichtung.Value(0);
        const double latitude = Number(records, bgDez_);
        const double longitude = Number(records, lgDez_);
        const std::optional<LgBg> target =
            forward ? Forward(latitude, longitude) : Reverse(latitude, longitude);
        if (!target) {
            Outside();
            return;
        }
        const double fi = target->Bg;
        const double lambda = target->Lg;
        texts_[kBgDezZiel] = NumText(fi);
        texts_[kLgDezZiel] = NumText(lambda);
        texts_[kBgDezSekZiel] = NumText(3600 * fi);
        texts_[kLgDezSekZiel] = NumText(3600 * lambda);

        const double testLatitude = forward ? Number(records, bgDezSek_) : CDbl(texts_[kBgDezSekZiel]);
        const double testLongitude = forward ? Number(records, lgDezSek_) : CDbl(texts_[kLgDezSekZiel]);
        // Strict on all four bounds; longitudes positive west in the header, positive east in the table.
        const bool inside = kopf_.S_LAT < testLatitude && testLatitude < kopf_.N_LAT &&
                            std::abs(kopf_.W_LONG) < testLongitude && testLongitude < std::abs(kopf_.E_LONG);
        if (!inside) {
            Outside();
            return;
        }
        Inside(records, fi, lambda, i);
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

    void Outside() {
        for (QString& text : texts_)
            text = QString();
    }

    // Step 6.9: a point inside the grid.
    void Inside(const db::Recordset& records, double fi, double lambda, std::int32_t i) {
        const double radFi = fi * kPi / 180;
        const double radLambda = lambda * kPi / 180;
        texts_[kRadBgZiel] = NumText(radFi);
        texts_[kRadLgZiel] = NumText(radLambda);
        texts_[kSBgZiel] = RadInGrad(radFi);
        texts_[kSLgZiel] = RadInGrad(radLambda);

        const double h = Val(records.Field(sZe_).textOrEmpty());
        texts_[kSHgZiel] = FormatFixed(h, 4);
        // The radians handed on are the numbers their texts read back as.
        const double fiRead = CDbl(texts_[kRadBgZiel]);
        const double lambdaRead = CDbl(texts_[kRadLgZiel]);
        const GeoPoint xyz = EllToGeoZent(fiRead, lambdaRead, h, target_.a, target_.e);
        texts_[kSXzZiel] = FormatFixed(xyz[0], 5);
        texts_[kSYzZiel] = FormatFixed(xyz[1], 5);
        texts_[kSZzZiel] = FormatFixed(xyz[2], 5);

        EllipsoidDaten& b = state_.EllipsoidDatenB;
        TargetPlane plane = ToTargetPlane(target_, texts_[kLgDezZiel], fiRead, lambdaRead);
        b.Zone = plane.zone;
        b.EllipsKO = plane.ellipsKO;
        texts_[kSXeZiel] = std::move(plane.northing);
        texts_[kSYeZiel] = std::move(plane.easting);
        texts_[kSZeZiel] = texts_[kSHgZiel];
        if (i == 1) ShowTargetPanels(c_, b);
        texts_[kGeoidundulation] = QString();
    }

    MainWindowControls& c_;
    SharedState& state_;
    const TargetSystem& target_;
    NTv2GridInMemory grid_;
    NTv2Kopf kopf_;  // the header of the sub-grid of the last interpolation
    TargetTexts texts_;
    std::array<int, kTargetFieldCount> targetIndex_{};
    int bgDez_ = 0;
    int lgDez_ = 0;
    int bgDezSek_ = 0;
    int lgDezSek_ = 0;
    int sZe_ = 0;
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
