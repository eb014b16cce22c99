#include "mainwindow/columnviews.h"

#include <QStringView>

#include <algorithm>
#include <array>

namespace vermalto {

namespace {

// The columns of the result view: start and target coordinates side by side.
constexpr std::array<QStringView, 11> kResultColumns = {
    u"Punkt",           u"C",       u"sYe",     u"sXe",     u"sZe", u"sHg",
    u"Geoidundulation", u"sYeZiel", u"sXeZiel", u"sZeZiel", u"Zone"};

// Parts of the keys that the start-data view hides: the derived angle units, the target side, the zone
// and its false easting. No field contains "mXe" or "mYe"; they stay in the rule all the same.
constexpr std::array<QStringView, 7> kHiddenInStartView = {u"Dez",      u"Ziel", u"rad", u"Zone",
                                                           u"EllipsKO", u"mXe",  u"mYe"};

void ShowResultView(Grid& grid) {
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        grid.SetColumnVisible(column, false);
        const QString& key = grid.ColumnAt(column).key;
        if (std::find(kResultColumns.begin(), kResultColumns.end(), key) != kResultColumns.end())
            grid.SetColumnVisible(column, true);
    }
}

void ShowStartView(Grid& grid) {
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        grid.SetColumnVisible(column, true);
        for (const QStringView part : kHiddenInStartView) {
            if (grid.ColumnAt(column).key.contains(part)) grid.SetColumnVisible(column, false);
        }
    }
}

}  // namespace

void SpaltenAnsichtSetzen(MainWindowControls& controls, bool bZiel) {
    Grid& grid = controls.GridKooDb;
    // One redraw for the whole loop, not one per column.
    grid.SuspendRedraw(true);
    if (bZiel) {
        controls.ComboTrafoPara.SetEnabled(true);
        controls.cmdTrafoStart.SetEnabled(true);
        ShowResultView(grid);
    } else {
        controls.ComboTrafoPara.SetEnabled(false);
        controls.ComboTrafoPara.SetText(QStringLiteral("ohne"));
        controls.cmdTrafoStart.SetEnabled(false);
        ShowStartView(grid);
    }
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
}

}  // namespace vermalto
