#include "uninstall/ProgramStopper.h"

#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"

#include <algorithm>
#include <csignal>

#include <fcntl.h>
// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/stat.h>
#include <unistd.h>

namespace {

// More folder levels than any path can have.
const int kMaxFolderLevels = 4096;

struct PidfdCloser {
    int fd;
    ~PidfdCloser() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Whether the executable's folder is the expected folder or lies below it. The folder is opened
// from the path the kernel gives, one component at a time without following a link, and then
// compared, and each folder above it in turn, by device and inode.
bool ExecutableLiesIn(const std::string& exePath, const FolderIdentity& expected) {
    const size_t slash = exePath.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    CFolderHandle folder;
    FolderIdentity identity;
    if (OpenFolderNoFollow(exePath.substr(0, slash), folder, &identity) != kPathOpened) {
        return false;
    }
    for (int level = 0; level < kMaxFolderLevels; ++level) {
        if (identity == expected) {
            return true;
        }
        CFolderHandle above(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!above.IsOpen() || fstat(above.Get(), &info) != 0) {
            return false;
        }
        const FolderIdentity aboveIdentity{static_cast<uint64_t>(info.st_dev),
                                           static_cast<uint64_t>(info.st_ino)};
        if (aboveIdentity == identity) {
            // "/": nothing above.
            return false;
        }
        folder = std::move(above);
        identity = aboveIdentity;
    }
    return false;
}

// Ends one process of the snapshot when it still runs the same executable and that executable
// lies in the expected folder. Everything is read and signalled through one pidfd, so a process
// id reused meanwhile is left alone. 1 when the process was ended.
int EndProcessInFolder(const ProcessTableEntry& process, const FolderIdentity& expected, int waitMs) {
    PidfdCloser pidfd{pidfd_open(process.pid, 0)};
    if (pidfd.fd < 0) {
        return 0;
    }
    std::string exePath;
    if (!ReadProcessExePath(process.pid, exePath) || exePath != process.exePath ||
        !ExecutableLiesIn(exePath, expected)) {
        return 0;
    }
    // The pidfd still naming a live process proves that what was read above was that process.
    if (pidfd_send_signal(pidfd.fd, 0, nullptr, 0) != 0 ||
        pidfd_send_signal(pidfd.fd, SIGTERM, nullptr, 0) != 0) {
        return 0;
    }
    if (WaitPidfd(pidfd.fd, waitMs)) {
        return 1;
    }
    pidfd_send_signal(pidfd.fd, SIGKILL, nullptr, 0);
    return WaitPidfd(pidfd.fd, waitMs);
}

} // namespace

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
                          const FolderIdentity& expected, int waitMs, std::vector<int>* ended) {
    if (installFolder.size() < 2 || installFolder[0] != '/') {
        return kStopProgramsFailed;
    }
    std::string folder = installFolder;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The folder the check saw, reached again without a link; its path text is not resolved.
    CFolderHandle handle;
    FolderIdentity identity;
    if (OpenFolderNoFollow(folder, handle, &identity) != kPathOpened || !(identity == expected)) {
        return kStopProgramsFolderChanged;
    }
    std::vector<ProcessTableEntry> snapshot;
    if (!GetProcessSnapshotList(snapshot)) {
        return kStopProgramsFailed;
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
            if (EndProcessInFolder(process, expected, waitMs) && ended != nullptr) {
                ended->push_back(process.pid);
            }
        }
    }
    return kStopProgramsDone;
}
