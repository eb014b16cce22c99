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

// Whether the text begins with a number as Val reads it (after blanks and tabs, an optional sign, digits
// with an optional "." and fraction). A text without one is no coordinate, although Val reads it as 0.
bool HasLeadingNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    const auto isDigit = [&](qsizetype at) {
        return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
    };
    return isDigit(i) || (i < text.size() && text[i] == u'.' && isDigit(i + 1));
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
constexpr std::array<QStringView, kTargetFieldCount> kTargetFieldNames = {
    u"sXzZiel",   u"sYzZiel",   u"sZzZiel",      u"sHgZiel",      u"radBgZiel", u"radLgZiel",
    u"BgDezZiel", u"LgDezZiel", u"BgDezSekZiel", u"LgDezSekZiel", u"sBgZiel",   u"sLgZiel",
    u"Zone",      u"EllipsKO",  u"sXeZiel",      u"sYeZiel",      u"sZeZiel"};

using TargetTexts = std::array<QString, kTargetFieldCount>;

// One point's target side, as the walk writes it: the texts of its target fields, all empty for a point
// without start coordinates, and its zone and false easting.
struct PointResult {
    TargetTexts texts;
    bool computed = false;
    std::int32_t zone = 0;
    double ellipsKO = 0;
};

// Steps 11.3 to 11.12 for one point with the start coordinates X, Y, Z.
void ComputePoint(const SevenParameters& model, const TargetSystem& target, double X, double Y, double Z,
                  PointResult& point) {
    TargetTexts& out = point.texts;
    // A value handed on to the next step is the number its text reads back as.
    const GeoPoint result = model.Apply(X, Y, Z);
    out[kSXzZiel] = NumText(result[0]);
    out[kSYzZiel] = NumText(result[1]);
    out[kSZzZiel] = NumText(result[2]);

    const GeoPoint ell =
        GeoZentToEll(CDbl(out[kSXzZiel]), CDbl(out[kSYzZiel]), CDbl(out[kSZzZiel]), target.a, target.e);
    out[kRadBgZiel] = NumText(ell[0]);
    out[kRadLgZiel] = NumText(ell[1]);
    const double fi = CDbl(out[kRadBgZiel]);
    const double lambda = CDbl(out[kRadLgZiel]);
    out[kSHgZiel] = FormatFixed(ell[2], 4);
    out[kBgDezZiel] = NumText(fi * 180 / kPi);
    out[kLgDezZiel] = NumText(lambda * 180 / kPi);
    out[kBgDezSekZiel] = NumText(3600 * fi * 180 / kPi);
    out[kLgDezSekZiel] = NumText(3600 * lambda * 180 / kPi);
    out[kSBgZiel] = RadInGrad(fi);
    out[kSLgZiel] = RadInGrad(lambda);

    // Every point gets the zone of its own longitude, read from the text just written.
    TargetPlane plane = ToTargetPlane(target, out[kLgDezZiel], fi, lambda);
    point.zone = plane.zone;
    point.ellipsKO = plane.ellipsKO;
    out[kZone] = NumText(point.zone);
    out[kEllipsKO] = NumText(point.ellipsKO);
    out[kSXeZiel] = std::move(plane.northing);
    out[kSYeZiel] = std::move(plane.easting);
    // The height read back and written with the same mask is the same text.
    out[kSZeZiel] = out[kSHgZiel];
    point.computed = true;
}

// The target side of a point from the texts of sXz, sYz, sZz.
void ComputePoint(const SevenParameters& model, const TargetSystem& target,
                  const std::array<QString, 3>& start, PointResult& point) {
    // Without start coordinates there is nothing to carry over; the earth's centre is no point.
    for (const QString& coordinate : start)
        if (!HasLeadingNumber(coordinate)) return;
    ComputePoint(model, target, Val(start[0]), Val(start[1]), Val(start[2]), point);
}

// The walk over table "Daten" (step 11): the shared cursor PunktRecordset edits every record in place.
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
        ResolveFields(records);

        const std::int32_t count = state_.ZeilenAnzahl;
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state_.progress, i, 0, count, true, kProgressText);
            records.Edit();
            Point(records);
            records.Update();
            if (i != count) records.MoveNext();
        }
    }

  private:
    void ResolveFields(const db::Recordset& records) {
        for (int f = 0; f < kTargetFieldCount; ++f)
            targetIndex_[static_cast<std::size_t>(f)] = records.FieldIndex(kTargetFieldNames[f]);
        startIndex_ = {records.FieldIndex(u"sXz"), records.FieldIndex(u"sYz"), records.FieldIndex(u"sZz")};
    }

    void Point(db::Recordset& records) {
        std::array<QString, 3> start;
        for (std::size_t k = 0; k < start.size(); ++k)
            start[k] = records.Field(startIndex_[k]).textOrEmpty();
        PointResult point;
        ComputePoint(model_, target_, start, point);
        if (point.computed) ZoneChecks(point);
        for (std::size_t f = 0; f < point.texts.size(); ++f)
            records.SetField(targetIndex_[f], std::move(point.texts[f]));
    }

    // Steps 11.7, 11.8 and 11.13: the point's zone in the target record, the one warning at the first change
    // of zone, and the panels of the first point.
    void ZoneChecks(const PointResult& point) {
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
    std::array<int, kTargetFieldCount> targetIndex_{};
    std::array<int, 3> startIndex_{};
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
