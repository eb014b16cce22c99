#pragma once
// The main window's controls as one plain object: every control under its name, with its caption, key,
// measures (twips) and initial state. It holds no behaviour: the main window wires the handlers, and the
// operations of the program take these controls (or just the control they need) by reference.

#include "platform/grid/grid.h"
#include "platform/ui/controls.h"

#include <QString>

#include <array>
#include <functional>

namespace vermalto {

// The design measures of the window and of the controls that follow its size, in twips.
inline constexpr int kReferenceWidth = 15135;
inline constexpr int kReferenceHeight = 10485;
inline constexpr int kOptionPanelTop = 400;
inline constexpr int kTabStripLeft = 120;
inline constexpr int kTabStripTop = 2920;
inline constexpr int kTabStripWidth = 14775;
inline constexpr int kTabStripHeight = 6615;
inline constexpr int kGridWidth = 14535;
inline constexpr int kGridHeight = 6015;
inline constexpr int kToolbarHeight = 400;
inline constexpr int kStatusBarHeight = 360;

// The status bar's last panel, where commands report: the export's columns, the height databases'
// progress and their count of points outside the model, and why the point grid took no edit.
inline constexpr int kReportPanel = 10;

// Toolbar keys; the program compares them exactly, umlauts included.
inline const QString kBtnDbOeffnen = QStringLiteral("btnDbÖffnen");
inline const QString kBtnDbSpeichernUnter = QStringLiteral("btnDbSpeichernUnter");
inline const QString kBtnGoogleMap = QStringLiteral("btnGoogleMap");
inline const QString kBtnSpaltenansicht = QStringLiteral("btnSpaltenansicht");
inline const QString kBtnNTv2 = QStringLiteral("btnNTv2");
inline const QString kBtnPlaceholder = QStringLiteral("btnPlaceholder");
inline const QString kBtnHilfe = QStringLiteral("btnHilfe");
inline const QString kBtnDBEnde = QStringLiteral("btnDBEnde");

// Width in pixels of a text in the window's font.
using TextWidth = std::function<int(const QString&)>;
// The application font's measure; a rough one without a graphical application.
int ApplicationTextWidth(const QString& text);

struct MainWindowControls {
    MainWindowControls();
    MainWindowControls(const MainWindowControls&) = delete;
    MainWindowControls& operator=(const MainWindowControls&) = delete;

    Toolbar Coolbar2{QStringLiteral("Coolbar2")};

    Frame sevFrameOptionen{QStringLiteral("sevFrameOptionen")};
    CommandButton cmdAuswahlImport{QStringLiteral("cmdAuswahlImport"), &sevFrameOptionen};
    CommandButton cmdAuswahlExport{QStringLiteral("cmdAuswahlExport"), &sevFrameOptionen};
    CommandButton cmdTrafoStart{QStringLiteral("cmdTrafoStart"), &sevFrameOptionen};

    Frame frameSystem{QStringLiteral("frameSystem"), &sevFrameOptionen};
    OptionArray Startsys{QStringLiteral("Startsys"),
                         {QStringLiteral("ETRS89 "), QStringLiteral("GK42/83 "), QStringLiteral("RD40/83 "),
                          QStringLiteral("WGS1984 ")},
                         &frameSystem};
    ComboBox cmbStartsys{QStringLiteral("cmbStartsys"), &frameSystem};
    ComboBox cmbStartZone{QStringLiteral("cmbStartZone"), &frameSystem};
    Label lblNaeherungshoehe{QStringLiteral("lblNäherungshöhe"), &frameSystem};
    TextBox orthoNaeherungshoehe{QStringLiteral("orthoNäherungshöhe"), &frameSystem};
    Label lblNaeherungshoeheEinheit{QStringLiteral("lblNäherungshöheEinheit"), &frameSystem};
    Frame frameAbbildung{QStringLiteral("frameAbbildung"), &frameSystem};
    OptionArray StartAbbildung{
        QStringLiteral("StartAbbildung"),
        {QStringLiteral("verebnet"), QStringLiteral("geozentrisch"), QStringLiteral("geographisch")},
        &frameAbbildung};

    Frame frameZone{QStringLiteral("frameZone"), &sevFrameOptionen};
    OptionGroup zoneSide;  // BtZoneStart and BtZoneZiel: exactly one selected
    OptionButton BtZoneStart{QStringLiteral("BtZoneStart"), &frameZone};
    OptionButton BtZoneZiel{QStringLiteral("BtZoneZiel"), &frameZone};
    ComboBox zielZone{QStringLiteral("zielZone"), &frameZone};
    CommandButton cmdZoneAendern{QStringLiteral("cmdZoneÄndern"), &frameZone};
    CheckBox chkZoneIndividuell{QStringLiteral("chkZoneIndividuell"), &frameZone};

    Frame frameParaTrafo{QStringLiteral("frameParaTrafo"), &sevFrameOptionen};
    Frame frameAuswParaTrafo{QStringLiteral("frameAuswParaTrafo"), &frameParaTrafo};
    OptionArray AuswahlTrafoTyp{
        QStringLiteral("AuswahlTrafoTyp"),
        {QStringLiteral("ohne"), QStringLiteral("7-Parameter "), QStringLiteral("NTv2"),
         QStringLiteral("nur Höhe"), QStringLiteral("Höhe DGM200"), QStringLiteral("DHHN92>2016")},
        &frameAuswParaTrafo};
    Frame frameGeoidModell{QStringLiteral("frameGeoidModell"), &frameParaTrafo};
    Label lblGeoidmodell{QStringLiteral("lblGeoidmodell"), &frameGeoidModell};
    ComboBox cmbGeoidmodell{QStringLiteral("cmbGeoidmodell"), &frameGeoidModell};
    CheckBox chkUndulationMinus{QStringLiteral("chkUndulationMinus"), &frameGeoidModell};
    Frame frameParaTrafoHinRueck{QStringLiteral("frameParaTrafoHinRück"), &frameParaTrafo};
    ComboBox ComboTrafoPara{QStringLiteral("ComboTrafoPara"), &frameParaTrafoHinRueck};
    Label lblTrafoParaStart{QStringLiteral("lblTrafoParaStart"), &frameParaTrafoHinRueck};
    TextBox txtTrafoParaStart{QStringLiteral("txtTrafoParaStart"), &frameParaTrafoHinRueck};
    Label lblTrafoParaZiel{QStringLiteral("lblTrafoParaZiel"), &frameParaTrafoHinRueck};
    TextBox txtTrafoParaZiel{QStringLiteral("txtTrafoParaZiel"), &frameParaTrafoHinRueck};
    OptionArray AuswahlTrafoRichtung{
        QStringLiteral("AuswahlTrafoRichtung"),
        {QStringLiteral("Hin-Transformation"), QStringLiteral("Rück-Transformation")},
        &frameParaTrafoHinRueck};

    TabStrip sevTabStrip1{QStringLiteral("sevTabStrip1")};
    Grid GridKooDb{QStringLiteral("GridKooDb")};
    Grid GridKoordSys{QStringLiteral("GridKoordSys")};
    Grid GridTrafoSys{QStringLiteral("GridTrafoSys")};
    Grid GridNTv2Sys{QStringLiteral("GridNTv2Sys")};
    Grid GridGeoidmodell{QStringLiteral("GridGeoidmodell")};

    StatusBar xpStatusBar1{QStringLiteral("xpStatusBar1"), 10};

    // Not visible.
    Timer TimerAllg{QStringLiteral("TimerAllg"), 500, true};
    FileDialogState CommonDialog1;
    FileDialogState CommonDialog2;
    PopupMenu MenuPopUp{QStringLiteral("MenuPopUp"),
                        {QStringLiteral("Zeile bearbeiten"), QStringLiteral("Zeile löschen"),
                         QStringLiteral("Zeile hinzufügen"), QStringLiteral("Datei hinzufügen"),
                         QStringLiteral("Daten speichern"), QStringLiteral("Link aufrufen")}};

    // The window's font, for the column-width rule; the window sets it when it shows the controls.
    TextWidth measureText = ApplicationTextWidth;

    // The five grids in tab order (tab i shows grid i).
    std::array<Grid*, 5> TabGrids() {
        return {&GridKooDb, &GridKoordSys, &GridTrafoSys, &GridNTv2Sys, &GridGeoidmodell};
    }

  private:
    void SetUpToolbar();
    void SetUpDesignLayout();
};

// The minimum column width of the width rule, in twips.
inline constexpr int kMinimumColumnWidth = 500;
// The width rule for one caption whose text is `captionPixels` wide: 1.2 × that in twips, rounded, at least
// kMinimumColumnWidth.
int ColumnWidthForCaption(int captionPixels);
// The main window's width rule for every column of a list grid: the rule's width as the column's width and
// fitting width, then the grid's column fitting.
void FitColumnsToCaptions(Grid& grid, const TextWidth& measureText);

}  // namespace vermalto
