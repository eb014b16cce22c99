#include "foundation/busy.h"

#include "foundation/numtext.h"
#include "platform/services/services.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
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
    barWidth_ = std::max(barWidth_, width);
    ++barCount_;
    Changed();
}

// --- The Qt window --------------------------------------------------------------------------------------

namespace {

// Size of the bar in twips; the window is laid out around it.
constexpr int kBarWidthTwips = 4500;
constexpr int kBarHeightTwips = 300;

class BarWidget : public QWidget {
  public:
    BarWidget(const ProgressPicture& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setFixedSize(TwipsToPixels(picture.Width()), TwipsToPixels(picture.Height()));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(picture_.BackColor()));
        if (picture_.BarWidth() > 0)
            painter.fillRect(0, 0, TwipsToPixels(picture_.BarWidth()), height(), ToQColor(kFortschrittFarbe));
    }

  private:
    const ProgressPicture& picture_;
};

}  // namespace

class FormStatusWindow : public QWidget {
  public:
    explicit FormStatusWindow(FormStatus& form)
        : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), form_(form) {
        setWindowTitle(FormStatus::Caption());
        auto* layout = new QVBoxLayout(this);
        label2_ = new QLabel(this);
        QFont bold = label2_->font();
        bold.setBold(true);
        label2_->setFont(bold);
        label1_ = new QLabel(this);
        bar_ = new BarWidget(form.picProgress, this);
        layout->addWidget(label2_);
        layout->addWidget(label1_);
        layout->addWidget(bar_);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        for (Control* control : {static_cast<Control*>(&form.Label2), static_cast<Control*>(&form.Label1),
                                 static_cast<Control*>(&form.picProgress)}) {
            links_.push_back(std::make_unique<Link>(*this, *control));
        }
    }

    ~FormStatusWindow() override = default;

    void Sync() {
        label2_->setText(form_.Label2.Caption());
        label1_->setText(form_.Label1.Caption());
        bar_->update();
    }

    QLabel* label2_ = nullptr;
    QLabel* label1_ = nullptr;
    BarWidget* bar_ = nullptr;

  private:
    // Keeps the window in step with one control of the form.
    class Link : public ControlView {
      public:
        Link(FormStatusWindow& window, Control& control) : window_(window), control_(&control) {
            control.AttachView(this);
        }
        ~Link() override {
            if (control_) control_->DetachView(this);
        }
        void SyncFromControl() override { window_.Sync(); }
        void ControlDestroyed() override { control_ = nullptr; }

      private:
        FormStatusWindow& window_;
        Control* control_;
    };

    FormStatus& form_;
    std::vector<std::unique_ptr<Link>> links_;
};

// --- FormStatus -----------------------------------------------------------------------------------------

FormStatus::FormStatus() {
    Label2.SetCaption(QStringLiteral("Daten werden eingelesen"));
    Label1.SetCaption(QStringLiteral("Bitte haben Sie einen Augenblick Geduld..."));
    picProgress.Move(0, 0, kBarWidthTwips, kBarHeightTwips);
    picProgress.SetBackColor(kColorWhite);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window_ = std::make_unique<FormStatusWindow>(*this);
        window_->Sync();
    }
}

FormStatus::~FormStatus() {
    // After the application object is gone a window can no longer be destroyed; at the program's end it is
    // left to the system.
    if (!QCoreApplication::instance()) (void)window_.release();
}

void FormStatus::Show() {
    visible_ = true;
    if (window_) window_->show();
}

void FormStatus::BringToFront() {
    ++frontCount_;
    if (window_) window_->raise();
}

QWidget* FormStatus::Window() const {
    return window_.get();
}

namespace {

std::unique_ptr<FormStatus>& TheFormStatus() {
    static std::unique_ptr<FormStatus> form;
    return form;
}

ParameterControls* registeredControls = nullptr;

// A step whose failure is skipped.
template <typename Step>
void Attempt(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

FormStatus* LoadedFormStatus() {
    return TheFormStatus().get();
}

FormStatus& LoadFormStatus() {
    auto& form = TheFormStatus();
    if (!form) form = std::make_unique<FormStatus>();
    return *form;
}

void UnloadFormStatus() {
    TheFormStatus().reset();
}

// --- Progress -------------------------------------------------------------------------------------------

int FortschrittProzent = 0;

void ZeigeFortschritt(double value, double minimum, double maximum, bool showText, const QString& text) {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    int percent = maximum > 0 ? static_cast<int>(std::floor(value / maximum * 100.0 + 0.5)) : 100;
    // 100 % belongs to the last record: the records from 99.5 % on would otherwise each draw 100 % and reset
    // the stored percentage, redrawing and yielding once per record.
    if (percent == 100 && maximum > 0 && value < maximum) percent = 99;
    if (percent <= FortschrittProzent) return;

    FormStatus& form = LoadFormStatus();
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
    FortschrittProzent = percent == 100 ? 0 : percent;
}

// --- Parameter controls ---------------------------------------------------------------------------------

void EnableFrameControls(Frame& frame, bool enabled) {
    frame.EnableDirectChildren(enabled);
}

ParameterControlsScope::ParameterControlsScope(ParameterControls& controls) : previous_(registeredControls) {
    registeredControls = &controls;
}

ParameterControlsScope::~ParameterControlsScope() {
    registeredControls = previous_;
}

void FormVisible(ParameterControls& c, bool sEnabled) {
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

void FormVisible(bool sEnabled) {
    if (registeredControls) FormVisible(*registeredControls, sEnabled);
}

// --- Busy state -----------------------------------------------------------------------------------------

void StatusAnzeigen() {
    Services& services = CurrentServices();
    services.SetWaitCursor(true);
    LoadFormStatus().Label2.SetCaption(QStringLiteral("Daten werden eingelesen"));
    FormVisible(false);
    services.DoEvents();
}

void StatusSchliessen() {
    Services& services = CurrentServices();
    services.SetWaitCursor(false);
    UnloadFormStatus();
    FormVisible(true);
    services.DoEvents();
}

}  // namespace vermalto
