#pragma once
// Everything modal or outside the window goes through one interface: message and input boxes, the open and
// save dialogs, browser and document start, processes, the event-loop turn, the wait cursor and the clock.
// The program installs the Qt implementation (qtservices.h); tests install ScriptedServices, which answers
// from a script and never waits for a person.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vermalto {

// Message box buttons and icons, combined with "|", with the values the program's messages are written in.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Message box answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

inline constexpr int MsgBoxButtonsOf(int flags) {
    return flags & 0x7;
}
inline constexpr int MsgBoxIconOf(int flags) {
    return flags & 0x70;
}
inline constexpr int MsgBoxDefaultOf(int flags) {
    return flags & 0x300;
}
// The answer of the first button of a button set (vbOK, vbAbort, vbYes or vbRetry).
int FirstButtonAnswer(int flags);
// The answer given by closing the box (Escape): vbCancel where a Cancel button exists, vbNo for Yes/No,
// vbOK for OK alone, vbAbort for Abort/Retry/Ignore.
int EscapeAnswer(int flags);

// The state of one open or save dialog. The caller owns it; file name and filter index keep their values
// between uses, as the program relies on.
struct FileDialogState {
    QString fileName;       // in: the preset name or path; out: the chosen path
    QString filter;         // "label|pattern|label|pattern|" (a closing "|" is allowed)
    int filterIndex = 1;    // 1-based; in: preselected; out: the filter the user left selected
    QString initialFolder;  // a folder, or a file path whose folder is used; empty: the dialog's choice
    QString title;          // empty: the dialog's own title
    bool overwritePrompt = false;  // save dialog: ask before an existing file is replaced
    bool cancelError = false;      // kept for callers that set it; a cancel is reported by the result anyway

    struct Filter {
        QString label;
        QString pattern;  // one or more patterns separated by ";", such as "*.in" or "*.*"
    };
    // The filter list split into label and pattern pairs; an unpaired last label gets the pattern "*.*".
    std::vector<Filter> Filters() const;
};

// No time limit for a process started and waited for.
inline constexpr int kNoTimeLimit = -1;

// Result of a process started and waited for.
struct ProcessResult {
    ProcessResult() = default;
    ProcessResult(bool started, int exitCode, bool timedOut = false, QString failure = {})
        : started(started), exitCode(exitCode), timedOut(timedOut), failure(std::move(failure)) {}

    bool started = false;   // false: the program could not be started (missing, not executable)
    int exitCode = -1;      // the exit code when it ended normally, -1 after a crash, a stop or no start
    bool timedOut = false;  // true: it was still running at the time limit and has been stopped (killed)
    QString failure;        // why it could not be started, as the system says it (may be empty)
    QString errorLine;      // the last line it wrote to its error output, trimmed; empty when it wrote none

    // A program that was started and stopped at its time limit.
    static ProcessResult TimedOut() { return {true, -1, true}; }
};

// One entry of a popup menu as the menu shows it.
struct MenuEntry {
    QString caption;
    bool enabled = true;
    bool visible = true;
};

class Services {
  public:
    virtual ~Services() = default;

    // A message box; an empty title shows the program's name. Returns the answer (vbOK, vbYes, ...).
    virtual int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}) = 0;
    // An input box; returns the text entered, or the empty text when the box is cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title = {},
                             const QString& defaultText = {}) = 0;
    // The open and save dialogs. True when a file was confirmed (fileName and filterIndex then hold the
    // choice); false on cancel, leaving the state as it was.
    virtual bool ShowOpen(FileDialogState& dialog) = 0;
    virtual bool ShowSave(FileDialogState& dialog) = 0;
    // A popup menu at the mouse position; returns the index of the chosen entry or -1 when none was chosen.
    virtual int ShowPopupMenu(const std::vector<MenuEntry>& entries) = 0;

    // Opens an address in the browser, or a document with the program the desktop associates with it.
    // No shell is involved. False when nothing could be started.
    virtual bool OpenUrl(const QString& url) = 0;
    virtual bool OpenDocument(const QString& path) = 0;
    // Starts a program with an argument list (never through a shell) in the given working folder (empty:
    // the current folder) and waits for its end: without a time limit (kNoTimeLimit), or for at most
    // timeoutMs milliseconds, after which the program is killed and the result says timedOut.
    virtual ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder, int timeoutMs = kNoTimeLimit) = 0;

    // Lets the window system handle pending events once.
    virtual void DoEvents() = 0;
    // The wait cursor for the whole program on or off.
    virtual void SetWaitCursor(bool on) = 0;
    // Local date and time now.
    virtual QDateTime Now() = 0;
};

// The services in use. When none is installed, a process-wide ScriptedServices with default answers serves,
// so helpers that only turn the event loop or set the cursor run anywhere.
Services& CurrentServices();

// Installs services for its lifetime and restores the previous ones at its end. Scopes nest.
class ServicesScope {
  public:
    explicit ServicesScope(Services& services);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

  private:
    Services* previous_;
};

// Services that show no prompt: a message box or an input box is not shown but noted (Refused), and is
// answered as if confirmed at once (the first button; the empty text, as a cancelled input box gives);
// everything else goes to the services `outer`. For a step that must run without asking the user, such as
// reading one line again where the import would have shown a message or asked for a value.
class QuietServices : public Services {
  public:
    explicit QuietServices(Services& outer) : outer_(outer) {}

    // Whether a message box or an input box was asked for.
    bool Refused() const { return refused_; }

    int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}) override;
    QString InputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool ShowOpen(FileDialogState& dialog) override { return outer_.ShowOpen(dialog); }
    bool ShowSave(FileDialogState& dialog) override { return outer_.ShowSave(dialog); }
    int ShowPopupMenu(const std::vector<MenuEntry>& entries) override {
        return outer_.ShowPopupMenu(entries);
    }
    bool OpenUrl(const QString& url) override { return outer_.OpenUrl(url); }
    bool OpenDocument(const QString& path) override { return outer_.OpenDocument(path); }
    ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                             const QString& workingFolder, int timeoutMs = kNoTimeLimit) override {
        return outer_.RunAndWait(program, arguments, workingFolder, timeoutMs);
    }
    void DoEvents() override { outer_.DoEvents(); }
    void SetWaitCursor(bool on) override { outer_.SetWaitCursor(on); }
    QDateTime Now() override { return outer_.Now(); }

  private:
    Services& outer_;
    bool refused_ = false;
};

// The scripted fake: records every call and answers from queued answers, falling back to defaults when the
// queue is empty. Default answers: a message box gives its first button (vbOK, vbYes, ...); an input box
// gives its default text as if confirmed; the file dialogs and the popup menu are cancelled; a process
// counts as started with exit code 0 (a processHandler may answer otherwise, e.g. with
// ProcessResult::TimedOut() for a program that outran its time limit); the clock is the real one until
// SetNow.
class ScriptedServices : public Services {
  public:
    struct MessageCall {
        QString prompt;
        int buttons = 0;
        QString title;
        int answer = 0;
        int Icon() const { return MsgBoxIconOf(buttons); }
        int Buttons() const { return MsgBoxButtonsOf(buttons); }
    };
    struct InputCall {
        QString prompt;
        QString title;
        QString defaultText;
        QString answer;
    };
    struct DialogCall {
        bool save = false;
        FileDialogState before;  // the state as the dialog was shown
        bool confirmed = false;
    };
    // A scripted dialog answer: std::nullopt cancels; otherwise the path, and optionally the filter index
    // the "user" leaves selected (unset: the preselected one stays).
    struct DialogAnswer {
        std::optional<QString> path;
        std::optional<int> filterIndex;
        static DialogAnswer Cancel() { return {}; }
        static DialogAnswer Choose(const QString& path, std::optional<int> index = std::nullopt) {
            return {path, index};
        }
    };
    struct ProcessCall {
        QString program;
        QStringList arguments;
        QString workingFolder;
        int timeoutMs = kNoTimeLimit;
    };

    // --- script ---
    void QueueMsgBoxAnswer(int answer) { msgBoxAnswers_.push_back(answer); }
    // std::nullopt: the box is cancelled (gives "").
    void QueueInputAnswer(std::optional<QString> answer) { inputAnswers_.push_back(std::move(answer)); }
    void QueueOpenAnswer(DialogAnswer answer) { openAnswers_.push_back(std::move(answer)); }
    void QueueSaveAnswer(DialogAnswer answer) { saveAnswers_.push_back(std::move(answer)); }
    void QueuePopupChoice(int index) { popupChoices_.push_back(index); }
    // Runs instead of a real process (e.g. to write the files a tool would write); gives its result.
    std::function<ProcessResult(const ProcessCall&)> processHandler;
    // Runs on every DoEvents (e.g. to let a test act while an operation yields).
    std::function<void()> onDoEvents;
    // Runs on every message box before the answer is taken; a returned answer overrides the queue.
    std::function<std::optional<int>(const MessageCall&)> onMsgBox;
    void SetNow(const QDateTime& now) { now_ = now; }
    void SetOpenUrlResult(bool ok) { openUrlResult_ = ok; }

    // --- record ---
    std::vector<MessageCall> messages;
    std::vector<InputCall> inputs;
    std::vector<DialogCall> dialogs;
    std::vector<std::vector<MenuEntry>> popups;
    std::vector<QString> urls;
    std::vector<QString> documents;
    std::vector<ProcessCall> processes;
    int doEventsCount = 0;
    bool waitCursor = false;
    std::vector<bool> waitCursorHistory;

    // Texts of all message boxes so far, in order.
    QStringList MessageTexts() const;
    // Forgets the recorded calls (the script stays).
    void ClearRecord();
    // Scripted answers not used yet.
    int PendingAnswers() const;

    // --- Services ---
    int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}) override;
    QString InputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool ShowOpen(FileDialogState& dialog) override;
    bool ShowSave(FileDialogState& dialog) override;
    int ShowPopupMenu(const std::vector<MenuEntry>& entries) override;
    bool OpenUrl(const QString& url) override;
    bool OpenDocument(const QString& path) override;
    ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                             const QString& workingFolder, int timeoutMs = kNoTimeLimit) override;
    void DoEvents() override;
    void SetWaitCursor(bool on) override;
    QDateTime Now() override;

  private:
    bool AnswerDialog(FileDialogState& dialog, bool save, std::deque<DialogAnswer>& queue);

    std::deque<int> msgBoxAnswers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::deque<DialogAnswer> openAnswers_;
    std::deque<DialogAnswer> saveAnswers_;
    std::deque<int> popupChoices_;
    std::optional<QDateTime> now_;
    bool openUrlResult_ = true;
};

}  // namespace vermalto
