/*
 * Finds, signals and waits for processes through /proc and pidfds. ReadProcessTable takes a
 * snapshot of ids, owners and executables; KillProcessesInFolder filters it by owner, name and
 * folder, passes each hit to SignalProcessChecked and then waits with WaitProcessGone. A snapshot
 * can be stale by the time a signal goes out, so the signalling step reads the executable again
 * while it holds a pidfd. Paths are compared in the form CanonicalProcessPath gives them.
 */
#include "platform/ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <dirent.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <unistd.h>

namespace {

const std::string kDeletedMark = " (deleted)";

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The length test leaves a name that is just ".exe" whole. Only the copied tail is lowered, so the
// result keeps its case: "Pay.EXE" gives "Pay" with ignoreCase 1 and stays "Pay.EXE" with 0.
std::string StripExe(const std::string& name, int ignoreCase) {
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        if (ignoreCase) {
            std::transform(tail.begin(), tail.end(), tail.begin(),
                           [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
        }
        if (tail == ".exe") {
            return name.substr(0, name.size() - 4);
        }
    }
    return name;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

int ListPids(std::vector<int>& pids) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), closedir);
    if (!dir) {
        return 0;
    }
    while (dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Process folders are the entries that are a number to the last character; for "self"
        // strtol stops at once and the entry is passed over.
        if (end != entry->d_name && *end == '\0' && pid > 0) {
            pids.push_back(static_cast<int>(pid));
        }
    }
    std::sort(pids.begin(), pids.end());
    return 1;
}

// Owns a descriptor for one scope; a negative value from a failed open is left alone.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

} // namespace

int WaitPidfd(int pidfd, int waitMs) {
    // One fixed deadline keeps interrupted polls from stretching the wait: with waitMs 500 and a
    // signal after 200 ms, the next poll gets about 300.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd p{pidfd, POLLIN, 0};
        // A pidfd turns readable when its process ends. The floor of 0 matters because poll takes
        // a negative time-out as "wait forever".
        const int rc = poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (rc > 0) {
            return 1;
        }
        if (rc == 0 || (rc < 0 && errno != EINTR)) {
            return 0;
        }
    }
}

std::string CanonicalProcessPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!path.empty() && realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

int ReadProcessUid(int pid, unsigned& uid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) == 0) {
            // The line lists the real, effective, saved and file system ids in that order; strtoul
            // skips the tab and stops after the first.
            uid = static_cast<unsigned>(std::strtoul(line.c_str() + 4, nullptr, 10));
            return 1;
        }
    }
    return 0;
}

int ReadProcessExePath(int pid, std::string& exePath) {
    exePath.clear();
    char buffer[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return 0;
    }
    // readlink writes no terminating zero, so the returned length has to bound the text.
    exePath.assign(buffer, static_cast<size_t>(length));
    if (exePath.size() > kDeletedMark.size() &&
        exePath.compare(exePath.size() - kDeletedMark.size(), kDeletedMark.size(), kDeletedMark) == 0) {
        exePath.resize(exePath.size() - kDeletedMark.size());
    }
    return 1;
}

int ReadProcessTable(std::vector<ProcessTableEntry>& entries) {
    std::vector<int> pids;
    if (!ListPids(pids)) {
        return 0;
    }
    for (int pid : pids) {
        ProcessTableEntry entry;
        entry.pid = pid;
        // A process can end between the listing and these reads, and kernel threads have no
        // executable; such ids are skipped without failing the whole table.
        if (!ReadProcessExePath(pid, entry.exePath) || !ReadProcessUid(pid, entry.uid)) {
            continue;
        }
        entry.exeName = FileNameOf(entry.exePath);
        entries.push_back(std::move(entry));
    }
    return 1;
}

int MatchProcessName(const std::string& exeName, const std::string& wanted, int ignoreCase) {
    if (exeName.empty() || wanted.empty()) {
        return 0;
    }
    std::string a = StripExe(exeName, ignoreCase);
    std::string b = StripExe(wanted, ignoreCase);
    if (ignoreCase) {
        a = LowerAscii(a);
        b = LowerAscii(b);
    }
    return a == b ? 1 : 0;
}

int SignalProcessChecked(int pid, int signalNumber, const std::string& expectedExe) {
    if (pid <= 0) {
        return 0;
    }
    // Opened before the executable is checked: the pidfd stays bound to this process, so a later
    // owner of the same id cannot receive the signal.
    FdCloser pidfd{pidfd_open(pid, 0)};
    if (pidfd.fd < 0) {
        return 0;
    }
    if (!expectedExe.empty()) {
        std::string exe;
        if (!ReadProcessExePath(pid, exe) || CanonicalProcessPath(exe) != CanonicalProcessPath(expectedExe)) {
            return 0;
        }
        // The pidfd still naming a live process proves the id was not reused while we looked.
        if (pidfd_send_signal(pidfd.fd, 0, nullptr, 0) != 0) {
            return 0;
        }
    }
    return pidfd_send_signal(pidfd.fd, signalNumber, nullptr, 0) == 0 ? 1 : 0;
}

int WaitProcessGone(int pid, int waitMs) {
    FdCloser pidfd{pidfd_open(pid, 0)};
    if (pidfd.fd < 0) {
        // ESRCH means that no such process exists, which counts as ended; after another error the
        // state is unknown and the answer is 0.
        return errno == ESRCH ? 1 : 0;
    }
    return WaitPidfd(pidfd.fd, waitMs);
}

int KillProcessesInFolder(const std::string& folder, const std::string& name, int waitMs, int& killed) {
    killed = 0;
    if (folder.empty() || name.empty()) {
        return 0;
    }
    const std::string wantedFolder = CanonicalProcessPath(folder);
    std::vector<ProcessTableEntry> entries;
    if (!ReadProcessTable(entries)) {
        return 0;
    }
    const int self = static_cast<int>(getpid());
    const unsigned user = static_cast<unsigned>(getuid());
    std::vector<int> signalled;
    for (const ProcessTableEntry& entry : entries) {
        if (entry.pid == self || entry.uid != user || !MatchProcessName(entry.exeName, name, 0)) {
            continue;
        }
        const size_t slash = entry.exePath.rfind('/');
        const std::string exeFolder = slash == std::string::npos ? "" : entry.exePath.substr(0, slash);
        // For a file directly under the root, such as "/a", the text before the slash is empty and
        // stands for "/".
        if (CanonicalProcessPath(exeFolder.empty() ? "/" : exeFolder) != wantedFolder) {
            continue;
        }
        // The snapshot's own path is the expected executable, so an id that has since passed to
        // another program is not signalled.
        if (SignalProcessChecked(entry.pid, SIGKILL, entry.exePath)) {
            signalled.push_back(entry.pid);
            ++killed;
        }
    }
    // The signals all go out before the first wait, so the processes end side by side. Each wait
    // has its own waitMs, and a process that outlasts it does not change the result.
    for (int pid : signalled) {
        WaitProcessGone(pid, waitMs);
    }
    return 1;
}
