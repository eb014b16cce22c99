#include "mainwindow/zonebuttons.h"

#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/systemlookup.h"

namespace vermalto {

void BtZoneStart_Setzen(MainWindowControls& controls, SharedState& state) {
    if (!controls.BtZoneStart.Value()) return;
    EllipsoidADatenZuordnen(controls, state, state.StartEllipsoid);
}

void BtZoneZiel_Setzen(MainWindowControls& controls, SharedState& state) {
    if (!controls.BtZoneZiel.Value()) return;
    if (state.ZielEllipsoid.isEmpty()) {
        CurrentServices().MsgBox(QStringLiteral("Ziel-Koordinaten nicht vorhanden! Abbruch!"),
                                 vbCritical | vbOKOnly, QStringLiteral("Vermalto"));
        // Back to the start side, whose handler shows the start system's zones.
        controls.BtZoneStart.Select();
        return;
    }
    EllipsoidBDatenZuordnen(controls, state, state.ZielEllipsoid);
}

void zielZone_Click(MainWindowControls& controls) {
    CheckBox& perPoint = controls.chkZoneIndividuell;
    // A fixed central meridian leaves no room for a zone per point.
    perPoint.SetEnabled(Val(controls.zielZone.Text()) <= 0);
    perPoint.SetValue(0);
}

}  // namespace vermalto
