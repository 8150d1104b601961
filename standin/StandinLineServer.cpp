/*
 * Buffers what a peer sends and hands it out as lines or as blocks ending in a marker, and runs a
 * session function on each accepted connection. ReadLine, ReadUntil and WaitClosed get their bytes
 * through Fill, which does the waiting and watches the listener's stop flag. Bytes that one read
 * leaves in m_pending are where the next one starts, so the two kinds of read can be mixed.
 */
#include "standin/StandinLineServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Returns true after the first recv that brings bytes, so callers loop until they have enough.
// waitMillis therefore bounds one wait for data, not a whole line.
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
        // Polls in slices of at most 100 ms to notice the stop flag: a wait of 250 ms becomes
        // about 100, 100 and 50.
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
        // Gives up once more than 1 MiB is pending without a line end.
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
    return StandinSendAll(m_fd, bytes.data(), bytes.size());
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
    if (m_listener.IsListening()) {
        return 0;
    }
    // Stored before the listener starts, because the connection threads read it.
    m_session = std::move(session);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return m_listener.Start(address, 16, [this](int fd) {
        CStandinLineConnection connection(fd, m_listener.StopFlag());
        m_session(connection);
    });
}

void CStandinLineServer::Stop() {
    m_listener.Stop();
}
