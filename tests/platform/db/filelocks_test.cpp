#include "dbtest.h"

#include "platform/db/filelocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vermalto::db {
namespace {

// Another process that holds a file with flock until it is released.
class ForeignHolder {
  public:
    explicit ForeignHolder(const QString& path) {
        int ready[2];
        ::pipe(ready);
        ::pipe(release_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);  // so that the read below ends when the parent lets go
            const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
            ::flock(fd, LOCK_EX);
            char byte = 1;
            ::write(ready[1], &byte, 1);
            ::read(release_[0], &byte, 1);  // returns when the parent closes its end
            ::_exit(0);
        }
        char byte = 0;
        ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(release_[0]);
    }
    ~ForeignHolder() {
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
};

void Touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

TEST_F(DbTest, CleanUpDeletesOnlyUnheldFilesOfThePrefix) {
    const QString foreign = PathOf(QStringLiteral("tmp_dao_vermalto_01012024120000.mdb"));
    const QString leftover = PathOf(QStringLiteral("tmp_dao_vermalto_h_01012023120000.mdb"));
    const QString upper = PathOf(QStringLiteral("TMP_DAO_VERMALTO_ntv2_1.mdb"));
    const QString other = PathOf(QStringLiteral("tmp_dao_other.mdb"));
    const QString ours = PathOf(QStringLiteral("tmp_dao_vermalto_02012024120000.mdb"));
    for (const QString& path : {foreign, leftover, upper, other})
        Touch(path);
    Database::Create(ours).Close();  // closed, but this instance still holds it

    ForeignHolder holder(foreign);
    EXPECT_TRUE(IsFileHeld(foreign));
    EXPECT_TRUE(IsFileHeld(ours));
    EXPECT_FALSE(IsFileHeld(leftover));

    EXPECT_EQ(DeleteUnheldFiles(dir_.path(), QStringLiteral("tmp_dao_vermalto")), 2);
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_FALSE(QFileInfo::exists(upper));
    EXPECT_EQ(DeleteUnheldFiles(PathOf(QStringLiteral("fehlt")), QStringLiteral("tmp_dao_vermalto")), 0);
}

// A file whose name continues a held file's name belongs to it (the engine's journal, a work file): it
// stays while that file is held, and goes when that file is gone or no longer held.
TEST_F(DbTest, CleanUpKeepsTheFilesOfAHeldFile) {
    const QString held = PathOf(QStringLiteral("tmp_dao_vermalto_1.mdb"));
    const QString leftover = PathOf(QStringLiteral("tmp_dao_vermalto_2.mdb"));
    const QStringList kept = {held, held + QStringLiteral("-journal"), held + QStringLiteral(".part#")};
    const QStringList gone = {leftover, leftover + QStringLiteral("-journal"),
                              PathOf(QStringLiteral("tmp_dao_vermalto_3.mdb-journal"))};
    for (const QString& path : kept + gone)
        Touch(path);
    {
        ForeignHolder holder(held);
        EXPECT_EQ(DeleteUnheldFiles(dir_.path(), QStringLiteral("tmp_dao_vermalto")), 3);
        for (const QString& path : kept)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        for (const QString& path : gone)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    // Deleting a database file deletes its journal with it.
    DeleteDatabaseFile(held);
    EXPECT_FALSE(QFileInfo::exists(held + QStringLiteral("-journal")));
    EXPECT_EQ(DeleteUnheldFiles(dir_.path(), QStringLiteral("tmp_dao_vermalto")), 1);
}

TEST_F(DbTest, DeletingADatabaseFileRespectsItsHolders) {
    const QString foreign = PathOf(QStringLiteral("fremd.mdb"));
    Touch(foreign);
    {
        ForeignHolder holder(foreign);
        EXPECT_EQ(ErrorNumber([&] { DeleteDatabaseFile(foreign); }), 3045);
        EXPECT_TRUE(QFileInfo::exists(foreign));
    }
    EXPECT_NO_THROW(DeleteDatabaseFile(foreign));
    EXPECT_FALSE(QFileInfo::exists(foreign));
    EXPECT_NO_THROW(DeleteDatabaseFile(foreign));  // missing: nothing to do

    const QString own = PathOf(QStringLiteral("eigen.mdb"));
    Database database = Database::Create(own);
    EXPECT_EQ(ErrorNumber([&] { DeleteDatabaseFile(own); }), 3045);  // open in this process
    database.Close();
    DeleteDatabaseFile(own);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_NO_THROW(Database::Create(own));  // the name is free again
}

// A journal that cannot be deleted (here a folder of that name; in a shared folder another user's file)
// must never be left for the engine to take as the database's journal: the operation fails instead.
TEST_F(DbTest, AJournalThatCannotBeDeletedFailsTheOperation) {
    const QString path = PathOf(QStringLiteral("p.mdb"));
    const QString work = PathOf(QStringLiteral("p.$$$"));
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> operation;
        bool fileAfter;  // whether a file stays at `path`, held (the replacement moves its hold along)
    } cases[] = {
        {"creation", [] {}, [&] { Database::Create(path).Close(); }, false},
        {"deletion", [&] { Database::Create(path).Close(); }, [&] { DeleteDatabaseFile(path); }, false},
        {"replacement", [&] { Database::Create(work).Close(); }, [&] { ReplaceDatabaseFile(work, path); },
         true},
    };
    for (const auto& c : cases) {
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            c.prepare();
            const QString journal = path + QString::fromLatin1(suffix);
            ASSERT_TRUE(QDir().mkpath(journal + QStringLiteral("/darin")));
            EXPECT_EQ(ErrorNumber(c.operation), 75) << c.what << suffix;
            EXPECT_TRUE(QFileInfo(journal).isDir()) << c.what << suffix;
            EXPECT_EQ(DeleteUnheldFiles(dir_.path(), QStringLiteral("p.mdb")), 0) << c.what << suffix;
            EXPECT_EQ(QFileInfo::exists(path), c.fileAfter) << c.what << suffix;
            ASSERT_TRUE(QDir(journal).removeRecursively());
            DeleteDatabaseFile(path);
            DeleteDatabaseFile(work);
        }
    }
}

TEST_F(DbTest, ReplacingAFileMovesTheHoldAlong) {
    const QString path = PathOf(QStringLiteral("p.mdb"));
    const QString work = PathOf(QStringLiteral("p.$$$"));
    MakePointTable().Close();
    CompactDatabase(path, work);
    ReplaceDatabaseFile(work, path);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(IsFileHeld(path));
    EXPECT_EQ(DeleteUnheldFiles(dir_.path(), QStringLiteral("p")), 0);
    EXPECT_EQ(Database::Open(path).TableNames(), QStringList{QStringLiteral("Daten")});
}

}  // namespace
}  // namespace vermalto::db
