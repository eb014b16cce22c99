#pragma once
// The exchange with the geoid tool in the data folder: the files named in the quasigeoid catalogue, the
// exchange files INPUT.USR and OUTPUT.USR, the grid copy the tool reads, and the lock that keeps two running
// instances of the program that share one data folder from mixing these files.

#include "base/services.h"
#include "foundation/busy.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <exception>
#include <memory>

namespace vermalto {

// The exchange files; the tool opens exactly these names in its working folder.
inline const QString kInputUsr = QStringLiteral("INPUT.USR");
inline const QString kOutputUsr = QStringLiteral("OUTPUT.USR");
// The lock file in the data folder. It stays there: deleting a lock file would let two holders in at once.
inline const QString kGeoidLockFile = QStringLiteral("Vermalto-Geoid.lock");
// The tool's text for a position without an undulation.
inline const QString kGeoidKeinWert = QStringLiteral("999999.000");
// The undulation the tool writes for a position without a value, in metres.
inline constexpr double kGeoidKeinWertZahl = 999999.0;
// The label of the progress window while another instance holds the data folder's lock.
inline const QString kGeoidLockWaitText =
    QStringLiteral("Das Geoidprogramm wird von einem anderen Vermalto benutzt, bitte warten...");

// A step on a file of the data folder that failed: the file, what could not be done to it ("gelöscht",
// "angelegt", "geschrieben", ...), and the system's reason.
struct FileStepFailure {
    QString path;
    QString action;
    QString reason;
};

// "Die Datei '<path>' kann nicht <action> werden: <reason>."
QString FileStepText(const FileStepFailure& failure);

// Shows a failure of the geoid tool or of its files (title "Vermalto") unless the running command has
// already shown the same text (SharedState::geoidFailures): an import asks the tool twice.
void SayGeoidFailure(SharedState& state, const QString& text, int icon);

// True when the name is a bare file name: not empty, not "." or "..", and without "/" or "\".
bool IsPlainFileName(QStringView name);

// The path of the file a catalogue cell names in the data folder `folder` (ending in "/"): folder + name
// when such a file exists, otherwise the first file of the folder (in name order) whose name equals `name`
// ignoring case, as catalogues written on Windows may spell it. Empty when neither exists or the name is
// not a bare file name.
QString FindDataFile(const QString& folder, const QString& name);

// The lock of a data folder's geoid files: an flock on kGeoidLockFile, held from construction to
// destruction. While another process (or another handle of this one) holds it, the constructor waits,
// showing kGeoidLockWaitText on the progress window and giving the window system a turn every 50 ms; a
// progress window that it had to load for that is unloaded again once the lock is held. Held() is false
// only when the lock file could be neither opened nor created, or the file system refuses the lock;
// Failure() then says which and why.
class GeoidFolderLock {
  public:
    GeoidFolderLock(const QString& folder, ProgressDisplay& progress);
    ~GeoidFolderLock();
    GeoidFolderLock(const GeoidFolderLock&) = delete;
    GeoidFolderLock& operator=(const GeoidFolderLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    const FileStepFailure& Failure() const { return failure_; }

  private:
    int fd_ = -1;
    FileStepFailure failure_;
};

// Writes the grid copy for the tool: the model file's bytes followed by CR LF, replacing `target` in one
// step (a work file renamed over it), so that a tool never reads half a grid. With `onlyWhenDifferent` a
// copy that already holds exactly these bytes is left as it is. False when the model file cannot be read
// or the copy cannot be written; `target` then stays as it was, and `failure` (when given) names the file
// and the reason.
bool WriteGeoidGridCopy(const QString& modelPath, const QString& target, bool onlyWhenDifferent,
                        FileStepFailure* failure = nullptr);

// The message of a failure at the current record of a walk: "Punkt <point number>: err: <number>,
// <description>, Abbruch!".
QString PointFailureMessage(const db::Recordset& records, const std::exception& failure);

// The undulation of an OUTPUT.USR line, or of the trimmed line as stored: the leading number of its first
// blank-separated field; kGeoidKeinWertZahl (no value) when that field does not begin with a number or the
// number lies beyond the range of a double, so that such a line never passes for an undulation of 0.
double UndulationOfLine(QStringView line);

// The time limit of one run of the tool: 60 s plus 1 s per 10,000 positions, in milliseconds.
int GeoidToolTimeLimitMs(std::int32_t positions);

// Reads the lines of a file in large chunks: a line ends at CR LF, at a lone CR or at LF; a last line
// without a line end counts when it is not empty.
class ChunkedLineReader {
  public:
    explicit ChunkedLineReader(QIODevice& device, qsizetype chunkBytes = qsizetype{1} << 20)
        : device_(device), chunkBytes_(chunkBytes) {}
    // The next line without its line end, valid until the next call; false at the end of the file (also
    // when the file cannot be read any further).
    bool Next(QByteArrayView& line);

  private:
    void ReadChunk();

    QIODevice& device_;
    qsizetype chunkBytes_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    // Where the search for the current line's end goes on: a long line is scanned once, not from its start
    // again after every chunk.
    qsizetype scanned_ = 0;
    bool atEnd_ = false;
};

// One run of the geoid tool over the records of a recordset, under the data folder's lock: the old
// exchange files deleted, INPUT.USR written from the records (a new file readable by the user only: it
// holds the points' positions), the tool started with the data folder as its
// working folder, and OUTPUT.USR read back line by line. The destructor deletes both exchange files and
// releases the lock.
class GeoidToolRun {
  public:
    // Failed has shown one warning (exclamation icon, title "Vermalto") that names the file and the system's
    // reason: "Die Datei '<path>' kann nicht <gelöscht|angelegt|geöffnet|gesperrt|gelesen|geschrieben>
    // werden: <reason>. Das Geoidprogramm wird nicht gestartet, die Höhen lauten "Fehler"." (a failure at a
    // record shows its own message instead). Every other outcome but Output has shown one message that
    // names the tool and the cause:
    // "Das Geoidprogramm '<path>' " followed by "fehlt! Abbruch!", "kann nicht gestartet werden[: <the
    // system's reason>]! Abbruch!", "hat keine Datei OUTPUT.USR geschrieben[: <tool's reason>]! Abbruch!",
    // "ist abgestürzt[: <tool's reason>]! Abbruch!", "hat mit dem Fehlercode <code> geendet[: <tool's
    // reason>]! Abbruch!" or "hat nicht innerhalb von <seconds> Sekunden geantwortet[: <tool's reason>]!
    // Abbruch!", the tool's reason being the last line of its error output without a closing full stop;
    // critical icon, title "Vermalto". Each message goes through SayGeoidFailure: a command says it once.
    enum class Outcome {
        Output,      // the tool ran and OUTPUT.USR came back: read it with NextLine
        NoTool,      // the tool's program file is not in the data folder; it did not run
        NotStarted,  // the tool's program file could not be started
        NoOutput,    // the tool ran, but there is no OUTPUT.USR
        Unusable,    // the tool crashed, ended with an error code or outran its time limit (and was stopped):
                     // nothing it wrote counts
        Failed,      // a step before the tool failed (lock, an old exchange file, INPUT.USR, the grid copy);
                     // the tool did not run
    };

    // Waits for the data folder's lock.
    explicit GeoidToolRun(SharedState& state);
    ~GeoidToolRun();
    GeoidToolRun(const GeoidToolRun&) = delete;
    GeoidToolRun& operator=(const GeoidToolRun&) = delete;

    // Runs the tool `toolName` (a file of the data folder) over the positions of `records` (latitude and
    // longitude field, stored texts), one INPUT.USR line per record in the recordset's order, also for a
    // record without a position, so that line i always belongs to record i. Sets state.ZeilenAnzahl to the
    // record count and shows progress. A failure at a record is reported with its point number ("Punkt
    // <Punkt>: err: <number>, <description>, Abbruch!") and gives Failed.
    Outcome Run(db::Recordset& records, QStringView latitudeField, QStringView longitudeField,
                const QString& toolName);

    // The next OUTPUT.USR line with its line end removed (after Outcome::Output); the tool's no-value text
    // once the file has no more lines, so that a record without its own line gets no undulation.
    QString NextLine();

  private:
    // Shows the message of a failed run of the tool, with the tool's own reason when `ran` holds one, and
    // gives `outcome`.
    Outcome Refuse(Outcome outcome, const QString& tool, const QString& cause, const ProcessResult& ran = {});
    // Shows the warning of a file step that failed before the tool could run and gives Outcome::Failed.
    Outcome RefuseFile(const FileStepFailure& failure);
    // False after a failure: of the file (named in `failure`) or at a record (its message shown).
    bool WriteInput(db::Recordset& records, QStringView latitudeField, QStringView longitudeField,
                    FileStepFailure& failure);
    bool RefreshGridCopy(FileStepFailure& failure);

    SharedState& state_;
    QString folder_;
    GeoidFolderLock lock_;
    std::unique_ptr<QFile> output_;
    std::unique_ptr<ChunkedLineReader> lines_;
};

}  // namespace vermalto
