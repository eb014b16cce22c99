/*
 * Qt dialogs wrapped around the logic forms. Each constructor sets the object name,
 * delete-on-close and the title, points the form's callbacks at the dialog, then builds one view
 * per control. FormAboutWindow loads its form last, so the caption set by Form_Load already
 * reaches the title. The destructors clear the callbacks that capture this dialog. The info window
 * catches Esc twice, in its own key handler and through an event filter on its text edit, and
 * hands it to the form instead of closing.
 */
#include "mainwindow/aboutwindow.h"

#include "platform/ui/views.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vermalto {

namespace {

// A multi-line view of a text box: the user's edits reach the control, the control's text shows here.
class MultiLineTextBoxView : public QPlainTextEdit, public ViewOf<TextBox> {
  public:
    MultiLineTextBoxView(TextBox& control, QWidget* parent) : QPlainTextEdit(parent), ViewOf(control) {
        // Only the user's edits arrive here: SyncFromControl sets the text with signals blocked.
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            // Nothing is written when no control is attached.
            if (control_) control_->SetText(toPlainText());
        });
        Attach();
    }

    void SyncFromControl() override {
        if (!control_) return;
        // Blocking textChanged keeps a text set from the control from being written back into that
        // control.
        const QSignalBlocker block(this);
        // The text is compared first because setPlainText resets the cursor and the undo history
        // even when the text is the same.
        if (toPlainText() != control_->Text()) setPlainText(control_->Text());
        setReadOnly(control_->Locked());
        ApplyCommon(*this, *control_);
    }
};

QFrame* SeparatorLine(QWidget* parent) {
    // The parent owns the frame and deletes it with itself; the two calls in the about window give
    // a double line.
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// --- FormAboutWindow ---

FormAboutWindow::FormAboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form_.Caption());
    // Connected before Form_Load runs, so the loaded caption replaces the design caption shown
    // just above.
    form_.onCaptionChanged = [this] { setWindowTitle(form_.Caption()); };
    form_.onUnload = [this] { close(); };
    BuildViews();
    form_.Form_Load();
}

FormAboutWindow::~FormAboutWindow() {
    // Both callbacks capture this, so they are cleared before the form member outlives the dialog
    // body being destroyed.
    form_.onCaptionChanged = nullptr;
    form_.onUnload = nullptr;
}

void FormAboutWindow::BuildViews() {
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    // The application's window icon is used when an application exists and has one; otherwise the
    // style's computer icon, drawn at 48 by 48 pixels.
    const QIcon icon = qApp && !qApp->windowIcon().isNull() ? qApp->windowIcon()
                                                            : style()->standardIcon(QStyle::SP_ComputerIcon);
    picture->setPixmap(icon.pixmap(48, 48));

    auto* title = AddView<LabelView>(form_.lblTitle, *this);
    QFont titleFont = title->font();
    // The title is drawn at one and a half times the inherited point size, in bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* version = AddView<LabelView>(form_.lblVersion, *this);
    auto* description = AddView<LabelView>(form_.lblDescription, *this);
    description->setWordWrap(true);
    auto* disclaimer = AddView<LabelView>(form_.lblDisclaimer, *this);
    disclaimer->setWordWrap(true);
    auto* ok = AddView<CommandButtonView>(form_.cmdOK, *this);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    auto* sysInfo = AddView<CommandButtonView>(form_.cmdSysInfo, *this);

    auto* head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(description);
    head->addLayout(texts, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(sysInfo);
    buttons->addStretch();
    auto* foot = new QHBoxLayout;
    foot->addWidget(disclaimer, 1);
    foot->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(SeparatorLine(this));
    layout->addWidget(SeparatorLine(this));
    layout->addLayout(foot);
}

// --- FormInfoWindow ---

FormInfoWindow::FormInfoWindow(bool& abbruchAngefordert, QWidget* parent)
    : QDialog(parent), form_(abbruchAngefordert) {
    setObjectName(QStringLiteral("FormInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FormInfo::DesignCaption());
    form_.onUnload = [this] { close(); };
    form_.onCaretToEnd = [this] { MoveCaretToEnd(); };
    BuildViews();
    resize(420, 260);
}

FormInfoWindow::~FormInfoWindow() {
    form_.onUnload = nullptr;
    form_.onCaretToEnd = nullptr;
}

void FormInfoWindow::BuildViews() {
    info_ = AddView<MultiLineTextBoxView>(form_.info, *this);
    // The filter sees the text edit's key events before the edit does, so Esc typed there reaches
    // info_KeyPress.
    info_->installEventFilter(this);
    auto* next = AddView<CommandButtonView>(form_.Command1, *this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    layout->addLayout(buttons);
}

void FormInfoWindow::MoveCaretToEnd() {
    QTextCursor cursor = info_->textCursor();
    // Moving to End and then ensuring visibility scrolls the view down to the newest text.
    cursor.movePosition(QTextCursor::End);
    info_->setTextCursor(cursor);
    info_->ensureCursorVisible();
}

// Only Esc means something to the form's key handlers; the other keys pass them unchanged. A dialog would
// close on Esc: here the handler's 0 swallows it.
void FormInfoWindow::keyPressEvent(QKeyEvent* event) {
    // The form's handler also sets the cancel request as a side effect; every other key, Enter
    // included, goes to QDialog unchanged.
    if (event->key() == Qt::Key_Escape && form_.Form_KeyPress(kKeyEscape) == 0) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FormInfoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == info_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && form_.info_KeyPress(kKeyEscape) == 0) {
        // Returning true stops the event, so neither the text edit nor the dialog sees this Esc.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vermalto
