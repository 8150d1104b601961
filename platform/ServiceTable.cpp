/*
 * Keeps services as key store records and tracks their processes through pid files. Install writes
 * the program and its arguments, and Start reads them back, spawns the program and records its id.
 * The pid file is only a hint: QueryState reports a service as running when the recorded id still
 * belongs to the recorded executable. Start and Stop take a lock file per service before they look
 * at the state, so the state they act on cannot be changed by another Start or Stop meanwhile.
 */
#include "platform/ServiceTable.h"

#include "platform/KeyStore.h"
#include "platform/ProcessTable.h"
#include "platform/Spawn.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kServicesKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services";

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Serialises start, stop and removal of one service between threads and processes.
class CServiceLock {
public:
    // flock belongs to the open file description, and each object opens its own, so two threads of
    // one process exclude each other just as two processes do. The wait has no time-out: a Start
    // can block for as long as a Stop is still waiting for its process.
    explicit CServiceLock(const fs::path& path) {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CServiceLock() {
        if (m_fd >= 0) {
            // Closing the descriptor releases the lock; the lock file itself stays for the next
            // user.
            close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time.
    CServiceLock(const CServiceLock&) = delete;
    CServiceLock& operator=(const CServiceLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

CServiceTable::CServiceTable() : m_root(CKeyStore().Root()) {}

CServiceTable::CServiceTable(fs::path keyStoreRoot) : m_root(std::move(keyStoreRoot)) {}

// The name becomes both a key path component and a file name, so separators are refused, and the
// rule on the first character keeps out "." and "..". "pay-1.x" passes, ".pay" and "a/b" do not.
int CServiceTable::IsValidServiceName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') {
        return 0;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

std::string CServiceTable::KeyPath(const std::string& name) const {
    return std::string(kServicesKey) + "\\" + name;
}

fs::path CServiceTable::PidFolder() const {
    return m_root / "service-pids";
}

fs::path CServiceTable::PidFile(const std::string& name) const {
    // Lowered like the lock file's name, so spellings that differ only in ASCII case share one pid
    // file: "Pay" and "PAY" both give "pay.pid".
    return PidFolder() / (LowerAscii(name) + ".pid");
}

int CServiceTable::Install(const std::string& name, const std::string& program,
                           const std::vector<std::string>& arguments) {
    if (!IsValidServiceName(name)) {
        return 0;
    }
    const std::string resolved = ResolveProgramPath(program);
    if (resolved.empty()) {
        return 0;
    }
    std::error_code ec;
    // The record must not depend on the current folder, because a later Start or state check may
    // run from a different one.
    const std::string absolute = fs::absolute(resolved, ec).lexically_normal().string();
    if (ec) {
        return 0;
    }
    CKeyStore store(m_root);
    if (store.KeyExists(KeyPath(name))) {
        return 0;
    }
    std::vector<KeyStoreValue> values(2);
    values[0].name = "ImagePath";
    values[0].type = KEYSTORE_SZ;
    // A stored string is UTF-16, so its terminator is two zero bytes.
    values[0].data = CKeyStore::Utf8ToUtf16LE(absolute) + std::string(2, '\0');
    values[1].name = "Arguments";
    values[1].type = KEYSTORE_MULTI_SZ;
    for (const std::string& argument : arguments) {
        const std::string piece = CKeyStore::Utf8ToUtf16LE(argument);
        if (piece.empty()) {
            return 0; // an empty argument would end the stored list
        }
        values[1].data += piece + std::string(2, '\0');
    }
    // One more terminator closes the list. The arguments "-a" and "b" take 6 + 4 bytes, and this
    // makes 12; with no arguments the data is just these 2 bytes.
    values[1].data += std::string(2, '\0');
    if (!store.CreateKey(KeyPath(name))) {
        return 0;
    }
    if (!store.SetValues(KeyPath(name), values)) {
        // A key left without its values would make the next Install of this name fail at the
        // KeyExists test.
        store.DeleteKeyTree(KeyPath(name));
        return 0;
    }
    return 1;
}

int CServiceTable::IsInstalled(const std::string& name) {
    if (!IsValidServiceName(name)) {
        return 0;
    }
    std::string program;
    std::vector<std::string> arguments;
    return ReadRecord(name, program, arguments);
}

int CServiceTable::ReadRecord(const std::string& name, std::string& program,
                              std::vector<std::string>& arguments) {
    program.clear();
    arguments.clear();
    if (!IsValidServiceName(name)) {
        return 0;
    }
    CKeyStore store(m_root);
    // ImagePath decides whether a service counts as installed; a record without readable Arguments
    // is still valid and starts with none.
    if (!store.GetString(KeyPath(name), "ImagePath", program) || program.empty()) {
        program.clear();
        return 0;
    }
    if (!store.GetMultiString(KeyPath(name), "Arguments", arguments)) {
        arguments.clear();
    }
    return 1;
}

int CServiceTable::ReadPid(const std::string& name) const {
    std::ifstream in(PidFile(name));
    long pid = 0;
    // A missing file, text that is no number and a value outside the positive int range all read
    // as 0, meaning no recorded process.
    if (!(in >> pid) || pid <= 0 || pid > 0x7fffffffL) {
        return 0;
    }
    return static_cast<int>(pid);
}

// Takes no lock itself; Start and Stop call it while they hold theirs, whereas Query gives a
// momentary view.
int CServiceTable::QueryState(const std::string& name, int& state, int& pid) {
    state = kNotInstalled;
    pid = 0;
    std::string program;
    std::vector<std::string> arguments;
    if (!ReadRecord(name, program, arguments)) {
        return 1;
    }
    state = kStopped;
    const int recorded = ReadPid(name);
    std::string exe;
    // After a crash or a reboot the recorded id may belong to an unrelated program, which the path
    // comparison turns into kStopped. Both sides are made canonical because /proc shows the path
    // with links resolved, while the record may still contain them.
    if (recorded > 0 && ReadProcessExePath(recorded, exe) &&
        CanonicalProcessPath(exe) == CanonicalProcessPath(program)) {
        state = kRunning;
        pid = recorded;
    }
    return 1;
}

int CServiceTable::Query(const std::string& name, int& state, int& pid) {
    state = kNotInstalled;
    pid = 0;
    if (!IsValidServiceName(name)) {
        return 0;
    }
    return QueryState(name, state, pid);
}

int CServiceTable::Start(const std::string& name, int& error) {
    error = 0;
    if (!IsValidServiceName(name)) {
        error = EINVAL;
        return 0;
    }
    std::error_code ec;
    // The folder has to exist before the lock file can be created in it.
    fs::create_directories(PidFolder(), ec);
    chmod(PidFolder().c_str(), 0700);
    CServiceLock lock(PidFolder() / (LowerAscii(name) + ".lock"));
    int state = kNotInstalled;
    int pid = 0;
    // Read under the lock: of two simultaneous starts, the second finds the service running and
    // returns 1 without spawning another process.
    QueryState(name, state, pid);
    if (state == kNotInstalled) {
        error = ENOENT;
        return 0;
    }
    if (state == kRunning) {
        return 1;
    }
    std::string program;
    std::vector<std::string> arguments;
    ReadRecord(name, program, arguments);
    std::vector<std::string> argv;
    // The stored arguments begin at argv[1], so the program path is put in front as argv[0].
    argv.push_back(program);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string folder = fs::path(program).parent_path().string();
    if (!SpawnDetached(program, argv, folder, pid, error)) {
        return 0;
    }
    // The pid file appears whole or not at all.
    const fs::path target = PidFile(name);
    // The temporary file lies in the same folder as the target, since rename cannot cross file
    // systems.
    const fs::path temp = target.string() + ".tmp" + std::to_string(getpid());
    {
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string text = std::to_string(pid) + "\n";
        const bool written =
            fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) {
            close(fd);
        }
        if (!written || rename(temp.c_str(), target.c_str()) != 0) {
            error = errno != 0 ? errno : EIO;
            unlink(temp.c_str());
            // Without a pid file no later Stop could find the new process, so it is ended again
            // and the start fails as a whole.
            SignalProcessChecked(pid, SIGKILL, program);
            return 0;
        }
    }
    return 1;
}

int CServiceTable::Stop(const std::string& name, int waitMs) {
    if (!IsValidServiceName(name)) {
        return 0;
    }
    std::error_code ec;
    fs::create_directories(PidFolder(), ec);
    CServiceLock lock(PidFolder() / (LowerAscii(name) + ".lock"));
    int state = kNotInstalled;
    int pid = 0;
    QueryState(name, state, pid);
    if (state != kRunning) {
        return 0;
    }
    std::string program;
    std::vector<std::string> arguments;
    ReadRecord(name, program, arguments);
    if (!SignalProcessChecked(pid, SIGTERM, program)) {
        return 0;
    }
    if (!WaitProcessGone(pid, waitMs)) {
        // The executable is checked again before the harder signal. SIGKILL cannot be caught, so a
        // short fixed wait follows.
        SignalProcessChecked(pid, SIGKILL, program);
        WaitProcessGone(pid, 2000);
    }
    unlink(PidFile(name).c_str());
    return 1;
}

int CServiceTable::Uninstall(const std::string& name) {
    if (!IsInstalled(name)) {
        return 0;
    }
    // Called without holding the lock, because Stop takes it itself and would block on a second
    // descriptor. Its result is ignored: 0 is normal for a service that is not running.
    Stop(name, 5000);
    CKeyStore store(m_root);
    const int removed = store.DeleteKeyTree(KeyPath(name));
    // Stop returns early for a service that is not running and leaves a stale pid file behind;
    // this removes it.
    unlink(PidFile(name).c_str());
    return removed;
}
