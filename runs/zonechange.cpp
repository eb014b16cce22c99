#include "runs/zonechange.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/projection.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

#include <exception>
#include <optional>
#include <string_view>

namespace vermalto {

namespace {

const QString kOhne = QStringLiteral("ohne");
const QString kAutomatisch = QStringLiteral("automatisch");

enum class Side { Start, Target };

enum class ZoneMode {
    PerPoint,      // "variable Zone" ticked: each point's own zone
    Automatic,     // "automatisch": the first point's zone for all points
    Fixed,         // a zone item: its meridian for all points
    Undetermined,  // any other check-box value: the zone EllipsoidDatenA already holds
};

ZoneMode ModeOf(const MainWindowControls& c) {
    switch (c.chkZoneIndividuell.Value()) {
        case 1:
            return ZoneMode::PerPoint;
        case 0:
            return c.zielZone.Text() == kAutomatisch ? ZoneMode::Automatic : ZoneMode::Fixed;
        default:
            return ZoneMode::Undetermined;
    }
}

// The fields of one side: the walk reads the position and writes the zone, its false easting and the
// plane coordinates (on the target side it also reads the stored easting).
enum SideRead { kLatitude, kLongitude, kLongitudeDegrees, kStoredEasting };
enum SideWrite { kZoneField, kFalseEasting, kEasting, kNorthing };

QStringList ReadsOf(Side side) {
    if (side == Side::Start) return {"radBg", "radLg", "LgDez"};
    return {"radBgZiel", "radLgZiel", "LgDezZiel", "sYeZiel"};
}

QStringList WritesOf(Side side) {
    if (side == Side::Start) return {"Zone", "EllipsKO", "sYe", "sXe"};
    return {"Zone", "EllipsKO", "sYeZiel", "sXeZiel"};
}

NumberText Coordinate(double metres) {
    return FixedTextOf(metres, 4);
}

void Put(db::TableWalk& walk, SideWrite field, const NumberText& text) {
    walk.SetText(field, text.text());
}

void Empty(db::TableWalk& walk, SideWrite field) {
    walk.SetText(field, std::string_view());
}

// One call of the zone change: the working values that live from the first record to the last.
class ZoneChange {
  public:
    ZoneChange(MainWindowControls& controls, SharedState& state)
        : c_(controls), s_(state), a_(state.EllipsoidDatenA), mode_(ModeOf(controls)) {}

    void RunSide(Side side);
    // The record being worked on (from 1), 0 outside the loop.
    int CurrentRecord() const { return current_; }

  private:
    void PrepareSide(Side side);
    bool DetermineNow(Side side, int i, db::TableWalk& walk) const;
    void DetermineZone(Side side, db::TableWalk& walk);
    void ShowPanels(Side side, int i);
    void WriteStartCoordinates(const PlanePoint& projected, db::TableWalk& walk);
    void WriteTargetCoordinates(double lat, double lon, db::TableWalk& walk);
    PlanePoint Project(double lat, double lon) const {
        return GeographischInVerebnet(lat, lon, a_.A, a_.E, coefficients_, a_.M, a_.EllipsKO, a_.Zone);
    }

    MainWindowControls& c_;
    SharedState& s_;
    EllipsoidDaten& a_;  // the working record of both sides
    const ZoneMode mode_;
    MeridianCoefficients coefficients_{};
    // The texts of the zone and its false easting, made anew only when they change.
    struct ZoneTexts {
        bool made = false;
        std::int32_t zoneOfTexts = 0;
        double falseEastingOfTexts = 0;
        NumberText zone;
        NumberText falseEasting;
        void Update(std::int32_t z, double k) {
            if (made && z == zoneOfTexts && k == falseEastingOfTexts) return;
            zone = NumTextOf(z);
            falseEasting = NumTextOf(k);
            zoneOfTexts = z;
            falseEastingOfTexts = k;
            made = true;
        }
    } zoneText_;
    // The zone digit of the target easting, looked up anew only when the zone or the ellipsoid changes.
    struct ZoneDigit {
        std::optional<std::int32_t> zone;
        QString ellipsoid;
        double digit = 0;
        double Of(std::int32_t z, const QString& name) {
            if (zone != z || ellipsoid != name) {
                digit = Val(MeridianInZonenIndex(NumText(z), name));
                zone = z;
                ellipsoid = name;
            }
            return digit;
        }
    } zoneDigit_;
    std::int32_t shownZone_ = 0;  // the zone last shown in the status bar
    int warnings_ = 0;            // points emptied for a negative easting on this side
    int current_ = 0;
};

// Steps 3.1 and 3.2 (start) or 4.1 (target): the constants of the side in the working record.
void ZoneChange::PrepareSide(Side side) {
    warnings_ = 0;
    if (side == Side::Target) {
        const EllipsoidDaten& b = s_.EllipsoidDatenB;
        a_.A = b.A;
        a_.F = b.F;
        a_.M = b.M;
        a_.Ellipsoidname = b.Ellipsoidname;
    }
    DeriveEllipsoidConstants(a_);
    coefficients_ = MeridianbogenKoeffizienten(a_.A, a_.E);
    if (side == Side::Start) {
        const QString& system = c_.txtTrafoParaStart.Text();
        if (system != kOhne)
            a_.Ellipsoidname = SystemInEllipsoid(system);
        else if (!s_.StartEllipsoidImport.isEmpty())
            // A target-side call left the target's name here, and the lookup of system A restores only the
            // constants: without a parameter set the zone rules are those of the loaded data.
            a_.Ellipsoidname = s_.StartEllipsoidImport;
    }
}

bool ZoneChange::DetermineNow(Side side, int i, db::TableWalk& walk) const {
    switch (mode_) {
        case ZoneMode::PerPoint:
            return true;
        case ZoneMode::Undetermined:
            return false;
        case ZoneMode::Automatic:
        case ZoneMode::Fixed:
            if (i == 1) return true;
            if (a_.Zone != 0) return false;
            // On the target side a point without a target longitude gives no zone.
            return side == Side::Start || !walk.Utf8(kLongitudeDegrees).empty();
    }
    return false;
}

void ZoneChange::DetermineZone(Side side, db::TableWalk& walk) {
    if (mode_ == ZoneMode::Fixed)
        a_.Zone = CLng(Val(GetField(c_.zielZone.Text(), 1, u"/")));
    else
        a_.Zone = ErmittleZoneGeographisch(Val(walk.Text(kLongitudeDegrees)), a_.Ellipsoidname);
    if (side == Side::Start && c_.txtTrafoParaStart.Text() != kOhne)
        a_.Ellipsoidname = SystemInEllipsoid(c_.txtTrafoParaStart.Text());
    a_.EllipsKO = ErmittleEllipsKO(a_.Zone, a_.Ellipsoidname);
}

// Panels 3 to 5 with zone, scale factor and false easting, 6 to 8 emptied: once in the per-point mode, in
// the automatic and fixed modes at the first record and whenever the zone differs from the zone last shown
// (which starts at 0, so the second record shows them again).
void ZoneChange::ShowPanels(Side side, int i) {
    if (mode_ == ZoneMode::Undetermined) return;
    const bool perPoint = mode_ == ZoneMode::PerPoint;
    if (perPoint && i > 1) return;
    if (!perPoint && i > 1) {
        if (a_.Zone == shownZone_) return;
        shownZone_ = a_.Zone;
    }
    const bool start = side == Side::Start;
    const QString mode = perPoint ? QStringLiteral("Individuell: ") : QStringLiteral("Automatisch: ");
    const QString zoneLabel = start ? QStringLiteral("Start-Zone: ") : QStringLiteral("Ziel-Zone: ");
    const QString scaleLabel = start ? QStringLiteral("Start-Maßstab: ") : QStringLiteral("Ziel-Maßstab: ");
    const QString falseEastingLabel = start      ? QStringLiteral("Start-K0: ")
                                      : perPoint ? QStringLiteral("Ziel-K0: ")
                                                 : QStringLiteral("zZiel-K0: ");
    StatusBar& bar = c_.xpStatusBar1;
    bar.SetPanelText(3, mode + zoneLabel + NumText(a_.Zone) + QStringLiteral("  "));
    bar.SetPanelText(4, scaleLabel + NumText(a_.M) + QStringLiteral("  "));
    bar.SetPanelText(5, falseEastingLabel + NumText(a_.EllipsKO) + QStringLiteral("m  "));
    for (int panel = 6; panel <= 8; ++panel)
        bar.SetPanelText(panel, QString());
}

// Steps 3.3.6 and 3.3.7.
void ZoneChange::WriteStartCoordinates(const PlanePoint& projected, db::TableWalk& walk) {
    const double northing = projected[0];
    const double easting = projected[1];
    if (!c_.Startsys.Value(0)) {
        Put(walk, kEasting, Coordinate(easting));
        Put(walk, kNorthing, Coordinate(northing));
        return;
    }
    if (easting < 0) {
        ++warnings_;
        Empty(walk, kEasting);
        Empty(walk, kNorthing);
        return;
    }
    const std::int16_t digit = ZoneNrAusMittelmeridian(CInt(static_cast<double>(a_.Zone)));
    Put(walk, kEasting, Coordinate(digit * 1000000.0 + easting));
    Put(walk, kNorthing, Coordinate(northing));
}

// Step 4.2: only points with a positive target easting are projected again.
void ZoneChange::WriteTargetCoordinates(double lat, double lon, db::TableWalk& walk) {
    if (Val(walk.Text(kStoredEasting)) <= 0) {
        Empty(walk, kEasting);
        Empty(walk, kNorthing);
        return;
    }
    const PlanePoint projected = Project(lat, lon);
    const double northing = projected[0];
    const double easting = projected[1];
    if (easting < 0) {
        ++warnings_;
        Empty(walk, kEasting);
        Empty(walk, kNorthing);
        return;
    }
    // The zone digit goes before the easting as written with four decimals.
    const double digit = zoneDigit_.Of(a_.Zone, a_.Ellipsoidname);
    Put(walk, kEasting, Coordinate(digit * 1000000 + Coordinate(easting).value()));
    Put(walk, kNorthing, Coordinate(northing));
}

void ZoneChange::RunSide(Side side) {
    PrepareSide(side);
    db::Recordset& records = s_.PunktRecordset;
    const QString progressText = side == Side::Start ? QStringLiteral(" Zeilen, berechne Zone-Start...")
                                                     : QStringLiteral(" Zeilen, berechne Zone-Ziel...");

    c_.GridKooDb.SuspendRedraw(true);
    records.MoveFirst();
    s_.ZeilenAnzahl = records.RecordCount();
    db::TableWalk walk = records.Walk(ReadsOf(side), WritesOf(side));
    const std::int32_t count = s_.ZeilenAnzahl;
    for (std::int32_t i = 1; i <= count; ++i) {
        current_ = i;
        ZeigeFortschritt(s_.progress, i, 0, count, true, progressText);
        if (!walk.Next()) throw Error::NoCurrentRecord();
        const double lat = Val(walk.Text(kLatitude));
        const double lon = Val(walk.Text(kLongitude));
        if (DetermineNow(side, i, walk)) DetermineZone(side, walk);
        ShowPanels(side, i);
        zoneText_.Update(a_.Zone, a_.EllipsKO);
        walk.SetText(kZoneField, zoneText_.zone.text());
        walk.SetText(kFalseEasting, zoneText_.falseEasting.text());
        if (side == Side::Start)
            WriteStartCoordinates(Project(lat, lon), walk);
        else
            WriteTargetCoordinates(lat, lon, walk);
        walk.Update();
    }
    current_ = 0;
    // The side is done only when its last batch is in the file; a failure there belongs to no one point.
    s_.PunktDatenbank.Flush();
    c_.GridKooDb.SuspendRedraw(false);
    c_.GridKooDb.RefreshGrid();

    if (warnings_ > 0) {
        CurrentServices().MsgBox(
            NumText(warnings_) + QStringLiteral(" Hinweise! Abstand zum Mittelmeridian > 3.5°!") + QChar(10) +
                QStringLiteral("Es werden eventuell ungültige Ergebnisse berechnet!   "),
            vbExclamation | vbOKOnly, QStringLiteral("Umrechnung Zone"));
    }
}

void CloseRecordset(SharedState& state) {
    state.PunktRecordset.Close();
    state.PunktRecordset = db::Recordset();
}

QString Description(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->description();
    return QString::fromUtf8(failure.what());
}

// The point number of the record the cursor stands on, trimmed; nothing when it cannot be read.
std::optional<QString> CurrentPointNumber(const SharedState& state) {
    try {
        return TrimBlanks(state.PunktRecordset.Field(u"Punkt").textOrEmpty()).toString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The failure path: the message, then frames, grid, cursor and recordset restored. A failure at a record
// names its point, so a run never stops part-way without saying where.
void ReportFailure(MainWindowControls& c, SharedState& state, const std::exception& failure, int record) {
    QString where;
    if (record > 0) {
        const std::optional<QString> point = CurrentPointNumber(state);
        where = point ? QStringLiteral(" bei Punkt ") + *point
                      : QStringLiteral(" bei Datensatz ") + NumText(record);
    }
    Services& services = CurrentServices();
    services.MsgBox(Description(failure) + where + QStringLiteral(", Abbruch!"), vbCritical | vbOKOnly,
                    QStringLiteral("Umrechnung"));
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] {
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
    });
    Attempt([&] { CloseRecordset(state); });
    services.SetWaitCursor(false);
}

}  // namespace

void ZoneUmrechnen(MainWindowControls& controls, SharedState& state) {
    // Step 1: nothing to do, and nothing to say, before an import and a lookup of system A.
    if (!state.ImportDateiGewaehlt || state.ImportDatei.isEmpty()) return;
    if (state.EllipsoidDatenA.A == 0) return;
    if (controls.GridKooDb.RowCount() == 0) return;

    ZoneChange change(controls, state);
    try {
        Services& services = CurrentServices();
        services.SetWaitCursor(true);
        FormVisible(controls, false);
        services.DoEvents();
        state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));

        if (controls.BtZoneStart.Value()) change.RunSide(Side::Start);
        if (controls.BtZoneZiel.Value()) change.RunSide(Side::Target);

        FormVisible(controls, true);
        CloseRecordset(state);
        services.SetWaitCursor(false);
    } catch (const std::exception& failure) {
        ReportFailure(controls, state, failure, change.CurrentRecord());
    }
}

}  // namespace vermalto
