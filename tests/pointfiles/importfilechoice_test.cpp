// The choice of the import file: the open dialog, the status-bar panel, the reopening for a missing file,
// and the working copy that the import reads while the user's file stays as it was.

#include "pointfiles/importfilechoice.h"

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"

#include "tests/support/currentfolder.h"
#include "tests/support/tempfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vermalto {
namespace {

using testing::TempFolder;
using Answer = ScriptedServices::DialogAnswer;

class ImportFileChoice : public ::testing::Test {
  protected:
    ImportFileChoice() {
        state.TempVerzeichnis = temp.Path() + u'/';
        c.xpStatusBar1.SetPanelText(2, QStringLiteral("before"));
    }

    // The working copies in the temporary folder.
    QStringList WorkingCopies() const { return temp.Files(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    TempFolder files;  // the user's files
    TempFolder temp;   // the program's temporary folder
};

TEST_F(ImportFileChoice, OffersTheEightFormatsAndKeepsTheUsersFilterIndex) {
    const QString path = files.Write(QStringLiteral("points.csv"), "1 2 3\r\n");
    c.ComboTrafoPara.AddItem(QStringLiteral("Satz A"));
    c.ComboTrafoPara.SetListIndex(0);
    int parameterSetClicks = 0;
    c.ComboTrafoPara.onClick = [&] { ++parameterSetClicks; };
    c.CommonDialog1.filterIndex = 2;
    services.QueueOpenAnswer(Answer::Choose(path, 1));

    ImportDateiWaehlen(c, state);

    ASSERT_EQ(services.dialogs.size(), 1u);
    const FileDialogState& shown = services.dialogs[0].before;
    EXPECT_FALSE(services.dialogs[0].save);
    EXPECT_TRUE(shown.cancelError);
    EXPECT_EQ(shown.filterIndex, 2);  // not set by the choice
    const std::vector<FileDialogState::Filter> filters = shown.Filters();
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Geograf (*.*)"), QStringLiteral("*.*")},
        {QStringLiteral("Geograf (*.in)"), QStringLiteral("*.in")},
        {QStringLiteral("Geograf (*.pkt)"), QStringLiteral("*.pkt")},
        {QStringLiteral("Geograf PCBLH (*.*)"), QStringLiteral("*.*")},
        {QStringLiteral("Excel (*.csv)"), QStringLiteral("*.csv")},
        {QStringLiteral("PBLH TAB(*.*)"), QStringLiteral("*.*")},
        {QStringLiteral("Kalkschiff Varnel(*.csv)"), QStringLiteral("*.csv")},
        {QStringLiteral("Kalkschiff Orve(*.orve)"), QStringLiteral("*.orve")},
    };
    ASSERT_EQ(filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(filters[i].label, expected[i].first) << i;
        EXPECT_EQ(filters[i].pattern, expected[i].second) << i;
    }
    // The parameter-set list shows "ohne" without running its handler.
    EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("ohne"));
    EXPECT_EQ(parameterSetClicks, 0);
    // A ".csv" file confirmed under filter 1 is read as a Geograf list.
    EXPECT_EQ(c.CommonDialog1.filterIndex, 1);
    EXPECT_EQ(c.CommonDialog1.fileName, path);
    EXPECT_EQ(state.ImportDatei, path);
    EXPECT_TRUE(state.ImportDateiGewaehlt);
    EXPECT_EQ(c.xpStatusBar1.PanelText(2), QStringLiteral("...\\points.csv  "));
}

TEST_F(ImportFileChoice, CancelEmptiesOnlyTheDialogsFileName) {
    // The first dialog of the program.
    c.CommonDialog1.fileName = QStringLiteral("/data/from the command line.in");
    services.QueueOpenAnswer(Answer::Cancel());
    ImportDateiWaehlen(c, state);
    EXPECT_TRUE(c.CommonDialog1.fileName.isEmpty());
    EXPECT_FALSE(state.ImportDateiGewaehlt);
    EXPECT_TRUE(state.ImportDatei.isEmpty());
    EXPECT_EQ(c.xpStatusBar1.PanelText(2), QStringLiteral("before"));

    // After an earlier import.
    const QString path = files.Write(QStringLiteral("a.in"), "1 2 3\r\n");
    services.QueueOpenAnswer(Answer::Choose(path));
    ImportDateiWaehlen(c, state);
    const QString panel = c.xpStatusBar1.PanelText(2);
    services.QueueOpenAnswer(Answer::Cancel());
    ImportDateiWaehlen(c, state);
    EXPECT_TRUE(c.CommonDialog1.fileName.isEmpty());
    EXPECT_EQ(state.ImportDatei, path);
    EXPECT_TRUE(state.ImportDateiGewaehlt);
    EXPECT_EQ(c.xpStatusBar1.PanelText(2), panel);
}

TEST_F(ImportFileChoice, AMissingFileOpensTheDialogAgain) {
    const QString missing = files.PathOf(QStringLiteral("missing.in"));
    const QString existing = files.Write(QStringLiteral("b.in"), "1 2 3\n");
    services.QueueOpenAnswer(Answer::Choose(missing));
    services.QueueOpenAnswer(Answer::Choose(missing));
    services.QueueOpenAnswer(Answer::Choose(existing));

    ImportDateiWaehlen(c, state);

    ASSERT_EQ(services.dialogs.size(), 3u);
    EXPECT_TRUE(services.dialogs[1].before.fileName.isEmpty());  // emptied before the dialog reopens
    EXPECT_EQ(state.ImportDatei, existing);
    EXPECT_EQ(c.CommonDialog1.fileName, existing);
    EXPECT_EQ(c.xpStatusBar1.PanelText(2), QStringLiteral("...\\b.in  "));
    EXPECT_FALSE(QFile::exists(missing));  // no file comes into being under the missing name
    EXPECT_EQ(WorkingCopies().size(), 1);
}

TEST_F(ImportFileChoice, CancelInTheReopenedDialogStillCompletesTheChoice) {
    const QString missing = files.PathOf(QStringLiteral("gone.pkt"));
    services.QueueOpenAnswer(Answer::Choose(missing));
    services.QueueOpenAnswer(Answer::Cancel());

    ImportDateiWaehlen(c, state);

    EXPECT_TRUE(c.CommonDialog1.fileName.isEmpty());  // the import road stops
    EXPECT_EQ(state.ImportDatei, missing);
    EXPECT_TRUE(state.ImportDateiGewaehlt);
    EXPECT_EQ(c.xpStatusBar1.PanelText(2), QStringLiteral("...\\gone.pkt  "));
    EXPECT_TRUE(state.ImportArbeitsDatei.isEmpty());
    EXPECT_TRUE(WorkingCopies().isEmpty());
}

TEST(ImportFilePanelText, LastComponentOfEitherSeparatorTrimmed) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/home/u/Messung 1/p.in"), QStringLiteral("...\\p.in  ")},
        {QStringLiteral("d:\\daten\\Alt.PKT"), QStringLiteral("...\\Alt.PKT  ")},
        {QStringLiteral("/home/u\\mixed/  spaced name.csv  "), QStringLiteral("...\\spaced name.csv  ")},
        {QStringLiteral("plain.in"), QStringLiteral("...\\plain.in  ")},
    };
    for (const auto& [path, panel] : cases)
        EXPECT_EQ(ImportFilePanelText(path), panel) << path.toStdString();
}

// --- the working copy ---

TEST_F(ImportFileChoice, TheUsersFileStaysAsItWasAndTheCopyIsConverted) {
    // LF line ends, a DOS "ö" (0x94) and a 7-bit "ü" ("}").
    const QByteArray original("1 Sch}tz 4.0\n2 H\x94he 5.0\n");
    const QString path = files.Write(QStringLiteral("lf.in"), original);
    services.QueueOpenAnswer(Answer::Choose(path));

    ImportDateiWaehlen(c, state);

    EXPECT_EQ(TempFolder::Bytes(path), original);
    ASSERT_FALSE(state.ImportArbeitsDatei.isEmpty());
    EXPECT_EQ(QFileInfo(state.ImportArbeitsDatei).absolutePath(), QDir(temp.Path()).absolutePath());
    EXPECT_EQ(TempFolder::Bytes(state.ImportArbeitsDatei),
              QByteArray("1 Sch\xFCtz 4.0\r\n2 H\xF6he 5.0\r\n"));
    EXPECT_EQ(state.ImportDatei, path);
}

TEST_F(ImportFileChoice, ANewChoiceReplacesThePreviousWorkingCopy) {
    const QString first = files.Write(QStringLiteral("1.in"), "1 2 3\n");
    const QString second = files.Write(QStringLiteral("2.in"), "4 5 6\n");
    services.QueueOpenAnswer(Answer::Choose(first));
    ImportDateiWaehlen(c, state);
    const QString firstCopy = state.ImportArbeitsDatei;
    services.QueueOpenAnswer(Answer::Choose(second));
    ImportDateiWaehlen(c, state);
    EXPECT_FALSE(QFile::exists(firstCopy));
    EXPECT_EQ(WorkingCopies().size(), 1);
    EXPECT_EQ(TempFolder::Bytes(state.ImportArbeitsDatei), QByteArray("4 5 6\r\n"));
}

// A UTF-8 byte-order mark is dropped and the UTF-8 degree sign becomes "°" whether or not the line ends
// are converted; a file with CR LF is otherwise copied byte for byte (no umlaut repair).
TEST(ImportWorkingCopy, Utf8MarkAndDegreeSignInBothKindsOfFile) {
    struct Case {
        const char* name;
        QByteArray source;
        QByteArray copy;
    };
    const Case cases[] = {
        {"LF, mark and degree",
         "\xEF\xBB\xBF"
         "1;51\xC2\xB0"
         "30';N\n",
         "1;51\xB0"
         "30';N\r\n"},
        {"CR LF, mark and degree (CSV UTF-8)", "\xEF\xBB\xBFP;B\r\n1;51\xC2\xB0\r\n", "P;B\r\n1;51\xB0\r\n"},
        {"CR LF, braces kept", "1 {x}\r\n2 \x94\r\n", "1 {x}\r\n2 \x94\r\n"},
        {"mark only in the middle is kept", "a\xEF\xBB\xBF\r\n", "a\xEF\xBB\xBF\r\n"},
        {"lone C2 kept", "1 \xC2\r\n", "1 \xC2\r\n"},
        {"empty file", "", ""},
    };
    TempFolder files;
    TempFolder temp;
    for (const Case& test : cases) {
        const QString path = files.Write(QString::fromLatin1(test.name), test.source);
        const QString copy = ImportWorkingCopy(path, temp.Path() + u'/');
        ASSERT_FALSE(copy.isEmpty()) << test.name;
        EXPECT_EQ(TempFolder::Bytes(copy), test.copy) << test.name;
        EXPECT_EQ(TempFolder::Bytes(path), test.source) << test.name;
    }
}

// A file that starts with a UTF-8 byte-order mark is UTF-8 whatever its line ends (Excel's "CSV UTF-8"
// writes the mark and CR LF): every character is decoded into the code page the import reads, and nothing
// is repaired as if it came from another code page.
TEST(ImportWorkingCopy, FileWithUtf8MarkIsDecodedWhateverItsLineEnds) {
    struct Case {
        const char* name;
        QByteArray source;
        QByteArray copy;
    };
    const Case cases[] = {
        {"CR LF (CSV UTF-8)",
         "\xEF\xBB\xBF\"P\xC3\xB6hl1\";\"0\";\"32500123.456\";\"5700000.123\";\"45.2\"\r\n",
         "\"P\xF6hl1\";\"0\";\"32500123.456\";\"5700000.123\";\"45.2\"\r\n"},
        {"LF: separators, braces and quotation marks stay",
         "\xEF\xBB\xBF"
         "1|Stra\xC3\x9F"
         "e {a}\n2 \xE2\x80\x9EG\xC3\xBC\xE2\x80\x9C \xE2\x82\xAC\n",
         "1|Stra\xDF"
         "e {a}\r\n2 \x84G\xFC\x93 \x80\r\n"},
        {"outside the code page, a later U+FEFF and a byte that is no UTF-8",
         "\xEF\xBB\xBF\xCE\xA9 \xF0\x9F\x98\x80 \xEF\xBB\xBFx \xFF\r\n", "? ? ?x ?\r\n"},
        {"the mark alone", "\xEF\xBB\xBF", ""},
    };
    TempFolder files;
    TempFolder temp;
    for (const Case& test : cases) {
        const QString path = files.Write(QString::fromLatin1(test.name), test.source);
        const QString copy = ImportWorkingCopy(path, temp.Path() + u'/');
        ASSERT_FALSE(copy.isEmpty()) << test.name;
        EXPECT_EQ(TempFolder::Bytes(copy), test.copy) << test.name;
        EXPECT_EQ(TempFolder::Bytes(path), test.source) << test.name;
    }

    // A character whose bytes lie in two of the blocks the copy is read in is still one character.
    constexpr int kBlock = 1 << 20;
    for (const QByteArray& lineEnd : {QByteArray("\r\n"), QByteArray("\n")}) {
        for (const QByteArray& character : {QByteArray("\xC3\xB6"), QByteArray("\xF0\x9F\x98\x80")}) {
            const QByteArray prefix(kBlock - character.size() / 2, 'x');
            const QString path =
                files.Write(QStringLiteral("block.csv"), "\xEF\xBB\xBF" + prefix + character + lineEnd + "y");
            const QByteArray bytes = TempFolder::Bytes(ImportWorkingCopy(path, temp.Path() + u'/'));
            EXPECT_EQ(bytes, prefix + (character.size() == 2 ? "\xF6" : "?") + "\r\ny") << character.size();
        }
    }
}

// The repair reads large files in blocks: a degree sign whose two bytes lie in two blocks is still one.
TEST(ImportWorkingCopy, DegreeSignAcrossTheBlockBoundary) {
    constexpr int kBlock = 1 << 20;
    TempFolder files;
    TempFolder temp;
    for (const QByteArray& lineEnd : {QByteArray("\r\n"), QByteArray("\n")}) {
        QByteArray source(kBlock - 1, 'x');
        source += "\xC2\xB0" + lineEnd + "y";
        const QString path = files.Write(QStringLiteral("big") + QString::number(lineEnd.size()), source);
        const QString copy = ImportWorkingCopy(path, temp.Path() + u'/');
        const QByteArray bytes = TempFolder::Bytes(copy);
        EXPECT_EQ(bytes.size(), kBlock - 1 + 1 + 2 + 1) << lineEnd.size();
        EXPECT_EQ(bytes.mid(kBlock - 2, 5), QByteArray("x\xB0\r\ny")) << lineEnd.size();
    }
}

// The permission bits of a file.
mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What another instance's start-up asks before it removes a file: can it take the file's lock?
bool HeldAgainstOthers(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    return held;
}

// The copy holds the user's points: whichever way it is made, and however readable the user's file is, it
// is readable by its owner only, and held while it lives, so that another instance's start-up leaves it
// and the drafts of its making alone. Nothing else of its making stays behind.
TEST(ImportWorkingCopy, TheCopyIsTheOwnersOnlyAndHeldWhileItLives) {
    const struct {
        const char* name;
        QByteArray source;
    } cases[] = {
        {"LF, converted", "1 2 3\n"},
        {"CR LF, copied", "1 2 3\r\n"},
        {"UTF-8 with its mark and LF, converted and decoded",
         "\xEF\xBB\xBF"
         "1 2 3\n"},
        {"CR LF with a UTF-8 degree sign, repaired", "1 51\xC2\xB0\r\n"},
    };
    const mode_t savedMask = ::umask(022);  // a usual mask: new files readable by everyone
    TempFolder files;
    TempFolder temp;
    QStringList copies;
    for (const auto& test : cases) {
        const QString path = files.Write(QString::fromLatin1(test.name), test.source);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        const QString copy = ImportWorkingCopy(path, temp.Path() + u'/');
        ASSERT_FALSE(copy.isEmpty()) << test.name;
        EXPECT_EQ(Mode(copy), 0600u) << test.name;
        EXPECT_TRUE(HeldAgainstOthers(copy)) << test.name;
        copies << QFileInfo(copy).fileName();
    }
    ::umask(savedMask);
    EXPECT_EQ(RemoveLeftoverWorkingCopies(temp.Path()), 0);
    QStringList left = temp.Files();
    left.sort();
    copies.sort();
    EXPECT_EQ(left, copies);

    SharedState state;
    state.ImportArbeitsDatei = temp.PathOf(copies.front());
    RemoveImportWorkingCopy(state);
    EXPECT_FALSE(QFile::exists(temp.PathOf(copies.front())));
    EXPECT_EQ(temp.Files().size(), copies.size() - 1);
}

TEST(ImportWorkingCopy, MissingSourceAndUnwritableFolder) {
    ScriptedServices services;
    ServicesScope scope(services);
    TempFolder files;
    EXPECT_TRUE(ImportWorkingCopy(files.PathOf(QStringLiteral("none.in")), files.Path() + u'/').isEmpty());
    EXPECT_TRUE(services.messages.empty());

    const QString path = files.Write(QStringLiteral("p.in"), "1 2 3\r\n");
    EXPECT_TRUE(ImportWorkingCopy(path, files.PathOf(QStringLiteral("no such folder/"))).isEmpty());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: [")));
    EXPECT_TRUE(services.messages[0].prompt.endsWith(
        QStringLiteral("] in Datei-Funktion [ASCII>UNIX] Datei ") + path + QStringLiteral(" !")));
    EXPECT_EQ(services.messages[0].Icon(), vbExclamation);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));

    // No temporary folder at all: no copy in the current folder either.
    const testing::CurrentFolder current;
    services.ClearRecord();
    EXPECT_TRUE(ImportWorkingCopy(path, QString()).isEmpty());
    EXPECT_TRUE(current.Files().isEmpty());
    EXPECT_EQ(services.messages.size(), 1u);
}

// The copy fails in the temporary folder, not at the user's file: the message names the folder.
TEST(ImportWorkingCopy, AFolderThatTakesNoCopyIsNamed) {
    ScriptedServices services;
    ServicesScope scope(services);
    TempFolder files;
    const QString path = files.Write(QStringLiteral("p.in"), "1 2 3\r\n");
    const QString folder = files.PathOf(QStringLiteral("no such folder/"));
    EXPECT_TRUE(ImportWorkingCopy(path, folder).isEmpty());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: [Arbeitskopie im Ordner ") +
                                                       folder + QStringLiteral(": ")))
        << services.messages[0].prompt.toStdString();
}

}  // namespace
}  // namespace vermalto
