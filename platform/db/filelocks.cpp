#include "platform/db/filelocks.h"

#include "base/errors.h"
#include "platform/db/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vermalto::db {

namespace {

struct Hold {
    QString path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

// The holds of this process. Never destroyed: the descriptors close with the process.
std::vector<Hold>& Holds() {
    static auto* holds = new std::vector<Hold>;
    return *holds;
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool StatPath(const QString& path, struct stat& st) {
    return ::lstat(Native(path).constData(), &st) == 0;
}

bool SameFile(const Hold& hold, const struct stat& st) {
    return hold.device == st.st_dev && hold.inode == st.st_ino;
}

// Drops holds whose file is gone or was replaced behind our back.
void SweepHolds() {
    auto& holds = Holds();
    for (auto it = holds.begin(); it != holds.end();) {
        struct stat st {};
        if (StatPath(it->path, st) && SameFile(*it, st)) {
            ++it;
        } else {
            ::close(it->fd);
            it = holds.erase(it);
        }
    }
}

bool HeldHere(const struct stat& st) {
    for (const Hold& hold : Holds())
        if (SameFile(hold, st)) return true;
    return false;
}

void DropHolds(const struct stat& st) {
    auto& holds = Holds();
    for (auto it = holds.begin(); it != holds.end();) {
        if (SameFile(*it, st)) {
            ::close(it->fd);
            it = holds.erase(it);
        } else {
            ++it;
        }
    }
}

// Asks the system whether some other open file description holds the file. Never used on a file that this
// process's engine has open: closing the probe would drop the engine's own byte-range locks.
bool ProbeHeld(const QString& path) {
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

Error InUse(const QString& path) {
    return Error::Engine(3045, QStringLiteral("Die Datei '%1' wird bereits verwendet.").arg(path));
}

Error AccessError(const QString& path, int error) {
    return Error::Engine(75,
                         QStringLiteral("Pfad/Datei-Zugriffsfehler '%1': %2").arg(path, SystemText(error)));
}

// Locks the file open at `fd`, which was opened under `absolute`, and keeps the hold; closes `fd` and fails
// when another process holds it or the name no longer leads to it.
void KeepHold(int fd, const QString& absolute, const QString& path) {
    struct stat own {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &own) != 0 || !StatPath(absolute, named) ||
        own.st_dev != named.st_dev || own.st_ino != named.st_ino) {
        // Someone removed or replaced the file between its opening and the lock.
        ::close(fd);
        throw InUse(path);
    }
    Holds().push_back(Hold{absolute, fd, own.st_dev, own.st_ino});
}

// The journal files that the engine may make beside a database file: a rollback journal, or a write-ahead
// log with its index.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

void CreateHeldFile(const QString& path) {
    SweepHolds();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const int fd = ::open(Native(absolute).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw Error::Engine(3204, QStringLiteral("Die Datenbank '%1' ist bereits vorhanden.").arg(path));
        throw AccessError(path, errno);
    }
    KeepHold(fd, absolute, path);
}

void HoldFile(const QString& path) {
    SweepHolds();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat named {};
    if (!StatPath(absolute, named)) throw AccessError(path, ENOENT);
    if (!S_ISREG(named.st_mode)) throw AccessError(path, EINVAL);
    if (HeldHere(named)) return;
    // A second descriptor of a file the engine has open would drop the engine's byte-range locks when it
    // closes.
    if (detail::IsOpenInEngine(absolute)) throw InUse(path);
    const int fd = ::open(Native(absolute).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw AccessError(path, errno);
    KeepHold(fd, absolute, path);
}

bool IsFileHeld(const QString& path) {
    struct stat st {};
    if (!StatPath(path, st)) return false;
    if (HeldHere(st) || detail::IsOpenInEngine(path)) return true;
    return ProbeHeld(path);
}

void DeleteDatabaseFile(const QString& path) {
    struct stat st {};
    if (!StatPath(path, st)) {
        DeleteJournalFiles(path);
        return;
    }
    if (detail::IsOpenInEngine(path)) throw InUse(path);
    if (!HeldHere(st) && ProbeHeld(path)) throw InUse(path);
    if (::unlink(Native(path).constData()) != 0) throw AccessError(path, errno);
    DropHolds(st);
    DeleteJournalFiles(path);
}

void DeleteJournalFiles(const QString& path) {
    const QByteArray native = Native(path);
    for (const char* suffix : kJournalSuffixes) {
        const QByteArray journal = native + suffix;
        // A journal that stays would be played back into the database or take its writes.
        if (::unlink(journal.constData()) != 0 && errno != ENOENT)
            throw AccessError(QFile::decodeName(journal), errno);
    }
}

void ReplaceDatabaseFile(const QString& from, const QString& to) {
    if (detail::IsOpenInEngine(to)) throw InUse(to);
    struct stat moving {};
    struct stat replaced {};
    const bool hadTarget = StatPath(to, replaced);
    if (!StatPath(from, moving)) throw AccessError(from, ENOENT);
    if (::rename(Native(from).constData(), Native(to).constData()) != 0) throw AccessError(to, errno);
    if (hadTarget) DropHolds(replaced);
    const QString absolute = QFileInfo(to).absoluteFilePath();
    for (Hold& hold : Holds())
        if (SameFile(hold, moving)) hold.path = absolute;
    // A journal left beside the old file would be taken for the new file's.
    DeleteJournalFiles(to);
}

int DeleteUnheldFiles(const QString& folder, const QString& namePrefix) {
    SweepHolds();
    const QDir dir(folder);
    if (!dir.exists()) return 0;
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        if (name.startsWith(namePrefix, Qt::CaseInsensitive)) names << name;
    // Whether some process holds a file, asked once per file.
    QHash<QString, bool> held;
    const auto isHeld = [&](const QString& name) {
        const auto it = held.constFind(name);
        return it != held.cend() ? *it : *held.insert(name, IsFileHeld(dir.absoluteFilePath(name)));
    };
    // A file belongs to a held file when its name begins with the held file's whole name.
    const auto belongsToHeld = [&](const QString& name) {
        for (const QString& owner : names)
            if (owner.size() < name.size() && name.startsWith(owner) && isHeld(owner)) return true;
        return false;
    };
    int deleted = 0;
    for (const QString& name : names) {
        if (belongsToHeld(name)) continue;
        const QString path = dir.absoluteFilePath(name);
        struct stat named {};
        if (!StatPath(path, named) || !S_ISREG(named.st_mode)) continue;
        if (HeldHere(named) || detail::IsOpenInEngine(path)) continue;
        const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat opened {};
        // Delete under our own lock, and only the file we locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            ::unlink(Native(path).constData()) == 0) {
            ++deleted;
            held.insert(name, false);
        }
        ::close(fd);
    }
    return deleted;
}

}  // namespace vermalto::db
