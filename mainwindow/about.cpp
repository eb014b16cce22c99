#include "mainwindow/about.h"

#include "mainwindow/version.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vermalto {

bool AbbruchAngefordert = false;

namespace {

constexpr int kEsc = 27;

QFrame* Linie(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// --- FormAbout ---

FormAbout::FormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Info zur Anwendung"));
    Picture1 = Named(new QLabel(this), "Picture1");
    const QIcon icon = qApp && !qApp->windowIcon().isNull() ? qApp->windowIcon()
                                                            : style()->standardIcon(QStyle::SP_ComputerIcon);
    Picture1->setPixmap(icon.pixmap(48, 48));
    lblTitle = Named(new QLabel(QStringLiteral("Name der Anwendung"), this), "lblTitle");
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = Named(new QLabel(QStringLiteral("Version"), this), "lblVersion");
    lblDescription = Named(
        new QLabel(QStringLiteral("Programm zum Konvertieren und Transformieren von Koordinaten"), this),
        "lblDescription");
    lblDescription->setWordWrap(true);
    lblDisclaimer = Named(new QLabel(QStringLiteral("Warnung: ..."), this), "lblDisclaimer");
    lblDisclaimer->setWordWrap(true);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdSysInfo = Named(new QPushButton(QStringLiteral("&Systeminfo..."), this), "cmdSysInfo");

    auto* kopf = new QHBoxLayout;
    kopf->addWidget(Picture1, 0, Qt::AlignTop);
    auto* texte = new QVBoxLayout;
    texte->addWidget(lblTitle);
    texte->addWidget(lblVersion);
    texte->addSpacing(8);
    texte->addWidget(lblDescription);
    kopf->addLayout(texte, 1);
    auto* knoepfe = new QVBoxLayout;
    knoepfe->addWidget(cmdOK);
    knoepfe->addWidget(cmdSysInfo);
    knoepfe->addStretch();
    auto* fuss = new QHBoxLayout;
    fuss->addWidget(lblDisclaimer, 1);
    fuss->addLayout(knoepfe);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kopf);
    layout->addWidget(Linie(this));
    layout->addWidget(Linie(this));
    layout->addLayout(fuss);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    Form_Load();
}

void FormAbout::Form_Load() {
    setWindowTitle(QStringLiteral("Info zu ") + kProgrammName);
    lblVersion->setText(QStringLiteral("Version ") + VersionText(AktuelleVersion()));
    lblTitle->setText(kProgrammName);
}

void FormAbout::cmdOK_Click() {
    close();
}

// --- FormInfo ---

FormInfo::FormInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(DesignCaption());
    info = Named(new QPlainTextEdit(this), "info");
    Command1 = Named(new QPushButton(QStringLiteral("Weiter"), this), "Command1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info, 1);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(Command1);
    layout->addLayout(knoepfe);
    resize(420, 260);

    info->installEventFilter(this);
    connect(info, &QPlainTextEdit::textChanged, this, [this] { info_Change(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

int FormInfo::Form_KeyPress(int keyAscii) {
    if (keyAscii != kEsc) return keyAscii;
    AbbruchAngefordert = true;
    return 0;
}

int FormInfo::info_KeyPress(int keyAscii) {
    return Form_KeyPress(keyAscii);
}

void FormInfo::keyPressEvent(QKeyEvent* event) {
    // Esc would close a dialog; here it only asks the running action to stop.
    if (event->key() == Qt::Key_Escape) {
        Form_KeyPress(kEsc);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FormInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == info && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        info_KeyPress(kEsc);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FormInfo::Command1_Click() {
    close();
}

void FormInfo::info_Change() {
    QTextCursor cursor = info->textCursor();
    cursor.movePosition(QTextCursor::End);
    info->setTextCursor(cursor);
    info->ensureCursorVisible();
}

}  // namespace vermalto
