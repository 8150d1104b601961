/*
 * Starts companion programs detached; StartUpdater builds the updater's path and arguments and
 * leaves the start itself to the starter it is given.
 */
#include "console/core/ProgramStarter.h"

#include "foundation/TextHelpers.h"
#include "platform/Spawn.h"

namespace {
const wchar_t* const kUpdaterProgram = L"BrisqPayUpdate.exe";
const char* const kUpdaterArgument = "BrisqPay";
} // namespace

int StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder) {
    const std::string resolved = ResolveProgramPath(program);
    if (resolved.empty())
        return 0;
    // The child must see the resolved path as its first argument, not the name asked for. An empty
    // vector stays empty.
    std::vector<std::string> vector = arguments;
    if (!vector.empty())
        vector[0] = resolved;
    int pid = 0;
    int error = 0;
    return SpawnDetached(resolved, vector, folder, pid, error);
}

int StartUpdater(const ProgramStarter& starter, const std::wstring& programFolder) {
    if (!starter)
        return 0;
    // Joined without a separator, hence the folder's closing slash.
    const std::string program = WideToUtf8(programFolder + kUpdaterProgram);
    return starter(program, {program, kUpdaterArgument}, WideToUtf8(programFolder));
}
