/*
 * Holds the answer rules for message box button sets, the splitting of the file dialog filter
 * text, the prompt-refusing QuietServices, the switch between installed services, and the scripted
 * test double. CurrentServices reads one file-level pointer; ServicesScope sets it and puts the
 * previous value back, and a static ScriptedServices serves when it is null. ScriptedServices
 * first records each call in its public vectors, then answers from the front of the matching
 * queue, or with a default once that queue is empty. A test therefore queues answers in the order
 * the code asks for them.
 */
#include "base/services.h"

namespace vermalto {

int FirstButtonAnswer(int flags) {
    // Only the low three bits count, so icon and default-button flags do not change the answer:
    // vbYesNo | vbQuestion (36) masks to 4 and gives vbYes.
    switch (MsgBoxButtonsOf(flags)) {
        case vbAbortRetryIgnore:
            return vbAbort;
        case vbYesNoCancel:
        case vbYesNo:
            return vbYes;
        case vbRetryCancel:
            return vbRetry;
        default:
            return vbOK;
    }
}

int EscapeAnswer(int flags) {
    // vbOKOnly and the unused button values 6 and 7 fall through to vbOK.
    switch (MsgBoxButtonsOf(flags)) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel:
            return vbCancel;
        case vbYesNo:
            return vbNo;
        case vbAbortRetryIgnore:
            return vbAbort;
        default:
            return vbOK;
    }
}

std::vector<FileDialogState::Filter> FileDialogState::Filters() const {
    std::vector<Filter> result;
    const QStringList parts = filter.split(u'|');
    // Labels sit at even indices: "Text|*.txt|All" splits into three parts, so "All" has no
    // pattern and gets "*.*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString& label = parts[i];
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
        // "Text|*.txt|" splits into "Text", "*.txt" and "", so a lone empty label is the closing
        // bar and is skipped.
        if (label.isEmpty() && pattern.isEmpty()) continue;  // the closing "|"
        result.push_back({label, pattern.isEmpty() ? QStringLiteral("*.*") : pattern});
    }
    return result;
}

int QuietServices::MsgBox(const QString&, int buttons, const QString&) {
    // Never reset, so Refused reports any box asked for since construction.
    refused_ = true;
    return FirstButtonAnswer(buttons);
}

QString QuietServices::InputBox(const QString&, const QString&, const QString&) {
    refused_ = true;
    return {};
}

namespace {

// Only ServicesScope writes it, and each scope restores its own previous value, so scopes must end
// in the reverse order of their creation.
Services* installed = nullptr;

Services& FallbackServices() {
    static ScriptedServices fallback;
    return fallback;
}

}  // namespace

Services& CurrentServices() {
    return installed ? *installed : FallbackServices();
}

ServicesScope::ServicesScope(Services& services) : previous_(installed) {
    installed = &services;
}

ServicesScope::~ServicesScope() {
    installed = previous_;
}

QStringList ScriptedServices::MessageTexts() const {
    QStringList texts;
    for (const MessageCall& call : messages)
        texts << call.prompt;
    return texts;
}

void ScriptedServices::ClearRecord() {
    messages.clear();
    inputs.clear();
    dialogs.clear();
    popups.clear();
    urls.clear();
    documents.clear();
    processes.clear();
    doEventsCount = 0;
    waitCursorHistory.clear();
}

int ScriptedServices::PendingAnswers() const {
    return static_cast<int>(msgBoxAnswers_.size() + inputAnswers_.size() + openAnswers_.size() +
                            saveAnswers_.size() + popupChoices_.size());
}

int ScriptedServices::MsgBox(const QString& prompt, int buttons, const QString& title) {
    MessageCall call{prompt, buttons, title, 0};
    std::optional<int> answer;
    if (onMsgBox) answer = onMsgBox(call);
    // An answer from the hook leaves the queue untouched, so the queued answer goes to the next
    // box.
    if (!answer && !msgBoxAnswers_.empty()) {
        answer = msgBoxAnswers_.front();
        msgBoxAnswers_.pop_front();
    }
    // With no hook answer and an empty queue, vbYesNoCancel gives vbYes (6).
    call.answer = answer.value_or(FirstButtonAnswer(buttons));
    messages.push_back(call);
    return call.answer;
}

QString ScriptedServices::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    QString answer = defaultText;
    if (!inputAnswers_.empty()) {
        // A queued nullopt gives the empty text of a cancelled box, not the default text.
        answer = inputAnswers_.front().value_or(QString());
        inputAnswers_.pop_front();
    }
    inputs.push_back({prompt, title, defaultText, answer});
    return answer;
}

bool ScriptedServices::AnswerDialog(FileDialogState& dialog, bool save, std::deque<DialogAnswer>& queue) {
    // The copy is taken before the answer changes dialog, so the record holds the state as shown.
    DialogCall call{save, dialog, false};
    if (!queue.empty()) {
        const DialogAnswer answer = queue.front();
        queue.pop_front();
        // A Cancel answer still uses up its queue entry and leaves dialog unchanged.
        if (answer.path) {
            dialog.fileName = *answer.path;
            if (answer.filterIndex) dialog.filterIndex = *answer.filterIndex;
            call.confirmed = true;
        }
    }
    dialogs.push_back(call);
    return call.confirmed;
}

bool ScriptedServices::ShowOpen(FileDialogState& dialog) {
    return AnswerDialog(dialog, false, openAnswers_);
}

bool ScriptedServices::ShowSave(FileDialogState& dialog) {
    return AnswerDialog(dialog, true, saveAnswers_);
}

int ScriptedServices::ShowPopupMenu(const std::vector<MenuEntry>& entries) {
    popups.push_back(entries);
    if (popupChoices_.empty()) return -1;
    const int choice = popupChoices_.front();
    popupChoices_.pop_front();
    return choice;
}

bool ScriptedServices::OpenUrl(const QString& url) {
    urls.push_back(url);
    return openUrlResult_;
}

bool ScriptedServices::OpenDocument(const QString& path) {
    documents.push_back(path);
    // Documents share the result that SetOpenUrlResult sets for addresses.
    return openUrlResult_;
}

ProcessResult ScriptedServices::RunAndWait(const QString& program, const QStringList& arguments,
                                           const QString& workingFolder, int timeoutMs) {
    const ProcessCall call{program, arguments, workingFolder, timeoutMs};
    processes.push_back(call);
    if (processHandler) return processHandler(call);
    // Without a handler the result is started with exit code 0, not timed out, and with an empty
    // errorLine.
    return {true, 0};
}

void ScriptedServices::DoEvents() {
    ++doEventsCount;
    if (onDoEvents) onDoEvents();
}

void ScriptedServices::SetWaitCursor(bool on) {
    waitCursor = on;
    waitCursorHistory.push_back(on);
}

QDateTime ScriptedServices::Now() {
    return now_ ? *now_ : QDateTime::currentDateTime();
}

}  // namespace vermalto
