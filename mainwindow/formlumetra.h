#pragma once
// The main window FormLumetra: it owns the controls (MainWindowControls) and the shared variables
// (SharedState) and adds the behaviour: wiring of the handlers, the start-up, the resize rule, the busy
// guard and the shut-down. It works without widgets; FormLumetraWindow (window.h) shows it on screen.
//
// The bodies of the commands live with their subsystem: the toolbar dispatch in toolbar.cpp, the import
// road in pointfiles/, the runs in runs/, the catalogue editing in geodesy/. This class is the one place
// where they are wired to the controls.
//
// Long operations run inside the command that started them and give the window system turns. While a
// command of the toolbar, the buttons or the grids runs, further such commands are refused (one busy flag),
// so no operation can pull the point table from under another.

#include "base/errors.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "geodesy/catalogues.h"
#include "pointfiles/exportdialog.h"
#include "pointfiles/importroad.h"
#include "pointfiles/startdata.h"

#include <QString>

#include <array>
#include <functional>

namespace vermalto {

// How the process ends. The program ends at once; tests put a recorder in its place.
using ProcessEnd = std::function<void(int exitCode)>;
// Ends the process at once with the exit code, without returning to the event loop.
[[noreturn]] void EndProcessNow(int exitCode);

// The settings of one start of the window.
struct StartSettings {
    // The folder of the program: the data folder "Vermalto-Datenbanken" lies below it, and the stray work
    // files are removed from it at the end.
    QString programFolder;
    // The arguments after the program path, joined by blanks (a point file to open at start-up).
    QString commandLine;
    ProcessEnd processEnd = EndProcessNow;
};

// The outer size and state of the window when it changes.
struct WindowSize {
    int outerWidth = 0;    // twips
    int outerHeight = 0;   // twips
    int clientWidth = 0;   // twips
    int clientHeight = 0;  // twips
    bool minimized = false;
};

// The folder name of the data folder below the program folder.
inline const QString kDataFolderName = QStringLiteral("/Vermalto-Datenbanken");
// Work files of fixed names removed at the end (from the program folder only).
inline const std::array<QString, 5> kWorkFiles = {
    QStringLiteral("#ManDaten.pkt"), QStringLiteral("#MDatBLH.blh"), QStringLiteral("#MDatBLH.gk"),
    QStringLiteral("#MDatBLH.utm"), QStringLiteral("For000")};

class FormLumetra {
  public:
    explicit FormLumetra(StartSettings settings);
    FormLumetra(const FormLumetra&) = delete;
    FormLumetra& operator=(const FormLumetra&) = delete;

    MainWindowControls& Controls() { return controls_; }
    SharedState& State() { return state_; }

    // --- the window ---
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The window as a whole takes input or not (a long import of target coordinates switches it off).
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Runs when the window's caption or another property the window draws itself changes.
    std::function<void()> onWindowChanged;
    // Closes every window of the program (the main window last); set by the window.
    std::function<void()> onUnloadWindows;

    // --- start-up ---
    // Runs the start-up steps once, before the window is first shown. A failing step is skipped.
    void Form_Load();
    const StartSettings& Settings() const { return settings_; }
    // How a catalogue was loaded at start-up.
    const CatalogueLoad& LoadOf(Catalogue catalogue) const;
    // The failures of the steps that start-up skipped.
    const SkippedSteps& SkippedAtStartUp() const { return skippedAtStartUp_; }

    // --- window ---
    void Form_Resize(const WindowSize& size);
    // A request to close the window: ends the program; the close is never cancelled.
    void Form_QueryUnload();

    // --- commands (toolbar.cpp) ---
    // The toolbar's button command, by key (also called from code).
    void Coolbar2_ButtonAusfuehren(const QString& key);
    // The toolbar's drop-down item command, by item key; a failure escaping it ends in the toolbar's error
    // report, as the buttons' do.
    void Coolbar2_MenuAusfuehren(const QString& key);
    void TimerAllg_Timer();
    // The modal dialogs of the toolbar's roads: the window shows them on screen, tests script them.
    std::function<void(FormLumetraSystemAuswahl&)> showStartDataDialog;
    std::function<void(FormLumetraExport&)> showExportDialog;

    // --- shut-down ---
    // Removes the work files, sets the separators back when they were switched, unloads the windows and ends
    // the process with exit code 1.
    void ProgrammBeenden();

    // --- busy guard ---
    // True while a command of the toolbar, the buttons or the grids runs.
    bool Busy() const { return busy_; }
    // Runs a user command unless another one runs; false when it was refused. A notice in the status bar
    // goes as the command starts.
    bool RunCommand(const std::function<void()>& command);

  private:
    void ConnectHandlers();
    void EndCommand();
    void OpenHelp();
    void RunMenuItem(const QString& key);
    void ExportRoad();
    ToolbarRoads Roads();
    void CreatePointDatabase();

    StartSettings settings_;
    MainWindowControls controls_;
    SharedState state_;
    QString caption_ = QStringLiteral("Vermalto");
    bool enabled_ = true;
    QString commandLine_;
    bool busy_ = false;
    bool unloading_ = false;
    std::array<CatalogueLoad, 3> catalogueLoads_{};
    SkippedSteps skippedAtStartUp_;
};

}  // namespace vermalto
