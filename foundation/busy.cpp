#include "foundation/busy.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"

#include <cmath>
#include <exception>
#include <vector>

namespace vermalto {

// --- ProgressPicture ------------------------------------------------------------------------------------

void ProgressPicture::SetAutoRedraw(bool on) {
    if (autoRedraw_ == on) return;
    autoRedraw_ = on;
    Changed();
}

void ProgressPicture::FillBar(int width) {
    barWidth_ = width;
    ++barCount_;
    Changed();
}

// --- FormStatus -----------------------------------------------------------------------------------------

namespace {

// Size of the bar in twips; the window is laid out around it.
constexpr int kBarWidthTwips = 4500;
constexpr int kBarHeightTwips = 300;

}  // namespace

FormStatus::FormStatus() {
    Label2.SetCaption(QStringLiteral("Daten werden eingelesen"));
    Label1.SetCaption(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));
    picProgress.Move(0, 0, kBarWidthTwips, kBarHeightTwips);
    picProgress.SetBackColor(kColorWhite);
}

FormStatus::~FormStatus() = default;

void FormStatus::Show() {
    visible_ = true;
    if (view_) view_->Show();
}

void FormStatus::BringToFront() {
    ++frontCount_;
    if (view_) view_->BringToFront();
}

FormStatus& ProgressDisplay::LoadFormStatus() {
    if (!form_) {
        form_ = std::make_unique<FormStatus>();
        if (createView) form_->AttachView(createView(*form_));
    }
    return *form_;
}

// --- Progress -------------------------------------------------------------------------------------------

namespace {

// Steps 4 to 9 of a percentage greater than the one drawn last.
void Draw(ProgressDisplay& progress, double value, double maximum, int percent, bool showText,
          const QString& text) {
    FormStatus& form = progress.LoadFormStatus();
    form.picProgress.SetAutoRedraw(true);
    if (!form.Visible()) form.Show();
    form.BringToFront();
    if (value <= 0) return;

    const double width = form.picProgress.Width() / 100.0 * percent;
    form.picProgress.FillBar(static_cast<int>(Round(width, 0)));
    if (!showText) return;
    if (!text.isEmpty()) {
        form.Label2.SetCaption(NumText(percent) + QStringLiteral("%") + QStringLiteral(" von ") +
                               NumText(maximum) + text);
    }
    CurrentServices().DoEvents();
    progress.FortschrittProzent = percent == 100 ? 0 : percent;
}

}  // namespace

void ZeigeFortschritt(ProgressDisplay& progress, double value, double minimum, double maximum, bool showText,
                      const QString& text) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    const int percent = maximum > 0 ? static_cast<int>(std::floor(value / maximum * 100.0 + 0.5)) : 100;
    if (percent == 100 && maximum > 0 && value < maximum) {
        // The records from 99.5 % on would each draw 100 % and reset the stored percentage, redrawing and
        // yielding once per record: they show 99 %, and only the first of them counts. It resets the stored
        // percentage at once, since the operation may end before its maximum (a header line counted but
        // not read, a blank last line).
        if (maximum == progress.nearlyDoneMaximum && value >= progress.nearlyDoneValue) return;
        progress.nearlyDoneValue = value;
        progress.nearlyDoneMaximum = maximum;
        if (99 > progress.FortschrittProzent) Draw(progress, value, maximum, 99, showText, text);
        progress.FortschrittProzent = 0;
        return;
    }
    progress.nearlyDoneMaximum = 0;
    if (percent <= progress.FortschrittProzent) return;
    Draw(progress, value, maximum, percent, showText, text);
}

// --- Parameter controls ---------------------------------------------------------------------------------

void EnableFrameControls(Frame& frame, bool enabled) {
    frame.EnableDirectChildren(enabled);
}

void FormVisible(MainWindowControls& c, bool sEnabled) {
    Attempt([&] { EnableFrameControls(c.frameSystem, false); });
    Attempt([&] { EnableFrameControls(c.frameAbbildung, false); });
    Attempt([&] { EnableFrameControls(c.frameZone, sEnabled); });
    Attempt([&] { EnableFrameControls(c.frameParaTrafo, sEnabled); });
    Attempt([&] { EnableFrameControls(c.frameAuswParaTrafo, sEnabled); });
    if (!c.AuswahlTrafoTyp.Value(0)) {
        Attempt([&] { EnableFrameControls(c.frameGeoidModell, sEnabled); });
    } else {
        // Without a transformation type there is nothing to choose; selecting the forward direction applies
        // the parameter set again through the option's handler.
        Attempt([&] { EnableFrameControls(c.frameGeoidModell, false); });
        Attempt([&] { c.ComboTrafoPara.SetEnabled(false); });
        Attempt([&] { c.AuswahlTrafoRichtung.Select(0); });
    }
    Attempt([&] { c.cmbStartZone.SetEnabled(false); });
    Attempt([&] { c.cmbStartsys.SetEnabled(false); });
    // "variable Zone" only makes sense while the target zone is chosen automatically.
    Attempt([&] { c.chkZoneIndividuell.SetEnabled(sEnabled && Val(c.zielZone.Text()) <= 0); });
}

// --- Busy state -----------------------------------------------------------------------------------------

void StatusAnzeigen(MainWindowControls& controls, ProgressDisplay& progress) {
    Services& services = CurrentServices();
    services.SetWaitCursor(true);
    progress.LoadFormStatus().Label2.SetCaption(QStringLiteral("Daten werden eingelesen"));
    FormVisible(controls, false);
    services.DoEvents();
}

void StatusSchliessen(MainWindowControls& controls, ProgressDisplay& progress) {
    Services& services = CurrentServices();
    services.SetWaitCursor(false);
    progress.UnloadFormStatus();
    FormVisible(controls, true);
    services.DoEvents();
}

}  // namespace vermalto
