/*
 * Builds the initial state of the main window's controls and the rule that sizes grid columns from
 * their captions. The constructor fills the toolbar first and then places every other control, in
 * twips relative to the frame or window each control was created under in the header. Column
 * widths come from a text measure in pixels, which ColumnWidthForCaption turns into twips with a
 * floor; FitColumnsToCaptions applies that to every column of one grid.
 */
#include "foundation/maincontrols.h"

#include "base/numtext.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace vermalto {

namespace {

// Position of the grids on their tab's page.
constexpr int kGridLeftInTabStrip = 90;
constexpr int kGridTopInTabStrip = 90;

}  // namespace

int ApplicationTextWidth(const QString& text) {
    // The font can only be measured when a graphical application object exists; plain core
    // applications, as in tests, take the fallback below.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
    // The fallback counts 7 pixels per character, so "Zone" measures 28 whatever the font.
    return static_cast<int>(text.size()) * 7;
}

int ColumnWidthForCaption(int captionPixels) {
    // Pixels become twips through kTwipsPerPixel, with 20 % added as margin around the caption
    // text.
    const int width = static_cast<int>(Round(1.2 * captionPixels * kTwipsPerPixel));
    // Narrow results are raised to the floor: a caption that measures 0 pixels still gets a
    // 500-twip column.
    return width < kMinimumColumnWidth ? kMinimumColumnWidth : width;
}

void FitColumnsToCaptions(Grid& grid, const TextWidth& measureText) {
    // Columns are numbered from 1 to ColumnCount inclusive, not from 0.
    for (int i = 1; i <= grid.ColumnCount(); ++i) {
        const int width = ColumnWidthForCaption(measureText(grid.ColumnAt(i).caption));
        // The width and the fitting width get the same value before the grid's own fitting runs,
        // so AdjustColumn starts from the caption rule's width.
        grid.SetColumnWidth(i, width);
        grid.SetColumnFitWidth(i, width);
        grid.AdjustColumn(i);
    }
}

MainWindowControls::MainWindowControls() {
    // The toolbar comes first; the design layout places everything else and does not touch it.
    SetUpToolbar();
    SetUpDesignLayout();
}

void MainWindowControls::SetUpToolbar() {
    using Kind = Toolbar::Kind;
    // The toolbar spans the full reference width at the top of the window, at (0, 0).
    Coolbar2.Move(0, 0, kReferenceWidth, kToolbarHeight);
    Coolbar2.AddButton(kBtnDbOeffnen, QStringLiteral("Datei importieren"), Kind::Button, 112);
    // Export starts disabled, as do the map toggle and the NTv2 menu.
    Coolbar2.AddButton(kBtnDbSpeichernUnter, QStringLiteral("Datei exportieren"), Kind::Button, 112).enabled =
        false;
    Coolbar2.AddButton(kBtnGoogleMap, QStringLiteral("OpenStreet"), Kind::Toggle, 84).enabled = false;
    // Separators have no key and no caption, only an 8-pixel width.
    Coolbar2.AddButton(QString(), QString(), Kind::Separator, 8);
    Coolbar2.AddButton(kBtnSpaltenansicht, QStringLiteral("Spaltenansicht"), Kind::DropDown, 118,
                       QStringLiteral("Spalten entsprechend Transformation anzeigen"));
    // Menu items follow their drop-down button and name it by its key, so the key passed here must
    // match the button's key exactly.
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten1"), QStringLiteral("alle Spalten"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten2"),
                         QStringLiteral("nur Startsystem"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten3"), QStringLiteral("nur Zielsystem"));
    Coolbar2.AddMenuItem(kBtnSpaltenansicht, QStringLiteral("btnSpalten4"),
                         QStringLiteral("nur Start- und Zielsystem"));
    Coolbar2.AddButton(QString(), QString(), Kind::Separator, 8);
    Coolbar2.AddButton(kBtnNTv2, QStringLiteral("NTv2"), Kind::DropDown, 72).enabled = false;
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2erzeugen"), QStringLiteral("NTv2 Trafo erstellen"));
    Coolbar2.AddMenuItem(
        kBtnNTv2, QStringLiteral("btnNTv2Ziel"),
        QStringLiteral("NTv2 Trafo Zielsystem mit identischer Punktnummerreihenfolge einlesen"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2ZielManuell"),
                         QStringLiteral("NTv2 Trafo Zielsystem beliebig überschreiben"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2ZielManuellPkt"),
                         QStringLiteral("NTv2 Trafo Zielsystem beliebig löschen"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Export"), QStringLiteral("NTv2 Trafo GSA-Export"));
    Coolbar2.AddMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Grenzen"),
                         QStringLiteral("NTv2 Geltungsbereiche Gitterdatei exportieren"));
    // A zero-width placeholder sits between the NTv2 menu and the help and end buttons.
    Coolbar2.AddButton(kBtnPlaceholder, QString(), Kind::Placeholder, 0);
    Coolbar2.AddButton(kBtnHilfe, QString(), Kind::Button, 32, QStringLiteral("Hilfe"));
    Coolbar2.AddButton(kBtnDBEnde, QStringLiteral("Ende"), Kind::Button, 64);
}

void MainWindowControls::SetUpDesignLayout() {
    // Option widths leave every caption a gap to its neighbour at the window's font (8.5 pt).
    // Option panel: the start-system, zone and transformation frames side by side, the buttons on the right.
    sevFrameOptionen.Move(kTabStripLeft, kOptionPanelTop, kTabStripWidth,
                          kTabStripTop - kOptionPanelTop - 40);

    frameSystem.SetCaption(QStringLiteral("Startsystem"));
    frameSystem.Move(0, 0, 3300, 2460);
    for (int i = 0; i < Startsys.Count(); ++i)
        Startsys[i].Move(120 + (i % 2) * 1560, 270 + (i / 2) * 270, 1500, 255);
    cmbStartsys.Move(120, 850, 1500, 315);
    cmbStartZone.Move(1680, 850, 1500, 315);
    lblNaeherungshoehe.SetCaption(QStringLiteral("Näherungshöhe:"));
    lblNaeherungshoehe.Move(120, 1260, 1400, 255);
    orthoNaeherungshoehe.Move(1560, 1230, 900, 300);
    orthoNaeherungshoehe.SetText(QStringLiteral("75"));
    orthoNaeherungshoehe.SetToolTip(QStringLiteral("Näherungshöhe bei Höhe 0.000m"));
    lblNaeherungshoeheEinheit.SetCaption(QStringLiteral("m"));
    lblNaeherungshoeheEinheit.Move(2520, 1260, 300, 255);
    frameAbbildung.SetCaption(QStringLiteral("Abbildung"));
    frameAbbildung.Move(120, 1620, 3060, 780);
    for (int i = 0; i < StartAbbildung.Count(); ++i)
        StartAbbildung[i].Move(120 + (i % 2) * 1500, 250 + (i / 2) * 265, 1500, 255);
    StartAbbildung.Select(0);

    frameZone.SetCaption(QStringLiteral("Umrechnung Zentralmeridian"));
    frameZone.Move(3360, 0, 2790, 2460);
    BtZoneStart.SetCaption(QStringLiteral("Zone-Start"));
    BtZoneStart.Move(120, 290, 1350, 255);
    BtZoneZiel.SetCaption(QStringLiteral("Zone-Ziel"));
    BtZoneZiel.Move(1500, 290, 1200, 255);
    // Both zone buttons join one group before the start side is selected, so the group keeps
    // exactly one of them selected from the start.
    zoneSide.Add(BtZoneStart);
    zoneSide.Add(BtZoneZiel);
    BtZoneStart.Select();
    zielZone.Move(120, 680, 1560, 315);
    cmdZoneAendern.SetCaption(QStringLiteral("ok"));
    cmdZoneAendern.SetToolTip(QStringLiteral("Zone ändern"));
    cmdZoneAendern.Move(1740, 665, 600, 345);
    chkZoneIndividuell.SetCaption(QStringLiteral("variable Zone"));
    chkZoneIndividuell.SetToolTip(QStringLiteral("Zone im Datensatz variabel anhalten"));
    chkZoneIndividuell.Move(120, 1130, 2220, 255);

    frameParaTrafo.SetCaption(QStringLiteral("Transformation"));
    frameParaTrafo.Move(6210, 0, 7170, 2460);
    frameAuswParaTrafo.SetCaption(QStringLiteral("Art"));
    frameAuswParaTrafo.Move(120, 230, 3480, 1140);
    for (int i = 0; i < AuswahlTrafoTyp.Count(); ++i)
        AuswahlTrafoTyp[i].Move(120 + (i / 3) * 1560, 260 + (i % 3) * 270, i < 3 ? 1500 : 1680, 255);
    AuswahlTrafoTyp.Select(0);
    frameGeoidModell.Move(120, 1410, 3480, 990);
    lblGeoidmodell.SetCaption(QStringLiteral("Auswahl Geoidmodell"));
    lblGeoidmodell.Move(120, 90, 3240, 255);
    cmbGeoidmodell.Move(120, 360, 3240, 315);
    cmbGeoidmodell.SetText(QStringLiteral("ohne"));
    chkUndulationMinus.SetCaption(QStringLiteral("Höhe = Höhe - Geoid"));
    chkUndulationMinus.SetToolTip(QStringLiteral("NUR für Trafo Höhe: Geoidundulation von Höhe abziehen"));
    chkUndulationMinus.Move(120, 700, 3240, 255);
    frameParaTrafoHinRueck.SetCaption(QStringLiteral("Parametersatz"));
    frameParaTrafoHinRueck.Move(3660, 230, 3390, 2170);
    ComboTrafoPara.Move(120, 280, 3150, 315);
    ComboTrafoPara.SetText(QStringLiteral("ohne"));
    lblTrafoParaStart.SetCaption(QStringLiteral("Startsystem"));
    lblTrafoParaStart.Move(120, 700, 1100, 255);
    txtTrafoParaStart.Move(1260, 670, 2010, 315);
    lblTrafoParaZiel.SetCaption(QStringLiteral("Zielsystem"));
    lblTrafoParaZiel.Move(120, 1080, 1100, 255);
    txtTrafoParaZiel.Move(1260, 1050, 2010, 315);
    // The parameter-set text boxes only show a value: locked, with the button-face colour, and
    // starting at "ohne".
    for (TextBox* box : {&txtTrafoParaStart, &txtTrafoParaZiel}) {
        box->SetText(QStringLiteral("ohne"));
        box->SetLocked(true);
        box->SetBackColor(kColorButtonFace);
    }
    for (int i = 0; i < AuswahlTrafoRichtung.Count(); ++i)
        AuswahlTrafoRichtung[i].Move(120, 1510 + i * 280, 3150, 255);
    AuswahlTrafoRichtung.Select(0);

    cmdAuswahlImport.SetCaption(QStringLiteral("Import"));
    cmdAuswahlImport.SetToolTip(QStringLiteral("Datei importieren"));
    // The three buttons stand right of the transformation frame, which ends at 6210 + 7170 =
    // 13380, so they start 60 twips after it.
    cmdAuswahlImport.Move(13440, 90, 1335, 600);
    cmdAuswahlExport.SetCaption(QStringLiteral("Export"));
    cmdAuswahlExport.SetToolTip(QStringLiteral("Datei exportieren"));
    cmdAuswahlExport.Move(13440, 780, 1335, 600);
    cmdTrafoStart.SetCaption(QStringLiteral("Start"));
    cmdTrafoStart.SetToolTip(QStringLiteral("Transformation starten"));
    cmdTrafoStart.Move(13440, 1470, 1335, 930);
    // Start stays disabled until the main window enables it.
    cmdTrafoStart.SetEnabled(false);

    sevTabStrip1.Move(kTabStripLeft, kTabStripTop, kTabStripWidth, kTabStripHeight);
    // The tabs are added in the same order as TabGrids, so tab i shows grid i.
    for (const QString& caption :
         {QStringLiteral("Koordinaten"), QStringLiteral("Koordinatensysteme"), QStringLiteral("7-Parameter"),
          QStringLiteral("NTv2 Gitterdatei"), QStringLiteral("Quasigeoidmodelle")})
        sevTabStrip1.AddTab(caption);
    // All five grids share one position and size on the tab page; only GridKoordSys allows a
    // single selection.
    for (Grid* grid : TabGrids()) {
        grid->Move(kGridLeftInTabStrip, kGridTopInTabStrip, kGridWidth, kGridHeight);
        grid->SetMultiSelect(grid != &GridKoordSys);
    }
    GridKooDb.SetGridCaption(QStringLiteral("Koordinaten"));
    GridKooDb.SetCaptionVisible(true);
    GridKooDb.SetCheckBoxes(true);
    GridKooDb.SetColumnsMovable(true);
    GridKooDb.SetAutoSort(true);
    // The point grid's cells take edits in place from the start; the catalogue grids only from their menu.
    GridKooDb.SetEditMode(true);

    // The status bar sits at the bottom edge: y = 10485 − 360 = 10125 twips.
    xpStatusBar1.Move(0, kReferenceHeight - kStatusBarHeight, kReferenceWidth, kStatusBarHeight);
    TimerAllg.SetEnabled(false);
    // Only the first file dialog's filter is cleared; CommonDialog2 keeps its initial state.
    CommonDialog1.filter.clear();
}

}  // namespace vermalto
