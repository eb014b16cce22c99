#pragma once
// The choice of the transformation type and direction in the main window.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "geodesy/parameterset.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// The click handler of the type options AuswahlTrafoTyp ("ohne", "7-Parameter ", "NTv2", "nur Höhe",
// "Höhe DGM200", "DHHN92>2016"); it runs whenever an option becomes selected and reads which one is
// selected (the index is not used). It resets the choice (parameter-set text and both system boxes "ohne",
// boxes in the button-face colour, start button off, point-grid tab, "Hin-Transformation"), enables the
// frames and sets the column view the type needs, refills the parameter-set list from the type's catalogue,
// sets TrafoTypName, writes the point grid's caption and status-bar panel 9, preselects the first NTv2 set
// for ETRS89 ("Rück-Transformation") and GK42/83 data, applies the chosen set and opens the drop-down the
// user needs next. With an empty NTv2 catalogue nothing is preselected. Selecting entries of the lists and
// options runs their handlers on the way.
void AuswahlTrafoTyp_Setzen(MainWindowControls& controls, SharedState& state, std::int16_t index = 0);

// The click handler of the direction options AuswahlTrafoRichtung: applies the chosen set in the new
// direction (nothing while the set text is "ohne"). The index is not used.
void AuswahlTrafoRichtung_Setzen(MainWindowControls& controls, SharedState& state, std::int16_t index = 0);

}  // namespace vermalto
