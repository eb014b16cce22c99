#pragma once
// The scripted services' process call answered by really running the program (without a shell), for tests
// and benchmarks that need the real geoid tool but scripted messages.

#include "base/process.h"
#include "base/services.h"

namespace vermalto::testing {

inline ProcessResult RunForReal(const ScriptedServices::ProcessCall& call) {
    return RunProgramAndWait(call.program, call.arguments, call.workingFolder, call.timeoutMs);
}

}  // namespace vermalto::testing
