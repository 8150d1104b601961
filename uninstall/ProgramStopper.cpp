#include "uninstall/ProgramStopper.h"

#include "foundation/TextHelpers.h"

#include <csignal>

#include <unistd.h>

int GetProcessSnapshotList(std::vector<ProcessTableEntry>& list) {
    list.clear();
    return ReadProcessTable(list);
}

int TerminateProcessById(const ProcessTableEntry& process, int waitMs) {
    if (process.pid <= 0 || process.pid == static_cast<int>(getpid())) {
        return 0;
    }
    if (!SignalProcessChecked(process.pid, SIGTERM, process.exePath)) {
        // Already gone, or no longer that program.
        return WaitProcessGone(process.pid, 0);
    }
    if (WaitProcessGone(process.pid, waitMs)) {
        return 1;
    }
    SignalProcessChecked(process.pid, SIGKILL, process.exePath);
    return WaitProcessGone(process.pid, waitMs);
}

int StopInstalledPrograms(const std::vector<std::wstring>& names, const std::string& installFolder,
                          int waitMs, std::vector<int>* ended) {
    if (installFolder.size() < 2 || installFolder[0] != '/') {
        return 0;
    }
    std::string folder = CanonicalProcessPath(installFolder);
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::vector<ProcessTableEntry> snapshot;
    if (!GetProcessSnapshotList(snapshot)) {
        return 0;
    }
    const int self = static_cast<int>(getpid());
    const unsigned user = static_cast<unsigned>(getuid());
    for (const std::wstring& wide : names) {
        const std::string name = WideToUtf8(ToLowerText(wide));
        if (name.empty()) {
            continue;
        }
        for (const ProcessTableEntry& process : snapshot) {
            if (process.pid == self || process.uid != user || !MatchProcessName(process.exeName, name, 1)) {
                continue;
            }
            // The kernel gives the executable's path resolved, so a prefix test is exact.
            if (process.exePath.size() <= folder.size() + 1 ||
                process.exePath.compare(0, folder.size(), folder) != 0 ||
                process.exePath[folder.size()] != '/') {
                continue;
            }
            if (TerminateProcessById(process, waitMs) && ended != nullptr) {
                ended->push_back(process.pid);
            }
        }
    }
    return 1;
}
