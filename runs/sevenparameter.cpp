#include "runs/sevenparameter.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/systemlookup.h"
#include "runs/targetsystem.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("Vermalto");
const QString kOhne = QStringLiteral("ohne");
const QString kWgs1984 = QStringLiteral("WGS1984");
const QString kBursaWolf = QStringLiteral("Bursa Wolf");
const QString kMolodenskyBadekas = QStringLiteral("Molodensky Badekas");
const QString kProgressText = QStringLiteral(" Zeilen, umgerechnet...");

const QString kRueckNichtZulaessig = QStringLiteral(
    "Eine Rücktransformation für das Modell: \"Molodensky Badekas\" ist nicht zulässig! Abbruch!");
const QString kZonenTitel = QStringLiteral("unterschiedlichen Zonen/Meridianstreifen");
const QString kEinlesefehler = QStringLiteral("Einlesefehler! Abbruch!");
const QString kEinlesefehlerTitel = QStringLiteral("7-Parameter Trafo");

void Message(const QString& text, int icon, const QString& title = kTitle) {
    CurrentServices().MsgBox(text, vbOKOnly | icon, title);
}

// A refusal that also takes the chosen set back: the next start refuses at once until one is chosen.
void RefuseSet(MainWindowControls& c, const QString& text) {
    Message(text, vbCritical);
    c.ComboTrafoPara.SetText(kOhne);
}

QString ZoneMessage(std::int32_t previous, std::int32_t zone) {
    return QStringLiteral(
               "Die Zielkoordinaten befinden sich in unterschiedlichen Zonen/Meridianstreifen: [") +
           NumText(previous) + QStringLiteral("] und [") + NumText(zone) + QStringLiteral("] !   ");
}

// The chosen catalogue row as the run reads it.
struct ChosenSet {
    QString model;
    QString ellipsoidA;
    QString ellipsoidB;
    GridRow row;
};

// The ten set values in the order dx, dy, dz, Rx, Ry, Rz, MF, x0, y0, z0; negated for "Rück".
SevenParameters SetParameters(const ChosenSet& set, bool forward) {
    static const std::array<QString, 10> kKeys = {
        QStringLiteral("dx"), QStringLiteral("dy"), QStringLiteral("dz"), QStringLiteral("Rx"),
        QStringLiteral("Ry"), QStringLiteral("Rz"), QStringLiteral("MF"), QStringLiteral("x0"),
        QStringLiteral("y0"), QStringLiteral("z0")};
    std::array<double, 10> v{};
    for (std::size_t k = 0; k < kKeys.size(); ++k)
        v[k] = (forward ? 1.0 : -1.0) * Val(set.row.CellText(kKeys[k]));
    if (set.model == kMolodenskyBadekas)
        return SevenParameters::MolodenskyBadekas(v[0], v[1], v[2], v[3], v[4], v[5], v[7], v[8], v[9], v[6]);
    return SevenParameters::BursaWolf(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// The fields a point's run writes, in the order the run writes them.
enum TargetField {
    kSXzZiel,
    kSYzZiel,
    kSZzZiel,
    kSHgZiel,
    kRadBgZiel,
    kRadLgZiel,
    kBgDezZiel,
    kLgDezZiel,
    kBgDezSekZiel,
    kLgDezSekZiel,
    kSBgZiel,
    kSLgZiel,
    kZone,
    kEllipsKO,
    kSXeZiel,
    kSYeZiel,
    kSZeZiel,
    kTargetFieldCount
};
const QStringList kTargetFieldNames = {"sXzZiel",   "sYzZiel",   "sZzZiel",   "sHgZiel",      "radBgZiel",
                                       "radLgZiel", "BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel",
                                       "sBgZiel",   "sLgZiel",   "Zone",      "EllipsKO",     "sXeZiel",
                                       "sYeZiel",   "sZeZiel"};
const QStringList kStartFieldNames = {"sXz", "sYz", "sZz"};

// One point's zone and false easting on the target side.
struct PointZone {
    std::int32_t zone = 0;
    double ellipsKO = 0;
};

// The walk over table "Daten" (step 11): every record of the shared cursor PunktRecordset rewritten in
// place, the start coordinates read and the target fields written as bytes.
class PointWalk {
  public:
    PointWalk(MainWindowControls& c, SharedState& state, const SevenParameters& model,
              const TargetSystem& target)
        : c_(c), state_(state), model_(model), target_(target) {}

    void Run() {
        db::Recordset& records = state_.PunktRecordset;
        records = state_.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveFirst();
        c_.GridKooDb.SuspendRedraw(true);
        state_.ZeilenAnzahl = records.RecordCount();
        db::TableWalk walk = records.Walk(kStartFieldNames, kTargetFieldNames);

        const std::int32_t count = state_.ZeilenAnzahl;
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state_.progress, i, 0, count, true, kProgressText);
            if (!walk.Next()) throw Error::NoCurrentRecord();
            Point(walk);
            walk.Update();
        }
    }

  private:
    void Point(db::TableWalk& walk) {
        // Without start coordinates there is nothing to carry over; the earth's centre is no point (Val
        // reads a text without a number as 0).
        for (int k = 0; k < 3; ++k) {
            if (!StartsWithNumber(walk.Utf8(k))) return EmptyTargetFields(walk);
        }
        ZoneChecks(ComputePoint(walk, Val(walk.Utf8(0)), Val(walk.Utf8(1)), Val(walk.Utf8(2))));
    }

    static void EmptyTargetFields(db::TableWalk& walk) {
        for (int f = 0; f < kTargetFieldCount; ++f)
            walk.SetText(f, std::string_view());
    }

    // Steps 11.3 to 11.12 for one point with the start coordinates X, Y, Z. A value handed on to the next
    // step is the number its text reads back as.
    PointZone ComputePoint(db::TableWalk& walk, double X, double Y, double Z) {
        const auto put = [&walk](TargetField field, const NumberText& text) {
            walk.SetText(field, text.text());
        };
        const GeoPoint result = model_.Apply(X, Y, Z);
        const NumberText x = NumTextOf(result[0]);
        const NumberText y = NumTextOf(result[1]);
        const NumberText z = NumTextOf(result[2]);
        put(kSXzZiel, x);
        put(kSYzZiel, y);
        put(kSZzZiel, z);

        const GeoPoint ell = GeoZentToEll(x.value(), y.value(), z.value(), target_.a, target_.e);
        const NumberText radBg = NumTextOf(ell[0]);
        const NumberText radLg = NumTextOf(ell[1]);
        put(kRadBgZiel, radBg);
        put(kRadLgZiel, radLg);
        const double fi = radBg.value();
        const double lambda = radLg.value();
        const NumberText height = FixedTextOf(ell[2], 4);
        put(kSHgZiel, height);
        put(kBgDezZiel, NumTextOf(fi * 180 / kPi));
        const NumberText lgDez = NumTextOf(lambda * 180 / kPi);
        put(kLgDezZiel, lgDez);
        put(kBgDezSekZiel, NumTextOf(3600 * fi * 180 / kPi));
        put(kLgDezSekZiel, NumTextOf(3600 * lambda * 180 / kPi));
        RadInGradUtf8(fi, angle_);
        walk.SetText(kSBgZiel, angle_);
        RadInGradUtf8(lambda, angle_);
        walk.SetText(kSLgZiel, angle_);

        // Every point gets the zone of its own longitude, read from the text just written.
        const TargetPlane plane = ToTargetPlane(target_, lgDez.value(), fi, lambda);
        put(kZone, NumTextOf(plane.zone));
        put(kEllipsKO, NumTextOf(plane.ellipsKO));
        put(kSXeZiel, plane.northing);
        put(kSYeZiel, plane.easting);
        // The height read back and written with the same mask is the same text.
        put(kSZeZiel, height);
        return {plane.zone, plane.ellipsKO};
    }

    // Steps 11.7, 11.8 and 11.13: the point's zone in the target record, the one warning at the first change
    // of zone, and the panels of the first point.
    void ZoneChecks(const PointZone& point) {
        EllipsoidDaten& b = state_.EllipsoidDatenB;
        b.Zone = point.zone;
        b.EllipsKO = point.ellipsKO;
        if (!computedBefore_) {
            ShowTargetPanels(c_, b);
        } else if (!zoneWarningShown_ && b.Zone != previousZone_) {
            zoneWarningShown_ = true;
            Message(ZoneMessage(previousZone_, b.Zone), vbInformation, kZonenTitel);
        }
        computedBefore_ = true;
        previousZone_ = b.Zone;
    }

    MainWindowControls& c_;
    SharedState& state_;
    const SevenParameters& model_;
    const TargetSystem& target_;
    std::string angle_;  // the angle text being written, reused
    bool computedBefore_ = false;
    bool zoneWarningShown_ = false;
    std::int32_t previousZone_ = 0;
};

// Step 1 and the checks of the chosen row: the set to apply, or nothing after a refusal.
std::optional<ChosenSet> ChooseSet(MainWindowControls& c, bool forward) {
    if (TrimBlanks(c.ComboTrafoPara.Text()) == kOhne) {
        RefuseSet(c, kSystemparameterFehlen);
        return std::nullopt;
    }
    if (c.GridKooDb.RowCount() == 0) {
        RefuseSet(c, kDatenFehlen);
        return std::nullopt;
    }
    // A text without a selected entry, or a list out of step with its catalogue, names no set.
    const int row = c.ComboTrafoPara.ListIndex() + 1;
    if (row < 1 || row > c.GridTrafoSys.RowCount()) {
        RefuseSet(c, kSystemparameterFehlen);
        return std::nullopt;
    }
    ChosenSet set{QString(), QString(), QString(), c.GridTrafoSys.RowAt(row)};
    set.model = set.row.CellText(QStringLiteral("Modell"));
    if (set.model == kMolodenskyBadekas && !forward) {
        RefuseSet(c, kRueckNichtZulaessig);
        return std::nullopt;
    }
    if (set.model != kBursaWolf && set.model != kMolodenskyBadekas) {
        RefuseSet(c, kSystemparameterFehlen);
        return std::nullopt;
    }
    set.ellipsoidA = set.row.CellText(QStringLiteral("EllipsoidA"));
    set.ellipsoidB = set.row.CellText(QStringLiteral("EllipsoidB"));
    return set;
}

// Steps 3 to 6: the direction and the target system. False after a refusal.
bool SelectTarget(MainWindowControls& c, SharedState& state, const ChosenSet& set, bool forward) {
    if (state.StartEllipsoid == state.ZielEllipsoid) {
        Message(kSystemparameterFehlen, vbCritical);
        return false;
    }
    state.StartEllipsoidKatalog =
        state.StartEllipsoidImport == QStringLiteral("GRS1980") ? kWgs1984 : state.StartEllipsoidImport;
    state.ZielEllipsoid = forward ? set.ellipsoidB : set.ellipsoidA;
    if (state.StartEllipsoid != state.StartEllipsoidKatalog) {
        Message(DirectionMessage(forward ? QStringLiteral("Hin") : QStringLiteral("Rück"),
                                 c.txtTrafoParaStart.Text()),
                vbCritical);
        return false;
    }
    // Only the target system just looked up will do: never the constants of an earlier one.
    if (!EllipsoidBDatenZuordnen(c, state, state.ZielEllipsoid) || state.EllipsoidDatenB.A == 0) {
        RefuseSet(c, kSystemparameterFehlen);
        return false;
    }
    return true;
}

void RunChosenSet(MainWindowControls& c, SharedState& state, const ChosenSet& set, bool forward) {
    CurrentServices().SetWaitCursor(true);
    if (!SelectTarget(c, state, set, forward)) return;

    c.xpStatusBar1.SetPanelText(9, QStringLiteral("Startsystem: ") +
                                       TrimBlanks(state.StartEllipsoid).toString() +
                                       QStringLiteral(" > Zielsystem: ") +
                                       TrimBlanks(state.ZielEllipsoid).toString() + QStringLiteral("  "));
    FormVisible(c, false);
    CurrentServices().DoEvents();

    const SevenParameters model = SetParameters(set, forward);
    const TargetSystem target = PrepareTargetSystem(state.EllipsoidDatenB);
    PointWalk(c, state, model, target).Run();
    // The run is done only when its last batch is in the file; closing the cursor would commit unreported.
    state.PunktDatenbank.Flush();

    c.GridKooDb.SuspendRedraw(false);
    c.GridKooDb.RefreshGrid();
    state.PunktRecordset.Close();
    state.PunktRecordset = db::Recordset();
    FormVisible(c, true);
    CurrentServices().SetWaitCursor(false);
}

// The failure path: the message, then the window back to normal; every step on its own.
void Fail(MainWindowControls& c, SharedState& state) {
    Attempt([&] { Message(kEinlesefehler, vbCritical, kEinlesefehlerTitel); });
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] {
        state.PunktRecordset.Close();
        state.PunktRecordset = db::Recordset();
    });
    Attempt([&] {
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
    });
    Attempt([&] { CurrentServices().SetWaitCursor(false); });
}

}  // namespace

void Transformation7Parameter(MainWindowControls& c, SharedState& state) {
    try {
        const bool forward = c.AuswahlTrafoRichtung.Value(0);
        const std::optional<ChosenSet> set = ChooseSet(c, forward);
        if (set) RunChosenSet(c, state, *set, forward);
    } catch (...) {
        Fail(c, state);
    }
}

}  // namespace vermalto
