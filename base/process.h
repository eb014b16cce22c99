#pragma once
// A program started and waited for, as the services start one: directly, without a shell.

#include "base/services.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace vermalto {

// Starts `program` with `arguments` in `workingFolder` (the current folder when empty) and waits for its
// end, at most `timeoutMs` (kNoTimeLimit: without a limit); a program still running then is killed. Its
// standard output goes to this process's; of its error output the last line is kept (errorLine), so that
// a failure can be reported with the program's own reason.
ProcessResult RunProgramAndWait(const QString& program, const QStringList& arguments,
                                const QString& workingFolder, int timeoutMs = kNoTimeLimit);

// The last line of a program's error output that holds more than blanks, trimmed, decoded as UTF-8 and cut
// to a length a message can show; empty when there is none.
QString LastErrorLine(QByteArrayView output);

}  // namespace vermalto
