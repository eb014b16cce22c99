// The point grid's map link and rounding marker on the main window's controls, with the browser answered by
// the scripted services.

#include "mainwindow/maplink.h"

#include "base/errors.h"
#include "base/services.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vermalto {
namespace {

// The ten columns in grid order; each key is also its caption, and a row's tab-separated text
// fills them from the left, so "50.1\t8.1\t50.2\t8.2" sets BgDez, LgDez, BgDezZiel and LgDezZiel
// and leaves the rest empty.
const QStringList kKeys = {QStringLiteral("BgDez"),     QStringLiteral("LgDez"), QStringLiteral("BgDezZiel"),
                           QStringLiteral("LgDezZiel"), QStringLiteral("sYe"),   QStringLiteral("sXe"),
                           QStringLiteral("sZe"),       QStringLiteral("sYori"), QStringLiteral("sXori"),
                           QStringLiteral("sZori")};

// A point grid on the main window's controls whose row activation opens the map and whose row
// display applies the rounding marker, with browser calls and messages recorded by the scripted
// services.
class MapLink : public ::testing::Test {
  protected:
    void SetUp() override {
        // The columns come before any row, since AddRow fills cells by column position.
        for (const QString& key : kKeys)
            grid.AddColumn(key, key);
        // Activation goes through the grid handler with the fixture's own controls and state, so
        // each test's settings of the system boxes and ellipsoid decide what opens.
        grid.onRowActivated = [this] { GridKooDb_KarteAnzeigen(controls, state); };
        // Every row passes through the marker when displayed, so RowStyle of a row added later
        // already carries its colours and tool tip.
        grid.onRowDisplay = [](GridRowDisplay& row) { GridKooDb_RundungsdifferenzMarkieren(row); };
        // Two points with start and target positions; data in Gauss-Krüger, a set to ETRS89 applied.
        grid.AddRow(QStringLiteral("50.1\t8.1\t50.2\t8.2"));
        // With start GK42/83 and target ETRS89 the map takes the target columns, so this row opens
        // at 51.2, -9.25.
        grid.AddRow(QStringLiteral("51.123456789\t9.5\t51.2\t-9.25"));
        // Without the pressed map button no map opens and no message shows.
        controls.Coolbar2.SetButtonPressed(kBtnGoogleMap, true);
        controls.txtTrafoParaStart.SetText(QStringLiteral("GK42/83"));
        controls.txtTrafoParaZiel.SetText(QStringLiteral("ETRS89"));
        // Bessel matters only when neither box reads ETRS89: then it gives the message, while
        // GRS1980 gives the start position.
        state.StartEllipsoid = QStringLiteral("Bessel");
    }

    // Declared before the scope that installs it, so the scope ends before the services do.
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    // Bound after controls is built, as members are initialised in declaration order.
    Grid& grid = controls.GridKooDb;
};

// Latitude then longitude, once in the query and once in the fragment after the zoom level 15.
TEST_F(MapLink, AddressOfAPosition) {
    EXPECT_EQ(
        MapAddress(QStringLiteral("52.5123456"), QStringLiteral("-13.4")),
        QStringLiteral("https://www.openstreetmap.org/?mlat=52.5123456&mlon=-13.4#map=15/52.5123456/-13.4"));
    // Cell texts are taken as stored; what is no part of a number is encoded, never passed raw.
    EXPECT_EQ(MapAddress(QString(), QStringLiteral("1 2&x=#3/ä")),
              QStringLiteral("https://www.openstreetmap.org/?mlat=&mlon=1%202%26x%3D%233%2F%C3%A4#map=15//"
                             "1%202%26x%3D%233%2F%C3%A4"));
}

TEST_F(MapLink, RowActivationOpensTheMapOfThatRow) {
    // Row 2 is the second point (rows count from 1); its target position is the one in ETRS89.
    grid.ActivateRow(2);
    EXPECT_EQ(services.urls, std::vector<QString>{QStringLiteral(
                                 "https://www.openstreetmap.org/?mlat=51.2&mlon=-9.25#map=15/51.2/-9.25")});
    EXPECT_TRUE(services.messages.empty());
    // Opening the map lets the event loop turn at least once.
    EXPECT_GE(services.doEventsCount, 1);
}

// Which position, which message: toggle, system boxes and the start data's ellipsoid.
TEST_F(MapLink, ChoiceOfThePosition) {
    struct Case {
        bool pressed;
        const char16_t* startText;
        const char16_t* targetText;
        bool startMarked;
        bool targetMarked;
        const char16_t* startEllipsoid;
        const char16_t* url;  // nullptr: no map
        bool message;
    };
    const QString start = QStringLiteral("https://www.openstreetmap.org/?mlat=50.1&mlon=8.1#map=15/50.1/8.1");
    const QString target =
        QStringLiteral("https://www.openstreetmap.org/?mlat=50.2&mlon=8.2#map=15/50.2/8.2");
    // The box reading ETRS89 gives the position, start before target when both do; neither gives
    // start only with GRS1980; a light red box or an unpressed button gives no map and no message.
    const Case kCases[] = {
        {true, u"ETRS89", u"GK42/83", false, false, u"GRS1980", u"start", false},
        {true, u"GK42/83", u"ETRS89", false, false, u"Bessel", u"target", false},
        {true, u"ETRS89", u"ETRS89", false, false, u"GRS1980", u"start", false},
        {true, u"ohne", u"ohne", false, false, u"GRS1980", u"start", false},
        {true, u"ohne", u"ohne", false, false, u"Bessel", nullptr, true},
        {false, u"GK42/83", u"ETRS89", false, false, u"Bessel", nullptr, false},
        {true, u"GK42/83", u"ETRS89", true, false, u"Bessel", nullptr, false},
        {true, u"ETRS89", u"GK42/83", false, true, u"GRS1980", nullptr, false},
    };
    // Row 1 holds start 50.1/8.1 and target 50.2/8.2, the two addresses above.
    grid.SetCurrentRow(1);
    for (const Case& c : kCases) {
        const QString context = QString::fromUtf16(c.startText) + u'|' + QString::fromUtf16(c.targetText) +
                                u'|' + QString::fromUtf16(c.startEllipsoid);
        // Each case sees only its own URLs and messages.
        services.ClearRecord();
        controls.Coolbar2.SetButtonPressed(kBtnGoogleMap, c.pressed);
        controls.txtTrafoParaStart.SetText(QString::fromUtf16(c.startText));
        controls.txtTrafoParaZiel.SetText(QString::fromUtf16(c.targetText));
        // Colours are set every case so that no marking carries over from the previous one.
        controls.txtTrafoParaStart.SetBackColor(c.startMarked ? kColorLightRed : kColorWhite);
        controls.txtTrafoParaZiel.SetBackColor(c.targetMarked ? kColorLightRed : kColorWhite);
        state.StartEllipsoid = QString::fromUtf16(c.startEllipsoid);

        // Called directly rather than through the row activation, so an Error would reach the test
        // here.
        KarteAnzeigen(controls, state);

        std::vector<QString> urls;
        if (c.url) urls.push_back(QStringView(c.url) == u"start" ? start : target);
        EXPECT_EQ(services.urls, urls) << context.toStdString();
        // An ASSERT, so messages[0] is read only when it exists.
        ASSERT_EQ(services.messages.size(), c.message ? 1u : 0u) << context.toStdString();
        if (c.message) {
            EXPECT_EQ(services.messages[0].prompt,
                      QStringLiteral(
                          "Das Lagesystem im Textfenster 'Start'- oder 'Zielsystem' muss im System "
                          "ETRS89 vorliegen! Bitte wählen Sie die dazu passende Transformation aus!   "));
            EXPECT_EQ(services.messages[0].title, QStringLiteral("Marker in OpenStreet"));
            EXPECT_EQ(services.messages[0].Icon(), vbInformation);
            EXPECT_EQ(services.messages[0].Buttons(), vbOKOnly);
        }
    }
}

// A browser that cannot be started: the toolbar gets an Error to report, the row activation passes over it.
TEST_F(MapLink, BrowserThatCannotStart) {
    // Opening the browser now fails, though each try is still recorded: one from each call below
    // gives the two URLs.
    services.SetOpenUrlResult(false);
    grid.SetCurrentRow(1);
    // Called directly, the failure comes out as an Error for the toolbar to report.
    EXPECT_THROW(KarteAnzeigen(controls, state), Error);
    // The activation passes over the same failure and shows no message.
    grid.ActivateRow(1);
    EXPECT_EQ(services.urls.size(), 2u);
    EXPECT_TRUE(services.messages.empty());
}

// The rounding marker on pairs of the shown and the read value, each row its own pair.
TEST_F(MapLink, RoundingMarker) {
    struct Case {
        const char16_t* shown;
        const char16_t* read;
        bool marked;
    };
    constexpr Case kCases[] = {
        {u"32512345.6789", u"512345.6789", false},  // zone digit on one side only
        {u"0.0019", u"0.0000", false},              // exactly the threshold
        {u"101.2500", u"101.2481", true},           // a little above it as doubles
        {u"45.2000", u"45.2010", false},
        {u"512345.6789", u"", false},  // no value read from a projected file
        {u"", u"512345.6789", false},
        {u"Fehler", u"0.0000", false},  // no number counts as 0
        {u"Fehler", u"45.200", true},
        {u"1e999", u"12345", true},  // beyond a double: counts as 0
    };
    // Each case adds a new row, so rows accumulate and each is styled from its own pair only.
    for (const Case& c : kCases) {
        const QString shown = QString::fromUtf16(c.shown);
        const QString read = QString::fromUtf16(c.read);
        const std::string context = (shown + u'|' + read).toStdString();
        // The pair in the height columns; easting and northing agree.
        const int row = grid.AddRow(QStringLiteral("\t\t\t\t1.0000\t2.0000\t") + shown +
                                    QStringLiteral("\t1.0000\t2.0000\t") + read);
        const std::vector<GridCellStyle>& styles = grid.RowStyle(row);
        // ColumnIndex counts from 1, the style vector from 0.
        const GridCellStyle& height = styles.at(grid.ColumnIndex(QStringLiteral("sZe")) - 1);
        EXPECT_EQ(height.backColor, c.marked ? kMarkerBackColor : kPlainBackColor) << context;
        EXPECT_EQ(height.foreColor, c.marked ? kMarkerForeColor : kPlainForeColor) << context;
        EXPECT_EQ(height.toolTip, c.marked ? QStringLiteral("Rundungsdifferenz > 0.0019m") : QString())
            << context;
        // Easting and northing agree with their read values, so they stay plain whatever the
        // heights do.
        for (const char16_t* key : {u"sYe", u"sXe"}) {
            const GridCellStyle& other = styles.at(grid.ColumnIndex(QString::fromUtf16(key)) - 1);
            EXPECT_EQ(other.backColor, kPlainBackColor) << context;
            EXPECT_EQ(other.toolTip, QString()) << context;
        }
    }
}

TEST_F(MapLink, OnlyTheDifferingCellIsMarked) {
    // Only the northings differ, by 0.0089 m, above the 0.0019 m threshold; eastings and heights
    // agree.
    const int row =
        grid.AddRow(QStringLiteral("\t\t\t\t512345.6789\t5612345.6789\t45.2000\t512345.6789\t"
                                   "5612345.6700\t45.2000"));
    const std::vector<GridCellStyle>& styles = grid.RowStyle(row);
    const auto style = [&](const char* key) {
        return styles.at(grid.ColumnIndex(QString::fromUtf8(key)) - 1);
    };
    EXPECT_EQ(style("sXe").backColor, kMarkerBackColor);
    EXPECT_EQ(style("sXe").toolTip, QStringLiteral("Rundungsdifferenz > 0.0019m"));
    EXPECT_EQ(style("sYe").backColor, kPlainBackColor);
    EXPECT_EQ(style("sYe").foreColor, kPlainForeColor);
    EXPECT_EQ(style("sZe").backColor, kPlainBackColor);
    EXPECT_EQ(style("sYori").backColor, std::nullopt);  // the read values keep the grid's colours
}

}  // namespace
}  // namespace vermalto
