#include "mainwindow/trafochoice.h"

#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/parameterset.h"
#include "mainwindow/columnviews.h"

namespace vermalto {

namespace {

const QString kOhne = QStringLiteral("ohne");

// The type options in the order the handler tests them.
enum TrafoTyp { kOhneTyp = 0, kSiebenParameter = 1, kNTv2 = 2, kNurHoehe = 3, kHoeheDGM200 = 4, kDHHN = 5 };

// The first selected type option, or -1.
int SelectedType(const OptionArray& types) {
    for (int type = 0; type < types.Count(); ++type) {
        if (types.Value(type)) return type;
    }
    return -1;
}

// Step 1: no set, no systems, no run; the point grid in front and the forward direction (whose handler
// finds no set to apply).
void ResetChoice(MainWindowControls& c) {
    c.ComboTrafoPara.SetText(kOhne);
    c.txtTrafoParaStart.SetText(kOhne);
    c.txtTrafoParaZiel.SetText(kOhne);
    // They may still be red from a set that did not match the data.
    c.txtTrafoParaStart.SetBackColor(kColorButtonFace);
    c.txtTrafoParaZiel.SetBackColor(kColorButtonFace);
    c.cmdTrafoStart.SetEnabled(false);
    c.sevTabStrip1.SelectTab(1);
    c.AuswahlTrafoRichtung.Select(0);
}

// Step 2: the frames the type needs and the column view of the point grid.
void SetFramesAndView(MainWindowControls& c, bool ohne) {
    EnableFrameControls(c.frameParaTrafo, !ohne);
    EnableFrameControls(c.frameParaTrafoHinRueck, !ohne);
    EnableFrameControls(c.frameGeoidModell, !ohne);
    if (ohne) {
        // Another type must stay choosable.
        c.frameAuswParaTrafo.SetEnabled(true);
        SpaltenAnsichtSetzen(c, false);
        c.ComboTrafoPara.Clear();
        c.ComboTrafoPara.SetText(kOhne);
        c.GridKooDb.SetGridCaption(QStringLiteral("Koordinaten"));
    } else {
        SpaltenAnsichtSetzen(c, true);
    }
}

// Entry k of the parameter-set list is the "Name" cell of catalogue row k + 1.
void FillParameterSets(ComboBox& list, const Grid& catalogue) {
    list.Clear();
    for (int row = 1; row <= catalogue.RowCount(); ++row)
        list.AddItem(catalogue.RowAt(row).CellText(QStringLiteral("Name")));
    list.SetText(kOhne);
}

QString GeoidSuffix(const MainWindowControls& c) {
    return QStringLiteral(", Geoid: ") + c.cmbGeoidmodell.Text();
}

// The caption of a parameter type before a set is applied: the set text and the start system.
QString ParameterCaption(const MainWindowControls& c, const SharedState& s, const QString& typeName) {
    return QStringLiteral("Trafo: ") + typeName + QStringLiteral(": ") + c.ComboTrafoPara.Text() +
           QStringLiteral(", von: ") + s.EllipsoidDatenA.Systemname + QStringLiteral(" (") +
           s.StartEllipsoid + u')' + GeoidSuffix(c);
}

// Types 1 and 2: the list of the type's catalogue, no set chosen yet.
void ChooseParameterType(MainWindowControls& c, SharedState& s, const Grid& catalogue,
                         const QString& typeName) {
    c.ComboTrafoPara.SetEnabled(true);
    if (c.cmbGeoidmodell.ListIndex() >= 1) c.chkUndulationMinus.SetEnabled(true);
    FillParameterSets(c.ComboTrafoPara, catalogue);
    c.GridKooDb.SetGridCaption(ParameterCaption(c, s, typeName));
    s.TrafoTypName = typeName;
}

// ETRS89 data take the first NTv2 set backwards, GK42/83 data forwards; an empty catalogue offers none.
void PreselectNTv2Set(MainWindowControls& c, const SharedState& s) {
    if (c.ComboTrafoPara.ListCount() == 0) return;
    if (s.StartSystemName == QStringLiteral("ETRS89")) {
        c.AuswahlTrafoRichtung.Select(1);
        c.ComboTrafoPara.SetListIndex(0);
    } else if (s.StartSystemName == QStringLiteral("GK42/83")) {
        c.ComboTrafoPara.SetListIndex(0);
    }
}

// Type 3: the height step alone; the quasigeoid list shows "ohne" without a new choice, so the model chosen
// before stays in force until the user chooses again.
void ChooseHeightOnly(MainWindowControls& c, SharedState& s) {
    c.cmbGeoidmodell.SetText(kOhne);
    c.chkUndulationMinus.SetValue(0);
    c.cmdTrafoStart.SetEnabled(c.cmbGeoidmodell.ListIndex() >= 1);
    c.chkUndulationMinus.SetEnabled(true);
    c.ComboTrafoPara.Clear();
    c.ComboTrafoPara.SetText(kOhne);
    c.ComboTrafoPara.SetEnabled(false);
    c.GridKooDb.SetGridCaption(QStringLiteral("Trafo: nur Höhe") + GeoidSuffix(c));
    s.TrafoTypName = QStringLiteral("nur Höhe");
}

// Types 4 and 5: a height database, no quasigeoid; caption, type name and list stay as they were.
void ChooseHeightDatabase(MainWindowControls& c) {
    c.cmbGeoidmodell.SetListIndex(0);
    c.cmbGeoidmodell.SetEnabled(false);
    c.cmdTrafoStart.SetEnabled(true);
    CurrentServices().DoEvents();
}

void ChooseType(MainWindowControls& c, SharedState& s, int type) {
    switch (type) {
        case kOhneTyp:
            c.cmbGeoidmodell.SetListIndex(0);
            c.chkUndulationMinus.SetEnabled(false);
            c.chkUndulationMinus.SetValue(0);
            c.ComboTrafoPara.SetEnabled(false);
            break;
        case kSiebenParameter:
            ChooseParameterType(c, s, c.GridTrafoSys, QStringLiteral("7-Parameter"));
            break;
        case kNTv2:
            ChooseParameterType(c, s, c.GridNTv2Sys, QStringLiteral("NTv2"));
            PreselectNTv2Set(c, s);
            break;
        case kNurHoehe:
            ChooseHeightOnly(c, s);
            break;
        case kHoeheDGM200:
        case kDHHN:
            ChooseHeightDatabase(c);
            break;
        default:
            break;
    }
}

}  // namespace

void AuswahlTrafoTyp_Setzen(MainWindowControls& controls, SharedState& state, std::int16_t /*index*/) {
    MainWindowControls& c = controls;
    Services& services = CurrentServices();
    ResetChoice(c);
    const int type = SelectedType(c.AuswahlTrafoTyp);
    SetFramesAndView(c, type == kOhneTyp);
    ChooseType(c, state, type);

    if (c.cmbGeoidmodell.Text() == kOhne) {
        c.chkUndulationMinus.SetValue(0);
        c.chkUndulationMinus.SetEnabled(false);
    } else {
        c.chkUndulationMinus.SetEnabled(true);
    }
    c.xpStatusBar1.SetPanelText(9, TrafoStatusText(c.GridKooDb.GridCaption()));
    TrafoBeschreibungAktualisieren(c, state);
    services.DoEvents();
    // The list the user has to use next. Re-read the options: a nested type change may have run meanwhile.
    if (c.AuswahlTrafoTyp.Value(kSiebenParameter) || c.AuswahlTrafoTyp.Value(kNTv2))
        c.ComboTrafoPara.ShowDropDown();
    if (c.cmbGeoidmodell.Enabled() &&
        (c.AuswahlTrafoTyp.Value(kNurHoehe) || c.AuswahlTrafoTyp.Value(kHoeheDGM200) ||
         c.AuswahlTrafoTyp.Value(kDHHN)))
        c.cmbGeoidmodell.ShowDropDown();
    services.DoEvents();
}

void AuswahlTrafoRichtung_Setzen(MainWindowControls& controls, SharedState& state, std::int16_t /*index*/) {
    TrafoBeschreibungAktualisieren(controls, state);
}

}  // namespace vermalto
