#include "standin/StandinLineServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool CStandinLineConnection::Fill(int waitMillis) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    while (!m_stop->load()) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            return false;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        int rc = poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (rc < 0 && errno != EINTR) {
            return false;
        }
        if (rc <= 0) {
            continue;
        }
        char buffer[65536];
        ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        m_pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

bool CStandinLineConnection::ReadLine(std::string& line, int waitMillis) {
    size_t end;
    while ((end = m_pending.find('\n')) == std::string::npos) {
        if (m_pending.size() > 1 << 20 || !Fill(waitMillis)) {
            return false;
        }
    }
    line = m_pending.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    m_pending.erase(0, end + 1);
    return true;
}

bool CStandinLineConnection::ReadUntil(const std::string& marker, std::string& bytes, int waitMillis) {
    size_t end;
    while ((end = m_pending.find(marker)) == std::string::npos) {
        if (m_pending.size() > 64u << 20 || !Fill(waitMillis)) {
            return false;
        }
    }
    bytes = m_pending.substr(0, end + marker.size());
    m_pending.erase(0, end + marker.size());
    return true;
}

bool CStandinLineConnection::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CStandinLineConnection::WaitClosed(int waitMillis) {
    while (Fill(waitMillis)) {
        m_pending.clear();
    }
}

CStandinLineServer::~CStandinLineServer() {
    Stop();
}

int CStandinLineServer::Start(Session session, unsigned short port) {
    if (m_listen >= 0) {
        return 0;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return 0;
    }
    m_session = std::move(session);
    m_port = ntohs(address.sin_port);
    m_listen = fd;
    m_stop = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return 1;
}

void CStandinLineServer::Stop() {
    if (m_listen < 0) {
        return;
    }
    m_stop = true;
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_openFds) {
            shutdown(fd, SHUT_RDWR);
        }
        workers.swap(m_workers);
    }
    for (auto& worker : workers) {
        worker.join();
    }
    close(m_listen);
    m_listen = -1;
}

void CStandinLineServer::AcceptLoop() {
    while (!m_stop.load()) {
        pollfd pfd{m_listen, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0) {
            continue;
        }
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.push_back(fd);
        m_connections++;
        m_workers.emplace_back([this, fd] {
            CStandinLineConnection connection(fd, &m_stop);
            m_session(connection);
            std::lock_guard<std::mutex> inner(m_mutex);
            shutdown(fd, SHUT_RDWR);
            close(fd);
            m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
        });
    }
}
