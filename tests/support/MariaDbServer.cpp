/*
 * Runs a private MariaDB server for the test program. The first call of Shared constructs the
 * object, whose constructor calls Start: it finds the server program, has EnsureTemplate provide
 * an initialised data folder, copies that into a temporary folder, spawns the server there and
 * waits until its port accepts a connection. Problems are kept as text in m_failure instead of
 * being thrown. Stop, also called by the destructor, ends the process before it removes the
 * folder.
 */
#include "tests/support/MariaDbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The order of the candidates is the order of preference; an empty string means that none of them
// can be executed.
std::string FindProgram(const std::vector<std::string>& candidates) {
    for (const auto& c : candidates) {
        if (access(c.c_str(), X_OK) == 0) {
            return c;
        }
    }
    return std::string();
}

// Starts a program with an argument vector; its output goes to logPath. The child dies with us.
int SpawnProgram(const std::vector<std::string>& args, const std::string& logPath) {
    // The pointers refer to the strings in args. The array is built before fork, so the child only
    // has system calls left to make, which matters when the parent has other threads.
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Linux ties this signal to the thread that called fork, so the child is also killed when
        // that thread ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would send no signal. In that case the child
        // already has another parent, and it leaves at once.
        if (getppid() != parent) {
            _exit(127);
        }
        int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
        execv(argv[0], argv.data());
        // Reached only when execv failed; WaitFor then reports the status 127.
        _exit(127);
    }
    return pid;
}

// Waits at most timeout for the process to end; its exit status, or -1 when it still runs.
int WaitFor(int pid, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            // A process ended by a signal has no exit status and is reported as 128, so that it
            // cannot be mistaken for success. A result of 0 or more also means that the process
            // has been reaped.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        if (r < 0) {
            return 128;
        }
        // The time is checked after waitpid, so a timeout of zero still makes one check.
        if (std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Binds to port 0, for which the kernel picks an unused port, and reads the choice back. The
// socket is closed again, so the port is not reserved for the caller. Gives 0 when bind or
// getsockname fails.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

bool CanConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
}

std::string ReadTail(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the end of the log: of 2500 bytes, the last 2000 are returned. A file that cannot be
    // read gives an empty text.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// The initialised data folder that every server copies; made once per build folder.
std::filesystem::path EnsureTemplate(std::string& failure) {
    std::filesystem::path base = std::filesystem::path(BRISQ_BINARY_DIR) / "mariadb-template";
    std::filesystem::path ready = base / "READY";
    // The lock file lies beside the template folder, because that folder itself may be removed
    // below. Test programs that start together wait here, and the later ones find the finished
    // template.
    int lockFd = open((base.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0 || flock(lockFd, LOCK_EX) != 0) {
        failure = "cannot lock the MariaDB template";
        return {};
    }
    std::error_code ec;
    // Only the marker proves a complete template; a folder without it is left over from an
    // interrupted run and is made again.
    if (!std::filesystem::exists(ready, ec)) {
        std::filesystem::remove_all(base, ec);
        std::filesystem::path work = base.string() + ".work";
        std::filesystem::remove_all(work, ec);
        std::filesystem::create_directories(work / "data");
        std::string installer = FindProgram({"/usr/bin/mariadb-install-db", "/usr/bin/mysql_install_db"});
        if (installer.empty()) {
            failure = "mariadb-install-db not found (package mariadb-server)";
        } else {
            std::vector<std::string> args = {installer,
                                             "--no-defaults",
                                             "--datadir=" + (work / "data").string(),
                                             "--auth-root-authentication-method=normal",
                                             "--skip-test-db",
                                             "--skip-name-resolve",
                                             "--innodb-buffer-pool-size=16M",
                                             "--innodb-log-file-size=8M"};
            // The MariaDB programs do not run as root unless they are told to explicitly.
            if (geteuid() == 0) {
                args.push_back("--user=root");
            }
            std::string log = (work / "install.log").string();
            int pid = SpawnProgram(args, log);
            int status = WaitFor(pid, std::chrono::seconds(120));
            if (status != 0) {
                // A negative status means that the installer still runs after 120 seconds. It is
                // killed and reaped before its log is read and its work folder removed.
                if (status < 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
                failure = "mariadb-install-db failed: " + ReadTail(log);
            } else {
                // The data is built under another name and moved into place when complete, and the
                // marker is written last. An interruption at any point therefore leaves no folder
                // that passes for a finished template.
                std::filesystem::rename(work / "data", base, ec);
                std::ofstream(ready) << "ok\n";
            }
        }
        std::filesystem::remove_all(work, ec);
    }
    flock(lockFd, LOCK_UN);
    close(lockFd);
    return failure.empty() ? base : std::filesystem::path();
}

} // namespace

CMariaDbServer& CMariaDbServer::Shared() {
    // A function-local static is constructed once, even with several threads calling, and
    // destroyed at normal program exit, which stops the server.
    static CMariaDbServer server;
    return server;
}

CMariaDbServer::CMariaDbServer() {
    // Keeps the specific reason Start gave and fills in a general one only when there is none.
    if (!Start() && m_failure.empty()) {
        m_failure = "the MariaDB server did not start";
    }
}

CMariaDbServer::~CMariaDbServer() {
    Stop();
}

bool CMariaDbServer::Start() {
    std::string server = FindProgram({"/usr/sbin/mariadbd", "/usr/sbin/mysqld"});
    if (server.empty()) {
        m_failure = "mariadbd not found (package mariadb-server)";
        return false;
    }
    std::filesystem::path source = EnsureTemplate(m_failure);
    if (source.empty()) {
        return false;
    }
    char pattern[] = "/tmp/brisq-mariadb-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        m_failure = "mkdtemp failed";
        return false;
    }
    m_folder = pattern;
    std::error_code ec;
    std::filesystem::copy(source, m_folder / "data", std::filesystem::copy_options::recursive, ec);
    // The marker belongs to the template and is not part of the server's data.
    std::filesystem::remove(m_folder / "data" / "READY", ec);
    // The server runs this script while starting, so the test account exists without a separate
    // administrator login.
    std::ofstream(m_folder / "init.sql")
        << "CREATE USER IF NOT EXISTS '" << User() << "'@'127.0.0.1' IDENTIFIED BY '" << Password() << "';\n"
        << "GRANT ALL PRIVILEGES ON *.* TO '" << User() << "'@'127.0.0.1';\n";
    const std::filesystem::path data = m_folder / "data";
    // A few tries, in case another program takes the port between our look-up and the bind.
    for (int attempt = 0; attempt < 3; attempt++) {
        m_port = FreePort();
        std::vector<std::string> args = {server,
                                         "--no-defaults",
                                         "--datadir=" + data.string(),
                                         "--socket=" + (m_folder / "mysqld.sock").string(),
                                         "--pid-file=" + (m_folder / "mysqld.pid").string(),
                                         "--tmpdir=" + m_folder.string(),
                                         "--port=" + std::to_string(m_port),
                                         "--bind-address=127.0.0.1",
                                         "--skip-name-resolve",
                                         "--skip-log-bin",
                                         "--performance-schema=OFF",
                                         "--character-set-server=utf8mb4",
                                         "--innodb-buffer-pool-size=16M",
                                         "--innodb-log-file-size=8M",
                                         "--innodb-flush-log-at-trx-commit=0",
                                         "--init-file=" + (m_folder / "init.sql").string()};
        if (geteuid() == 0) {
            args.push_back("--user=root");
        }
        m_pid = SpawnProgram(args, (m_folder / "server.log").string());
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool up = false;
        while (std::chrono::steady_clock::now() < end) {
            // A zero timeout only asks whether the server has already ended, for example because
            // the port was taken, which saves waiting out the 60 seconds.
            if (WaitFor(m_pid, std::chrono::milliseconds(0)) >= 0) {
                break;
            }
            if (CanConnect(m_port)) {
                up = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (up) {
            return true;
        }
        Stop();
        m_failure = "mariadbd did not start: " + ReadTail(m_folder / "server.log");
    }
    return false;
}

void CMariaDbServer::Stop() {
    if (m_pid > 0) {
        // SIGTERM asks for an orderly shutdown; after 20 seconds the process is killed and reaped.
        kill(m_pid, SIGTERM);
        if (WaitFor(m_pid, std::chrono::seconds(20)) < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        // Resetting the process id here and the folder below makes a second call do nothing, so
        // the destructor may follow an explicit Stop.
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }
}
