/*
 * The logic side of the about dialog and of the info box. The constructors set the design captions
 * and route the button clicks to private handlers. Unloading only sets a flag and calls onUnload,
 * so the closing is left to whichever window set that callback. FormAbout's caption reaches a
 * window only through onCaptionChanged, and FormInfo's text changes reach it only through
 * onCaretToEnd.
 */
#include "mainwindow/about.h"

#include "mainwindow/version.h"

namespace vermalto {

// --- FormAbout ---

FormAbout::FormAbout() {
    lblTitle.SetCaption(QStringLiteral("Name der Anwendung"));
    lblVersion.SetCaption(QStringLiteral("Version"));
    lblDescription.SetCaption(QStringLiteral("Programm zum Konvertieren und Transformieren von Koordinaten"));
    lblDisclaimer.SetCaption(QStringLiteral("Warnung: ..."));
    cmdOK.SetCaption(QStringLiteral("OK"));
    cmdSysInfo.SetCaption(QStringLiteral("&Systeminfo..."));
    cmdOK.onClick = [this] { cmdOK_Click(); };
}

void FormAbout::Form_Load() {
    SetCaption(QStringLiteral("Info zu ") + kProgramName);
    lblVersion.SetCaption(QStringLiteral("Version ") + VersionText(CurrentVersion()));
    lblTitle.SetCaption(kProgramName);
}

void FormAbout::SetCaption(const QString& caption) {
    // An equal caption returns early, so onCaptionChanged fires only on a real change.
    if (caption_ == caption) return;
    caption_ = caption;
    if (onCaptionChanged) onCaptionChanged();
}

void FormAbout::cmdOK_Click() {
    Unload();
}

void FormAbout::Unload() {
    unloaded_ = true;
    if (onUnload) onUnload();
}

// --- FormInfo ---

FormInfo::FormInfo(bool& abbruchAngefordert) : abbruchAngefordert_(abbruchAngefordert) {
    Command1.SetCaption(QStringLiteral("Weiter"));
    Command1.onClick = [this] { Command1_Click(); };
    info.onChange = [this] { info_Change(); };
}

int FormInfo::Form_KeyPress(int keyAscii) {
    // A returned 0 means the key was consumed; the window's handlers test for exactly that value.
    if (keyAscii != kKeyEscape) return keyAscii;
    abbruchAngefordert_ = true;
    return 0;
}

int FormInfo::info_KeyPress(int keyAscii) {
    // The text box shares the form's handling, so Esc behaves the same wherever focus is.
    return Form_KeyPress(keyAscii);
}

void FormInfo::Command1_Click() {
    Unload();
}

void FormInfo::Unload() {
    unloaded_ = true;
    if (onUnload) onUnload();
}

void FormInfo::info_Change() {
    // Each text change asks for the caret move, but only when a window has set the callback.
    if (onCaretToEnd) onCaretToEnd();
}

}  // namespace vermalto
