#pragma once
// Two small windows that a later command can show: the about dialog FormAbout and the info box FormInfo,
// which shows messages during a long action that the user may ask to cancel with Esc.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vermalto {

// The cancel request of the info box: set when the user presses Esc in it; never reset by the box.
extern bool AbbruchAngefordert;

class FormAbout : public QDialog {
  public:
    explicit FormAbout(QWidget* parent = nullptr);

    QLabel* Picture1;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* lblDisclaimer;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

  private:
    void Form_Load();
    void cmdOK_Click();
};

class FormInfo : public QDialog {
  public:
    explicit FormInfo(QWidget* parent = nullptr);

    static QString DesignCaption() { return QStringLiteral("Infobox - Abbruch Aktion mit [ESC] "); }

    QPlainTextEdit* info;
    QPushButton* Command1;

    // The Esc handling of the box and of its text box: key code 27 becomes 0 (no further effect) and sets
    // AbbruchAngefordert; other keys pass unchanged. Returns the key code to go on with.
    int Form_KeyPress(int keyAscii);
    int info_KeyPress(int keyAscii);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Command1_Click();
    // Keeps the caret after the last character, so appended text stays in view.
    void info_Change();
};

}  // namespace vermalto
