/*
 * Finds, lists, kills and starts processes, using the platform layer for the process table and for
 * spawning. The lookups each read a new copy of the table and compare names in UTF-8, so a result
 * describes the moment of the call. Killing first settles on a folder and a file name, then leaves
 * the matching to KillProcessesInFolder. Both starters fill a SpawnRequest and, once the child
 * runs, either wait for it or pass its pid to ReapChildInBackground.
 */
#include "foundation/ProcessHelpers.h"

#include "foundation/PathHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "platform/Spawn.h"

#include <cstdint>

namespace {

const int kKillWaitMs = 3000;

// Keeps the trailing slash: "/opt/app/run" gives "/opt/app/". A text without a slash gives an
// empty folder, which KillProcesses takes as the cue to use this program's own folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OwnProgramFolder() {
    std::wstring folder;
    std::wstring fileName;
    GetModulePath(nullptr, folder, fileName);
    return WideToUtf8(folder);
}

// Goes through intptr_t so that the integer has pointer width before the cast. The result is only
// a number in pointer form and must not be dereferenced.
HANDLE PidAsHandle(int pid) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid));
}

} // namespace

// Adds to ids without clearing it, so a caller who reuses the vector keeps the earlier results.
int FindProcessIds(std::wstring exeName, std::vector<DWORD>& ids) {
    if (exeName.empty()) {
        return 0;
    }
    std::vector<ProcessTableEntry> entries;
    if (!ReadProcessTable(entries)) {
        return 0;
    }
    const std::string wanted = WideToUtf8(exeName);
    for (const ProcessTableEntry& entry : entries) {
        if (MatchProcessName(entry.exeName, wanted, 0)) {
            ids.push_back(static_cast<DWORD>(entry.pid));
        }
    }
    return 1;
}

int ListProcessNames(std::vector<std::wstring>& names) {
    names.clear();
    std::vector<ProcessTableEntry> entries;
    if (!ReadProcessTable(entries)) {
        return 0;
    }
    for (const ProcessTableEntry& entry : entries) {
        names.push_back(Utf8ToWide(entry.exeName));
    }
    return 1;
}

int IsProcessRunning(std::wstring exeName, int& running) {
    // Set before the table is read, so a failed call leaves 0 and not a stale answer.
    running = 0;
    std::vector<ProcessTableEntry> entries;
    if (!ReadProcessTable(entries)) {
        return 0;
    }
    const std::string wanted = WideToUtf8(exeName);
    for (const ProcessTableEntry& entry : entries) {
        if (MatchProcessName(entry.exeName, wanted, 1)) {
            running = 1;
            break;
        }
    }
    return 1;
}

int KillProcesses(std::wstring exeName, UINT exitCode) {
    (void)exitCode;
    if (exeName.empty()) {
        return 0;
    }
    const std::string text = WideToUtf8(exeName);
    std::string folder = FolderOf(text);
    const std::string name = FileNameOf(text);
    // A path that ends in a slash, such as "/opt/app/", has a folder but no name and is refused
    // here.
    if (name.empty()) {
        return 0;
    }
    if (folder.empty()) {
        folder = OwnProgramFolder();
    }
    int killed = 0;
    // The count in killed is not passed on: the 1 returned below does not tell whether a process
    // matched.
    KillProcessesInFolder(folder, name, kKillWaitMs, killed);
    return 1;
}

int RunProcess(std::wstring programPath, std::wstring commandLine, int show, DWORD* processId,
               DWORD* threadId, HANDLE* process, HANDLE* thread, int wait, DWORD* exitCode) {
    (void)show;
    if (programPath.empty()) {
        return 0;
    }
    SpawnRequest request;
    request.program = WideToUtf8(programPath);
    request.arguments = SplitCommandLine(WideToUtf8(commandLine));
    int pid = 0;
    int error = 0;
    if (!SpawnProcess(request, pid, error)) {
        return 0;
    }
    if (processId) {
        *processId = static_cast<DWORD>(pid);
    }
    if (threadId) {
        *threadId = static_cast<DWORD>(pid);
    }
    if (process) {
        *process = PidAsHandle(pid);
    }
    if (thread) {
        *thread = PidAsHandle(pid);
    }
    // The exit code is written only on the waiting path; otherwise the caller's variable keeps its
    // old value.
    if (wait) {
        int code = 0;
        WaitChildProcess(pid, -1, code);
        if (exitCode) {
            *exitCode = static_cast<DWORD>(code);
        }
    } else {
        ReapChildInBackground(pid);
    }
    return 1;
}

int ShellExecuteWait(HWND owner, std::wstring file, std::wstring parameters, std::wstring folder, int show,
                     int wait) {
    (void)owner;
    (void)show;
    if (file.empty()) {
        return 0;
    }
    // The original handed "cmd" files their parameters as a shell command ("/C ..."); no command
    // shell is started here.
    if (file.compare(0, 3, L"cmd") == 0) {
        return 0;
    }
    SpawnRequest request;
    request.program = WideToUtf8(file);
    // The parameters hold only what follows the program name, so argv[0] is added here; in
    // RunProcess the command line brings its own first word.
    request.arguments.push_back(request.program);
    for (const std::string& argument : SplitCommandLine(WideToUtf8(parameters))) {
        request.arguments.push_back(argument);
    }
    request.workingFolder = WideToUtf8(folder.empty() ? GetFolderFromPath(file, L'/') : folder);
    int pid = 0;
    int error = 0;
    if (!SpawnProcess(request, pid, error)) {
        return 0;
    }
    // Only the value 1 waits here, while RunProcess waits on any nonzero value.
    if (wait == 1) {
        int code = 0;
        WaitChildProcess(pid, -1, code);
    } else {
        ReapChildInBackground(pid);
    }
    return 1;
}
