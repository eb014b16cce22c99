// NTv2 grid production end to end: nodes generated over an area, imported as grid-node points (start
// system RD83 on Bessel), transformed by a shipped seven-parameter set, written as NTv2.gsa, and read back
// through our own cache and interpolation, which at every node reproduces the target coordinates.

#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/ntv2/ntv2nodes.h"
#include "runs/ntv2/ntv2output.h"
#include "runs/sevenparameter.h"

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "geodesy/angles.h"
#include "geodesy/catalogues.h"
#include "geodesy/geocentric.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "geodesy/systems.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/currentfolder.h"
#include "tests/support/tempfolder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace vermalto {
namespace {

// Seconds of arc. The file carries shifts with six decimals (half a unit: 5e-7") and the cache keeps them
// in single precision (below 5e-7" for shifts under 8"); the node positions of the point table and of the
// grid differ only in the fifth decimal of a second, where the shifts change by far less.
constexpr double kToleranceSeconds = 1.5e-6;

// Loads a grid node file into "Daten" as the import of format "Geograf PCBLH (*.*)" with geographic
// degree-minute-second coordinates does for start system RD83 (Bessel): one record per line with
// id = line number, P, C and the angle texts as read, the height absent (so the approximate height 75),
// radians, geocentric start coordinates and the decimal degrees and seconds of the completion.
void ImportNodeFile(const QString& path, testing::PointTableFixture& table) {
    double a = 0, f = 0;
    for (const KoordSystem& row : CoordinateSystemTable())
        if (row.Ellipsoidname == u"Bessel") a = CDbl(row.A), f = CDbl(row.F);
    ASSERT_GT(a, 0);
    const double e = std::sqrt(f * (2 - f));
    const QString text = ReadFileText(path);
    for (const QStringView line : SplitLines(text)) {
        const QString punkt = GetField(line, 1, u"\t");
        const QString code = GetField(line, 2, u"\t");
        const QString breite = GetField(line, 3, u"\t");
        const QString laenge = GetField(line, 4, u"\t");
        const double lat = CDbl(NumText(GradInRad(breite)));
        const double lon = CDbl(NumText(GradInRad(laenge)));
        const GeoPoint xyz = EllToGeoZent(lat, lon, 75, a, e);
        table.Add(punkt, {{u"C", code},
                          {u"sBg", breite},
                          {u"sLg", laenge},
                          {u"sHg", QStringLiteral("75")},
                          {u"sZe", QStringLiteral("75")},
                          {u"radBg", NumText(lat)},
                          {u"radLg", NumText(lon)},
                          {u"sXz", FormatFixed(xyz[0], 5)},
                          {u"sYz", FormatFixed(xyz[1], 5)},
                          {u"sZz", FormatFixed(xyz[2], 5)},
                          {u"BgDez", NumText(lat * 180 / kPi)},
                          {u"LgDez", NumText(lon * 180 / kPi)},
                          {u"BgDezSek", NumText(3600 * lat * 180 / kPi)},
                          {u"LgDezSek", NumText(3600 * lon * 180 / kPi)}});
    }
}

// The main window with the shipped seven-parameter catalogue and the coordinate-system table.
struct Window {
    Window() {
        services.SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        BuildCoordinateSystemTable(controls);
        for (const CatalogueColumn& column : CatalogueColumns(Catalogue::SevenParameter))
            controls.GridTrafoSys.AddColumn(column.key, column.caption, column.widthTwips);
        const QString shipped =
            QStringLiteral(VERMALTO_SOURCE_DIR "/data/Vermalto-Datenbanken/sys_7Parameter.dat");
        for (const QString& row : CatalogueDatRows(ReadFileText(shipped)))
            controls.GridTrafoSys.AddRow(row);
        controls.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        controls.cmbGeoidmodell.SetListIndex(0);
    }
    ~Window() {
        controls.GridKooDb.Unbind();
        state.NTv2Datenbank.Close();
    }

    // The seven-parameter set of the given entry, backwards: from RD83 (Bessel) to WGS1984.
    void Transform(int entry) {
        state.StartEllipsoidImport = QStringLiteral("Bessel");
        state.StartEllipsoid = QStringLiteral("Bessel");
        state.StartSystemName = QStringLiteral("RD83");
        controls.AuswahlTrafoTyp.Select(1);
        state.TrafoTypName = QStringLiteral("7-Parameter");
        controls.AuswahlTrafoRichtung.Select(1);
        for (const QString& name : ParameterSetNames(controls.GridTrafoSys))
            controls.ComboTrafoPara.AddItem(name);
        controls.ComboTrafoPara.SetListIndex(entry);
        ComboTrafoPara_Click(controls, state);
        state.ZielEllipsoid.clear();
        Transformation7Parameter(controls, state);
    }

    double Number(int id, QStringView field) { return CDbl(table.Text(id, field)); }

    testing::CurrentFolder folder;
    testing::TempFolder templates;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    testing::PointTableFixture table{state};
};

TEST(NTv2GridProduction, TheWrittenGridReproducesTheTargetsAtItsNodes) {
    Window w;
    // RU 50° N, 13° E; LO 50°10'30" N, 12°44'10" E: 10 steps of 60" by 10 steps of 90", 121 nodes.
    const QString vorlage = w.templates.Write(QStringLiteral("vorlage.head"),
                                              "RU\t0\t50\xB0"
                                              "00'00.00000\"\t13\xB0"
                                              "00'00.00000\"\r\n"
                                              "LO\t0\t50\xB0"
                                              "10'30.00000\"\t12\xB0"
                                              "44'10.00000\"\r\n");
    w.services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(vorlage));
    w.services.QueueInputAnswer(QStringLiteral("60; 90"));
    NTv2GitterErzeugen(w.controls, w.state, [&w] {
        ImportNodeFile(w.state.ImportDatei, w.table);
        w.table.Bind(w.controls.GridKooDb);
    });
    ASSERT_EQ(w.controls.GridKooDb.RowCount(), 2 + 121);

    w.services.ClearRecord();
    w.Transform(2);  // "ETRS89 > RD/83 Sachsen", backwards
    ASSERT_TRUE(w.services.messages.empty()) << w.services.MessageTexts().join(u'\n').toStdString();

    w.services.QueueInputAnswer(QStringLiteral("60; 90"));
    w.services.QueueInputAnswer(QStringLiteral("RD40/83"));
    NTv2GsaAusgeben(w.controls, w.state);
    ASSERT_EQ(w.services.messages.size(), 1u);
    ASSERT_EQ(w.services.messages[0].buttons, vbInformation) << w.services.messages[0].prompt.toStdString();

    const QString grid = w.folder.PathOf(kNTv2GsaDatei);
    NTv2DateiKopf dateiKopf;
    NTv2DatenbankErstellen(w.state, grid, NTv2CachePfad(grid), dateiKopf);
    EXPECT_EQ(dateiKopf.SYSTEM_F, QStringLiteral("RD-83"));
    w.state.NTv2Datenbank = db::Database::Open(NTv2CachePfad(grid));
    w.state.NTv2Teilgitter = dateiKopf.NUM_FILE;

    double largestShift = 0;
    for (int id = 1; id <= 2 + 121; ++id) {
        SCOPED_TRACE("record " + std::to_string(id));
        NTv2Kopf kopf;
        const std::optional<LgBg> shifted =
            NTv2Transformieren(w.state, kopf, w.Number(id, u"BgDez"), w.Number(id, u"LgDez"));
        ASSERT_TRUE(shifted.has_value());
        EXPECT_EQ(kopf.GS_COUNT, 121);
        EXPECT_NEAR(shifted->Bg * 3600, w.Number(id, u"BgDezSekZiel"), kToleranceSeconds);
        EXPECT_NEAR(shifted->Lg * 3600, w.Number(id, u"LgDezSekZiel"), kToleranceSeconds);
        largestShift =
            std::max(largestShift, std::abs(w.Number(id, u"BgDezSekZiel") - w.Number(id, u"BgDezSek")));
    }
    // The set moves the points by whole seconds: the comparison is not won by shifts of nothing.
    EXPECT_GT(largestShift, 1.0);
}

}  // namespace
}  // namespace vermalto
