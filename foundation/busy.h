#pragma once
// The busy state of long operations and the progress window. Operations run on the one user-interface
// thread; while they yield to the window system the controls of the main window's parameter frames are
// disabled, so the transformation choice cannot change under them.
//
// The usual frame of an operation: StatusAnzeigen, one ZeigeFortschritt per record, StatusSchliessen (also
// on the failure path). The progress window only redraws, and the window system only gets a turn, when the
// whole percentage grows: at most 100 times per operation, whatever the number of records.

#include "platform/ui/controls.h"

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace vermalto {

// The bar colour (red 6, green 176, blue 37).
inline constexpr std::uint32_t kFortschrittFarbe = 0x25B006;

// The picture box the progress bar is drawn on. Measures are twips.
class ProgressPicture : public Control {
  public:
    using Control::Control;

    // Whether drawings survive repainting.
    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);
    // Fills a rectangle in the bar colour from the top-left corner, `width` wide and the full height.
    // Earlier bars are not erased.
    void FillBar(int width);
    // The widest bar drawn so far (0: none) and the number of bars drawn.
    int BarWidth() const { return barWidth_; }
    int BarCount() const { return barCount_; }

  private:
    bool autoRedraw_ = false;
    int barWidth_ = 0;
    int barCount_ = 0;
};

class FormStatusWindow;

// The progress window: a small non-modal window with the caption "Status", and top to bottom the bold
// progress text Label2, the line Label1 and the bar picProgress. A Qt window shows it when the program runs
// a QApplication; without one it is a logic object only.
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
    // The Qt window, or nullptr without a QApplication.
    QWidget* Window() const;

    Label Label2{QStringLiteral("Label2")};
    Label Label1{QStringLiteral("Label1")};
    ProgressPicture picProgress{QStringLiteral("picProgress")};

  private:
    bool visible_ = false;
    int frontCount_ = 0;
    std::unique_ptr<FormStatusWindow> window_;  // last: goes first, before the controls it shows
};

// The loaded progress window, or nullptr.
FormStatus* LoadedFormStatus();
// Loads the progress window with an empty bar; loading it again while it is loaded changes nothing.
FormStatus& LoadFormStatus();
// Unloads and releases it; harmless when it is not loaded.
void UnloadFormStatus();

// The last percentage drawn; only a greater one is drawn again. Back to 0 only when 100 % is drawn.
extern int FortschrittProzent;

// Shows the progress of `value` between `minimum` and `maximum` on the progress window (loaded when
// needed): clamps the value, takes the whole percentage rounded half up (100 when the maximum is not
// positive) and, only when it is greater than FortschrittProzent, shows the window in front, draws the bar
// and, with `showText` and a non-empty text, sets Label2 to "<percent>% von <maximum><text>"; then gives the
// window system one turn.
void ZeigeFortschritt(double value, double minimum, double maximum, bool showText, const QString& text);

// Sets the enabled flag of every control directly in the frame; a frame inside is switched as a whole, the
// frame itself keeps its state.
void EnableFrameControls(Frame& frame, bool enabled);

// The main window's controls the busy state switches.
struct ParameterControls {
    Frame& frameSystem;
    Frame& frameAbbildung;
    Frame& frameZone;
    Frame& frameParaTrafo;
    Frame& frameAuswParaTrafo;
    Frame& frameGeoidModell;
    OptionArray& AuswahlTrafoTyp;       // element 0 "ohne"
    OptionArray& AuswahlTrafoRichtung;  // element 0 "Hin-Transformation"
    ListControl& ComboTrafoPara;
    ListControl& cmbStartZone;
    ListControl& cmbStartsys;
    ListControl& zielZone;
    CheckBox& chkZoneIndividuell;
};

// Registers the main window's controls for FormVisible(bool) for its lifetime; scopes nest.
class ParameterControlsScope {
  public:
    explicit ParameterControlsScope(ParameterControls& controls);
    ~ParameterControlsScope();
    ParameterControlsScope(const ParameterControlsScope&) = delete;
    ParameterControlsScope& operator=(const ParameterControlsScope&) = delete;

  private:
    ParameterControls* previous_;
};

// The enabled state of the parameter controls: the start-system frames and lists stay disabled; the zone
// and transformation frames follow `sEnabled`; with the type "ohne" selected the geoid-model frame and the
// parameter-set list stay disabled and "Hin-Transformation" is selected (its handler runs when that changes
// the selection); "variable Zone" is enabled only with `sEnabled` and a target-zone text whose leading
// number is 0 or less ("automatisch"). A failing step is skipped.
void FormVisible(ParameterControls& controls, bool sEnabled);
// The same on the registered main window; nothing when none is registered.
void FormVisible(bool sEnabled);

// Enters the busy state: wait cursor, progress window loaded with "Daten werden eingelesen", parameter
// controls disabled, one turn for the window system.
void StatusAnzeigen();
// Leaves it: default cursor, progress window unloaded, parameter controls enabled, one turn for the window
// system.
void StatusSchliessen();

}  // namespace vermalto
