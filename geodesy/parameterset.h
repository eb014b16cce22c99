#pragma once
// The application of the parameter set chosen in the main window's list ComboTrafoPara: it fixes the start
// and target ellipsoids of the transformation, shows the set's systems in txtTrafoParaStart and
// txtTrafoParaZiel, describes the transformation in the caption of GridKooDb and in status-bar panel 9, and
// enables the start button only when the set starts in the system of the loaded data.
//
// The set is row ListIndex + 1 of GridTrafoSys (type "7-Parameter ", AuswahlTrafoTyp(1)) or of GridNTv2Sys
// (type "NTv2", AuswahlTrafoTyp(2)), read forward ("Hin-Transformation", AuswahlTrafoRichtung(0)) or in
// reverse. No message is shown; failures reach the caller.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

namespace vermalto {

// Applies the chosen set. Returns at once, changing nothing, while the list's text is "ohne", and also when
// the list's position names no row of the type's catalogue (no entry selected, a typed text, a list left
// over from before rows were deleted). Writes StartEllipsoid and ZielEllipsoid, the two boxes' texts, the
// caption, panel 9 ("Trafo: " + the second comma field of the caption + two blanks), then compares
// txtTrafoParaStart with state.StartSystemName: equal gives both boxes the button-face colour and enables
// cmdTrafoStart; different gives them light red (&HC0C0FF) and disables it. With a type other than 1 and 2
// no row is read: the description is built from the ellipsoids as they are and empty system texts.
void TrafoBeschreibungAktualisieren(MainWindowControls& controls, SharedState& state);

// The list's choice handler: applies the chosen set and does nothing else.
void ComboTrafoPara_Click(MainWindowControls& controls, SharedState& state);

// The text of status-bar panel 9 for a grid caption: "Trafo: " + the caption's second comma-separated
// field (trimmed, after every "Startsystem:" was removed and every ", Zielsystem:" became " ->") + two
// blanks.
QString TrafoStatusText(const QString& caption);

}  // namespace vermalto
