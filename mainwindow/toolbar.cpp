// The toolbar's commands and the command-line timer of the main window.

#include "foundation/errors.h"
#include "mainwindow/formlumetra.h"
#include "pointfiles/importroad.h"
#include "runs/ntv2output.h"

namespace vermalto {

void FormLumetra::Coolbar2_ButtonAusfuehren(const QString& key) {
    if (key == kBtnDBEnde) {
        EndCommand();
        return;
    }
    // The import, export, map, column-view and help commands follow with their own parts of the program.
    CommonTail(controls_);
}

void FormLumetra::Coolbar2_MenuAusfuehren(const QString& key) {
    if (key == QStringLiteral("btnNTv2Export")) NTv2GsaAusgeben(controls_, state_);
    // The column views and the other NTv2 tools follow with their own parts of the program.
}

void FormLumetra::TimerAllg_Timer() {
    MainWindowControls& c = controls_;
    if (busy_) {
        // A command runs: the import waits for its end, the timer ticks again after its interval.
        c.TimerAllg.SetEnabled(true);
        return;
    }
    Attempt([&] { c.TimerAllg.SetEnabled(false); });
    Attempt([&] { c.CommonDialog1.fileName = commandLine_; });
    Attempt([&] { RunCommand([this] { Coolbar2_ButtonAusfuehren(kBtnDbOeffnen); }); });
}

}  // namespace vermalto
