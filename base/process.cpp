#include "base/process.h"

#include <QProcess>

namespace vermalto {

namespace {

// Enough of the error output's end to hold its last line; the rest is dropped as it arrives.
constexpr qsizetype kErrorTailBytes = 4096;
// A longer line is cut: it goes into a message box.
constexpr qsizetype kErrorLineChars = 300;

void KeepTail(QByteArray& tail, const QByteArray& more) {
    tail += more;
    if (tail.size() > kErrorTailBytes) tail.remove(0, tail.size() - kErrorTailBytes);
}

}  // namespace

QString LastErrorLine(QByteArrayView output) {
    qsizetype end = output.size();
    while (end > 0) {
        qsizetype begin = end;
        while (begin > 0 && output[begin - 1] != '\n' && output[begin - 1] != '\r')
            --begin;
        const QString line = QString::fromUtf8(output.sliced(begin, end - begin)).trimmed();
        if (!line.isEmpty()) return line.left(kErrorLineChars);
        end = begin - 1;
    }
    return {};
}

ProcessResult RunProgramAndWait(const QString& program, const QStringList& arguments,
                                const QString& workingFolder, int timeoutMs) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QByteArray errorTail;
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [&] { KeepTail(errorTail, process.readAllStandardError()); });
    process.start();
    if (!process.waitForStarted(-1)) return {false, -1, false, process.errorString()};
    const int limit = timeoutMs < 0 ? -1 : timeoutMs;
    ProcessResult result{true, -1};
    if (!process.waitForFinished(limit) && process.state() != QProcess::NotRunning) {
        // Past its time limit: stop it for good, so that it writes nothing more.
        process.kill();
        process.waitForFinished(-1);
        result = ProcessResult::TimedOut();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    KeepTail(errorTail, process.readAllStandardError());
    result.errorLine = LastErrorLine(errorTail);
    return result;
}

}  // namespace vermalto
