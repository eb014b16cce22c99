#pragma once
// The column views of the point grid.

#include "foundation/maincontrols.h"

namespace vermalto {

// Switches the point grid GridKooDb between its two column views; only the columns' visibility changes,
// they keep their order.
// - bZiel true, the result view: only the columns keyed Punkt, C, sYe, sXe, sZe, sHg, Geoidundulation,
//   sYeZiel, sXeZiel, sZeZiel and Zone are shown; the parameter-set list and the start button are enabled.
// - bZiel false, the start-data view: every column is shown except those whose key contains "Dez", "Ziel",
//   "rad", "Zone", "EllipsKO", "mXe" or "mYe" (case-sensitive); the parameter-set list is disabled with its
//   text "ohne" (no entry selected, no handler run) and the start button is disabled.
// The grid is redrawn once. A grid without columns is only redrawn; the list and button are still set.
void SpaltenAnsichtSetzen(MainWindowControls& controls, bool bZiel);

// The views of the toolbar's drop-down "Spaltenansicht": only the visibility of the point grid's columns
// changes, nothing else.
enum class ColumnView {
    All,            // "alle Spalten": every column, also the running number id
    StartSystem,    // "nur Startsystem"
    TargetSystem,   // "nur Zielsystem"
    StartAndTarget  // "nur Start- und Zielsystem": the result view
};
void ShowColumnView(Grid& grid, ColumnView view);

}  // namespace vermalto
