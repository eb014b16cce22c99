#pragma once
// The lookups of the start system (A) and the target system (B) in the coordinate-system table, the choice
// of the start ellipsoid by index, and the building of the table at start-up.
//
// They work on the main window's controls: the zone options BtZoneStart ("Zone-Start") and BtZoneZiel
// ("Zone-Ziel"), the target-zone list zielZone, the start-ellipsoid list cmbStartsys and the grid
// GridKoordSys; and on the working records and ellipsoid names of the shared state. Selecting a zone option
// runs that option's handler at once, and only when the selection changes; the main window's handlers look
// the side's system up again, so a lookup can run nested inside another one. The outer lookup finishes
// last, so its values win.
// Messages go through CurrentServices().

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// Fills cmbStartsys with "GRS1980", "Krassowski", "Bessel", "WGS1984" (nothing selected) and builds
// GridKoordSys anew: drawing suspended, columns, the four rows, the width rule with controls.measureText,
// drawing resumed and the grid refreshed. Run once at start-up.
void BuildCoordinateSystemTable(MainWindowControls& controls);

// Looks system A up by ellipsoid name (exact): selects BtZoneStart first, then copies Systemname, A, F and M
// of the first row of GridKoordSys whose "Ellipsoidname" cell equals the name into state.EllipsoidDatenA
// (Ellipsoidname stays). No matching row: the message
// "Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!" (OK, no icon, program's title) and
// the record keeps all its values. Then, by the name whether found or not, zielZone is refilled and shows
// "automatisch": "GRS1980" the UTM list, "Krassowski"/"Bessel" the Gauss-Krüger list, "WGS1984"
// "automatisch" alone; any other name leaves the list as it was.
// Returns whether a row was found, so callers can stop instead of computing with the previous system.
// Cells that are not numbers give Error::TypeMismatch and leave the record as it was.
bool EllipsoidADatenZuordnen(MainWindowControls& controls, SharedState& state, const QString& name);

// The same for system B: selects BtZoneZiel first, fills state.EllipsoidDatenB and also copies its
// Ellipsoidname, reports "Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!", and gives
// "WGS1984" the UTM list.
bool EllipsoidBDatenZuordnen(MainWindowControls& controls, SharedState& state, const QString& name);

// Handler of the start-system options (index 0 to 3): state.StartEllipsoid := the ellipsoid name of the
// index (another index keeps the previous value), looks system A up, shows every cmbStartsys item that
// contains StartEllipsoid in turn as the list's text, sets EllipsoidDatenA.Ellipsoidname := StartEllipsoid
// and opens zielZone's drop-down. Returns the lookup's result.
bool Startsys_EllipsoidSetzen(MainWindowControls& controls, SharedState& state, std::int16_t index);

// The same without opening the drop-down; called by the import road with the start-data dialog's index.
bool StartEllipsoidSetzen(MainWindowControls& controls, SharedState& state, std::int16_t index);

}  // namespace vermalto
