/*
 * Tests the file helpers on real files in a temporary folder from testing::TempFolder. The checks
 * cover existence, the DateiTest status texts, byte-exact reading and writing, line splitting and
 * counting, copying, and behaviour when the disk fills. Path helpers are checked on fixed strings.
 * UserTempFolder runs against each kind of object that can already stand at its name. Process and
 * document calls go to a ScriptedServices installed through ServicesScope, so tests inspect the
 * recorded calls instead of starting programs.
 */
#include "base/files.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/services.h"

#include "tests/support/filesizelimit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vermalto {
namespace {

// Mixes in TempFolder so the tests call its Write, Path, PathOf and Bytes helpers directly.
class FilesTest : public ::testing::Test, protected testing::TempFolder {};

TEST_F(FilesTest, ExistenceTests) {
    const QString file = Write(QStringLiteral("a.txt"), "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(Path()));
    EXPECT_FALSE(FileExists(PathOf(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(file.toUpper()));  // case matters on this system

    EXPECT_TRUE(DirExists(Path()));
    EXPECT_TRUE(DirExists(Path() + u'/'));
    EXPECT_TRUE(DirExists(Path() + u'\\'));
    // DirExists is true for an existing regular file too, while FileExists is false for a folder.
    EXPECT_TRUE(DirExists(file));
    // A dot-folder still counts as an existing folder.
    ASSERT_TRUE(QDir(Path()).mkdir(QStringLiteral(".versteckt")));
    EXPECT_TRUE(DirExists(PathOf(QStringLiteral(".versteckt"))));
    EXPECT_FALSE(DirExists(PathOf(QStringLiteral("nirgends"))));
    EXPECT_FALSE(DirExists(QString()));
}

TEST_F(FilesTest, DateiTestStatusTexts) {
    const QString file = Write(QStringLiteral("a.txt"), "x");
    // A plain file gives "OK:" and a flag string in which only letter case changes. A dot-name
    // turns the sixth letter upper case ("ncArsH"), and removing write permission also turns the
    // fourth ("ncARsH").
    EXPECT_EQ(DateiTest(file), QStringLiteral("OK:ncArsh"));
    EXPECT_EQ(DateiTest(PathOf(QStringLiteral("missing.mdb"))), QStringLiteral("ER:Nicht vorhanden"));
    EXPECT_EQ(DateiTest(PathOf(QStringLiteral("no/such/x.mdb"))), QStringLiteral("ER:Pfad nicht gefunden"));
    // A path that runs through a regular file reports "path not found", the same as a missing
    // folder.
    EXPECT_EQ(DateiTest(file + QStringLiteral("/x")), QStringLiteral("ER:Pfad nicht gefunden"));
    EXPECT_EQ(DateiTest(Path()), QStringLiteral("ST:Ist Verzeichnis"));
    // A 300-character name exceeds the file system's name length, and that comes back as the
    // syntax error text.
    EXPECT_EQ(DateiTest(PathOf(QString(300, u'n'))),
              QStringLiteral("ER:Pfad-/Dateinamensyntax nicht korrekt"));

    const QString hidden = Write(QStringLiteral(".h"), "x");
    EXPECT_EQ(DateiTest(hidden), QStringLiteral("OK:ncArsH"));
    ASSERT_TRUE(QFile::setPermissions(hidden, QFileDevice::ReadOwner));
    EXPECT_EQ(DateiTest(hidden), QStringLiteral("OK:ncARsH"));
}

TEST_F(FilesTest, DateiTestSeesAFileHeldElsewhere) {
    const QString file = Write(QStringLiteral("live.mdb"), "x");
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A non-blocking shared flock held by this process is enough for DateiTest to report the file
    // as in use. Closing the descriptor drops the lock, and the plain OK status returns.
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(DateiTest(file), QStringLiteral("ER:In Bearbeitung"));
    ::close(fd);
    EXPECT_EQ(DateiTest(file), QStringLiteral("OK:ncArsh"));
}

TEST_F(FilesTest, ReadAndWriteKeepEveryByte) {
    QByteArray all;
    // All 256 byte values; the text must hold one character per byte, so reading keeps each byte
    // as a character.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString path = Write(QStringLiteral("all.bin"), all);
    const QString text = ReadFileText(path);
    ASSERT_EQ(text.size(), 256);

    const QString copy = PathOf(QStringLiteral("copy.bin"));
    WriteFileText(copy, text);
    // WriteFileText appends CR LF, so the copy is the input plus two bytes, and reading it back
    // gives the text plus "\r\n".
    EXPECT_EQ(Bytes(copy), all + "\r\n");
    EXPECT_EQ(ReadFileText(copy), text + QStringLiteral("\r\n"));

    // A missing file reads as an empty QString, but writing into a missing folder throws Error.
    EXPECT_EQ(ReadFileText(PathOf(QStringLiteral("missing"))), QString());
    EXPECT_THROW(WriteFileText(PathOf(QStringLiteral("no/such/folder/x")), text), Error);
}

TEST_F(FilesTest, ReadFileLinesAndLine) {
    const QString path = Write(QStringLiteral("lines.txt"), "eins\r\nzwei\rdrei\nvier\r\n");
    // By default only CR LF separates lines, so a lone CR or LF stays inside a line and the
    // trailing CR LF yields an empty last element. With "\n" as separator the CRs stay at the line
    // ends. A missing or an empty file gives an empty list, not one empty line.
    EXPECT_EQ(ReadFileLines(path), (QStringList{"eins", "zwei\rdrei\nvier", ""}));
    EXPECT_EQ(ReadFileLines(path, QStringLiteral("\n")), (QStringList{"eins\r", "zwei\rdrei", "vier\r", ""}));
    EXPECT_EQ(ReadFileLines(PathOf(QStringLiteral("missing"))), QStringList());
    EXPECT_EQ(ReadFileLines(Write(QStringLiteral("empty"), "")), QStringList());

    EXPECT_EQ(ReadFileLine(path, 1), QStringLiteral("eins"));
    EXPECT_EQ(ReadFileLine(path, 2), QStringLiteral("zwei"));
    EXPECT_EQ(ReadFileLine(path, 3), QStringLiteral("drei"));
    EXPECT_EQ(ReadFileLine(path, 4), QStringLiteral("vier"));
    EXPECT_EQ(ReadFileLine(path, 5), QString());
    EXPECT_EQ(ReadFileLine(path, 0), QString());
    EXPECT_EQ(ReadFileLine(PathOf(QStringLiteral("missing")), 1), QString());
}

TEST_F(FilesTest, CountFileLinesCountsLineEnds) {
    // Counts line ends, not lines: three CR LF give 3, a last line without one is not counted, and
    // an empty file gives -1. Below 1 MiB a bare CR counts nothing, while the same file with a
    // second argument of 2 gives 2.
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("3"), "a\r\nb\r\nc\r\n")), 3);
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("2"), "a\r\nb\r\nc")), 2);
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("0"), "")), -1);
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("cr"), "a\rb\r")), 0);
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("cr2"), "a\rb\r"), 2), 2);
    // Unlike ReadFileText, a missing file throws here.
    EXPECT_THROW(CountFileLines(PathOf(QStringLiteral("missing"))), Error);

    // From 1 MiB on the CR characters are counted block by block.
    QByteArray big;
    // 30 digits plus CR LF make 32 bytes a line, so the loop stops at exactly 32768 lines, 1 MiB,
    // which reaches the block-counting path.
    const QByteArray line = "123456789012345678901234567890\r\n";
    while (big.size() < 1024 * 1024)
        big += line;
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("big"), big)), big.size() / line.size());
    QByteArray bigCr = big;
    // Turning CR LF into CR shrinks each line to 31 bytes, 1015808 bytes in all, so 64 KiB of 'x'
    // keeps the file at or above 1 MiB. The count must then equal the number of CRs.
    bigCr.replace("\r\n", "\r").append(QByteArray(64 * 1024, 'x'));
    ASSERT_GE(bigCr.size(), 1024 * 1024);
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("bigcr"), bigCr)), bigCr.count('\r'));
    // Below 1 MiB the same lines ending in a bare CR count none.
    EXPECT_EQ(CountFileLines(Write(QStringLiteral("smallcr"), bigCr.left(1000))), 0);
}

TEST_F(FilesTest, CopyFileApi) {
    const QString source = Write(QStringLiteral("s.dat"), "neu");
    const QString target = Write(QStringLiteral("t.dat"), "alt");
    // With overwrite false, an existing target is left alone and false is returned; true replaces
    // the content. A missing source or target folder gives false rather than an exception.
    EXPECT_FALSE(CopyFileApi(source, target, false));
    EXPECT_EQ(Bytes(target), QByteArray("alt"));
    EXPECT_TRUE(CopyFileApi(source, target, true));
    EXPECT_EQ(Bytes(target), QByteArray("neu"));
    EXPECT_TRUE(CopyFileApi(source, PathOf(QStringLiteral("new.dat")), false));
    EXPECT_FALSE(CopyFileApi(PathOf(QStringLiteral("missing")), PathOf(QStringLiteral("x")), true));
    EXPECT_FALSE(CopyFileApi(source, PathOf(QStringLiteral("no/such/x")), true));
}

// A disk that fills up while a file is written: small files (which Qt would buffer and lose in the final
// flush) and large ones alike fail with the system's reason, and the file keeps its earlier content.
TEST_F(FilesTest, WritersOnAFullDiskFailWithTheSystemsReasonAndKeepTheOldFile) {
    // Target and source are written before the limit object exists, so only the writes under test
    // run under it. Both sizes are above the 4096-byte limit, so every write must fail.
    for (const int size : {6000, 200000}) {
        const QString target = Write(QStringLiteral("ziel.txt"), "alt");
        const QString source = Write(QStringLiteral("quelle.txt"), QByteArray(size, 'x'));
        const QString text(size, u'y');
        const testing::FileSizeLimit disk(4096);
        try {
            WriteFileText(target, text);
            ADD_FAILURE() << size << ": a failed write reported as success";
        } catch (const Error& failure) {
            // The description must carry the system's reason text, not only a generic failure.
            EXPECT_TRUE(failure.description().contains(testing::FileSizeLimit::Reason()))
                << size << ": " << failure.description().toStdString();
        }
        EXPECT_FALSE(CopyFileApi(source, target, true)) << size;
        EXPECT_FALSE(WriteAnsiFile(target, text)) << size;
        // After the three failing writers the target still holds its old three bytes.
        EXPECT_EQ(Bytes(target), QByteArray("alt")) << size;
    }
}

TEST(FileNames, FileNameWithoutExtRemovesOnlyTheLastExtension) {
    // Both '/' and '\' split the path whatever pathSep says, only the text after the last extSep
    // is dropped, and surrounding blanks are trimmed: " x.in " gives "x".
    const struct {
        const char* path;
        const char* pathSep;
        const char* extSep;
        const char* expected;
    } cases[] = {
        {"c:\\daten\\punkte.in.in", "\\", ".", "punkte.in"},
        {"c:\\daten\\data.index.in", "\\", ".", "data.index"},
        {"/home/user/data.index.in", "\\", ".", "data.index"},  // both separators split
        {"c:/daten\\mix/Punkte.TXT", "/", ".", "Punkte"},
        {"c:\\daten\\ohne", "\\", ".", "ohne"},
        {"c:\\daten\\ x.in ", "\\", ".", "x"},
        {"", "\\", ".", ""},
        {"punkte.in", "\\", ".", "punkte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameWithoutExt(QString::fromUtf8(c.path), QString::fromUtf8(c.pathSep),
                                     QString::fromUtf8(c.extSep)),
                  QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST(FileNames, NormalizeVBoxPathMapsOnlyTheSharePrefix) {
    // Only the d_drive share under the server spellings shown, in any letter case and with either
    // slash style, maps to "d:\". The e_drive share, plain paths and an empty string come back
    // unchanged.
    EXPECT_EQ(NormalizeVBoxPath(QStringLiteral("\\\\vboxsvr\\d_drive\\Daten\\Punkte.IN")),
              QStringLiteral("d:\\Daten\\Punkte.IN"));
    EXPECT_EQ(NormalizeVBoxPath(QStringLiteral("\\\\VBoxSrv\\D_Drive\\X")), QStringLiteral("d:\\X"));
    EXPECT_EQ(NormalizeVBoxPath(QStringLiteral("//vboxsvr/d_drive/Vermalto")),
              QStringLiteral("d:\\Vermalto"));
    EXPECT_EQ(NormalizeVBoxPath(QStringLiteral("/opt/Vermalto/Vermalto-Datenbanken/")),
              QStringLiteral("/opt/Vermalto/Vermalto-Datenbanken/"));
    EXPECT_EQ(NormalizeVBoxPath(QStringLiteral("\\\\vboxsvr\\e_drive\\X")),
              QStringLiteral("\\\\vboxsvr\\e_drive\\X"));
    EXPECT_EQ(NormalizeVBoxPath(QString()), QString());
}

TEST(FileNames, FixedTempFolderIsTheSystemTemporaryFolder) {
    const QByteArray saved = qgetenv("TMPDIR");
    QTemporaryDir own;
    qputenv("TMPDIR", QFile::encodeName(own.path()));
    // The result is the TMPDIR folder in QDir's cleaned form with one '/' appended.
    EXPECT_EQ(FixedTempFolder(), QDir(own.path()).path() + u'/');
    // A folder that does not exist yet is still named, so start-up can create it.
    qputenv("TMPDIR", QFile::encodeName(own.path() + QStringLiteral("/neu/")));
    EXPECT_EQ(FixedTempFolder(), QDir(own.path()).path() + QStringLiteral("/neu/"));
    qputenv("TMPDIR", saved);
    // An empty saved value is unset rather than left set to an empty string, so later tests see
    // the environment they started with.
    if (saved.isEmpty()) qunsetenv("TMPDIR");
    EXPECT_TRUE(FixedTempFolder().endsWith(u'/'));
    EXPECT_TRUE(DirExists(FixedTempFolder()));
}

// What may stand at the name of the user's temporary folder before the program starts.
enum class Planted {
    Nothing,
    OwnFolder,
    OwnReadableFolder,
    OwnOpenFolder,
    LinkToOwnFolder,
    File,
    ForeignFolder
};

struct TempFolderCase {
    const char* what;
    Planted planted;
    bool used;  // whether the name itself becomes the folder
};

// Only a missing name, the user's own private folder, or the user's own folder readable by others
// is used as is; the readable one is narrowed to 0700. A folder others can write to, a link, a
// file or another user's folder makes UserTempFolder choose another name, made of the planted name
// and '-'.
constexpr TempFolderCase kTempFolderCases[] = {
    {"nothing", Planted::Nothing, true},
    {"the user's folder of an earlier start", Planted::OwnFolder, true},
    {"the user's folder that others can read (narrowed)", Planted::OwnReadableFolder, true},
    {"the user's folder that others can write to", Planted::OwnOpenFolder, false},
    {"a link to a folder of the user's", Planted::LinkToOwnFolder, false},
    {"a file", Planted::File, false},
    {"another user's open folder", Planted::ForeignFolder, false},
};

class UserTempFolderTest : public ::testing::TestWithParam<TempFolderCase>, protected testing::TempFolder {};

// The folder is a real one of this user's with mode 0700.
void ExpectPrivate(const QString& folder) {
    // lstat, not stat, so a link to a folder fails the S_ISDIR check instead of passing through to
    // its target.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder.toStdString();
    EXPECT_EQ(st.st_uid, ::geteuid());
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so nothing beyond
    // owner read, write and execute may be set.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder.toStdString();
}

TEST_P(UserTempFolderTest, IsTheUsersOwnWhateverWasPlantedAtItsName) {
    const TempFolderCase& c = GetParam();
    // Giving a folder to another user needs chown, which only root may do here.
    if (c.planted == Planted::ForeignFolder && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const QString parent = Path() + u'/';
    // The name UserTempFolder is expected to use: the parent, "vermalto-" and the effective uid.
    const QString name = parent + QStringLiteral("vermalto-") + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(name);
    // Target of the planted link; it must still be empty afterwards, showing nothing was written
    // through the link.
    const QString target = PathOf(QStringLiteral("ziel"));
    ASSERT_TRUE(QDir().mkdir(target));
    switch (c.planted) {
        case Planted::Nothing:
            break;
        case Planted::OwnFolder:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            // A file in the folder of an earlier start; it must still be there afterwards, showing
            // the folder is reused, not recreated.
            Write(QStringLiteral("vermalto-%1/vermalto_hoehenindex_1.sqlite").arg(::geteuid()), "index");
            break;
        case Planted::OwnReadableFolder:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chmod(native.constData(), 0755), 0);
            break;
        case Planted::OwnOpenFolder:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chmod(native.constData(), 0777), 0);
            break;
        case Planted::LinkToOwnFolder:
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), native.constData()), 0);
            break;
        case Planted::File:
            Write(QStringLiteral("vermalto-%1").arg(::geteuid()), "fremd");
            break;
        case Planted::ForeignFolder:
            ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
            ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(native.constData(), 0777), 0);
            break;
    }

    const QString folder = UserTempFolder(parent);
    ASSERT_TRUE(folder.endsWith(u'/')) << c.what;
    // chopped(1) drops the trailing '/', because lstat on a path ending in '/' would follow a
    // link.
    ExpectPrivate(folder.chopped(1));
    if (c.used) {
        EXPECT_EQ(folder, name + u'/') << c.what;
    } else {
        EXPECT_TRUE(folder.startsWith(name + u'-')) << c.what << ": " << folder.toStdString();
        EXPECT_TRUE(QDir(target).isEmpty()) << c.what;
        // The planted object stays in place. isSymLink also accepts the case where exists(), which
        // follows links, does not see it.
        EXPECT_TRUE(QFileInfo(name).exists() || QFileInfo(name).isSymLink()) << c.what << ": left as it is";
    }
    if (c.planted == Planted::OwnFolder) {
        EXPECT_TRUE(QFile::exists(folder + "vermalto_hoehenindex_1.sqlite"));
    }
    // The next start of the same user finds the same folder.
    EXPECT_EQ(UserTempFolder(parent), folder) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Planted, UserTempFolderTest, ::testing::ValuesIn(kTempFolderCases));

TEST(FileNames, UserTempFolderInAMissingFolderFails) {
    QTemporaryDir own;
    // A missing parent makes UserTempFolder throw rather than create the parent.
    EXPECT_THROW(UserTempFolder(own.path() + QStringLiteral("/fehlt/")), Error);
}

TEST(Processes, ShellUndWarteStartsAnArgumentListWithoutShell) {
    ScriptedServices services;
    ServicesScope scope(services);
    const QString odd = QStringLiteral("a b; rm -rf x $(echo)");
    // Blanks, a semicolon and "$( )" would split or run under a shell; the recorded call must keep
    // the whole string as one argument.
    ShellUndWarte(QStringLiteral("/data/ondrel"), {odd}, QStringLiteral("/data"));
    ASSERT_EQ(services.processes.size(), 1u);
    EXPECT_EQ(services.processes[0].program, QStringLiteral("/data/ondrel"));
    EXPECT_EQ(services.processes[0].arguments, QStringList{odd});
    EXPECT_EQ(services.processes[0].workingFolder, QStringLiteral("/data"));

    // A handler reporting that the program did not start makes ShellUndWarte throw Error.
    services.processHandler = [](const ScriptedServices::ProcessCall&) { return ProcessResult{false, -1}; };
    EXPECT_THROW(ShellUndWarte(QStringLiteral("/missing/tool")), Error);
    // A program that ran and failed is not an error: the exit code is not read.
    services.processHandler = [](const ScriptedServices::ProcessCall&) { return ProcessResult{true, 3}; };
    EXPECT_NO_THROW(ShellUndWarte(QStringLiteral("/data/ondrel")));
}

TEST_F(FilesTest, DocumentsAndSystemText) {
    ScriptedServices services;
    ServicesScope scope(services);
    ShellOpenFile(QStringLiteral("/opt/Vermalto/VermaltoHilfe.htm"));
    // ShellOpenFile only records the path in services.documents here.
    EXPECT_EQ(services.documents, std::vector<QString>{QStringLiteral("/opt/Vermalto/VermaltoHilfe.htm")});

    // A missing document gives two quotes around nothing. For an existing one only the quoting is
    // checked, since the program found depends on the system.
    EXPECT_EQ(FindExecutableQuoted(PathOf(QStringLiteral("missing.htm"))), QStringLiteral("\"\""));
    const QString found = FindExecutableQuoted(Write(QStringLiteral("a.htm"), "<html/>"));
    EXPECT_TRUE(found.startsWith(u'"') && found.endsWith(u'"') && found.size() >= 2) << found.toStdString();

    const QString system = GetWindowsVersionText();
    // Only the suffix is checked, because the rest of the text depends on the machine.
    EXPECT_TRUE(system.endsWith(QStringLiteral(", 64-bit")) || system.endsWith(QStringLiteral(", 32-bit")));
}

}  // namespace
}  // namespace vermalto
