/*
 * Tests the services layer that the program uses to show message boxes, input boxes and file
 * dialogs, run programs, open URLs and documents, pump events, set the wait cursor and read the
 * clock. ScriptedServices answers these calls from queued answers or handler callbacks and records
 * each call in public lists, so a test queues answers first, then makes the calls, then inspects
 * the records. ServicesScope makes a services object current for a block and reinstates the
 * previous one when the block ends. QuietServices wraps another services object: it answers
 * prompts itself and passes the other calls on.
 */
#include "base/services.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// Label and pattern alternate, separated by "|", with a closing "|". This gives eight
// label/pattern pairs, several of them sharing the pattern "*.*".
const QString kImportFilter = QStringLiteral(
    "Geograf (*.*)|*.*|Geograf (*.in)|*.in|Geograf (*.pkt)|*.pkt|Geograf PCBLH (*.*)|*.*|Excel (*.csv)|*.csv|"
    "PBLH TAB(*.*)|*.*|Kalkschiff Varnel(*.csv)|*.csv|Kalkschiff Orve(*.orve)|*.orve|");

// FirstButtonAnswer gives the answer of the leftmost button and EscapeAnswer the answer for
// Escape. For example, vbOKCancel gives vbOK and vbCancel, while vbAbortRetryIgnore gives vbAbort
// for both. An icon flag leaves the answers unchanged, as vbOKOnly | vbCritical shows.
TEST(MsgBoxFlags, AnswersOfButtonSets) {
    struct Case {
        int flags;
        int first;
        int escape;
    };
    constexpr Case cases[] = {
        {vbOKOnly, vbOK, vbOK},
        {vbOKOnly | vbCritical, vbOK, vbOK},
        {vbOKCancel, vbOK, vbCancel},
        {vbYesNo | vbQuestion, vbYes, vbNo},
        {vbYesNoCancel, vbYes, vbCancel},
        {vbRetryCancel, vbRetry, vbCancel},
        {vbAbortRetryIgnore, vbAbort, vbAbort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstButtonAnswer(c.flags), c.first) << c.flags;
        EXPECT_EQ(EscapeAnswer(c.flags), c.escape) << c.flags;
    }
    // A flags value combines a button set and an icon, and each part can be read back alone.
    EXPECT_EQ(MsgBoxIconOf(vbYesNo | vbQuestion), vbQuestion);
    EXPECT_EQ(MsgBoxButtonsOf(vbYesNo | vbExclamation), vbYesNo);
}

TEST(FileDialogState, SplitsTheFilterListIntoPairs) {
    FileDialogState dialog;
    dialog.filter = kImportFilter;
    const auto filters = dialog.Filters();
    // Pairs are indexed from zero, so filters[5] is the sixth pair.
    ASSERT_EQ(filters.size(), 8u);
    EXPECT_EQ(filters[5].label, "PBLH TAB(*.*)");
    EXPECT_EQ(filters[5].pattern, "*.*");
    EXPECT_EQ(filters[7].label, "Kalkschiff Orve(*.orve)");
    EXPECT_EQ(filters[7].pattern, "*.orve");

    // The last pair is kept without a closing "|", and a label on its own gets the pattern "*.*".
    dialog.filter = QStringLiteral("NTV2-ASCII (*.gsa)|*.gsa");  // no closing "|"
    ASSERT_EQ(dialog.Filters().size(), 1u);
    dialog.filter = QStringLiteral("Alles");  // a label without a pattern
    ASSERT_EQ(dialog.Filters().size(), 1u);
    EXPECT_EQ(dialog.Filters()[0].pattern, "*.*");
}

TEST(ScriptedServices, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
    ScriptedServices services;
    // Queued answers are used in order, one per MsgBox call.
    services.QueueMsgBoxAnswer(vbNo);
    EXPECT_EQ(services.MsgBox("1. Datensatz löschen?", vbYesNo | vbQuestion, "Löschen"), vbNo);
    // Nothing queued: the first button.
    EXPECT_EQ(services.MsgBox("Noch einmal?", vbYesNo | vbQuestion, "Löschen"), vbYes);
    // A prompt on its own means vbOKOnly, so the first button gives vbOK. Every call is recorded
    // with its answer, including calls answered by default.
    EXPECT_EQ(services.MsgBox("Hinweis   "), vbOK);
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[0].prompt, "1. Datensatz löschen?");
    EXPECT_EQ(services.messages[0].Icon(), vbQuestion);
    EXPECT_EQ(services.messages[0].Buttons(), vbYesNo);
    EXPECT_EQ(services.messages[0].title, "Löschen");
    EXPECT_EQ(services.messages[0].answer, vbNo);
    EXPECT_EQ(services.messages[2].prompt, "Hinweis   ");  // trailing blanks kept
    EXPECT_EQ(services.MessageTexts().size(), 3);
    // Zero shows that the single queued answer was used up by the first call.
    EXPECT_EQ(services.PendingAnswers(), 0);

    // A value returned by onMsgBox answers the box. Here a prompt starting with "Datei" gets vbNo
    // instead of the first button, vbYes.
    services.onMsgBox = [](const ScriptedServices::MessageCall& call) -> std::optional<int> {
        if (call.prompt.startsWith("Datei")) return vbNo;
        return std::nullopt;
    };
    EXPECT_EQ(services.MsgBox("Datei schon vorhanden! Überschreiben?    ", vbYesNo | vbQuestion), vbNo);
}

TEST(ScriptedServices, InputBoxGivesDefaultAnswerOrEmptyOnCancel) {
    ScriptedServices services;
    // A queued nullopt stands for Cancel and gives an empty text. Once the queue is empty,
    // InputBox returns its default text.
    services.QueueInputAnswer(QStringLiteral("32"));
    services.QueueInputAnswer(std::nullopt);
    EXPECT_EQ(services.InputBox("Meridiankennziffer", "Eingabe", ""), "32");
    EXPECT_EQ(services.InputBox("Gitterabstand", "Gitterabstand in Sekunden", "60; 90"), "");
    EXPECT_EQ(services.InputBox("Gitterabstand", "Gitterabstand in Sekunden", "60; 90"), "60; 90");
    ASSERT_EQ(services.inputs.size(), 3u);
    EXPECT_EQ(services.inputs[1].defaultText, "60; 90");
    EXPECT_EQ(services.inputs[1].answer, "");
}

// ShowOpen and ShowSave write the chosen file name and filter index back into the caller's
// FileDialogState. On cancel they return false and leave that state as it was.
TEST(ScriptedServices, DialogsKeepTheirStateBetweenUses) {
    ScriptedServices services;
    FileDialogState dialog;
    dialog.filter = kImportFilter;
    dialog.filterIndex = 2;

    // Default: cancelled, the state stays.
    dialog.fileName = QStringLiteral("/daten/alt.in");
    EXPECT_FALSE(services.ShowOpen(dialog));
    EXPECT_EQ(dialog.fileName, "/daten/alt.in");
    EXPECT_EQ(dialog.filterIndex, 2);

    // Choose with a filter index sets both the file name and the index. Choose with only a name
    // leaves filterIndex as it was, here 8 from the previous choice.
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose("/daten/punkte.orve", 8));
    EXPECT_TRUE(services.ShowOpen(dialog));
    EXPECT_EQ(dialog.fileName, "/daten/punkte.orve");
    EXPECT_EQ(dialog.filterIndex, 8);

    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose("/daten/b.in"));
    EXPECT_TRUE(services.ShowOpen(dialog));
    EXPECT_EQ(dialog.filterIndex, 8);  // the preselected filter stays when the user leaves it

    FileDialogState save;
    save.overwritePrompt = true;
    services.QueueSaveAnswer(ScriptedServices::DialogAnswer::Cancel());
    EXPECT_FALSE(services.ShowSave(save));

    // The four records are the cancelled default open, two confirmed opens and the cancelled save.
    // Each record keeps the state as it was shown in "before".
    ASSERT_EQ(services.dialogs.size(), 4u);
    EXPECT_EQ(services.dialogs[1].before.filterIndex, 2);  // as shown
    EXPECT_TRUE(services.dialogs[1].confirmed);
    EXPECT_TRUE(services.dialogs[3].save);
    EXPECT_TRUE(services.dialogs[3].before.overwritePrompt);
}

TEST(ScriptedServices, ProcessesUrlsEventsCursorAndClock) {
    ScriptedServices services;
    // Without a processHandler, RunAndWait reports exit code 0. A handler builds the result from
    // the recorded call, here from the count of arguments.
    EXPECT_EQ(services.RunAndWait("/opt/ondrel.exe", {}, "/daten").exitCode, 0);
    services.processHandler = [](const ScriptedServices::ProcessCall& call) {
        return ProcessResult{true, static_cast<int>(call.arguments.size())};
    };
    EXPECT_EQ(services.RunAndWait("tool", {"a", "b c"}, {}).exitCode, 2);
    ASSERT_EQ(services.processes.size(), 2u);
    EXPECT_EQ(services.processes[0].workingFolder, "/daten");
    // A call without a time limit is recorded with kNoTimeLimit.
    EXPECT_EQ(services.processes[0].timeoutMs, kNoTimeLimit);
    EXPECT_EQ(services.processes[1].arguments, (QStringList{"a", "b c"}));

    // A time limit is recorded, and a script can make the program outrun it.
    services.processHandler = [](const ScriptedServices::ProcessCall& call) {
        // Limits below 1000 ms count as outrun. TimedOut reports a program that started and timed
        // out, with exit code -1.
        return call.timeoutMs < 1000 ? ProcessResult::TimedOut() : ProcessResult{true, 0};
    };
    const ProcessResult late = services.RunAndWait("/opt/ondrel.exe", {}, "/daten", 500);
    EXPECT_TRUE(late.started);
    EXPECT_TRUE(late.timedOut);
    EXPECT_EQ(late.exitCode, -1);
    EXPECT_FALSE(services.RunAndWait("/opt/ondrel.exe", {}, "/daten", 60000).timedOut);
    ASSERT_EQ(services.processes.size(), 4u);
    EXPECT_EQ(services.processes[2].timeoutMs, 500);
    EXPECT_EQ(services.processes[2].program, "/opt/ondrel.exe");

    EXPECT_TRUE(services.OpenUrl("https://example.org/?mlat=52.5&mlon=13.4#map=15/52.5/13.4"));
    // After SetOpenUrlResult(false), OpenDocument fails too. URLs and documents are recorded in
    // separate lists.
    services.SetOpenUrlResult(false);
    EXPECT_FALSE(services.OpenDocument("/programm/VermaltoHilfe.htm"));
    EXPECT_EQ(services.urls.size(), 1u);
    EXPECT_EQ(services.documents.size(), 1u);

    // Each DoEvents call increments doEventsCount and runs onDoEvents.
    int turns = 0;
    services.onDoEvents = [&] { ++turns; };
    services.DoEvents();
    services.DoEvents();
    EXPECT_EQ(services.doEventsCount, 2);
    EXPECT_EQ(turns, 2);

    // waitCursor holds the latest state, and waitCursorHistory holds every state in call order.
    services.SetWaitCursor(true);
    services.SetWaitCursor(false);
    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));

    const QDateTime fixed(QDate(2024, 3, 1), QTime(8, 5, 9));
    // SetNow fixes the moment that Now returns.
    services.SetNow(fixed);
    EXPECT_EQ(services.Now(), fixed);

    // ClearRecord empties the call records and resets the counters.
    services.ClearRecord();
    EXPECT_TRUE(services.processes.empty());
    EXPECT_EQ(services.doEventsCount, 0);
}

// Scopes nest like a stack: leaving one reinstates whatever was current when it was made. Calls
// through CurrentServices reach only the innermost services.
TEST(ServicesScope, InstallsAndRestoresNested) {
    Services& fallback = CurrentServices();
    ScriptedServices outer;
    {
        ServicesScope outerScope(outer);
        EXPECT_EQ(&CurrentServices(), &outer);
        ScriptedServices inner;
        {
            ServicesScope innerScope(inner);
            EXPECT_EQ(&CurrentServices(), &inner);
            CurrentServices().MsgBox("innen");
        }
        EXPECT_EQ(&CurrentServices(), &outer);
        EXPECT_EQ(inner.messages.size(), 1u);
        EXPECT_TRUE(outer.messages.empty());
    }
    // The fallback answers with the first button, here vbYes for vbYesNo.
    EXPECT_EQ(&CurrentServices(), &fallback);
    // The fallback never waits for a person either.
    EXPECT_EQ(CurrentServices().MsgBox("ohne Skript", vbYesNo), vbYes);
}

// Prompts stay with the quiet services and are noted; everything else reaches the services around them.
TEST(QuietServices, PromptsAreRefusedAndTheRestPassesThrough) {
    // DoEvents and RunAndWait, including its time limit, reach outer, and they do not set Refused.
    ScriptedServices outer;
    QuietServices quiet(outer);
    EXPECT_FALSE(quiet.Refused());
    quiet.DoEvents();
    EXPECT_EQ(
        quiet.RunAndWait(QStringLiteral("tool"), {QStringLiteral("a")}, QStringLiteral("/d"), 5).exitCode, 0);
    EXPECT_FALSE(quiet.Refused());
    EXPECT_EQ(outer.doEventsCount, 1);
    ASSERT_EQ(outer.processes.size(), 1u);
    EXPECT_EQ(outer.processes[0].timeoutMs, 5);

    // The prompt is answered with the first button without reaching outer, and Refused becomes
    // true.
    EXPECT_EQ(quiet.MsgBox(QStringLiteral("Format ungültig!"), vbYesNoCancel), vbYes);
    EXPECT_TRUE(quiet.Refused());
    QuietServices asked(outer);
    // A refused InputBox gives an empty text, not its default "33".
    EXPECT_EQ(asked.InputBox(QStringLiteral("Zone?"), {}, QStringLiteral("33")), QString());
    EXPECT_TRUE(asked.Refused());
    EXPECT_TRUE(outer.messages.empty());
    EXPECT_TRUE(outer.inputs.empty());
}

}  // namespace
}  // namespace vermalto
