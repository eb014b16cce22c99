#pragma once
// Two small windows that a later command can show: the about dialog FormAbout and the info box FormInfo,
// which shows messages during a long action that the user may ask to cancel with Esc. Both are logic forms
// that work without widgets; FormAboutWindow and FormInfoWindow (aboutwindow.h) show them on screen.

#include "platform/ui/controls.h"

#include <QString>

#include <functional>

namespace vermalto {

// The key code of Esc in the key handlers.
inline constexpr int kKeyEscape = 27;

// The about dialog: the program's title, its version and a short description. The picture of the program's
// icon has no logic control; the window draws it.
class FormAbout {
  public:
    // Sets the design texts; Form_Load replaces the caption, the title and the version.
    FormAbout();
    FormAbout(const FormAbout&) = delete;
    FormAbout& operator=(const FormAbout&) = delete;

    static QString DesignCaption() { return QStringLiteral("Info zur Anwendung"); }
    const QString& Caption() const { return caption_; }
    // Runs when the caption changes.
    std::function<void()> onCaptionChanged;

    // On loading: caption "Info zu <program>", lblVersion "Version <major>.<minor>(<revision>)", lblTitle the
    // program's name.
    void Form_Load();

    // Whether the dialog was asked to close; onUnload closes its window.
    bool Unloaded() const { return unloaded_; }
    std::function<void()> onUnload;

    Label lblTitle{QStringLiteral("lblTitle")};
    Label lblVersion{QStringLiteral("lblVersion")};
    Label lblDescription{QStringLiteral("lblDescription")};
    Label lblDisclaimer{QStringLiteral("lblDisclaimer")};
    CommandButton cmdOK{QStringLiteral("cmdOK")};
    CommandButton cmdSysInfo{QStringLiteral("cmdSysInfo")};  // no action

  private:
    void SetCaption(const QString& caption);
    void cmdOK_Click();
    void Unload();

    QString caption_ = DesignCaption();
    bool unloaded_ = false;
};

// The info box: a multi-line text box for messages and a button to go on. Esc in it asks the running action
// to stop by setting the cancel request it was given (SharedState::AbbruchAngefordert); the box never resets
// the request and Esc closes nothing.
class FormInfo {
  public:
    explicit FormInfo(bool& abbruchAngefordert);
    FormInfo(const FormInfo&) = delete;
    FormInfo& operator=(const FormInfo&) = delete;

    static QString DesignCaption() { return QStringLiteral("Infobox - Abbruch Aktion mit [ESC] "); }

    // The key handling of the box and of its text box: key code kKeyEscape becomes 0 (no further effect) and
    // sets the cancel request; other keys pass unchanged. Returns the key code to go on with.
    int Form_KeyPress(int keyAscii);
    int info_KeyPress(int keyAscii);

    // Whether the box was asked to close; onUnload closes its window.
    bool Unloaded() const { return unloaded_; }
    std::function<void()> onUnload;
    // Puts the caret of info after its last character, so appended text stays in view; only the window has a
    // caret.
    std::function<void()> onCaretToEnd;

    TextBox info{QStringLiteral("info")};  // multi-line, empty at design time
    CommandButton Command1{QStringLiteral("Command1")};

  private:
    void Command1_Click();
    void info_Change();
    void Unload();

    bool& abbruchAngefordert_;
    bool unloaded_ = false;
};

}  // namespace vermalto
