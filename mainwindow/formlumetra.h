#pragma once
// The main window FormLumetra as a logic object: every control under its name, with its caption, key,
// measures (twips) and initial state, the start-up, the resize rule, the toolbar dispatch and the shut-down.
// It works without widgets; FormLumetraWindow (window.h) shows it on screen.
//
// Long operations run inside the command that started them and give the window system turns. While a
// command of the toolbar, the buttons or the grids runs, further such commands are refused (one busy flag),
// so no operation can pull the point table from under another.

#include "foundation/busy.h"
#include "geodesy/catalogues.h"
#include "geodesy/systemlookup.h"
#include "mainwindow/layout.h"
#include "platform/grid/grid.h"
#include "platform/services/services.h"
#include "platform/ui/controls.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace vermalto {

// How the process ends. The program ends at once; tests put a recorder in its place.
using ProzessEnde = std::function<void(int exitCode)>;
// Ends the process at once with the exit code, without returning to the event loop.
[[noreturn]] void ProzessSofortBeenden(int exitCode);

// The settings of one start of the window.
struct StartParameter {
    // The folder of the program: the data folder "Vermalto-Datenbanken" lies below it, and the stray work
    // files are removed from it at the end.
    QString programmVerzeichnis;
    // The arguments after the program path, joined by blanks (a point file to open at start-up).
    QString kommandozeile;
    ProzessEnde prozessEnde = ProzessSofortBeenden;
};

// The outer size and state of the window when it changes.
struct FensterGroesse {
    int outerWidth = 0;    // twips
    int outerHeight = 0;   // twips
    int clientWidth = 0;   // twips
    int clientHeight = 0;  // twips
    bool minimized = false;
};

// The folder name of the data folder below the program folder.
inline const QString kDatenOrdnerName = QStringLiteral("/Vermalto-Datenbanken");
// Work files of fixed names removed at the end (from the program folder only).
inline const std::array<QString, 5> kArbeitsdateien = {
    QStringLiteral("#ManDaten.pkt"), QStringLiteral("#MDatBLH.blh"), QStringLiteral("#MDatBLH.gk"),
    QStringLiteral("#MDatBLH.utm"), QStringLiteral("For000")};

class FormLumetra;

// A list-mode grid of the window as the coordinate-system table and the catalogue rules reach it.
class ListenGrid : public KoordSysGrid, public KatalogGrid {
  public:
    ListenGrid(Grid& grid, const FormLumetra& form) : grid_(grid), form_(form) {}
    Grid& grid() { return grid_; }

    void SuspendRedraw(bool suspend) override { grid_.SuspendRedraw(suspend); }
    void ClearGrid() override { grid_.ClearGrid(); }
    void AddColumn(const QString& key, const QString& caption, int widthTwips) override {
        grid_.AddColumn(key, caption, widthTwips);
    }
    void AddRow(const QString& tabSeparated) override { grid_.AddRow(tabSeparated); }
    // Every column: 1.2 × its caption's width in the window's font, rounded, at least 500 twips, as its
    // width and fitting width, then the grid's column fitting.
    void FitColumnWidths() override;
    void RefreshGrid() override { grid_.RefreshGrid(); }
    int FindEllipsoidRow(const QString& ellipsoidName) const override;
    QString CellText(int row, const QString& key) const override { return grid_.CellText(row, key); }
    bool LoadGridFile(const QString& path) override { return grid_.LoadGridFile(path); }
    bool SaveGridFile(const QString& path) override { return grid_.SaveGridFile(path); }
    bool ExportGrid(const QString& path, const QString& separator) override {
        return grid_.ExportGrid(path, separator);
    }
    int RowCount() const override { return grid_.RowCount(); }

  private:
    Grid& grid_;
    const FormLumetra& form_;
};

// The minimum column width of the width rule, in twips.
inline constexpr int kMindestSpaltenbreite = 500;
// The width rule for one caption whose text is `captionPixels` wide in the window's font.
int SpaltenbreiteFuerCaption(int captionPixels);

class FormLumetra {
  public:
    explicit FormLumetra(StartParameter parameter);
    ~FormLumetra();
    FormLumetra(const FormLumetra&) = delete;
    FormLumetra& operator=(const FormLumetra&) = delete;

    // --- the window ---
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The window as a whole takes input or not (a long import of target coordinates switches it off).
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The window's measures in twips.
    static constexpr int kDesignWidth = kReferenceWidth;
    static constexpr int kDesignHeight = kReferenceHeight;
    // Width in pixels of a text in the window's font (set by the window; without it the application font).
    std::function<int(const QString&)> measureText;
    int TextBreite(const QString& text) const;
    // Runs when the window's caption or another property the window draws itself changes.
    std::function<void()> onWindowChanged;
    // Closes every window of the program (the main window last); set by the window.
    std::function<void()> onUnloadWindows;

    // --- controls, top to bottom ---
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
    OptionGroup zoneSeite;  // BtZoneStart and BtZoneZiel: exactly one selected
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

    // The five grids in tab order (tab i shows grid i).
    std::array<Grid*, 5> TabGrids() {
        return {&GridKooDb, &GridKoordSys, &GridTrafoSys, &GridNTv2Sys, &GridGeoidmodell};
    }

    // --- what other parts reach through interfaces ---
    SystemControls& Systemsteuerung();
    ParameterControls& Parametersteuerung() { return parameterControls_; }
    ListenGrid& KoordSysListe() { return koordSysListe_; }
    ListenGrid& TrafoSysListe() { return trafoSysListe_; }
    ListenGrid& NTv2SysListe() { return ntv2SysListe_; }
    ListenGrid& GeoidmodellListe() { return geoidmodellListe_; }

    // --- start-up ---
    // Runs the start-up steps once, before the window is first shown. A failing step is skipped.
    void Form_Load();
    const StartParameter& Start() const { return parameter_; }
    // How the three catalogues were loaded at start-up.
    const KatalogLadeErgebnis& Ladung(Katalog katalog) const;

    // --- window ---
    void Form_Resize(const FensterGroesse& groesse);
    // A request to close the window: ends the program; the close is never cancelled.
    void Form_QueryUnload();

    // --- commands ---
    // The toolbar's button command, by key (also called from code).
    void Coolbar2_ButtonAusfuehren(const QString& key);
    // The toolbar's drop-down item command, by item key.
    void Coolbar2_MenuAusfuehren(const QString& key);
    void TimerAllg_Timer();
    // The tab strip's tab change.
    void sevTabStrip1_TabGewechselt();

    // --- shut-down ---
    // Removes the work files, sets the separators back when they were switched, unloads the windows and ends
    // the process with exit code 1.
    void ProgrammBeenden();

    // --- busy guard ---
    // True while a command of the toolbar, the buttons or the grids runs.
    bool Beschaeftigt() const { return busy_; }
    // Runs a user command unless another one runs; false when it was refused.
    bool BefehlAusfuehren(const std::function<void()>& befehl);

  private:
    class SystemSteuerung;

    void EntwurfsLayout();
    void ToolbarEinrichten();
    void HandlerVerbinden();
    void DateiEnde();
    void GemeinsamerAbschluss();

    StartParameter parameter_;
    QString caption_ = QStringLiteral("Vermalto");
    bool enabled_ = true;
    QString kommandozeile_;
    bool busy_ = false;
    bool entlaedt_ = false;
    std::array<KatalogLadeErgebnis, 3> ladungen_{};

    ListenGrid koordSysListe_{GridKoordSys, *this};
    ListenGrid trafoSysListe_{GridTrafoSys, *this};
    ListenGrid ntv2SysListe_{GridNTv2Sys, *this};
    ListenGrid geoidmodellListe_{GridGeoidmodell, *this};
    std::unique_ptr<SystemSteuerung> systemSteuerung_;
    ParameterControls parameterControls_;
    ParameterControlsScope parameterScope_;
};

}  // namespace vermalto
