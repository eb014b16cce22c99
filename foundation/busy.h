#pragma once
// The busy state of long operations and the progress window. Operations run on the one user-interface
// thread; while they yield to the window system the controls of the main window's parameter frames are
// disabled, so the transformation choice cannot change under them.
//
// The usual frame of an operation: StatusAnzeigen, one ZeigeFortschritt per record, StatusSchliessen (also
// on the failure path). The progress window only redraws, and the window system only gets a turn, when the
// whole percentage grows: at most 100 times per operation, whatever the number of records.

#include "foundation/maincontrols.h"
#include "platform/ui/controls.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace vermalto {

// The bar colour (red 6, green 176, blue 37).
inline constexpr std::uint32_t kProgressBarColor = 0x25B006;

// The picture box the progress bar is drawn on. Measures are twips.
class ProgressPicture : public Control {
  public:
    using Control::Control;

    // Whether drawings survive repainting.
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    // Fills a rectangle in the bar colour from the top-left corner, `width` wide and the full height. Within
    // a phase of an operation each bar is wider than the last; a narrower one begins the next phase and
    // replaces the full bar of the phase before, so that the bar shows the percentage of its label.
    void FillBar(int width);
    // The bar drawn last (0: none) and the number of bars drawn.
    int BarWidth() const { return barWidth_; }
    int BarCount() const { return barCount_; }

  private:
    bool autoRedraw_ = false;
    int barWidth_ = 0;
    int barCount_ = 0;
};

// The on-screen window of a progress window; the program attaches one when it runs with a screen.
class FormStatusView {
  public:
    virtual ~FormStatusView() = default;
    virtual void Show() = 0;
    virtual void BringToFront() = 0;
};

// The progress window: a small non-modal window with the caption "Status", and top to bottom the bold
// progress text Label2, the line Label1 and the bar picProgress. Without a view it is a logic object only.
class FormStatus {
  public:
    FormStatus();
    ~FormStatus();
    FormStatus(const FormStatus&) = delete;
    FormStatus& operator=(const FormStatus&) = delete;

    static QString Caption() { return QStringLiteral("Status"); }
    bool Visible() const { return visible_; }
    void Show();
    // Brings the window in front of the others.
    void BringToFront();
    int FrontCount() const { return frontCount_; }
    // The on-screen window, or nullptr.
    FormStatusView* View() const { return view_.get(); }
    void AttachView(std::unique_ptr<FormStatusView> view) { view_ = std::move(view); }

    Label Label2{QStringLiteral("Label2")};
    Label Label1{QStringLiteral("Label1")};
    ProgressPicture picProgress{QStringLiteral("picProgress")};

  private:
    bool visible_ = false;
    int frontCount_ = 0;
    std::unique_ptr<FormStatusView> view_;  // last: goes first, before the controls it shows
};

// The progress window while it is loaded, and the last percentage drawn.
class ProgressDisplay {
  public:
    // The loaded progress window, or nullptr.
    FormStatus* LoadedFormStatus() const { return form_.get(); }
    // Loads the progress window with an empty bar (and its view, when createView is set); loading it again
    // while it is loaded changes nothing.
    FormStatus& LoadFormStatus();
    // Unloads and releases it; harmless when it is not loaded.
    void UnloadFormStatus() { form_.reset(); }

    // The last percentage drawn; only a greater one is drawn again. Back to 0 when 100 % is drawn, and at
    // the first value below the maximum that rounds to 100 %.
    int FortschrittProzent = 0;
    // That first value and its maximum (maximum 0: none yet): the later values of the same operation up to
    // its maximum draw nothing.
    double nearlyDoneValue = 0;
    double nearlyDoneMaximum = 0;
    // Makes the on-screen window of a progress window being loaded.
    std::function<std::unique_ptr<FormStatusView>(FormStatus&)> createView;

  private:
    std::unique_ptr<FormStatus> form_;
};

// Shows the progress of `value` between `minimum` and `maximum` on the progress window (loaded when
// needed): clamps the value, takes the whole percentage rounded half up (100 when the maximum is not
// positive) and, only when it is greater than FortschrittProzent, shows the window in front, draws the bar
// and, with `showText` and a non-empty text, sets Label2 to "<percent>% von <maximum><text>"; then gives the
// window system one turn. 100 % belongs to the maximum: the values below it that round to 100 % count as
// 99 %, and only the first of them may draw; it sets FortschrittProzent back to 0, as 100 % does, so that
// the next operation shows its progress also when this one ends before its maximum.
void ZeigeFortschritt(ProgressDisplay& progress, double value, double minimum, double maximum, bool showText,
                      const QString& text);

// Sets the enabled flag of every control directly in the frame; a frame inside is switched as a whole, the
// frame itself keeps its state.
void EnableFrameControls(Frame& frame, bool enabled);

// The enabled state of the parameter controls: the start-system frames and lists stay disabled; the zone
// and transformation frames follow `sEnabled`; with the type "ohne" selected the geoid-model frame and the
// parameter-set list stay disabled and "Hin-Transformation" is selected (its handler runs when that changes
// the selection); "variable Zone" is enabled only with `sEnabled` and a target-zone text whose leading
// number is 0 or less ("automatisch"). A failing step is skipped.
void FormVisible(MainWindowControls& controls, bool sEnabled);

// Enters the busy state: wait cursor, progress window loaded with "Daten werden eingelesen", parameter
// controls disabled, one turn for the window system.
void StatusAnzeigen(MainWindowControls& controls, ProgressDisplay& progress);
// Leaves it: default cursor, progress window unloaded, parameter controls enabled, one turn for the window
// system.
void StatusSchliessen(MainWindowControls& controls, ProgressDisplay& progress);

}  // namespace vermalto
