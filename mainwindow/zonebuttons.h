#pragma once
// The zone buttons "Zone-Start" and "Zone-Ziel" and the target zone list of the main window.
//
// Choosing a side loads that side's reference system and fills zielZone with its zones; choosing a fixed
// zone switches the per-point zone mode off. The lookups themselves select these options again, which runs
// these handlers nested inside a lookup; selecting an option that is already selected raises nothing, so
// the nesting ends after one level. None of them goes through the main window's busy guard: the runs select
// the options in the middle of their work and rely on the handlers running.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Handler of BtZoneStart's change: while it is selected, looks system A up with state.StartEllipsoid
// (constants into state.EllipsoidDatenA, the start side's zones into zielZone). Deselected: nothing.
void BtZoneStart_Setzen(MainWindowControls& controls, SharedState& state);

// Handler of BtZoneZiel's change: while it is selected, looks system B up with state.ZielEllipsoid. Without
// a target ellipsoid: the critical message "Ziel-Koordinaten nicht vorhanden! Abbruch!" titled "Vermalto",
// then BtZoneStart is selected (and its handler shows the start side). Deselected: nothing.
void BtZoneZiel_Setzen(MainWindowControls& controls, SharedState& state);

// Handler of a choice in zielZone: a zone item (its leading number above 0, such as "09/32") disables
// chkZoneIndividuell, "automatisch" enables it; either way it is cleared.
void zielZone_Click(MainWindowControls& controls);

}  // namespace vermalto
