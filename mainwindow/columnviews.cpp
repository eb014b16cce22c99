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

// The start view keeps the target height beside the start columns.
constexpr std::array<QStringView, 11> kStartSystemColumns = {
    u"Punkt", u"C", u"sYe", u"sXe", u"sZe", u"sZeZiel", u"sHg", u"Geoidundulation", u"sBg", u"sLg", u"Zone"};
constexpr std::array<QStringView, 10> kTargetSystemColumns = {
    u"Punkt",           u"C",       u"sYeZiel", u"sXeZiel", u"sZeZiel", u"sHgZiel",
    u"Geoidundulation", u"sBgZiel", u"sLgZiel", u"Zone"};

template <std::size_t N>
void ShowOnly(Grid& grid, const std::array<QStringView, N>& keys) {
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        grid.SetColumnVisible(column, false);
        const QString& key = grid.ColumnAt(column).key;
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) grid.SetColumnVisible(column, true);
    }
}

void ShowResultView(Grid& grid) {
    ShowOnly(grid, kResultColumns);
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

void ShowColumnView(Grid& grid, ColumnView view) {
    grid.SuspendRedraw(true);
    switch (view) {
        case ColumnView::All:
            for (int column = 1; column <= grid.ColumnCount(); ++column)
                grid.SetColumnVisible(column, true);
            break;
        case ColumnView::StartSystem:
            ShowOnly(grid, kStartSystemColumns);
            break;
        case ColumnView::TargetSystem:
            ShowOnly(grid, kTargetSystemColumns);
            break;
        case ColumnView::StartAndTarget:
            ShowResultView(grid);
            break;
    }
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
}

}  // namespace vermalto
