#pragma once
// Editing of the catalogue grids on the tabs "7-Parameter" (tab 3, GridTrafoSys), "NTv2 Gitterdatei" (tab 4,
// GridNTv2Sys) and "Quasigeoidmodelle" (tab 5, GridGeoidmodell).
//
// A right click on a catalogue grid remembers the clicked column in the grid's Tag and shows MenuPopUp; its
// items run mnuPopUp_Click on the grid of the selected tab: edit a cell of the current row, delete the
// selected rows after a confirmation, append an empty row, add a file (a parameter file to the
// seven-parameter catalogue, an NTv2 ASCII grid file registered in the NTv2 catalogue), save, open the
// link of an NTv2 row. After every item on tabs 3 and 4 the catalogue is saved with KatalogSpeichern (also
// after a No, a cancelled dialog or a failed step). The quasigeoid catalogue is not edited: every item
// there only shows a message.
//
// Messages, dialogs, the popup menu and the browser go through CurrentServices(); the open dialog is the
// main window's CommonDialog1, whose file name and filter index stay set for the next user.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/grid/grid.h"

#include <QString>

namespace vermalto {

// Indexes of the items of MenuPopUp.
inline constexpr int kMenuZeileBearbeiten = 0;
inline constexpr int kMenuZeileLoeschen = 1;
inline constexpr int kMenuZeileHinzufuegen = 2;
inline constexpr int kMenuDateiHinzufuegen = 3;
inline constexpr int kMenuDatenSpeichern = 4;
inline constexpr int kMenuLinkAufrufen = 5;

// Handlers of the catalogue grids' mouse-up event: with the right button (2) the reported column number
// becomes the grid's Tag (as text) and MenuPopUp is shown; its chosen item runs MenuPopUp.onItemClick.
// Any other button does nothing.
void GridTrafoSys_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event);
void GridNTv2Sys_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event);
void GridGeoidmodell_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event);

// Handlers of the catalogue grids' BeforeDeleteRows event: ask, titled "Löschen", with Yes and No, either
// "<row>. Datensatz löschen?" (row > 0) or, for the selected rows (row 0), how many are selected. No sets
// cancel, so the rows stay.
void GridTrafoSys_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel);
void GridNTv2Sys_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel);
void GridGeoidmodell_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel);

// An item of MenuPopUp (index 0 to 5, kMenu...) on the catalogue of the selected tab of sevTabStrip1.
// The catalogue files are written into state.DatenVerzeichnis; a registered NTv2 grid file is copied there.
void mnuPopUp_Click(MainWindowControls& controls, SharedState& state, int index);

// The tab strip's tab change: ends the editing mode of the three catalogue grids (a running cell edit
// keeps what was typed). Nothing is saved.
void sevTabStrip1_BearbeitenBeenden(MainWindowControls& controls, SharedState& state);

// The system and ellipsoid a registered NTv2 grid file's "SYSTEM_F" or "SYSTEM_T" value stands for. The
// listed aliases compare exactly (case-sensitive); any other value is kept as the system, with an empty
// ellipsoid.
struct NTv2SystemAlias {
    QString system;
    QString ellipsoid;
};
NTv2SystemAlias NTv2SystemAliasOf(const QString& value);

}  // namespace vermalto
