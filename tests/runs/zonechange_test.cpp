// The zone change over the point table: every zone mode on both sides, the UTM zone digit, negative eastings
// emptied and counted, the status-bar panels, the guards and the failure path. Projected coordinates are
// checked against PROJ's cct.

#include "runs/zonechange.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/angles.h"
#include "geodesy/systemlookup.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace vermalto {
namespace {

using testing::PointTableFixture;

// The expected message is the count of emptied points as number text followed by this text, so two
// emptied points give "2" followed by kWarning; a run with none shows no message at all.
const QString kWarning = QStringLiteral(" Hinweise! Abstand zum Mittelmeridian > 3.5°!") + QChar(10) +
                         QStringLiteral("Es werden eventuell ungültige Ergebnisse berechnet!   ");

// A geographic position in decimal degrees; a negative longitude such as -0.5 lies west of
// Greenwich.
struct Position {
    double lat;  // degrees
    double lon;  // degrees
};

// Radians and degrees as the import and the runs store them: plain number text.
QString Rad(double degrees) {
    // The radian fields are plain number text, not a double. For example, 180 degrees becomes the
    // text of kPi.
    return NumText(degrees * kPi / 180);
}

// PROJ's cct: (easting, northing) in metres for each position with the PROJ operation.
std::vector<std::array<double, 2>> Cct(const QString& operation, const std::vector<Position>& positions) {
    // cct reads x y z t with geographic input in degrees, so each line puts the longitude first,
    // then the latitude, with zero height and time; 17 significant digits pass the doubles
    // unrounded.
    QByteArray input;
    for (const Position& p : positions)
        input += QByteArray::number(p.lon, 'g', 17) + ' ' + QByteArray::number(p.lat, 'g', 17) + " 0 0\n";
    QProcess cct;
    // "-d 6" asks for six decimals in the output. The PROJ string is split on spaces because cct
    // takes each +key=value as its own argument.
    cct.start(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("6")} +
                                         operation.split(u' ', Qt::SkipEmptyParts));
    // EXPECT rather than ASSERT lets the test go on; without cct the result stays empty, and
    // CheckPoints then skips the coordinate comparison.
    EXPECT_TRUE(cct.waitForStarted()) << "cct is needed as the oracle";
    cct.write(input);
    cct.closeWriteChannel();
    // Blocks until cct has read the closed input and exited, so all of its output is available to
    // read.
    cct.waitForFinished();
    std::vector<std::array<double, 2>> result;
    for (const QByteArray& line : cct.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> items = line.simplified().split(' ');
        // Blank lines give fewer than two items and comment lines start with '#'; only lines with
        // at least an easting and a northing are kept.
        if (items.size() >= 2 && !line.startsWith('#'))
            result.push_back({items[0].toDouble(), items[1].toDouble()});
    }
    // One output line per input position is required, so a position that cct rejected shows up
    // here with the operation that failed.
    EXPECT_EQ(result.size(), positions.size()) << operation.toStdString();
    return result;
}

// The exact transverse Mercator of a zone as PROJ gives it: UTM by its zone number on the UTM meridians of
// GRS1980 and WGS1984, tmerc otherwise.
QString ProjOperation(const QString& ellipsoid, int zone, double falseEasting) {
    // Only these two ellipsoids use the UTM scale 0.9996; every other ellipsoid is projected with
    // scale 1.
    const bool utm = ellipsoid == u"GRS1980" || ellipsoid == u"WGS1984";
    // Any ellipsoid name not listed here falls through to PROJ's Bessel.
    const QString ellps = ellipsoid == u"GRS1980"      ? QStringLiteral("GRS80")
                          : ellipsoid == u"WGS1984"    ? QStringLiteral("WGS84")
                          : ellipsoid == u"Krassowski" ? QStringLiteral("krass")
                                                       : QStringLiteral("bessel");
    // The UTM form is used only on a UTM central meridian with a 500000 m false easting; its
    // number is (zone + 3) / 6 + 30, so 9 gives 32, 15 gives 33 and 21 gives 34. Zone 0 fails the
    // zone > 0 test and goes to tmerc.
    if (utm && zone % 6 == 3 && zone > 0 && falseEasting == 500000)
        return QStringLiteral("+proj=utm +zone=%1 +ellps=%2").arg((zone + 3) / 6 + 30).arg(ellps);
    // Here the zone is the central meridian in degrees. For example, Krassowski at 15 with 5500000
    // gives "+proj=tmerc +lon_0=15 +k=1 +x_0=5500000 +ellps=krass".
    return QStringLiteral("+proj=tmerc +lon_0=%1 +k=%2 +x_0=%3 +ellps=%4")
        .arg(zone)
        .arg(utm ? QStringLiteral("0.9996") : QStringLiteral("1"))
        .arg(falseEasting, 0, 'f', 0)
        .arg(ellps);
}

bool IsFourDecimals(const QString& text) {
    // Exactly four decimals, with an optional sign and at least one integer digit: "-12.3456"
    // matches, while "12.345", "12" and ".1234" do not.
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+\\.\\d{4}$"));
    return pattern.match(text).hasMatch();
}

// The main window's controls, the shared state and the point table after an import.
struct Window {
    // Selects and looks up the start system, copies it as the import's ellipsoid, and marks a file
    // as chosen. Without these settings ZoneUmrechnen returns at its guards, as the guard test
    // shows.
    explicit Window(int startSystem) {
        BuildCoordinateSystemTable(controls);
        controls.Startsys.Select(startSystem);
        StartEllipsoidSetzen(controls, state, static_cast<std::int16_t>(startSystem));
        state.StartEllipsoidImport = state.StartEllipsoid;
        state.ImportDatei = QStringLiteral("punkte.txt");
        state.ImportDateiGewaehlt = true;
    }
    // The destructor body runs before any member is destroyed, so the grid drops its binding while
    // the table fixture still exists.
    ~Window() { controls.GridKooDb.Unbind(); }

    void AddStart(const Position& p) {
        // Ids run 1, 2, 3… in the order of adding, which CheckPoints relies on. Only the start
        // fields are filled; every other field reads "<null>".
        table.Add(NumText(++points), {{u"radBg", Rad(p.lat)},
                                      {u"radLg", Rad(p.lon)},
                                      {u"BgDez", NumText(p.lat)},
                                      {u"LgDez", NumText(p.lon)}});
    }
    // A point as a run leaves it: its target position (empty without one) and its stored target easting.
    void AddTarget(const Position& p, const QString& storedEasting, bool withLongitude = true) {
        // Both sYeZiel and sXeZiel get the stored easting text, so the northing field is not empty
        // before the run either; without a longitude all three target position fields are empty.
        table.Add(NumText(++points), {{u"radBgZiel", withLongitude ? Rad(p.lat) : QString()},
                                      {u"radLgZiel", withLongitude ? Rad(p.lon) : QString()},
                                      {u"LgDezZiel", withLongitude ? NumText(p.lon) : QString()},
                                      {u"sYeZiel", storedEasting},
                                      {u"sXeZiel", storedEasting}});
    }
    // Zone mode: the check box and, when given, the text of the zone list.
    void Mode(int check, const QString& zoneText = {}) {
        // The cases use 0 with a zone list text ("15/33" or "automatisch"), 1 for a zone per point
        // ("Individuell") and 2 to keep the record's zone as it is.
        controls.chkZoneIndividuell.SetValue(check);
        // An empty or null text leaves the zone list as the window already holds it.
        if (!zoneText.isEmpty()) controls.zielZone.SetText(zoneText);
    }
    void Run() {
        // Binds only on the first run or when a test has not bound the table itself, so a second
        // Run reuses the same binding.
        if (!controls.GridKooDb.IsBound()) table.Bind(controls.GridKooDb);
        // Which side is converted follows from the selected start or target button, not from an
        // argument.
        ZoneUmrechnen(controls, state);
    }

    ScriptedServices services;
    // Declared after services so that it is built from an existing object and destroyed before it;
    // the scripted services then record every message and wait cursor for the window's lifetime.
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    // Takes the shared state, so it must follow state in the declaration order.
    PointTableFixture table{state};
    // The last id given out; AddStart and AddTarget count it up before use.
    int points = 0;
};

// One point's expected result: zone, false easting, the zone digit before the easting and how close to
// PROJ the coordinates must be. `empty`: both coordinates emptied.
struct Expected {
    // For UTM this is the central meridian in degrees, such as 9 or 15, and ProjOperation uses it
    // as such.
    int zone;
    double falseEasting;
    // The number of millions put before the projected easting: zone 15 with digit 3 expects
    // 3,000,000 plus PROJ's easting.
    int digit;
    // An emptied point is never projected; only its Zone and EllipsKO are checked.
    bool empty = false;
    double tolerance = 0.001;  // metres; the series match PROJ to 0.1 mm within 4° of the meridian
};

// Checks the stored Zone, EllipsKO and coordinates of each point against PROJ.
void CheckPoints(Window& w, const QString& ellipsoid, const std::vector<Position>& positions,
                 const std::vector<Expected>& expected, bool target, const std::string& context) {
    // The start side stores its result in sYe/sXe and the target side in sYeZiel/sXeZiel, so the
    // same checks serve both sides.
    const QStringView east = target ? u"sYeZiel" : u"sYe";
    const QStringView north = target ? u"sXeZiel" : u"sXe";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Relies on AddStart or AddTarget having given ids 1 to n in the order of the positions.
        const int id = static_cast<int>(i) + 1;
        const Expected& e = expected[i];
        const std::string where = context + " point " + std::to_string(id);
        // Zone and false easting are stored as number text for every point, including the emptied
        // ones.
        EXPECT_EQ(w.table.Text(id, u"Zone"), NumText(e.zone)) << where;
        EXPECT_EQ(w.table.Text(id, u"EllipsKO"), NumText(e.falseEasting)) << where;
        if (e.empty) {
            EXPECT_EQ(w.table.Text(id, east), QString()) << where;
            EXPECT_EQ(w.table.Text(id, north), QString()) << where;
            continue;
        }
        // One cct run per point, because points of one case may lie in different zones.
        const auto proj = Cct(ProjOperation(ellipsoid, e.zone, e.falseEasting), {positions[i]});
        // cct did not answer; Cct has already recorded the failure, so only this coordinate check
        // is skipped.
        if (proj.empty()) continue;
        const QString easting = w.table.Text(id, east);
        const QString northing = w.table.Text(id, north);
        // The stored coordinates must be text with exactly four decimals, not just numbers that
        // are close enough.
        EXPECT_TRUE(IsFourDecimals(easting) && IsFourDecimals(northing))
            << where << " " << easting.toStdString();
        // The stored easting carries the zone digit in its millions, so it is compared with digit
        // × 10⁶ plus PROJ's easting.
        EXPECT_NEAR(Val(easting), e.digit * 1e6 + proj[0][0], e.tolerance) << where;
        EXPECT_NEAR(Val(northing), proj[0][1], e.tolerance) << where;
    }
}

// --- Start side
// ---------------------------------------------------------------------------------------------

TEST(ZoneChangeStart, EachModeAndStartSystem) {
    const struct {
        const char* name;
        int system;  // Startsys: 0 ETRS89, 1 GK42/83, 2 RD40/83, 3 WGS1984
        int check;
        const char* zoneText;
        const char* parameterSetStart;  // txtTrafoParaStart
        QString ellipsoid;              // the zone rules and PROJ's ellipsoid
        std::vector<Position> positions;
        std::vector<Expected> expected;
        // The count of points whose easting was emptied; it leads the one warning message.
        int warnings;
        QStringList panels;  // 3, 4, 5
    } cases[] = {
        {"ETRS89, fixed 15/33: zone digit 3",
         0,
         0,
         "15/33",
         "ohne",
         "GRS1980",
         {{52.5, 13.4}, {51.0, 14.2}},
         {{15, 500000, 3}, {15, 500000, 3}},
         0,
         {"Automatisch: Start-Zone: 15  ", "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  "}},
        {"ETRS89, per point: zones 9 and 15, digits 2 and 3",
         0,
         1,
         nullptr,
         "ohne",
         "GRS1980",
         {{50.0, 8.0}, {50.0, 14.0}},
         {{9, 500000, 2}, {15, 500000, 3}},
         0,
         {"Individuell: Start-Zone: 9  ", "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  "}},
        {"ETRS89, automatic: a first point in zone 0 gives way to the next zone",
         0,
         0,
         "automatisch",
         "ohne",
         "GRS1980",
         {{50.0, -0.5}, {50.0, 8.0}, {50.0, 12.5}},
         {{0, 500000, 0}, {9, 500000, 2}, {9, 500000, 2}},
         0,
         {"Automatisch: Start-Zone: 9  ", "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  "}},
        {"ETRS89, negative easting emptied and counted",
         0,
         0,
         "21/34",
         "ohne",
         "GRS1980",
         {{52.0, 20.5}, {52.0, 12.0}},
         {{21, 500000, 4}, {21, 500000, 0, true}},
         1,
         {"Automatisch: Start-Zone: 21  ", "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  "}},
        {"WGS1984, automatic: the first point's zone, no digit, negative easting kept",
         3,
         0,
         "automatisch",
         "ohne",
         "WGS1984",
         // 7° west of the meridian the truncated series are centimetres off; only the sign matters there.
         {{52.0, 20.0}, {52.0, 13.0}},
         {{21, 500000, 0}, {21, 500000, 0, false, 1.0}},
         0,
         {"Automatisch: Start-Zone: 21  ", "Start-Maßstab: 0.9996  ", "Start-K0: 500000m  "}},
        {"GK42/83, automatic: 13.6° gives strip 15 for all points",
         1,
         0,
         "automatisch",
         "ohne",
         "Krassowski",
         {{52.0, 13.6}, {52.0, 11.5}},
         {{15, 5500000, 0}, {15, 5500000, 0}},
         0,
         {"Automatisch: Start-Zone: 15  ", "Start-Maßstab: 1  ", "Start-K0: 5500000m  "}},
        {"RD40/83, fixed 12/45",
         2,
         0,
         "12/45",
         "RD83",
         "Bessel",
         {{50.0, 12.2}, {51.0, 10.9}},
         {{12, 4500000, 0}, {12, 4500000, 0}},
         0,
         {"Automatisch: Start-Zone: 12  ", "Start-Maßstab: 1  ", "Start-K0: 4500000m  "}},
        {"RD40/83 data under a set that starts in ETRS89: UTM zone rules on Bessel",
         2,
         1,
         nullptr,
         "ETRS89",
         "Bessel",
         {{52.0, 13.4}},
         {{15, 500000, 0}},
         0,
         {"Individuell: Start-Zone: 15  ", "Start-Maßstab: 1  ", "Start-K0: 500000m  "}},
    };
    // A fresh Window per case, so no zone, panel text or message carries over from the case
    // before.
    for (const auto& c : cases) {
        Window w(c.system);
        // The start parameter set decides the zone rules as well: the last case's "ETRS89" applies
        // the UTM rules to Bessel data with scale 1.
        w.controls.txtTrafoParaStart.SetText(QString::fromUtf8(c.parameterSetStart));
        w.Mode(c.check, QString::fromUtf8(c.zoneText));
        for (const Position& p : c.positions)
            w.AddStart(p);
        // Panels 3 to 8 are preset so that the checks below show 3 to 5 written and 6 to 8
        // cleared, not just left empty.
        for (int panel = 3; panel <= 8; ++panel)
            w.controls.xpStatusBar1.SetPanelText(panel, QStringLiteral("vorher"));
        w.Run();

        CheckPoints(w, c.ellipsoid, c.positions, c.expected, false, c.name);
        QStringList warnings;
        // The warning message exists only when at least one point was emptied.
        if (c.warnings > 0) warnings << NumText(c.warnings) + kWarning;
        EXPECT_EQ(w.services.MessageTexts(), warnings) << c.name;
        if (c.warnings > 0) {
            // The warning uses the exclamation icon and its own title, unlike the failure
            // messages, which are critical and titled "Umrechnung".
            EXPECT_EQ(w.services.messages[0].Icon(), vbExclamation) << c.name;
            EXPECT_EQ(w.services.messages[0].title, QStringLiteral("Umrechnung Zone")) << c.name;
        }
        EXPECT_EQ((QStringList{w.controls.xpStatusBar1.PanelText(3), w.controls.xpStatusBar1.PanelText(4),
                               w.controls.xpStatusBar1.PanelText(5)}),
                  c.panels)
            << c.name;
        // The run clears panels 6 to 8 on the start side.
        for (int panel = 6; panel <= 8; ++panel)
            EXPECT_EQ(w.controls.xpStatusBar1.PanelText(panel), QString()) << c.name;
        EXPECT_EQ(w.state.ZeilenAnzahl, static_cast<int>(c.positions.size())) << c.name;
        // The record ends with the last point's zone. In the per-point case that is 15, while
        // panel 3 shows 9, the first point's zone.
        EXPECT_EQ(w.state.EllipsoidDatenA.Zone, c.expected.back().zone) << c.name;
    }
}

// Mode 2 takes the zone and false easting from the working record rather than from the points or
// the zone list.
TEST(ZoneChangeStart, UndeterminedModeKeepsTheRecordsZoneAndWritesNoPanels) {
    Window w(0);
    w.Mode(2);
    w.state.EllipsoidDatenA.Zone = 15;
    w.state.EllipsoidDatenA.EllipsKO = 500000;
    w.AddStart({52.5, 13.4});
    // At 8° this point lies 7° from meridian 15, so its check below allows 1 m.
    w.AddStart({52.5, 8.0});  // its own zone would be 9
    w.controls.xpStatusBar1.SetPanelText(3, QStringLiteral("vorher"));
    w.controls.xpStatusBar1.SetPanelText(6, QStringLiteral("vorher"));
    w.Run();
    CheckPoints(w, QStringLiteral("GRS1980"), {{52.5, 13.4}, {52.5, 8.0}},
                {{15, 500000, 3}, {15, 500000, 3, false, 1.0}}, false, "undetermined");
    // Neither the written panel 3 nor the cleared panel 6 is touched in this mode, and no message
    // appears.
    EXPECT_EQ(w.controls.xpStatusBar1.PanelText(3), QStringLiteral("vorher"));
    EXPECT_EQ(w.controls.xpStatusBar1.PanelText(6), QStringLiteral("vorher"));
    EXPECT_TRUE(w.services.messages.empty());
}

// After a successful run the wait cursor has been switched on and off exactly once, and the
// controls are back as they were.
TEST(ZoneChangeStart, LeavesTheBusyControlsAsFound) {
    Window w(0);
    w.Mode(0, QStringLiteral("15/33"));
    w.AddStart({52.5, 13.4});
    w.AddStart({52.5, 14.0});
    w.Run();
    EXPECT_FALSE(w.services.waitCursor);
    EXPECT_EQ(w.services.waitCursorHistory, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w.controls.cmdZoneAendern.Enabled());
    EXPECT_FALSE(w.controls.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(w.state.PunktRecordset.IsOpen());
    ASSERT_NE(w.state.progress.LoadedFormStatus(), nullptr);
    // The progress form still exists and its label ends at 100% of both rows for the start side.
    EXPECT_EQ(w.state.progress.LoadedFormStatus()->Label2.Caption(),
              QStringLiteral("100% von 2 Zeilen, berechne Zone-Start..."));
    // Only the start-side fields and the zone fields were written.
    EXPECT_EQ(w.table.Text(1, u"sYeZiel"), QStringLiteral("<null>"));
}

// --- Target side ----------------------------------------------------------------------------------------

struct TargetPoint {
    Position position;
    const char* storedEasting;  // sYeZiel before the call
    // False empties the target latitude, longitude and decimal longitude, as for a point that a
    // run left without a target position.
    bool withLongitude = true;
};

TEST(ZoneChangeTarget, EachModeAndTargetSystem) {
    const struct {
        const char* name;
        const char* target;  // ZielEllipsoid
        int check;
        const char* zoneText;
        std::vector<TargetPoint> points;
        std::vector<Expected> expected;
        int warnings;
        QStringList panels;
    } cases[] = {
        {"GRS1980 target, fixed 09/32: digit 2; no positive target easting, no projection",
         "GRS1980",
         0,
         "09/32",
         {{{50.0, 8.5}, "2466000.0000"}, {{50.0, 10.0}, ""}, {{50.0, 9.5}, "0.0000"}, {{50.0, 9.2}, "-3.5"}},
         {{9, 500000, 2}, {9, 500000, 0, true}, {9, 500000, 0, true}, {9, 500000, 0, true}},
         0,
         {"Automatisch: Ziel-Zone: 9  ", "Ziel-Maßstab: 0.9996  ", "zZiel-K0: 500000m  "}},
        {"Bessel target, automatic: a first point outside the grid gives no zone",
         "Bessel",
         0,
         "automatisch",
         {{{0, 0}, "", false}, {{50.0, 12.2}, "4480000.0000"}, {{50.0, 13.8}, "4590000.0000"}},
         {{0, 0, 0, true}, {12, 4500000, 0}, {12, 4500000, 0}},
         0,
         {"Automatisch: Ziel-Zone: 12  ", "Ziel-Maßstab: 1  ", "zZiel-K0: 4500000m  "}},
        {"GRS1980 target, automatic: a point without a target longitude fixes no zone",
         "GRS1980",
         0,
         "automatisch",
         {{{50.0, -1.0}, "1428000"}, {{0, 0}, "", false}, {{50.0, 8.5}, "2466000"}},
         {{0, 500000, 0}, {0, 500000, 0, true}, {9, 500000, 2}},
         0,
         {"Automatisch: Ziel-Zone: 9  ", "Ziel-Maßstab: 0.9996  ", "zZiel-K0: 500000m  "}},
        {"WGS1984 target, per point: zones 9 and 15 with their digits",
         "WGS1984",
         1,
         nullptr,
         {{{52.0, 8.0}, "2400000"}, {{52.0, 14.0}, "3400000"}},
         {{9, 500000, 2}, {15, 500000, 3}},
         0,
         {"Individuell: Ziel-Zone: 9  ", "Ziel-Maßstab: 0.9996  ", "Ziel-K0: 500000m  "}},
        {"Krassowski target, fixed 15/55: no digit",
         "Krassowski",
         0,
         "15/55",
         {{{52.0, 14.1}, "5440000.0000"}},
         {{15, 5500000, 0}},
         0,
         {"Automatisch: Ziel-Zone: 15  ", "Ziel-Maßstab: 1  ", "zZiel-K0: 5500000m  "}},
        {"GRS1980 target, negative easting emptied and counted",
         "GRS1980",
         0,
         "21/34",
         {{{52.0, 12.0}, "4000000.0000"}, {{52.0, 11.0}, "4000000.0000"}, {{52.0, 20.0}, "4000000.0000"}},
         {{21, 500000, 0, true}, {21, 500000, 0, true}, {21, 500000, 4}},
         2,
         {"Automatisch: Ziel-Zone: 21  ", "Ziel-Maßstab: 0.9996  ", "zZiel-K0: 500000m  "}},
    };
    for (const auto& c : cases) {
        // The start data stay ETRS89; only the target ellipsoid changes between cases.
        Window w(0);
        w.state.ZielEllipsoid = QString::fromUtf8(c.target);
        // Without this lookup Run would take the start side.
        EllipsoidBDatenZuordnen(w.controls, w.state, w.state.ZielEllipsoid);  // selects "Zone-Ziel"
        // The cases show that a stored target easting that is empty, "0.0000" or negative is
        // emptied without projection and is not counted in the warning.
        w.Mode(c.check, QString::fromUtf8(c.zoneText));
        std::vector<Position> positions;
        for (const TargetPoint& p : c.points) {
            w.AddTarget(p.position, QString::fromUtf8(p.storedEasting), p.withLongitude);
            positions.push_back(p.position);
        }
        w.Run();

        CheckPoints(w, QString::fromUtf8(c.target), positions, c.expected, true, c.name);
        QStringList warnings;
        if (c.warnings > 0) warnings << NumText(c.warnings) + kWarning;
        EXPECT_EQ(w.services.MessageTexts(), warnings) << c.name;
        EXPECT_EQ((QStringList{w.controls.xpStatusBar1.PanelText(3), w.controls.xpStatusBar1.PanelText(4),
                               w.controls.xpStatusBar1.PanelText(5)}),
                  c.panels)
            << c.name;
        // A target-side run never writes the start easting.
        EXPECT_EQ(w.table.Text(1, u"sYe"), QStringLiteral("<null>")) << c.name;
    }
}

// After a target-side call the working record holds the target system until "Zone-Start" is selected
// again, whose handler (wired here as the main window wires it) looks the start system up. The start side
// then works with the start constants and the zone rules of the start data, with or without a parameter set.
TEST(ZoneChangeTarget, WorkingRecordHoldsTheTargetUntilTheStartSideIsSelected) {
    // The start side after a target run must give the same result with the start parameter set and
    // without it.
    for (const QString& parameterSetStart : {QStringLiteral("ETRS89"), QStringLiteral("ohne")}) {
        const std::string context = parameterSetStart.toStdString();
        Window w(0);  // ETRS89 start data
        // Stands in for the main window's handler: selecting "Zone-Start" looks the start system
        // up again into the working record.
        w.controls.BtZoneStart.onChange = [&w](bool selected) {
            if (selected) EllipsoidADatenZuordnen(w.controls, w.state, w.state.StartEllipsoid);
        };
        w.controls.txtTrafoParaStart.SetText(QStringLiteral("ETRS89"));
        w.state.ZielEllipsoid = QStringLiteral("Bessel");
        // Selects the target side, so the first Run works on sYeZiel.
        EllipsoidBDatenZuordnen(w.controls, w.state, w.state.ZielEllipsoid);
        w.Mode(0, QStringLiteral("automatisch"));
        w.table.Add(QStringLiteral("1"), {{u"radBg", Rad(52.0)},
                                          {u"radLg", Rad(13.0)},
                                          {u"LgDez", QStringLiteral("13")},
                                          {u"radBgZiel", Rad(52.0)},
                                          {u"radLgZiel", Rad(13.0)},
                                          {u"LgDezZiel", QStringLiteral("13")},
                                          {u"sYeZiel", QStringLiteral("4600000")}});
        // The working record now holds Bessel's axis and flattening from record B but keeps the
        // start system's name. For 13.0° it picks strip 12 with 4500000, the nearer of 12 and 15.
        w.Run();
        const QString firstTarget = w.table.Text(1, u"sYeZiel");
        const EllipsoidDaten& a = w.state.EllipsoidDatenA;
        EXPECT_EQ(a.A, w.state.EllipsoidDatenB.A) << context;
        EXPECT_EQ(a.F, w.state.EllipsoidDatenB.F) << context;
        EXPECT_EQ(a.Ellipsoidname, QStringLiteral("Bessel")) << context;
        EXPECT_EQ(a.Systemname, QStringLiteral("ETRS89")) << context;
        EXPECT_EQ(a.Zone, 12) << context;
        EXPECT_EQ(a.EllipsKO, 4500000) << context;

        // A second target run from the changed record must reproduce the first result exactly.
        w.Run();  // the same constants again
        EXPECT_EQ(w.table.Text(1, u"sYeZiel"), firstTarget) << context;

        w.controls.txtTrafoParaStart.SetText(parameterSetStart);
        // Through onChange the record gets the GRS1980 constants back; the check of the axis
        // 6378137 confirms this before the run.
        w.controls.BtZoneStart.Select();
        EXPECT_EQ(a.A, 6378137) << context;
        w.Run();
        // With the start constants restored, 13.0° lies in UTM zone 15 and gets digit 3.
        CheckPoints(w, QStringLiteral("GRS1980"), {{52.0, 13.0}}, {{15, 500000, 3}}, false, context);
        EXPECT_EQ(a.Ellipsoidname, QStringLiteral("GRS1980")) << context;
        EXPECT_TRUE(w.services.messages.empty()) << context;
    }
}

// --- Guards and failures --------------------------------------------------------------------------------

TEST(ZoneChangeGuards, NothingHappensAndNothingShowsBeforeImportLookupOrData) {
    const struct {
        const char* name;
        bool chosen;
        const char* file;
        bool systemA;
        bool rows;
    } cases[] = {
        {"no file chosen", false, "punkte.txt", true, true},
        {"empty file name", true, "", true, true},
        {"system A not looked up", true, "punkte.txt", false, true},
        {"no rows in the grid", true, "punkte.txt", true, false},
    };
    for (const auto& c : cases) {
        Window w(0);
        w.Mode(0, QStringLiteral("15/33"));
        w.state.ImportDateiGewaehlt = c.chosen;
        w.state.ImportDatei = QString::fromUtf8(c.file);
        // An axis of 0 marks system A as not looked up.
        if (!c.systemA) w.state.EllipsoidDatenA.A = 0;
        if (c.rows) w.AddStart({52.5, 13.4});
        // The button starts disabled, so finding it still disabled proves the guard returned
        // before the frames were switched off and on.
        w.controls.cmdZoneAendern.SetEnabled(false);
        w.Run();
        EXPECT_TRUE(w.services.messages.empty()) << c.name;
        EXPECT_TRUE(w.services.waitCursorHistory.empty()) << c.name;
        EXPECT_FALSE(w.controls.cmdZoneAendern.Enabled()) << c.name;  // frames untouched
        if (c.rows) {
            // "<null>" is what the fixture returns for a field that was never written.
            EXPECT_EQ(w.table.Text(1, u"Zone"), QStringLiteral("<null>")) << c.name;
        }
    }
}

// A failure at a record ends the call with a message that names the point, leaves that record and the
// later ones as they were, keeps the earlier ones, and puts the window back.
TEST(ZoneChangeFailure, NamesThePointAndRestoresTheWindow) {
    QString overflow;
    try {
        // The overflow text is taken from CLng itself, so the expected message does not depend on
        // its wording.
        CLng(1e11);
    } catch (const Error& e) {
        overflow = e.description();
    }
    const struct {
        const char* name;
        const char* zoneText;
        bool secondWithoutLongitude;
        QString message;
        bool firstSaved;
    } cases[] = {
        {"zone number too large", "99999999999/1", false, overflow + QStringLiteral(" bei Punkt 1, Abbruch!"),
         false},
        {"a field without a value", "15/33", true,
         QStringLiteral("Ungültige Verwendung von Null bei Punkt 2, Abbruch!"), true},
    };
    for (const auto& c : cases) {
        Window w(0);
        w.Mode(0, QString::fromUtf8(c.zoneText));
        w.AddStart({52.5, 13.4});
        if (c.secondWithoutLongitude)
            w.table.Add(QStringLiteral("2"), {{u"radBg", Rad(52.5)}, {u"LgDez", QStringLiteral("13.5")}});
        else
            w.AddStart({52.5, 13.5});
        w.Run();
        // Exactly one message: the failure ends the run before any warning could follow.
        ASSERT_EQ(w.services.messages.size(), 1u) << c.name;
        EXPECT_EQ(w.services.messages[0].prompt, c.message) << c.name;
        EXPECT_EQ(w.services.messages[0].Icon(), vbCritical) << c.name;
        EXPECT_EQ(w.services.messages[0].title, QStringLiteral("Umrechnung")) << c.name;
        // Earlier points keep what was saved before the failure; the failing point and the later
        // ones stay "<null>".
        EXPECT_EQ(w.table.Text(1, u"Zone"), c.firstSaved ? QStringLiteral("15") : QStringLiteral("<null>"))
            << c.name;
        EXPECT_EQ(w.table.Text(2, u"Zone"), QStringLiteral("<null>")) << c.name;
        // On failure too, the cursor, button, redraw and recordset are restored.
        EXPECT_FALSE(w.services.waitCursor) << c.name;
        EXPECT_TRUE(w.controls.cmdZoneAendern.Enabled()) << c.name;
        EXPECT_FALSE(w.controls.GridKooDb.RedrawSuspended()) << c.name;
        EXPECT_FALSE(w.state.PunktRecordset.IsOpen()) << c.name;
    }
}

TEST(ZoneChangeFailure, ClosedPointDatabaseIsReportedWithoutAPoint) {
    Window w(0);
    w.Mode(0, QStringLiteral("15/33"));
    w.AddStart({52.5, 13.4});
    w.table.Bind(w.controls.GridKooDb);
    // The grid holds rows, so the run gets past the no-rows guard and reaches the closed database.
    const int rows = w.controls.GridKooDb.RowCount();
    ASSERT_GT(rows, 0);
    w.state.PunktDatenbank.Close();
    w.Run();
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_TRUE(w.services.messages[0].prompt.endsWith(QStringLiteral(", Abbruch!")));
    // The message names no point, because the failure does not belong to any one record.
    EXPECT_FALSE(w.services.messages[0].prompt.contains(QStringLiteral("Punkt")));
    EXPECT_FALSE(w.services.waitCursor);
}

// A disk with room for the journal of every page of the file, not for one page more: the zone change writes
// the start coordinates that the points lacked, and its last commit, which must grow the file, fails. The
// failure is the zone change's, named without a point, and the table keeps what it held.
TEST(ZoneChangeFailure, FullDiskAtTheLastCommitIsReportedWithoutAPoint) {
    Window w(0);
    w.Mode(0, QStringLiteral("automatisch"));
    // 500 points with slightly different positions make a file of many pages for the journal.
    for (int i = 1; i <= 500; ++i)
        w.AddStart({50 + i * 0.001, 9.5 + i * 0.001});
    w.table.Bind(w.controls.GridKooDb);
    {
        // The limit covers the file's current size plus 4096 bytes and applies only inside this
        // block, so the checks after it run without it.
        const testing::FileSizeLimit disk(
            static_cast<rlim_t>(QFileInfo(w.state.PunktDatenbankPfad).size() + 4096));
        w.Run();
    }
    ASSERT_EQ(w.services.messages.size(), 1u);
    const QString& prompt = w.services.messages[0].prompt;
    // Either of the two texts is accepted, because where the full disk surfaces decides which
    // error comes back.
    EXPECT_TRUE(prompt == QStringLiteral("Datenbankfehler: disk I/O error, Abbruch!") ||
                prompt == QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger., Abbruch!"))
        << prompt.toStdString();
    EXPECT_EQ(w.services.messages[0].title, QStringLiteral("Umrechnung"));
    // Point 1 lacked start coordinates before the run and still lacks them, so the failed commit
    // left the table as it was.
    EXPECT_EQ(w.table.Text(1, u"sYe"), QStringLiteral("<null>"));
    EXPECT_FALSE(w.services.waitCursor);
}

}  // namespace
}  // namespace vermalto
