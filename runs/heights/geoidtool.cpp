#include "runs/heights/geoidtool.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

namespace vermalto {

namespace {

const QString kTitel = QStringLiteral("Vermalto");
constexpr qsizetype kInputChunkBytes = qsizetype{1} << 20;
constexpr auto kLockPoll = std::chrono::milliseconds(50);

// Tries once to take the lock. True when this descriptor holds it now; `busy` tells whether another holds it,
// `error` why the lock cannot be had otherwise.
bool TryLock(int fd, bool& busy, int& error) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            busy = false;
            return true;
        }
        error = errno;
        if (error == EINTR) continue;
        busy = error == EWOULDBLOCK;
        return false;
    }
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A stored position text (UTF-8) as INPUT.USR takes it, in Windows-1252. A text that holds a line break
// would split the line and shift every later record's pairing, so it stands for no position.
void AppendPositionText(QByteArray& out, std::string_view text) {
    bool ascii = true;
    for (const char c : text) {
        if (c == '\r' || c == '\n') return;
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii)
        out.append(text.data(), static_cast<qsizetype>(text.size()));
    else
        out += ToAnsi(FromUtf8Text(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
}

// One OUTPUT.USR line as text (Windows-1252; the tool writes plain ASCII).
QString LineText(QByteArrayView line) {
    for (const char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) return FromAnsi(line);
    }
    return QString::fromUtf8(line);  // ASCII reads the same in every one of these encodings
}

// Removes the file (a link itself, not what it leads to). True when nothing is left at the path; otherwise
// the system's reason goes to `reason`.
bool RemoveIfPresent(const QString& path, QString* reason = nullptr) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
    if (reason) *reason = SystemReason(errno);
    return false;
}

// The cause of a failed run followed by the tool's own reason, the last line of its error output, when it
// wrote one: "<cause>: <line>".
QString WithToolReason(const QString& cause, const ProcessResult& result) {
    if (result.errorLine.isEmpty()) return cause;
    QString reason = result.errorLine;
    if (reason.endsWith(u'.')) reason.chop(1);  // the message goes on with "! Abbruch!"
    return cause + QStringLiteral(": ") + reason;
}

}  // namespace

bool IsPlainFileName(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    return !name.contains(u'/') && !name.contains(u'\\');
}

QString FindDataFile(const QString& folder, const QString& name) {
    if (!IsPlainFileName(name)) return {};
    const QString exact = folder + name;
    if (QFileInfo(exact).isFile()) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
    }
    return {};
}

// --- the lock -------------------------------------------------------------------------------------------

GeoidFolderLock::GeoidFolderLock(const QString& folder, ProgressDisplay& progress) {
    const QByteArray path = QFile::encodeName(folder + kGeoidLockFile);
    // A link put in the lock file's place is never followed: it could lead anywhere.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    int error = errno;
    if (fd_ < 0) fd_ = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // made by another user
    if (fd_ < 0) {
        struct stat entry {};
        const bool present = ::lstat(path.constData(), &entry) == 0;
        failure_ = {folder + kGeoidLockFile,
                    present ? QStringLiteral("geöffnet") : QStringLiteral("angelegt"), SystemReason(error)};
        return;
    }

    bool busy = false;
    if (TryLock(fd_, busy, error)) return;
    if (busy) {
        // Another instance runs its tool in this folder: wait for it, with the wait on the progress window.
        const bool loadedHere = progress.LoadedFormStatus() == nullptr;
        FormStatus& form = progress.LoadFormStatus();
        const QString caption = form.Label2.Caption();
        form.Label2.SetCaption(kGeoidLockWaitText);
        if (!form.Visible()) form.Show();
        form.BringToFront();
        bool held = false;
        while (!held && busy) {
            CurrentServices().DoEvents();
            std::this_thread::sleep_for(kLockPoll);
            held = TryLock(fd_, busy, error);
        }
        if (loadedHere) {
            progress.UnloadFormStatus();
        } else if (FormStatus* shown = progress.LoadedFormStatus()) {
            shown->Label2.SetCaption(caption);
        }
        if (held) return;
    }
    ::close(fd_);  // no lock to be had on this file system: treat as no lock file
    fd_ = -1;
    failure_ = {folder + kGeoidLockFile, QStringLiteral("gesperrt"), SystemReason(error)};
}

GeoidFolderLock::~GeoidFolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

// --- the grid copy --------------------------------------------------------------------------------------

bool WriteGeoidGridCopy(const QString& modelPath, const QString& target, bool onlyWhenDifferent,
                        FileStepFailure* failure) {
    const auto fail = [failure](const QString& path, const QString& action, const QFileDevice& file) {
        if (failure) *failure = {path, action, file.errorString()};
        return false;
    };
    QFile model(modelPath);
    if (!model.open(QIODevice::ReadOnly)) return fail(modelPath, QStringLiteral("gelesen"), model);
    QByteArray bytes = model.readAll();
    if (model.error() != QFileDevice::NoError) return fail(modelPath, QStringLiteral("gelesen"), model);
    bytes += "\r\n";

    if (onlyWhenDifferent) {
        QFile existing(target);
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() &&
            existing.readAll() == bytes)
            return true;
    }
    QSaveFile copy(target);
    const QString writing = QStringLiteral("geschrieben");
    if (!OpenForWriting(copy)) return fail(target, writing, copy);
    if (!WriteAll(copy, bytes)) {
        fail(target, writing, copy);
        copy.cancelWriting();
        return false;
    }
    return copy.commit() || fail(target, writing, copy);
}

QString FileStepText(const FileStepFailure& failure) {
    return QStringLiteral("Die Datei '") + failure.path + QStringLiteral("' kann nicht ") + failure.action +
           QStringLiteral(" werden: ") + failure.reason + u'.';
}

void SayGeoidFailure(SharedState& state, const QString& text, int icon) {
    if (state.geoidFailures.First(text)) CurrentServices().MsgBox(text, icon, kTitel);
}

QString PointFailureMessage(const db::Recordset& records, const std::exception& failure) {
    QString punkt;
    Attempt([&] { punkt = TrimBlanks(records.Field(u"Punkt").textOrEmpty()).toString(); });
    const auto* error = dynamic_cast<const Error*>(&failure);
    const QString what = error
                             ? QString::number(error->number()) + QStringLiteral(", ") + error->description()
                             : QStringLiteral("0, ") + QString::fromUtf8(failure.what());
    return QStringLiteral("Punkt ") + punkt + QStringLiteral(": err: ") + what + QStringLiteral(", Abbruch!");
}

double UndulationOfLine(QStringView line) {
    const QStringView trimmed = TrimBlanks(line);
    const qsizetype blank = trimmed.indexOf(u' ');
    const QStringView first = blank < 0 ? trimmed : trimmed.first(blank);
    if (!StartsWithNumber(first)) return kGeoidKeinWertZahl;
    try {
        return Val(first);
    } catch (const Error&) {
        return kGeoidKeinWertZahl;  // beyond the range of a double
    }
}

int GeoidToolTimeLimitMs(std::int32_t positions) {
    return 60'000 + (positions > 0 ? positions / 10 : 0);
}

// --- one run of the tool --------------------------------------------------------------------------------

GeoidToolRun::GeoidToolRun(SharedState& state)
    : state_(state), folder_(state.DatenVerzeichnis), lock_(folder_, state.progress) {}

GeoidToolRun::~GeoidToolRun() {
    try {
        lines_.reset();
        output_.reset();
        CurrentServices().DoEvents();
        RemoveIfPresent(folder_ + kInputUsr);
        RemoveIfPresent(folder_ + kOutputUsr);
        CurrentServices().DoEvents();
    } catch (...) {
        // Nothing more to clean up; the next run deletes what is left before it begins.
    }
}

GeoidToolRun::Outcome GeoidToolRun::Run(db::Recordset& records, QStringView latitudeField,
                                        QStringView longitudeField, const QString& toolName) {
    if (!lock_.Held()) return RefuseFile(lock_.Failure());
    // A stale exchange file must never pass for this run's: whatever cannot be deleted stops the run.
    for (const QString& name : {kInputUsr, kOutputUsr}) {
        QString reason;
        if (!RemoveIfPresent(folder_ + name, &reason))
            return RefuseFile({folder_ + name, QStringLiteral("gelöscht"), reason});
    }
    FileStepFailure inputFailure;
    if (!WriteInput(records, latitudeField, longitudeField, inputFailure)) {
        // A failure at a record has shown its own message.
        return inputFailure.path.isEmpty() ? Outcome::Failed : RefuseFile(inputFailure);
    }
    ZeigeFortschritt(state_.progress, 0, 0, 100, true, QStringLiteral(" berechne Geoidundulaion..."));

    const QString tool = FindDataFile(folder_, toolName);
    if (tool.isEmpty()) return Refuse(Outcome::NoTool, folder_ + toolName, QStringLiteral("fehlt"));
    FileStepFailure copyFailure;
    if (!RefreshGridCopy(copyFailure)) return RefuseFile(copyFailure);

    const int limit = GeoidToolTimeLimitMs(state_.ZeilenAnzahl);
    const ProcessResult result = CurrentServices().RunAndWait(QFileInfo(tool).absoluteFilePath(), {},
                                                              QDir(folder_).absolutePath(), limit);
    if (result.timedOut) {
        return Refuse(Outcome::Unusable, tool,
                      QStringLiteral("hat nicht innerhalb von ") + NumText(limit / 1000.0) +
                          QStringLiteral(" Sekunden geantwortet"),
                      result);
    }
    if (!result.started) {
        QString cause = QStringLiteral("kann nicht gestartet werden");
        if (!result.failure.isEmpty()) cause += QStringLiteral(": ") + result.failure;
        return Refuse(Outcome::NotStarted, tool, cause);
    }
    if (result.exitCode < 0) return Refuse(Outcome::Unusable, tool, QStringLiteral("ist abgestürzt"), result);
    if (result.exitCode > 0) {
        return Refuse(Outcome::Unusable, tool,
                      QStringLiteral("hat mit dem Fehlercode ") + QString::number(result.exitCode) +
                          QStringLiteral(" geendet"),
                      result);
    }

    const QString outputPath = folder_ + kOutputUsr;
    output_ = std::make_unique<QFile>(outputPath);
    if (!QFileInfo(outputPath).isFile() || !output_->open(QIODevice::ReadOnly)) {
        output_.reset();
        return Refuse(Outcome::NoOutput, tool,
                      QStringLiteral("hat keine Datei ") + kOutputUsr + QStringLiteral(" geschrieben"),
                      result);
    }
    lines_ = std::make_unique<ChunkedLineReader>(*output_);
    return Outcome::Output;
}

GeoidToolRun::Outcome GeoidToolRun::Refuse(Outcome outcome, const QString& tool, const QString& cause,
                                           const ProcessResult& ran) {
    SayGeoidFailure(state_,
                    QStringLiteral("Das Geoidprogramm '") + tool + QStringLiteral("' ") +
                        WithToolReason(cause, ran) + QStringLiteral("! Abbruch!"),
                    vbCritical);
    return outcome;
}

GeoidToolRun::Outcome GeoidToolRun::RefuseFile(const FileStepFailure& failure) {
    SayGeoidFailure(
        state_,
        FileStepText(failure) +
            QStringLiteral(" Das Geoidprogramm wird nicht gestartet, die Höhen lauten \"Fehler\"."),
        vbExclamation);
    return Outcome::Failed;
}

bool GeoidToolRun::WriteInput(db::Recordset& records, QStringView latitudeField, QStringView longitudeField,
                              FileStepFailure& failure) {
    QFile input(folder_ + kInputUsr);
    const auto fail = [&] {
        failure = {input.fileName(), QStringLiteral("geschrieben"), input.errorString()};
        return false;
    };
    // The file holds the user's positions: readable by the user only, whatever the umask. Unbuffered, so
    // that a write the system refuses shows with its reason.
    if (!input.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail();
    QByteArray buffer;
    buffer.reserve(kInputChunkBytes + 4096);
    try {
        const std::int32_t count = records.RecordCount();
        state_.ZeilenAnzahl = count;
        if (count > 0) records.MoveFirst();
        // The positions are read by a walk of the cursor that reads nothing else and writes nothing.
        db::TableWalk walk = records.Walk({latitudeField.toString(), longitudeField.toString()}, {});
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state_.progress, i, 0, count, true,
                             QStringLiteral(" Zeilen, Daten bereitstellen..."));
            if (!walk.Next()) throw Error::NoCurrentRecord();
            AppendPositionText(buffer, walk.Utf8(0));
            buffer += ' ';
            AppendPositionText(buffer, walk.Utf8(1));
            buffer += "\r\n";
            if (buffer.size() >= kInputChunkBytes) {
                if (!WriteAll(input, buffer)) return fail();
                buffer.clear();
            }
        }
    } catch (const std::exception& failure) {
        SayGeoidFailure(state_, PointFailureMessage(records, failure), vbCritical);
        return false;
    }
    return WriteAll(input, buffer) || fail();
}

bool GeoidToolRun::RefreshGridCopy(FileStepFailure& failure) {
    // Another instance may have put its own model under the same name since this one chose its model.
    if (state_.GeoidName.isEmpty() || state_.GeoidModellDatei.isEmpty()) return true;
    const QString model = FindDataFile(folder_, state_.GeoidModellDatei);
    if (model.isEmpty()) return true;  // only the copy made at the choice is left to use
    QString target = FindDataFile(folder_, state_.GeoidName);
    if (target.isEmpty()) target = folder_ + state_.GeoidName;
    return WriteGeoidGridCopy(model, target, true, &failure);
}

QString GeoidToolRun::NextLine() {
    QByteArrayView line;
    if (!lines_ || !lines_->Next(line)) return kGeoidKeinWert;
    return LineText(line);
}

// --- lines of a file ------------------------------------------------------------------------------------

void ChunkedLineReader::ReadChunk() {
    buffer_.remove(0, position_);
    scanned_ -= position_;
    position_ = 0;
    const qsizetype kept = buffer_.size();
    // A line longer than a chunk grows the buffer by doubling, not by one chunk at a time.
    if (buffer_.capacity() < kept + chunkBytes_) buffer_.reserve(std::max(kept + chunkBytes_, 2 * kept));
    buffer_.resize(kept + chunkBytes_);
    const qint64 got = device_.read(buffer_.data() + kept, chunkBytes_);
    buffer_.resize(kept + (got > 0 ? got : 0));
    if (got <= 0) atEnd_ = true;
}

bool ChunkedLineReader::Next(QByteArrayView& line) {
    for (;;) {
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        // The part of the line scanned before the last chunk came holds no line end.
        qsizetype end = std::max(position_, scanned_);
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        scanned_ = end;
        // A CR at the end of what was read may have its LF at the start of the next chunk.
        if (end < size && (data[end] == '\n' || end + 1 < size || atEnd_)) {
            line = QByteArrayView(data + position_, end - position_);
            position_ = end + 1;
            if (data[end] == '\r' && position_ < size && data[position_] == '\n') ++position_;
            return true;
        }
        if (atEnd_) {
            if (position_ == size) return false;
            line = QByteArrayView(data + position_, size - position_);  // a last line without a line end
            position_ = size;
            return true;
        }
        ReadChunk();
    }
}

}  // namespace vermalto
