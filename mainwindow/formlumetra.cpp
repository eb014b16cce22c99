#include "mainwindow/formlumetra.h"

#include "base/decimalsep.h"
#include "base/files.h"
#include "base/services.h"
#include "foundation/dao.h"
#include "foundation/pointdb.h"
#include "geodesy/catalogueediting.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "mainwindow/layout.h"
#include "mainwindow/maplink.h"
#include "mainwindow/trafochoice.h"
#include "mainwindow/version.h"
#include "mainwindow/zonebuttons.h"
#include "platform/db/filelocks.h"
#include "pointfiles/importfilechoice.h"
#include "runs/heights/quasigeoid.h"
#include "runs/runstart.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vermalto {

namespace {

QString BusyNotice() {
    return QStringLiteral("Bearbeiten ist erst möglich, wenn der laufende Befehl beendet ist.");
}

// The captions of the point grid's columns that take an edit.
QString EditableColumnsNotice(const Grid& grid) {
    QStringList captions;
    const GridRowSource* source = grid.RowSource();
    for (int column = 1; column <= grid.ColumnCount(); ++column) {
        if (source && source->CanWrite(column - 1) && grid.ColumnAt(column).visible)
            captions << grid.ColumnAt(column).caption;
    }
    return QStringLiteral("Bearbeitbar sind nur die Spalten ") + captions.join(QStringLiteral(", ")) +
           QStringLiteral("; die übrigen werden berechnet.");
}

}  // namespace

[[noreturn]] void EndProcessNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

FormLumetra::FormLumetra(StartSettings settings) : settings_(std::move(settings)) {
    ConnectHandlers();
}

void FormLumetra::SetCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    state_.MainWindowCaption = caption;
    if (onWindowChanged) onWindowChanged();
}

void FormLumetra::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (onWindowChanged) onWindowChanged();
}

const CatalogueLoad& FormLumetra::LoadOf(Catalogue catalogue) const {
    return catalogueLoads_[static_cast<std::size_t>(catalogue)];
}

void FormLumetra::ConnectHandlers() {
    MainWindowControls& c = controls_;
    c.Coolbar2.onButtonClick = [this](const QString& key) {
        RunCommand([this, key] { Coolbar2_ButtonAusfuehren(key); });
    };
    c.Coolbar2.onMenuClick = [this](const QString&, const QString& itemKey) {
        RunCommand([this, itemKey] { Coolbar2_MenuAusfuehren(itemKey); });
    };
    c.cmdAuswahlImport.onClick = [this] { RunCommand([this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); }); };
    c.cmdAuswahlExport.onClick = [this] { RunCommand([this] { ExportRoad(); }); };
    c.cmdTrafoStart.onClick = [this] {
        RunCommand(
            [this] { cmdTrafoStart_Click(controls_, state_, ProgramRunOperations(controls_, state_)); });
    };
    c.cmdZoneAendern.onClick = [this] {
        RunCommand(
            [this] { cmdZoneAendern_Click(controls_, state_, ProgramRunOperations(controls_, state_)); });
    };
    c.Startsys.onChange = [this](int index, bool selected) {
        if (selected) Startsys_EllipsoidSetzen(controls_, state_, static_cast<std::int16_t>(index));
    };
    c.AuswahlTrafoTyp.onChange = [this](int index, bool selected) {
        if (selected) AuswahlTrafoTyp_Setzen(controls_, state_, static_cast<std::int16_t>(index));
    };
    c.AuswahlTrafoRichtung.onChange = [this](int index, bool selected) {
        if (selected) AuswahlTrafoRichtung_Setzen(controls_, state_, static_cast<std::int16_t>(index));
    };
    c.ComboTrafoPara.onClick = [this] { ComboTrafoPara_Click(controls_, state_); };
    c.cmbGeoidmodell.onClick = [this] { cmbGeoidmodell_Click(controls_, state_); };
    c.BtZoneStart.onChange = [this](bool) { BtZoneStart_Setzen(controls_, state_); };
    c.BtZoneZiel.onChange = [this](bool) { BtZoneZiel_Setzen(controls_, state_); };
    c.zielZone.onClick = [this] { zielZone_Click(controls_); };
    c.TimerAllg.onTick = [this] { TimerAllg_Timer(); };
    // The map link and the rounding marker read the point grid only.
    c.GridKooDb.onRowActivated = [this] { GridKooDb_KarteAnzeigen(controls_, state_); };
    c.GridKooDb.onRowDisplay = [](GridRowDisplay& row) { GridKooDb_RundungsdifferenzMarkieren(row); };
    // A sort reads the whole point table: not while another command works on it.
    c.GridKooDb.onBeforeSort = [this](int, bool& cancel) { cancel = busy_; };
    // An edit in place writes the point table: not while another command works on it, and while the record
    // is rebuilt no command starts.
    c.GridKooDb.onBeforeCellEdit = [this](int, int, bool& cancel) {
        cancel = busy_;
        if (busy_) controls_.xpStatusBar1.SetPanelNotice(kReportPanel, BusyNotice());
    };
    c.GridKooDb.onStoreCellEdit = [this](const std::function<bool()>& store) {
        bool stored = false;
        RunCommand([&] { stored = store(); });
        return stored;
    };
    // While a command runs no cell takes an edit, not even one the grid shows from before an import emptied
    // it.
    c.GridKooDb.onCellEditRefused = [this](int, int) {
        controls_.xpStatusBar1.SetPanelNotice(
            kReportPanel, busy_ ? BusyNotice() : EditableColumnsNotice(controls_.GridKooDb));
    };
    c.GridKooDb.onCellEditFailed = [](int, int, const QString& error) {
        CurrentServices().MsgBox(QStringLiteral("Fehler: ") + error + u'\n' +
                                     QStringLiteral("Der Wert wurde nicht gespeichert!   "),
                                 vbCritical, kProgramName);
    };
    c.sevTabStrip1.onTabChange = [this] { sevTabStrip1_BearbeitenBeenden(controls_, state_); };
    // Catalogue editing on the catalogue tabs: the right-click menu and the delete question.
    c.GridTrafoSys.onGridMouseUp = [this](const GridMouseEvent& e) {
        GridTrafoSys_PopUpAnzeigen(controls_, e);
    };
    c.GridNTv2Sys.onGridMouseUp = [this](const GridMouseEvent& e) {
        GridNTv2Sys_PopUpAnzeigen(controls_, e);
    };
    c.GridGeoidmodell.onGridMouseUp = [this](const GridMouseEvent& e) {
        GridGeoidmodell_PopUpAnzeigen(controls_, e);
    };
    c.GridTrafoSys.onBeforeDeleteRows = [this](int row, bool& cancel) {
        GridTrafoSys_LoeschenBestaetigen(controls_, row, cancel);
    };
    c.GridNTv2Sys.onBeforeDeleteRows = [this](int row, bool& cancel) {
        GridNTv2Sys_LoeschenBestaetigen(controls_, row, cancel);
    };
    c.GridGeoidmodell.onBeforeDeleteRows = [this](int row, bool& cancel) {
        GridGeoidmodell_LoeschenBestaetigen(controls_, row, cancel);
    };
    // No catalogue is edited or saved while another command runs.
    c.MenuPopUp.onItemClick = [this](int index) {
        RunCommand([this, index] { mnuPopUp_Click(controls_, state_, index); });
    };
}

bool FormLumetra::RunCommand(const std::function<void()>& command) {
    if (busy_) return false;
    // A notice was about what came before: it goes as the next command starts.
    controls_.xpStatusBar1.ClearNotices();
    busy_ = true;
    // An edit refused meanwhile was refused for this command: its notice goes with it.
    struct Reset {
        bool& flag;
        StatusBar& statusBar;
        ~Reset() {
            flag = false;
            statusBar.ClearNotice(kReportPanel);
        }
    } reset{busy_, controls_.xpStatusBar1};
    const MessagesOnce::Command geoidFailuresOnce(state_.geoidFailures);
    command();
    return true;
}

// --- start-up ---

void FormLumetra::Form_Load() {
    Services& services = CurrentServices();
    MainWindowControls& c = controls_;
    SharedState& s = state_;
    SkippedSteps* skipped = &skippedAtStartUp_;
    Attempt([&] { PruefeDezimaltrennzeichen(s.decimalSeparator); }, skipped);
    Attempt([&] { services.SetWaitCursor(false); }, skipped);
    Attempt([&] { SetCaption(WindowCaption(caption_, CurrentVersion())); }, skipped);
    Attempt(
        [&] {
            c.Coolbar2.SetButtonEnabled(kBtnGoogleMap, true);
            c.Coolbar2.SetButtonEnabled(kBtnNTv2, true);
        },
        skipped);
    // Every temporary file lives in the user's own folder inside the system's one, where no other user can
    // plant or read a file. Without that folder none is made, and nothing is cleaned up elsewhere.
    const bool haveTempFolder = Attempt(
        [&] {
            const QString system = FixedTempFolder();
            if (!DirExists(system)) QDir().mkpath(system);
            try {
                s.TempVerzeichnis = UserTempFolder(system);
            } catch (const Error& failure) {
                s.TempVerzeichnisFehler = failure.description();  // the commands that need it say why
                throw;
            }
        },
        skipped);
    if (haveTempFolder) {
        Attempt([&] { db::DeleteUnheldFiles(s.TempVerzeichnis, QStringLiteral("tmp_dao_vermalto")); },
                skipped);
        Attempt([&] { RemoveLeftoverWorkingCopies(s.TempVerzeichnis); }, skipped);
    }
    Attempt([&] { s.DatenVerzeichnis = NormalizeVBoxPath(settings_.programFolder) + kDataFolderName + u'/'; },
            skipped);
    Attempt(
        [&] {
            FormVisible(c, false);
            EnableFrameControls(c.frameParaTrafoHinRueck, false);
            EnableFrameControls(c.frameAuswParaTrafo, false);
        },
        skipped);
    Attempt([&] { BuildCoordinateSystemTable(c); }, skipped);
    const auto setUp = [&](Grid& grid, Catalogue catalogue) {
        Attempt(
            [&] {
                catalogueLoads_[static_cast<std::size_t>(catalogue)] =
                    SetUpCatalogue(grid, catalogue, s.DatenVerzeichnis, c.measureText);
            },
            skipped);
    };
    setUp(c.GridTrafoSys, Catalogue::SevenParameter);
    setUp(c.GridNTv2Sys, Catalogue::NTv2);
    setUp(c.GridGeoidmodell, Catalogue::GeoidModel);
    Attempt(
        [&] {
            for (const QString& name : GeoidModelNames(c.GridGeoidmodell))
                c.cmbGeoidmodell.AddItem(name);
        },
        skipped);
    Attempt([&] { ResetGeoidChoice(s); }, skipped);
    Attempt(
        [&] {
            for (const QString& name : ParameterSetNames(c.GridTrafoSys))
                c.ComboTrafoPara.AddItem(name);
        },
        skipped);
    Attempt([&] { CreatePointDatabase(); }, skipped);
    Attempt(
        [&] {
            c.GridKooDb.SuspendRedraw(true);
            c.GridKooDb.ClearGrid();
            c.GridKooDb.SuspendRedraw(false);
            c.GridKooDb.RefreshGrid();
        },
        skipped);
    Attempt(
        [&] {
            for (int panel = 1; panel <= c.xpStatusBar1.PanelCount(); ++panel)
                c.xpStatusBar1.SetPanelText(panel, QString());
            c.xpStatusBar1.SetPanelText(QStringLiteral("1"), QStringLiteral("Status  "));
            c.xpStatusBar1.SetHeight(kStatusBarHeight);
        },
        skipped);
    Attempt([&] { c.CommonDialog1.filterIndex = 2; }, skipped);
    Attempt([&] { c.sevTabStrip1.SelectTab(1); }, skipped);
    Attempt(
        [&] {
            commandLine_ = settings_.commandLine;
            commandLine_.remove(u'"');
            if (!commandLine_.isEmpty()) c.TimerAllg.SetEnabled(true);
        },
        skipped);
}

void FormLumetra::CreatePointDatabase() {
    try {
        PunktDatenbankErzeugen(state_);
    } catch (const Error& failure) {
        // Without the point database no import can work: say so now, not at the first command.
        // Name the file, or else the folder it was to go to; without a temporary folder the failure names
        // that folder and the reason.
        QString where;
        if (!state_.PunktDatenbankPfad.isEmpty())
            where = u' ' + state_.PunktDatenbankPfad;
        else if (!state_.TempVerzeichnis.isEmpty())
            where = QStringLiteral(" im Ordner ") + state_.TempVerzeichnis;
        CurrentServices().MsgBox(QStringLiteral("Die Punktdatenbank") + where +
                                     QStringLiteral(" kann nicht angelegt werden. Fehler ") +
                                     QString::number(failure.number()) + QStringLiteral(": ") +
                                     failure.description(),
                                 vbCritical, kProgramName);
        throw;
    }
}

// --- window ---

void FormLumetra::Form_Resize(const WindowSize& size) {
    MainWindowControls& c = controls_;
    const bool is64Bit = [] {
        try {
            return GetWindowsVersionText().contains(QStringLiteral("64-bit"));
        } catch (const std::exception&) {
            return false;
        }
    }();
    WindowLayout layout = ComputeWindowLayout(size.outerWidth, size.outerHeight, is64Bit);
    if (!size.minimized) {
        // The tab strip reaches down to the status bar, whatever borders the window system draws around the
        // client area; the grids keep their margin inside it.
        layout.tabStripHeight =
            std::max(kMinimumControlSize, size.clientHeight - c.xpStatusBar1.Height() - layout.tabStripTop);
        layout.gridHeight =
            std::max(kMinimumControlSize, layout.tabStripHeight - (kTabStripHeight - kGridHeight));
    }
    c.sevFrameOptionen.Move(c.sevFrameOptionen.Left(), layout.optionPanelTop, c.sevFrameOptionen.Width(),
                            c.sevFrameOptionen.Height());
    c.sevTabStrip1.Move(layout.tabStripLeft, layout.tabStripTop, layout.tabStripWidth, layout.tabStripHeight);
    for (Grid* grid : c.TabGrids()) {
        grid->Move(grid->Left(), grid->Top(), layout.gridWidth, layout.gridHeight);
        grid->RefreshGrid();
    }
    if (size.minimized) return;
    // The toolbar and the status bar are docked at the top and the bottom edge.
    c.Coolbar2.SetWidth(size.clientWidth);
    c.xpStatusBar1.Move(0, size.clientHeight - c.xpStatusBar1.Height(), size.clientWidth,
                        c.xpStatusBar1.Height());
    c.Coolbar2.SetButtonWidth(
        kBtnPlaceholder,
        PlaceholderWidth(size.clientWidth, c.Coolbar2.ButtonWidth(kBtnDBEnde),
                         c.Coolbar2.ButtonWidth(kBtnHilfe), c.Coolbar2.ButtonLeft(kBtnPlaceholder)));
}

void FormLumetra::Form_QueryUnload() {
    ProgrammBeenden();
}

// --- shut-down ---

void FormLumetra::EndCommand() {
    // A catalogue that was not read completely at start-up is not written back from the grid.
    if (LoadOf(Catalogue::NTv2).writeFiles)
        KatalogSpeichern(controls_.GridNTv2Sys, CatalogueBaseName(Catalogue::NTv2), state_.DatenVerzeichnis);
    controls_.GridKooDb.Unbind();
    DAO_CloseAll(true);
    // The temporary databases of this run: the NTv2 cache under construction, the point database and the
    // matching database of the special import modes.
    for (const QString& path :
         {state_.NTv2DatenbankPfad, state_.PunktDatenbankPfad, state_.AbgleichDatenbankPfad}) {
        if (path.isEmpty() || !FileExists(path)) continue;
        try {
            db::DeleteDatabaseFile(path);
        } catch (const std::exception&) {
        }
    }
    ProgrammBeenden();
}

void FormLumetra::ProgrammBeenden() {
    // Work files of these names are removed from the program folder only: a file of the user's in the
    // folder the program was started from is never touched.
    for (const QString& name : kWorkFiles) {
        const QString path = settings_.programFolder + u'/' + name;
        if (FileExists(path)) QFile::remove(path);
    }
    RestoreDecimalSeparator(state_.decimalSeparator);
    if (unloading_) return;
    unloading_ = true;
    state_.progress.UnloadFormStatus();
    if (onUnloadWindows) onUnloadWindows();
    unloading_ = false;
    controls_.GridKooDb.Unbind();
    DAO_CloseAll(true);
    settings_.processEnd(1);
}

}  // namespace vermalto
