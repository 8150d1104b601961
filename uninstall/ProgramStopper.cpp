#include "uninstall/ProgramStopper.h"

#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "uninstall/UnInstallHooks.h"

#include <algorithm>
#include <cerrno>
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

FolderIdentity IdentityOf(const struct stat& info) {
    return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// Whether the folder behind the handle is the expected folder or lies below it: the folder, and
// each folder above it in turn through "..", compared by device and inode.
bool FolderLiesIn(CFolderHandle folder, FolderIdentity identity, const FolderIdentity& expected) {
    for (int level = 0; level < kMaxFolderLevels; ++level) {
        if (identity == expected) {
            return true;
        }
        CFolderHandle above(openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!above.IsOpen() || fstat(above.Get(), &info) != 0) {
            return false;
        }
        if (IdentityOf(info) == identity) {
            // "/": nothing above.
            return false;
        }
        folder = std::move(above);
        identity = IdentityOf(info);
    }
    return false;
}

// Opens the folder part of an executable's path from "/", one component at a time without
// following a link; name receives the file name.
bool OpenExecutableFolder(const std::string& exePath, CFolderHandle& folder, FolderIdentity& identity,
                          std::string& name) {
    const size_t slash = exePath.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == exePath.size()) {
        return false;
    }
    name = exePath.substr(slash + 1);
    return OpenFolderNoFollow(exePath.substr(0, slash), folder, &identity) == kPathOpened;
}

// Whether the folder an executable's path leads to now lies in the expected folder. The path text
// alone proves nothing about the file; this only decides whether a program is worth naming.
bool PathLiesIn(const std::string& exePath, const FolderIdentity& expected) {
    CFolderHandle folder;
    FolderIdentity identity;
    std::string name;
    return OpenExecutableFolder(exePath, folder, identity, name) &&
           FolderLiesIn(std::move(folder), identity, expected);
}

enum EndResult {
    // Not a program of the installation, or no longer running.
    kEndNotOurs = 0,
    kEndEnded = 1,
    // Left running; the caller names it.
    kEndLeftRunning = 2,
};

// Ends one process of the snapshot when it is still the user's program of that name and its
// executable file lies in the expected folder. Everything is read while the process is held by a
// pidfd and signalled through it, so a process id reused meanwhile is judged as the process it now
// is. The executable is compared as a file: the entry of its name in the folder its path leads to
// must be the file the process runs, and that folder must lie in the expected one; the path text
// may name another folder by the time it is opened.
int EndProcessInFolder(const ProcessTableEntry& process, const std::string& wanted,
                       const FolderIdentity& expected, int waitMs, ProgramLeftRunning& left) {
    left = ProgramLeftRunning{process.pid, process.exePath, ProgramLeftRunning::kNotEnded};
    PidfdCloser pidfd{pidfd_open(process.pid, 0)};
    if (pidfd.fd < 0) {
        if (errno == ESRCH) {
            return kEndNotOurs;
        }
        return PathLiesIn(process.exePath, expected) ? kEndLeftRunning : kEndNotOurs;
    }
    std::string exePath;
    unsigned uid = 0;
    struct stat exe {};
    const std::string exeLink = "/proc/" + std::to_string(process.pid) + "/exe";
    if (!ReadProcessExePath(process.pid, exePath) || !ReadProcessUid(process.pid, uid) ||
        stat(exeLink.c_str(), &exe) != 0) {
        return kEndNotOurs;
    }
    // The pidfd still naming a live process proves that what was read above was that process.
    if (pidfd_send_signal(pidfd.fd, 0, nullptr, 0) != 0) {
        return kEndNotOurs;
    }
    const size_t slash = exePath.rfind('/');
    if (uid != static_cast<unsigned>(getuid()) || slash == std::string::npos ||
        !MatchProcessName(exePath.substr(slash + 1), wanted, 1)) {
        return kEndNotOurs;
    }
    left.exePath = exePath;
    if (GetUnInstallHooks().beforeProgramFolderOpen) {
        GetUnInstallHooks().beforeProgramFolderOpen(process.pid, exePath);
    }
    if (exe.st_nlink == 0) {
        // Deleted: no folder holds the file any more, and the path it had is only text.
        left.reason = ProgramLeftRunning::kExecutableDeleted;
        return PathLiesIn(exePath, expected) ? kEndLeftRunning : kEndNotOurs;
    }
    CFolderHandle folder;
    FolderIdentity identity;
    std::string name;
    struct stat entry {};
    if (!OpenExecutableFolder(exePath, folder, identity, name) ||
        fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) ||
        !(IdentityOf(entry) == IdentityOf(exe)) || !FolderLiesIn(std::move(folder), identity, expected)) {
        return kEndNotOurs;
    }
    if (pidfd_send_signal(pidfd.fd, SIGTERM, nullptr, 0) != 0) {
        return errno == ESRCH ? kEndEnded : kEndLeftRunning;
    }
    if (WaitPidfd(pidfd.fd, waitMs)) {
        return kEndEnded;
    }
    pidfd_send_signal(pidfd.fd, SIGKILL, nullptr, 0);
    return WaitPidfd(pidfd.fd, waitMs) ? kEndEnded : kEndLeftRunning;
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
                          const FolderIdentity& expected, int waitMs, std::vector<int>* ended,
                          std::vector<ProgramLeftRunning>* leftRunning) {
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
            ProgramLeftRunning left;
            const int result = EndProcessInFolder(process, name, expected, waitMs, left);
            if (result == kEndEnded && ended != nullptr) {
                ended->push_back(process.pid);
            } else if (result == kEndLeftRunning && leftRunning != nullptr) {
                leftRunning->push_back(left);
            }
        }
    }
    return kStopProgramsDone;
}
