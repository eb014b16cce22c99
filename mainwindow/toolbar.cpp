// The toolbar's commands, its drop-down menu and the command-line timer of the main window.

#include "base/errors.h"
#include "base/files.h"
#include "base/services.h"
#include "mainwindow/columnviews.h"
#include "mainwindow/formlumetra.h"
#include "mainwindow/maplink.h"
#include "pointfiles/exportroad.h"
#include "pointfiles/importroad.h"
#include "runs/ntv2/ntv2nodes.h"
#include "runs/ntv2/ntv2output.h"
#include "runs/ntv2/ntv2targets.h"
#include "runs/ntv2/ntv2validity.h"

#include <exception>

namespace vermalto {

ToolbarRoads FormLumetra::Roads() {
    ToolbarRoads roads;
    roads.showStartData = [this] {
        StartdatenDialogZeigen(controls_, state_, [this](FormLumetraSystemAuswahl& dialog) {
            if (showStartDataDialog) showStartDataDialog(dialog);
        });
    };
    roads.runs = ProgramRunOperations(controls_, state_);
    roads.exportWithoutDialog = [this] { DatenExportieren(controls_, state_); };
    return roads;
}

namespace {

// The failure number of a program that cannot be found.
constexpr int kFileNotFound = 53;

// Runs a toolbar command; a failure that escapes it ends in the toolbar's error report.
template <typename Command>
void WithToolbarFailure(MainWindowControls& controls, SharedState& state, Command&& command) {
    try {
        command();
    } catch (const Error& failure) {
        ToolbarFailure(controls, state, failure.description());
    } catch (const std::exception& failure) {
        ToolbarFailure(controls, state, QString::fromLocal8Bit(failure.what()));
    }
}

}  // namespace

void FormLumetra::Coolbar2_ButtonAusfuehren(const QString& key) {
    if (key == kBtnDBEnde) {
        EndCommand();
        return;
    }
    const ToolbarRoads roads = Roads();
    WithToolbarFailure(controls_, state_, [&] {
        if (key == kBtnDbOeffnen) {
            if (!ImportRoad(controls_, state_, roads)) return;
        } else if (key == kBtnDbSpeichernUnter) {
            ExportRoad();
        } else if (key == kBtnGoogleMap) {
            KarteAnzeigen(controls_, state_);
        } else if (key == kBtnHilfe) {
            OpenHelp();
        }
        CommonTail(controls_, state_, roads);
    });
}

void FormLumetra::ExportRoad() {
    cmdAuswahlExport_Click(controls_, state_, [this](FormLumetraExport& dialog) {
        if (showExportDialog) showExportDialog(dialog);
    });
}

void FormLumetra::OpenHelp() {
    const QString page = NormalizeVBoxPath(settings_.programFolder) + QStringLiteral("/VermaltoHilfe.htm");
    if (!FileExists(page)) return;
    // Without a program for the page (no browser) the user learns it from the toolbar's error report.
    if (!CurrentServices().OpenDocument(page))
        throw Error::Engine(kFileNotFound,
                            QStringLiteral("Die Hilfeseite kann nicht geöffnet werden: ") + page);
}

void FormLumetra::Coolbar2_MenuAusfuehren(const QString& key) {
    WithToolbarFailure(controls_, state_, [&] { RunMenuItem(key); });
}

void FormLumetra::RunMenuItem(const QString& key) {
    Grid& grid = controls_.GridKooDb;
    if (key == QStringLiteral("btnSpalten1")) {
        ShowColumnView(grid, ColumnView::All);
    } else if (key == QStringLiteral("btnSpalten2")) {
        ShowColumnView(grid, ColumnView::StartSystem);
    } else if (key == QStringLiteral("btnSpalten3")) {
        ShowColumnView(grid, ColumnView::TargetSystem);
    } else if (key == QStringLiteral("btnSpalten4")) {
        ShowColumnView(grid, ColumnView::StartAndTarget);
    } else if (key == QStringLiteral("btnNTv2erzeugen")) {
        // The menu command holds the busy guard already: the import road is entered directly.
        NTv2GitterErzeugen(controls_, state_, [this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); });
    } else if (key == QStringLiteral("btnNTv2Ziel")) {
        NTv2ZielImportReihenfolge(controls_, state_);
    } else if (key == QStringLiteral("btnNTv2ZielManuell")) {
        state_.NTv2ZielLoeschen = false;
        NTv2ZielImportPunktnummer(controls_, state_);
    } else if (key == QStringLiteral("btnNTv2ZielManuellPkt")) {
        state_.NTv2ZielLoeschen = true;
        NTv2ZielImportPunktnummer(controls_, state_);
    } else if (key == QStringLiteral("btnNTv2Export")) {
        NTv2GsaAusgeben(controls_, state_);
    } else if (key == QStringLiteral("btnNTv2Grenzen")) {
        NTv2GeltungsbereichExportieren(controls_, state_);
    }
}

void FormLumetra::TimerAllg_Timer() {
    MainWindowControls& c = controls_;
    if (busy_) {
        // A command runs: the import waits for its end, the timer ticks again after its interval.
        c.TimerAllg.SetEnabled(true);
        return;
    }
    Attempt([&] { c.TimerAllg.SetEnabled(false); });
    // The path keeps its case: file systems here tell "Track3.ORVE" from "track3.orve".
    Attempt([&] { c.CommonDialog1.fileName = commandLine_; });
    Attempt([&] { RunCommand([this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); }); });
}

}  // namespace vermalto
