/*
 * Speaks the server side of FTP and keeps what it receives in memory. The line server runs Session
 * for a control connection; Session logs each command, tracks login, data address and restart
 * offset in local variables, and for STOR connects back to the client with OpenData and drains
 * that connection with ReadAll. A client has to log in, then send PORT before each STOR, with REST
 * in between if it resumes. The command log, files and folders are shared by all sessions and
 * guarded by m_mutex.
 */
#include "standin/StandinFtpServer.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads the data connection until the client closes it; false when the stand-in stops or it stalls.
bool ReadAll(int fd, const std::atomic<bool>* stop, std::string& bytes) {
    // Counts only time without data: 300 empty polls of 100 ms in a row give up, and readiness on
    // the socket starts the count again. An interrupted poll counts as an empty one.
    int idleMillis = 0;
    while (!stop->load() && idleMillis < 30000) {
        pollfd pfd{fd, POLLIN, 0};
        int rc = poll(&pfd, 1, 100);
        if (rc < 0 && errno != EINTR) {
            return false;
        }
        if (rc <= 0) {
            idleMillis += 100;
            continue;
        }
        idleMillis = 0;
        char buffer[65536];
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        // The closed connection is what marks the end of the file, so only this exit reports a
        // complete transfer.
        if (n == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return false;
}

} // namespace

CStandinFtpServer::~CStandinFtpServer() {
    Stop();
}

int CStandinFtpServer::Start(unsigned short port) {
    return m_server.Start([this](CStandinLineConnection& c) { Session(c); }, port);
}

void CStandinFtpServer::Stop() {
    m_server.Stop();
}

// Returns a copy made under the lock, so the caller can read it while sessions go on adding lines.
std::vector<std::string> CStandinFtpServer::Commands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

// bytes is left untouched when the path is unknown. The path must match the STOR argument exactly.
bool CStandinFtpServer::File(const std::string& path, std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        return false;
    }
    bytes = it->second;
    return true;
}

std::vector<std::string> CStandinFtpServer::Folders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folders;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int CStandinFtpServer::OpenData(const std::string& host, unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (dataFromOtherAddress.load()) {
        // The port stays 0 in this bind, so the system picks one; only the source address is
        // fixed, and that has to happen before connect.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Runs one control connection from greeting to QUIT or disconnect. Login state, data port and
// restart offset are locals, so they never carry over to another connection.
void CStandinFtpServer::Session(CStandinLineConnection& c) {
    const std::atomic<bool>* stop = m_server.StopFlag();
    if (stallGreeting.load()) {
        c.WaitClosed(60000);
        return;
    }
    int greeting = greetingCode.load();
    if (greeting != 220) {
        c.Write(std::to_string(greeting) + " Service not available, closing control connection.\r\n");
        c.WaitClosed(5000);
        return;
    }
    if (multiLineGreeting.load()) {
        // "220-" marks a line with more to follow; the reply ends at the line with "220" and a
        // space.
        c.Write("220-Welcome to the stand-in file server\r\n220-Uploads are kept in memory\r\n220 Ready\r\n");
    } else {
        c.Write("220 Ready\r\n");
    }
    bool userGiven = false;
    bool loggedIn = false;
    std::string givenUser;
    std::string dataHost;
    unsigned short dataPort = 0;
    unsigned long long restart = 0;
    std::string line;
    while (c.ReadLine(line)) {
        {
            // Logged before any check, so refused and unknown commands show up too. The inner
            // scope frees the lock before a reply is written.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back(line);
        }
        std::string verb = line.substr(0, line.find(' '));
        for (char& ch : verb) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        // Skips the one space after the verb and keeps the rest as it is: "STOR a b.txt" gives "a
        // b.txt", and a bare "QUIT" gives "".
        std::string argument = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
        if (verb == "QUIT") {
            c.Write("221 Goodbye.\r\n");
            return;
        }
        if (verb == "USER") {
            givenUser = argument;
            userGiven = true;
            // With this switch any user name logs in and PASS is not needed.
            if (loginWithoutPassword.load()) {
                loggedIn = true;
                c.Write("230 Login successful.\r\n");
            } else {
                c.Write("331 Please specify the password.\r\n");
            }
            continue;
        }
        if (verb == "PASS") {
            if (userGiven && givenUser == user && argument == password) {
                loggedIn = true;
                c.Write("230 Login successful.\r\n");
            } else {
                c.Write("530 Login incorrect.\r\n");
            }
            continue;
        }
        // Commands below this point need a login; QUIT, USER and PASS are handled above it.
        if (!loggedIn) {
            c.Write("530 Please login with USER and PASS.\r\n");
            continue;
        }
        if (verb == "TYPE") {
            c.Write("200 Switching to Binary mode.\r\n");
        } else if (verb == "PORT") {
            unsigned a[6] = {};
            if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &a[0], &a[1], &a[2], &a[3], &a[4],
                            &a[5]) != 6 ||
                a[0] != 127) {
                c.Write("500 Illegal PORT command.\r\n");
                continue;
            }
            dataHost = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
                       std::to_string(a[3]);
            dataPort = static_cast<unsigned short>(a[4] * 256 + a[5]);
            c.Write("200 PORT command successful.\r\n");
        } else if (verb == "REST") {
            // Applies to a later STOR. Text that is not a number gives 0, which means a plain
            // overwrite.
            restart = std::strtoull(argument.c_str(), nullptr, 10);
            c.Write("350 Restart position accepted (" + std::to_string(restart) + ").\r\n");
        } else if (verb == "STOR") {
            if (dataPort == 0) {
                c.Write("425 Use PORT first.\r\n");
                continue;
            }
            if (refuseDataConnection.load()) {
                c.Write("425 Failed to establish connection.\r\n");
                dataPort = 0;
                continue;
            }
            int fd = OpenData(dataHost, dataPort);
            // The address is used up even when connecting fails, so the next STOR needs a new
            // PORT.
            dataPort = 0;
            if (fd < 0) {
                c.Write("425 Failed to establish connection.\r\n");
                continue;
            }
            c.Write("150 Ok to send data.\r\n");
            std::string bytes;
            bool complete = ReadAll(fd, stop, bytes);
            close(fd);
            // The data is drained first and then dropped, so an aborted transfer leaves a file
            // stored earlier under this path unchanged.
            if (dataFromOtherAddress.load() || !complete) {
                c.Write("426 Connection closed; transfer aborted.\r\n");
                restart = 0;
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                std::string& stored = m_files[argument];
                // Resuming keeps the first restart bytes and replaces the rest: 10 stored bytes,
                // REST 4 and 3 new bytes leave 7. If less is stored than the offset, the gap is
                // filled with zero bytes.
                if (restart > 0) {
                    stored.resize(restart, '\0');
                    stored += bytes;
                } else {
                    stored = bytes;
                }
            }
            restart = 0;
            // The bytes are already stored here, so File() finds them although the client gets no
            // final reply.
            if (stallAfterStore.load()) {
                c.WaitClosed(60000);
                return;
            }
            c.Write("226 Transfer complete.\r\n");
        } else if (verb == "MKD") {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Repeated names are kept, so Folders() shows each MKD in order.
                m_folders.push_back(argument);
            }
            c.Write("257 \"" + argument + "\" created\r\n");
        } else {
            c.Write("502 Command not implemented.\r\n");
        }
    }
}
