#pragma once
// The scripted services' process call answered by really running the program (without a shell), for tests
// and benchmarks that need the real geoid tool but scripted messages.

#include "base/services.h"

#include <QProcess>

namespace vermalto::testing {

inline ProcessResult RunForReal(const ScriptedServices::ProcessCall& call) {
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(call.arguments);
    process.setWorkingDirectory(call.workingFolder);
    process.start();
    if (!process.waitForStarted(-1)) return {false, -1, false, process.errorString()};
    if (!process.waitForFinished(call.timeoutMs)) {
        process.kill();
        process.waitForFinished(-1);
        return ProcessResult::TimedOut();
    }
    if (process.exitStatus() != QProcess::NormalExit) return {true, -1};
    return {true, process.exitCode()};
}

}  // namespace vermalto::testing
