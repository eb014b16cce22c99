// The seven-parameter run over points in "Daten": target geocentric, geographic, height and projected values
// against PROJ's cct for the shipped sets in both directions and for a Molodensky-Badekas set; the state,
// panels and messages a run leaves; every refusal, and the records it leaves alone.

#include "runs/sevenparameter.h"

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/angles.h"
#include "geodesy/catalogues.h"
#include "geodesy/geocentric.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "geodesy/systems.h"
#include "tests/runs/pointtable_fixture.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vermalto {
namespace {

using Triple = std::array<double, 3>;

// 1 mm, on the ground: the agreement asked of the run with PROJ in every target value.
constexpr double kTolerance = 1e-3;
constexpr double kPiExact = 3.14159265358979323846;

const QString kVermalto = QStringLiteral("Vermalto");
const QString kSystemparameterFehlen = QStringLiteral("Systemparameter fehlen! Abbruch!");
const QString kZonenTitel = QStringLiteral("unterschiedlichen Zonen/Meridianstreifen");

// The seventeen fields a run writes.
const QStringList kTargetFields = {"sXzZiel",   "sYzZiel",   "sZzZiel",   "sHgZiel",      "radBgZiel",
                                   "radLgZiel", "BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel",
                                   "sBgZiel",   "sLgZiel",   "Zone",      "EllipsKO",     "sXeZiel",
                                   "sYeZiel",   "sZeZiel"};

std::string Exact(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Runs cct with a PROJ definition over the points; one output triple per input point.
std::vector<Triple> Cct(const std::string& definition, const std::vector<Triple>& points) {
    QStringList arguments = {QStringLiteral("-d"), QStringLiteral("12")};
    arguments += QString::fromStdString(definition).split(u' ', Qt::SkipEmptyParts);
    QProcess cct;
    cct.start(QStringLiteral("cct"), arguments);
    EXPECT_TRUE(cct.waitForStarted()) << "cct is part of proj-bin";
    std::string input;
    for (const Triple& p : points)
        input += Exact(p[0]) + " " + Exact(p[1]) + " " + Exact(p[2]) + "\n";
    cct.write(input.c_str());
    cct.closeWriteChannel();
    EXPECT_TRUE(cct.waitForFinished());
    std::vector<Triple> out;
    for (const QString& line :
         QString::fromUtf8(cct.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
        if (cells.size() >= 3) out.push_back({cells[0].toDouble(), cells[1].toDouble(), cells[2].toDouble()});
    }
    EXPECT_EQ(out.size(), points.size()) << definition;
    out.resize(points.size());
    return out;
}

struct Ellipsoid {
    double a = 0;
    double f = 0;
    double e() const { return std::sqrt(f * (2 - f)); }
    std::string Proj() const { return "+a=" + Exact(a) + " +f=" + Exact(f); }
};

// The ellipsoid as the program's coordinate-system table holds it.
Ellipsoid EllipsoidOf(const QString& name) {
    for (const KoordSystem& row : CoordinateSystemTable())
        if (row.Ellipsoidname == name) return {CDbl(row.A), CDbl(row.F)};
    ADD_FAILURE() << name.toStdString();
    return {};
}

// Points of the working area: latitude and longitude [degrees], ellipsoidal height [m], spread over three
// zones of either projection, each within 3° of its central meridian.
constexpr Triple kPoints[] = {
    {47.6, 7.6, 250},  {53.55, 9.99, 10},   {51.9, 11.9, 80},   {51.9, 12.1, 80},   {48.14, 11.58, 520},
    {50.94, 6.96, 60}, {51.05, 13.74, 120}, {52.52, 13.40, 40}, {54.32, 10.13, 20},
};

// A set as the catalogue row gives it: the ten values in the order dx, dy, dz, Rx, Ry, Rz, MF, x0, y0, z0.
struct SetValues {
    QString model;
    QString ellipsoidA;
    QString ellipsoidB;
    std::array<double, 10> v{};
};

// The PROJ operation of a set in a direction: "Hin" the set's own model, "Rück" the same model with all ten
// values negated.
std::string ProjModel(const SetValues& set, bool forward) {
    const double s = forward ? 1 : -1;
    const auto& v = set.v;
    std::string text =
        set.model == QStringLiteral("Molodensky Badekas") ? "+proj=molobadekas" : "+proj=helmert";
    text += " +x=" + Exact(s * v[0]) + " +y=" + Exact(s * v[1]) + " +z=" + Exact(s * v[2]) +
            " +rx=" + Exact(s * v[3]) + " +ry=" + Exact(s * v[4]) + " +rz=" + Exact(s * v[5]) +
            " +s=" + Exact(s * v[6]) + " +convention=coordinate_frame";
    if (set.model == QStringLiteral("Molodensky Badekas"))
        text += " +px=" + Exact(s * v[7]) + " +py=" + Exact(s * v[8]) + " +pz=" + Exact(s * v[9]);
    return text;
}

const QString kMolodenskyRow = QStringLiteral(
    "Test Molodensky-Badekas\t\tWGS1984\tBessel\t\tMolodensky "
    "Badekas\t-582.4\t-105.1\t-414.3\t1.04\t0.35\t-3.08"
    "\t-8.3\t3924000\t900000\t4940000");

// One main window with its point table: the shipped seven-parameter catalogue, the coordinate-system table,
// and the points of the loaded data.
class RunWorld {
  public:
    RunWorld() {
        BuildCoordinateSystemTable(c);
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::SevenParameter))
            c.GridTrafoSys.AddColumn(column.key, column.caption, column.widthTwips);
        const QString shipped =
            QStringLiteral(VERMALTO_SOURCE_DIR "/data/Vermalto-Datenbanken/sys_7Parameter.dat");
        for (const QString& row : CatalogueDatRows(ReadFileText(shipped)))
            c.GridTrafoSys.AddRow(row);
        c.GridTrafoSys.AddRow(kMolodenskyRow);
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.AuswahlTrafoTyp.Select(1);
        state.TrafoTypName = QStringLiteral("7-Parameter");
    }

    // The loaded data: start system, and one record per point with the given start-side fields.
    void Load(const QString& startEllipsoid, const QString& startSystem,
              const std::vector<QStringList>& xyz) {
        state.StartEllipsoidImport = startEllipsoid;
        state.StartEllipsoid = startEllipsoid;
        state.StartSystemName = startSystem;
        int number = 100;
        for (const QStringList& start : xyz) {
            testing::PointTableFixture::FieldValues fields = {{u"sYe", QStringLiteral("4500000.0000")},
                                                              {u"Geoidundulation", QStringLiteral("41.2")}};
            // An empty list: a record whose start coordinates were never written.
            if (!start.isEmpty())
                fields.insert(fields.end(), {{u"sXz", start[0]}, {u"sYz", start[1]}, {u"sZz", start[2]}});
            table.Add(QString::number(++number), fields);
        }
        table.Bind(c.GridKooDb);
    }

    // The loaded data from points given as latitude, longitude, height on the start ellipsoid.
    void LoadPoints(const QString& startEllipsoid, const QString& startSystem,
                    const std::vector<Triple>& points) {
        const Ellipsoid e = EllipsoidOf(startEllipsoid);
        std::vector<QStringList> xyz;
        for (const Triple& p : points) {
            const GeoPoint x = EllToGeoZent(p[0] * kPi / 180, p[1] * kPi / 180, p[2], e.a, e.e());
            xyz.push_back({NumText(x[0]), NumText(x[1]), NumText(x[2])});
        }
        Load(startEllipsoid, startSystem, xyz);
    }

    // The user's choice of set and direction, applied as the list's handler does; then the start button's
    // preparation.
    void Choose(int entry, bool forward) {
        c.AuswahlTrafoRichtung.Select(forward ? 0 : 1);
        c.ComboTrafoPara.Clear();
        for (const QString& name : ParameterSetNames(c.GridTrafoSys))
            c.ComboTrafoPara.AddItem(name);
        c.ComboTrafoPara.SetListIndex(entry);
        ComboTrafoPara_Click(c, state);
        state.ZielEllipsoid.clear();
    }

    void Run() { Transformation7Parameter(c, state); }

    SetValues Set(int entry) const {
        const GridRow row = c.GridTrafoSys.RowAt(entry + 1);
        SetValues set{row.CellText("Modell"), row.CellText("EllipsoidA"), row.CellText("EllipsoidB"), {}};
        int k = 0;
        for (const char* key : {"dx", "dy", "dz", "Rx", "Ry", "Rz", "MF", "x0", "y0", "z0"})
            set.v[static_cast<std::size_t>(k++)] = Val(row.CellText(QString::fromLatin1(key)));
        return set;
    }

    double Number(int id, const QString& field) { return CDbl(table.Text(id, field)); }

    // Whether a run wrote none of the target fields of any record.
    bool NoRecordTouched() {
        for (int id = 1; id <= records(); ++id)
            for (const QString& field : kTargetFields)
                if (table.Text(id, field) != QStringLiteral("<null>")) return false;
        return true;
    }

    int records() { return state.PunktDatenbank.OpenTable(QStringLiteral("Daten")).RecordCount(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    testing::PointTableFixture table{state};
};

// The zone of a target longitude by the projection's own rule, and its false easting.
struct ExpectedZone {
    int meridian;
    double falseEasting;
    double zoneDigitOffset;  // the UTM zone number minus 30, in millions; none on Gauss-Krüger
};

ExpectedZone ZoneFor(double longitude, bool utm) {
    if (utm) {
        const int meridian = static_cast<int>(std::floor(longitude / 6)) * 6 + 3;
        const int utmZone = (meridian + 183) / 6;
        return {meridian, 500000, (utmZone - 30) * 1e6};
    }
    const int strip = static_cast<int>(std::lround(longitude / 3));
    return {strip * 3, strip * 1e6 + 500000, 0};
}

// Every target value of every point against cct: the model alone, then the ellipsoidal coordinates on the
// target ellipsoid, then the projection in the zone of each point's own longitude.
void ExpectMatchesProj(RunWorld& w, const SetValues& set, bool forward, const std::vector<Triple>& start,
                       const char* context) {
    const QString targetName = forward ? set.ellipsoidB : set.ellipsoidA;
    const Ellipsoid target = EllipsoidOf(targetName);
    const bool utm = targetName == QStringLiteral("WGS1984");
    const double m = utm ? 0.9996 : 1;
    const std::string model = ProjModel(set, forward);
    const std::vector<Triple> xyz = Cct(model, start);
    const std::vector<Triple> geo =
        Cct("+proj=pipeline +step " + model + " +step +inv +proj=cart " + target.Proj(), start);

    // All points projected in one zone, once per zone that occurs.
    std::map<int, std::vector<Triple>> planes;
    const auto projected = [&](const ExpectedZone& zone, std::size_t i) {
        auto found = planes.find(zone.meridian);
        if (found == planes.end()) {
            std::vector<Triple> lonLat;
            for (const Triple& g : geo)
                lonLat.push_back({g[0], g[1], 0});
            found =
                planes
                    .emplace(zone.meridian,
                             Cct("+proj=tmerc +lon_0=" + std::to_string(zone.meridian) + " +k=" + Exact(m) +
                                     " +x_0=" + Exact(zone.falseEasting) + " " + target.Proj(),
                                 lonLat))
                    .first;
        }
        return found->second[i];
    };

    std::vector<int> zones;
    for (std::size_t i = 0; i < start.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        SCOPED_TRACE(std::string(context) + " point " + std::to_string(id));
        const double lon = geo[i][0], lat = geo[i][1], h = geo[i][2];
        const double radLat = lat * kPiExact / 180, radLon = lon * kPiExact / 180;
        const double metresPerRadLon = target.a * std::cos(radLat);

        EXPECT_NEAR(w.Number(id, "sXzZiel"), xyz[i][0], kTolerance);
        EXPECT_NEAR(w.Number(id, "sYzZiel"), xyz[i][1], kTolerance);
        EXPECT_NEAR(w.Number(id, "sZzZiel"), xyz[i][2], kTolerance);
        EXPECT_NEAR(w.Number(id, "radBgZiel") * target.a, radLat * target.a, kTolerance);
        EXPECT_NEAR(w.Number(id, "radLgZiel") * metresPerRadLon, radLon * metresPerRadLon, kTolerance);
        EXPECT_NEAR(w.Number(id, "BgDezZiel") / 180 * kPiExact * target.a, radLat * target.a, kTolerance);
        EXPECT_NEAR(w.Number(id, "LgDezZiel") / 180 * kPiExact * metresPerRadLon, radLon * metresPerRadLon,
                    kTolerance);
        EXPECT_NEAR(w.Number(id, "BgDezSekZiel") / 3600 / 180 * kPiExact * target.a, radLat * target.a,
                    kTolerance);
        EXPECT_NEAR(w.Number(id, "LgDezSekZiel") / 3600 / 180 * kPiExact * metresPerRadLon,
                    radLon * metresPerRadLon, kTolerance);
        EXPECT_NEAR(GradInRad(w.table.Text(id, u"sBgZiel")) * target.a, radLat * target.a, kTolerance);
        EXPECT_NEAR(GradInRad(w.table.Text(id, u"sLgZiel")) * metresPerRadLon, radLon * metresPerRadLon,
                    kTolerance);
        EXPECT_NEAR(w.Number(id, "sHgZiel"), h, kTolerance);
        EXPECT_EQ(w.table.Text(id, u"sZeZiel"), w.table.Text(id, u"sHgZiel"));

        const ExpectedZone zone = ZoneFor(lon, utm);
        zones.push_back(zone.meridian);
        EXPECT_EQ(w.table.Text(id, u"Zone"), QString::number(zone.meridian));
        EXPECT_EQ(w.Number(id, "EllipsKO"), zone.falseEasting);
        const Triple plane = projected(zone, i);
        EXPECT_NEAR(w.Number(id, "sYeZiel"), plane[0] + zone.zoneDigitOffset, kTolerance);
        EXPECT_NEAR(w.Number(id, "sXeZiel"), plane[1], kTolerance);
        // Start side and undulation stay as the import left them.
        EXPECT_EQ(w.table.Text(id, u"sYe"), QStringLiteral("4500000.0000"));
        EXPECT_EQ(w.table.Text(id, u"Geoidundulation"), QStringLiteral("41.2"));
    }

    // One zone warning, at the first change of zone; every point keeps its own zone.
    QStringList warnings;
    for (const auto& message : w.services.messages) {
        EXPECT_EQ(message.title, kZonenTitel) << context << ": " << message.prompt.toStdString();
        EXPECT_EQ(message.Icon(), vbInformation) << context;
        warnings << message.prompt;
    }
    std::size_t change = 1;
    while (change < zones.size() && zones[change] == zones[change - 1])
        ++change;
    ASSERT_LT(change, zones.size()) << context;
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Die Zielkoordinaten befinden sich in unterschiedlichen "
                                                   "Zonen/Meridianstreifen: [%1] und [%2] !   ")
                                        .arg(zones[change - 1])
                                        .arg(zones[change])})
        << context;
}

// The shipped sets in both directions, and a Molodensky-Badekas set forward: within 1 mm of PROJ.
TEST(SevenParameterRun, MatchesProjForTheShippedSets) {
    const struct {
        int entry;
        bool forward;
        const char* startEllipsoid;
        const char* startSystem;
    } cases[] = {
        {0, true, "GRS1980", "ETRS89"}, {1, true, "GRS1980", "ETRS89"},      {2, true, "GRS1980", "ETRS89"},
        {0, false, "Bessel", "RD83"},   {1, false, "Krassowski", "GK42/83"}, {2, false, "Bessel", "RD83"},
        {3, true, "GRS1980", "ETRS89"},
    };
    const std::vector<Triple> points(std::begin(kPoints), std::end(kPoints));
    for (const auto& k : cases) {
        const std::string context = "entry " + std::to_string(k.entry) + (k.forward ? " Hin" : " Rück");
        RunWorld w;
        w.LoadPoints(QString::fromUtf8(k.startEllipsoid), QString::fromUtf8(k.startSystem), points);
        w.Choose(k.entry, k.forward);
        w.Run();
        std::vector<Triple> start;
        for (int id = 1; id <= static_cast<int>(points.size()); ++id)
            start.push_back({w.Number(id, "sXz"), w.Number(id, "sYz"), w.Number(id, "sZz")});
        ExpectMatchesProj(w, w.Set(k.entry), k.forward, start, context.c_str());
    }
}

// What a completed run leaves: shared state, the four panels, progress, cursor, frames and grid.
TEST(SevenParameterRun, CompletedRunLeavesItsState) {
    const struct {
        bool forward;
        const char* startEllipsoid;
        const char* startSystem;
        const char* ziel;
        const char* panel9;
        const char* panel6;
        const char* panel7;
        const char* panel8;
    } cases[] = {
        {true, "GRS1980", "ETRS89", "Bessel", "Startsystem: WGS1984 > Zielsystem: Bessel  ", "Ziel-Zone: 9  ",
         "Ziel-Maßstab: 1  ", "Ziel-K0: 3500000m  "},
        {false, "Bessel", "RD83", "WGS1984", "Startsystem: Bessel > Zielsystem: WGS1984  ", "Ziel-Zone: 9  ",
         "Ziel-Maßstab: 0.9996  ", "Ziel-K0: 500000m  "},
    };
    for (const auto& k : cases) {
        RunWorld w;
        w.LoadPoints(QString::fromUtf8(k.startEllipsoid), QString::fromUtf8(k.startSystem),
                     {kPoints[0], kPoints[1], kPoints[2]});
        w.Choose(0, k.forward);
        w.Run();
        EXPECT_EQ(w.state.ZielEllipsoid, QString::fromUtf8(k.ziel));
        EXPECT_EQ(w.state.StartEllipsoidKatalog,
                  k.forward ? QStringLiteral("WGS1984") : QStringLiteral("Bessel"));
        EXPECT_EQ(w.state.EllipsoidDatenB.Ellipsoidname, QString::fromUtf8(k.ziel));
        EXPECT_EQ(w.state.ZeilenAnzahl, 3);
        EXPECT_EQ(w.c.xpStatusBar1.PanelText(9), QString::fromUtf8(k.panel9));
        EXPECT_EQ(w.c.xpStatusBar1.PanelText(6), QString::fromUtf8(k.panel6));
        EXPECT_EQ(w.c.xpStatusBar1.PanelText(7), QString::fromUtf8(k.panel7));
        EXPECT_EQ(w.c.xpStatusBar1.PanelText(8), QString::fromUtf8(k.panel8));
        ASSERT_NE(w.state.progress.LoadedFormStatus(), nullptr);
        EXPECT_EQ(w.state.progress.LoadedFormStatus()->Label2.Caption(),
                  QStringLiteral("100% von 3 Zeilen, umgerechnet..."));
        EXPECT_FALSE(w.services.waitCursor);
        EXPECT_FALSE(w.c.GridKooDb.RedrawSuspended());
        EXPECT_TRUE(w.c.BtZoneZiel.Enabled());
        EXPECT_FALSE(w.state.PunktRecordset.IsOpen());
        EXPECT_TRUE(w.c.BtZoneZiel.Value());  // the lookup of the target system selects it
        // The grid shows the values the run wrote.
        const int column = w.c.GridKooDb.ColumnIndex(QStringLiteral("sXeZiel"));
        EXPECT_EQ(w.c.GridKooDb.CellText(1, column), w.table.Text(1, u"sXeZiel"));
    }
}

// Every refusal: its message, the list text it leaves, and no record touched.
TEST(SevenParameterRun, RefusalsTouchNoRecord) {
    const QString rueckMolodensky = QStringLiteral(
        "Eine Rücktransformation für das Modell: \"Molodensky Badekas\" ist nicht zulässig! Abbruch!");
    const struct {
        const char* what;
        const char* startEllipsoid;
        const char* startSystem;
        int entry;
        bool forward;
        std::function<void(RunWorld&)> prepare;  // after the choice
        QStringList messages;
        const char* listText;  // nullptr: the chosen set's name stays
    } cases[] = {
        {"no set chosen",
         "GRS1980",
         "ETRS89",
         0,
         true,
         [](RunWorld& w) { w.c.ComboTrafoPara.SetText(QStringLiteral("ohne")); },
         {kSystemparameterFehlen},
         "ohne"},
        {"typed text, no entry selected",
         "GRS1980",
         "ETRS89",
         0,
         true,
         [](RunWorld& w) { w.c.ComboTrafoPara.SetText(QStringLiteral("DHDN")); },
         {kSystemparameterFehlen},
         "ohne"},
        {"list beyond the catalogue",
         "GRS1980",
         "ETRS89",
         3,
         true,
         [](RunWorld& w) { w.c.GridTrafoSys.RemoveRow(4); },
         {kSystemparameterFehlen},
         "ohne"},
        {"Molodensky-Badekas backwards", "Bessel", "RD83", 3, false, nullptr, {rueckMolodensky}, "ohne"},
        {"unknown model",
         "GRS1980",
         "ETRS89",
         0,
         true,
         [](RunWorld& w) {
             w.c.GridTrafoSys.SetCellText(1, QStringLiteral("Modell"), QStringLiteral("Helmert"));
         },
         {kSystemparameterFehlen},
         "ohne"},
        {"set forward on data of its target",
         "Bessel",
         "RD83",
         0,
         true,
         nullptr,
         {QStringLiteral("Die Transformationsrichtung \"Hin\" mit \"ETRS89\" ist falsch!   ")},
         nullptr},
        {"set backwards on data of its source",
         "GRS1980",
         "ETRS89",
         0,
         false,
         nullptr,
         {QStringLiteral("Die Transformationsrichtung \"Rück\" mit \"RD83\" ist falsch!   ")},
         nullptr},
        // A target the coordinate-system table does not know: never the constants of the system before.
        {"unknown target ellipsoid",
         "GRS1980",
         "ETRS89",
         0,
         true,
         [](RunWorld& w) {
             EllipsoidBDatenZuordnen(w.c, w.state, QStringLiteral("Bessel"));
             w.services.ClearRecord();
             w.c.GridTrafoSys.SetCellText(1, QStringLiteral("EllipsoidB"), QStringLiteral("Hayford"));
         },
         {QStringLiteral("Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!"),
          kSystemparameterFehlen},
         "ohne"},
        // No start ellipsoid known: the run says so instead of ending without a word.
        {"no start system",
         "GRS1980",
         "ETRS89",
         0,
         true,
         [](RunWorld& w) { w.state.StartEllipsoid.clear(); },
         {kSystemparameterFehlen},
         nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RunWorld w;
        w.LoadPoints(QString::fromUtf8(k.startEllipsoid), QString::fromUtf8(k.startSystem),
                     {kPoints[0], kPoints[1]});
        w.Choose(k.entry, k.forward);
        const QString chosen = w.c.ComboTrafoPara.Text();
        if (k.prepare) k.prepare(w);
        w.Run();
        EXPECT_EQ(w.services.MessageTexts(), k.messages);
        const auto& last = w.services.messages.back();
        EXPECT_EQ(last.Icon(), vbCritical);
        EXPECT_EQ(last.title, kVermalto);
        EXPECT_EQ(w.c.ComboTrafoPara.Text(), k.listText ? QString::fromUtf8(k.listText) : chosen);
        EXPECT_TRUE(w.NoRecordTouched());
    }
}

TEST(SevenParameterRun, EmptyTableIsRefused) {
    RunWorld w;
    w.Load(QStringLiteral("GRS1980"), QStringLiteral("ETRS89"), {});
    w.Choose(0, true);
    w.Run();
    EXPECT_EQ(w.services.MessageTexts(), QStringList{QStringLiteral("Daten fehlen! Abbruch!")});
    EXPECT_EQ(w.services.messages.back().Icon(), vbCritical);
    EXPECT_EQ(w.c.ComboTrafoPara.Text(), QStringLiteral("ohne"));
}

// Records without start coordinates (empty, not a number, never written) get empty target fields; the
// panels and the zone warning follow the points that were computed.
TEST(SevenParameterRun, RecordsWithoutStartCoordinatesGetEmptyTargets) {
    RunWorld w;
    const Ellipsoid grs = EllipsoidOf(QStringLiteral("GRS1980"));
    const GeoPoint x = EllToGeoZent(52 * kPi / 180, 12.2 * kPi / 180, 50, grs.a, grs.e());
    const QStringList good = {NumText(x[0]), NumText(x[1]), NumText(x[2])};
    w.Load(QStringLiteral("GRS1980"), QStringLiteral("ETRS89"),
           {{"", good[1], good[2]}, good, {good[0], "Fehler", good[2]}, {}, good});
    w.Choose(0, true);
    w.Run();
    EXPECT_TRUE(w.services.messages.empty()) << w.services.MessageTexts().join(u'|').toStdString();
    for (int id : {1, 3, 4})
        for (const QString& field : kTargetFields)
            EXPECT_EQ(w.table.Text(id, field), QString()) << id << " " << field.toStdString();
    for (int id : {2, 5}) {
        EXPECT_EQ(w.table.Text(id, u"Zone"), QStringLiteral("12")) << id;
        EXPECT_FALSE(w.table.Text(id, u"sXeZiel").isEmpty()) << id;
    }
    EXPECT_EQ(w.c.xpStatusBar1.PanelText(6), QStringLiteral("Ziel-Zone: 12  "));
}

// A failure during the walk: its message, the records before it kept, and the window back to normal.
TEST(SevenParameterRun, FailureDuringTheWalk) {
    RunWorld w;
    const Ellipsoid grs = EllipsoidOf(QStringLiteral("GRS1980"));
    const GeoPoint x = EllToGeoZent(52 * kPi / 180, 12.2 * kPi / 180, 50, grs.a, grs.e());
    const QStringList good = {NumText(x[0]), NumText(x[1]), NumText(x[2])};
    w.Load(QStringLiteral("GRS1980"), QStringLiteral("ETRS89"), {good, {"1e999", good[1], good[2]}, good});
    w.Choose(0, true);
    w.Run();
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_EQ(w.services.messages[0].prompt, QStringLiteral("Einlesefehler! Abbruch!"));
    EXPECT_EQ(w.services.messages[0].title, QStringLiteral("7-Parameter Trafo"));
    EXPECT_EQ(w.services.messages[0].Icon(), vbCritical);
    EXPECT_FALSE(w.table.Text(1, u"sXeZiel").isEmpty());
    for (int id : {2, 3})
        EXPECT_EQ(w.table.Text(id, u"sXeZiel"), QStringLiteral("<null>")) << id;
    EXPECT_FALSE(w.services.waitCursor);
    EXPECT_FALSE(w.c.GridKooDb.RedrawSuspended());
    EXPECT_TRUE(w.c.BtZoneZiel.Enabled());
    EXPECT_FALSE(w.state.PunktRecordset.IsOpen());
}

}  // namespace
}  // namespace vermalto
