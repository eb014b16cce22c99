#include "foundation/formstatuswindow.h"

#include "platform/ui/views.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace vermalto {

namespace {

// The bar of the progress window: the picture's back colour with the bar drawn so far over it.
class ProgressPictureView : public QWidget, public ViewOf<ProgressPicture> {
  public:
    ProgressPictureView(ProgressPicture& picture, QWidget* parent) : QWidget(parent), ViewOf(picture) {
        Attach();
        SyncFromControl();
    }

    void SyncFromControl() override {
        if (!control_) return;
        setFixedSize(TwipsToPixels(control_->Width()), TwipsToPixels(control_->Height()));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!control_) return;
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(control_->BackColor()));
        if (control_->BarWidth() > 0)
            painter.fillRect(0, 0, TwipsToPixels(control_->BarWidth()), height(),
                             ToQColor(kProgressBarColor));
    }
};

class FormStatusWindow : public QWidget, public FormStatusView {
  public:
    FormStatusWindow(FormStatus& form, QWidget* owner)
        : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), owner_(owner) {
        setWindowTitle(FormStatus::Caption());
        auto* layout = new QVBoxLayout(this);
        auto* progressText = AddView<LabelView>(form.Label2, *this);
        QFont bold = progressText->font();
        bold.setBold(true);
        progressText->setFont(bold);
        layout->addWidget(progressText);
        layout->addWidget(AddView<LabelView>(form.Label1, *this));
        layout->addWidget(AddView<ProgressPictureView>(form.picProgress, *this));
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void Show() override {
        if (!isVisible()) PlaceOverOwner();
        show();
        raise();
    }
    void BringToFront() override { raise(); }

  private:
    // Centred over the owner's window and transient for it, so the window system keeps it in front of the
    // owner. Not a Qt child: the progress display owns this window and may outlive the owner.
    void PlaceOverOwner() {
        if (!owner_) return;
        QWidget* ownerWindow = owner_->window();
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(ownerWindow->frameGeometry().center());
        move(frame.topLeft());
        winId();  // creates the native window, so that it can be made transient
        if (windowHandle() && ownerWindow->windowHandle())
            windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }

    QPointer<QWidget> owner_;
};

}  // namespace

std::unique_ptr<FormStatusView> CreateFormStatusWindow(FormStatus& form) {
    return std::make_unique<FormStatusWindow>(form, nullptr);
}

std::unique_ptr<FormStatusView> CreateFormStatusWindowOver(FormStatus& form, QWidget* owner) {
    return std::make_unique<FormStatusWindow>(form, owner);
}

}  // namespace vermalto
