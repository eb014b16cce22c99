#include "base/files.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/services.h"
#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vermalto {

namespace {

// Failure numbers and texts the program's messages show for file operations.
constexpr int kErrFileNotFound = 53;
constexpr int kErrPermissionDenied = 70;
constexpr int kErrPathFileAccess = 75;

Error FileFailure(const QFileDevice& file, const QString& path) {
    switch (file.error()) {
        case QFileDevice::PermissionsError:
            return Error::Engine(kErrPermissionDenied, QStringLiteral("Zugriff verweigert: ") + path);
        case QFileDevice::OpenError:
            if (!QFileInfo::exists(path))
                return Error::Engine(kErrFileNotFound, QStringLiteral("Datei nicht gefunden: ") + path);
            break;
        default:
            break;
    }
    return Error::Engine(kErrPathFileAccess, QStringLiteral("Fehler beim Zugriff auf Pfad/Datei: ") + path +
                                                 QStringLiteral(" (") + file.errorString() + u')');
}

bool IsPathSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// Position after the last path separator: at "/" and "\" for either of them, else at the given one.
qsizetype NameStart(QStringView path, QStringView separator) {
    if (separator.size() == 1 && IsPathSeparator(separator[0])) {
        for (qsizetype i = path.size(); i > 0; --i) {
            if (IsPathSeparator(path[i - 1])) return i;
        }
        return 0;
    }
    if (separator.isEmpty()) return 0;
    const qsizetype at = path.lastIndexOf(separator);
    return at < 0 ? 0 : at + separator.size();
}

// Status text for a failed open(2).
QString OpenFailureStatus(int error, const QString& path) {
    switch (error) {
        case ENOENT:
            return QFileInfo(path).absoluteDir().exists() ? QStringLiteral("ER:Nicht vorhanden")
                                                          : QStringLiteral("ER:Pfad nicht gefunden");
        case ENOTDIR:
            return QStringLiteral("ER:Pfad nicht gefunden");
        case EACCES:
        case EPERM:
            return QStringLiteral("ER:Zugriff verweigert");
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return QStringLiteral("ER:Pfad-/Dateinamensyntax nicht korrekt");
        default:
            return QStringLiteral("ER:Unbekannter Ein-/Ausgaberfehler");
    }
}

// True when another open handle holds a lock on the file: an flock() lock of any description, or a POSIX
// record lock of another process (the database engine's kind).
bool HeldElsewhere(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;  // the whole file
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

QString AttributeLetters(const struct stat& st, const QString& path) {
    const bool readOnly = (st.st_mode & S_IWUSR) == 0;
    const bool hidden = QFileInfo(path).fileName().startsWith(u'.');
    QString letters = QStringLiteral("ncA");
    letters += readOnly ? u'R' : u'r';
    letters += u's';
    letters += hidden ? u'H' : u'h';
    return letters;
}

}  // namespace

// --- Existence and state --------------------------------------------------------------------------------

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool DirExists(const QString& path) {
    QString p = path;
    while (p.size() > 1 && IsPathSeparator(p.back()))
        p.chop(1);
    if (p.isEmpty()) return false;
    return QFileInfo::exists(p);
}

QString DateiTest(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("ER:Pfad nicht gefunden");
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return OpenFailureStatus(errno, path);

    QString status;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        status = QStringLiteral("ER:Unbekannter Ein-/Ausgaberfehler");
    } else if (S_ISDIR(st.st_mode)) {
        status = QStringLiteral("ST:Ist Verzeichnis");
    } else if (HeldElsewhere(fd)) {
        status = QStringLiteral("ER:In Bearbeitung");
    } else {
        status = QStringLiteral("OK:") + AttributeLetters(st, path);
    }
    ::close(fd);
    return status;
}

// --- Reading and writing --------------------------------------------------------------------------------

QString ReadFileText(const QString& path) {
    if (!FileExists(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileFailure(file, path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileFailure(file, path);
    return FromAnsi(bytes);
}

QStringList ReadFileLines(const QString& path, const QString& separator) {
    const QString text = ReadFileText(path);
    if (text.isEmpty()) return {};
    return text.split(separator.isEmpty() ? QStringLiteral("\r\n") : separator);
}

QString ReadFileLine(const QString& path, int n) {
    const QString file = NormalizeVBoxPath(path);
    if (n < 1 || !FileExists(file)) return {};
    const QString text = ReadFileText(file);
    const QList<QStringView> lines = SplitLines(text);
    return n <= lines.size() ? lines[n - 1].toString() : QString();
}

bool OpenForWriting(QIODevice& file, QIODevice::OpenMode extra) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | extra);
}

bool WriteAll(QFileDevice& file, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

void WriteFileText(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!OpenForWriting(file)) throw FileFailure(file, path);
    const QByteArray bytes = ToAnsi(text + QStringLiteral("\r\n"));
    if (!WriteAll(file, bytes) || !file.commit()) {
        const Error failure = FileFailure(file, path);
        file.cancelWriting();
        throw failure;
    }
}

int CountFileLines(const QString& path, int mode) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileFailure(file, path);
    constexpr qint64 kWholeFileLimit = 1024 * 1024;
    if (mode == 1 || (mode == 0 && file.size() < kWholeFileLimit)) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) throw FileFailure(file, path);
        if (bytes.isEmpty()) return -1;
        return static_cast<int>(bytes.count("\r\n"));
    }
    // Large import files are counted block by block, never read whole.
    int count = 0;
    QByteArray block;
    block.resize(64 * 1024);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) throw FileFailure(file, path);
        if (got == 0) break;
        count += static_cast<int>(QByteArrayView(block.constData(), got).count('\r'));
    }
    return count;
}

bool CopyFileApi(const QString& source, const QString& target, bool overwrite) {
    if (!FileExists(source) || target.isEmpty()) return false;
    if (!overwrite && QFileInfo::exists(target)) return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(target);
    if (!OpenForWriting(out)) return false;
    QByteArray block;
    block.resize(1024 * 1024);
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) return false;  // the save file is discarded, the target stays as it was
        if (got == 0) break;
        if (!WriteAll(out, QByteArrayView(block.constData(), got))) return false;
    }
    return out.commit();
}

// --- Names and paths ------------------------------------------------------------------------------------

QString FileNameWithoutExt(const QString& path, QStringView pathSeparator, QStringView extSeparator) {
    const QString name = TrimBlanks(QStringView(path).sliced(NameStart(path, pathSeparator))).toString();
    if (extSeparator.isEmpty()) return name;
    const qsizetype dot = name.lastIndexOf(extSeparator);
    if (dot < 0) return name;
    return name.left(dot);
}

QString NormalizeVBoxPath(const QString& path) {
    // "\\vboxsvr\d_drive\" and "\\vboxsrv\d_drive\" with either separator.
    static const QString servers[] = {QStringLiteral("vboxsvr"), QStringLiteral("vboxsrv")};
    if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1])) return path;
    for (const QString& server : servers) {
        const QString share = server + u'?' + QStringLiteral("d_drive") + u'?';
        const qsizetype length = 2 + share.size();
        if (path.size() < length) continue;
        bool match = true;
        for (qsizetype i = 0; i < share.size() && match; ++i) {
            const QChar c = path[2 + i];
            match = share[i] == u'?' ? IsPathSeparator(c) : c.toLower() == share[i];
        }
        if (match) return QStringLiteral("d:\\") + path.mid(length);
    }
    return path;
}

QString FixedTempFolder() {
    // TMPDIR may name a folder that does not exist yet (start-up creates it); Qt's own lookup gives no folder
    // at all then.
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (tmpdir.isEmpty()) return QDir::tempPath() + u'/';
    return QDir::cleanPath(QDir(tmpdir).absolutePath()) + u'/';
}

namespace {

// Whether the folder at `path` is this user's own and no one else can enter it: a real folder (not a link)
// of the user with mode 0700. A folder of the user's that no one else could ever write to (such as 0755) is
// narrowed to 0700; one that others could write to may hold their files and is refused.
bool IsOwnPrivateFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (own && (st.st_mode & 07777) != 0700) own = (st.st_mode & 022) == 0 && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own;
}

}  // namespace

QString UserTempFolder(const QString& parent) {
    const QString name = QStringLiteral("vermalto-") + QString::number(::geteuid());
    const QByteArray primary = QFile::encodeName(parent + name);
    if ((::mkdir(primary.constData(), 0700) == 0 || errno == EEXIST) && IsOwnPrivateFolder(primary))
        return parent + name + u'/';
    // The name is taken by something that is not ours (another user's folder, a link, a file): a folder of
    // ours beside it made at an earlier start, so the height index still serves, or else a new one.
    const QStringList earlier = QDir(parent).entryList(
        {name + QStringLiteral("-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString& candidate : earlier)
        if (IsOwnPrivateFolder(QFile::encodeName(parent + candidate))) return parent + candidate + u'/';
    QByteArray fresh = primary + "-XXXXXX";
    if (::mkdtemp(fresh.data()) != nullptr && IsOwnPrivateFolder(fresh))
        return QFile::decodeName(fresh) + u'/';
    const int failure = errno;
    throw Error::Engine(kErrPathFileAccess, QStringLiteral("Der temporäre Ordner ") + parent + name +
                                                QStringLiteral(" kann nicht angelegt werden: ") +
                                                QString::fromLocal8Bit(std::strerror(failure)));
}

// --- Programs and documents -----------------------------------------------------------------------------

QString FindExecutableQuoted(const QString& documentPath) {
    // The desktop's opener stands for the program associated with the document's type.
    QString program;
    if (FileExists(documentPath)) program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return u'"' + program + u'"';
}

void ShellOpenFile(const QString& documentPath) {
    CurrentServices().OpenDocument(documentPath);
}

void ShellUndWarte(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    const ProcessResult result = CurrentServices().RunAndWait(program, arguments, workingFolder);
    if (!result.started)
        throw Error::Engine(kErrFileNotFound, QStringLiteral("Datei nicht gefunden: ") + program);
}

QString GetWindowsVersionText() {
    // The machine's own architecture, also for a 32-bit process on a 64-bit system.
    const bool wide = QSysInfo::currentCpuArchitecture().contains(u"64");
    return QSysInfo::prettyProductName() + (wide ? QStringLiteral(", 64-bit") : QStringLiteral(", 32-bit"));
}

}  // namespace vermalto
