/*
 * Wraps one IPv4 TCP socket and puts time limits on its waits. CreateSocket opens it non-blocking,
 * so that connecting, sending and receiving wait in PollFor, with limits stored as seconds plus
 * milliseconds. The receive and send limits also go onto the descriptor, so their setters need the
 * socket to exist first. Results are 1 for success and 0 for failure.
 */
#include "netclients/TCPNetWorkCtrl.h"

#include "foundation/TextHelpers.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int kInvalidSocket = -1;

int ToMillis(int seconds, int millis) {
    return seconds * 1000 + millis;
}

// 3250 ms becomes 3 s and 250000 microseconds, since tv_usec must stay below a million. Zero means
// no limit for these socket options, whereas PollFor given 0 returns at once.
int SetTimeOption(int fd, int option, int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt(fd, SOL_SOCKET, option, &tv, sizeof(tv)) == 0 ? 1 : 0;
}

// poll that resumes after signals with the time left.
int PollFor(int fd, short events, int milliseconds) {
    // A fixed deadline keeps signals from stretching the wait: one that comes 1000 ms into 3000
    // leaves 2000.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        pollfd pfd{fd, events, 0};
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        // poll takes a negative time as endless, so an expired deadline becomes 0.
        if (left < 0) {
            left = 0;
        }
        int rc = poll(&pfd, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc <= 0) {
            return rc; // 0 time-out, -1 failure
        }
        // This can be POLLERR or POLLHUP alone, so a positive result does not by itself mean that
        // the socket is ready.
        return pfd.revents;
    }
}

} // namespace

CTCPNetWorkCtrl::CTCPNetWorkCtrl() = default;

CTCPNetWorkCtrl::~CTCPNetWorkCtrl() = default;

void CTCPNetWorkCtrl::SetConnectTimeout(int milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    m_connectTimeoutSeconds = milliseconds / 1000;
    m_connectTimeoutMillis = milliseconds % 1000;
}

int CTCPNetWorkCtrl::SetRecvTimeout(int milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    m_recvTimeoutSeconds = milliseconds / 1000;
    m_recvTimeoutMillis = milliseconds % 1000;
    return SetTimeOption(m_socket, SO_RCVTIMEO, milliseconds);
}

int CTCPNetWorkCtrl::SetSendTimeout(int milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    m_sendTimeoutSeconds = milliseconds / 1000;
    m_sendTimeoutMillis = milliseconds % 1000;
    return SetTimeOption(m_socket, SO_SNDTIMEO, milliseconds);
}

int CTCPNetWorkCtrl::CreateSocket() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return 0;
    }
    // Both fields are set before SetBlocking because CloseSocket, called if that fails, acts only
    // when m_open is 1 and the descriptor is valid.
    m_socket = fd;
    m_open = 1;
    if (!SetBlocking(0)) {
        CloseSocket();
        return 0;
    }
    return 1;
}

// A second call finds -1 and closes nothing. m_open stays 1, so m_socket is what tells whether a
// descriptor is still held.
int CTCPNetWorkCtrl::CloseSocket() {
    if (m_open == 1 && m_socket != kInvalidSocket) {
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_socket = kInvalidSocket;
    }
    return 1;
}

int CTCPNetWorkCtrl::SetBlocking(int blocking) {
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0) {
        return 0;
    }
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(m_socket, F_SETFL, flags) == 0 ? 1 : 0;
}

int CTCPNetWorkCtrl::Connect(std::wstring ipText, unsigned short port) {
    if (ipText.size() > 15) {
        return 0;
    }
    std::string narrow = WideToNarrow(ipText);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, narrow.c_str(), &address.sin_addr) != 1) {
        return 0;
    }
    int flags = fcntl(m_socket, F_GETFL, 0);
    if (flags < 0) {
        return 0;
    }
    // The connection is always made without blocking so that the wait is bounded; the owner's
    // blocking mode comes back afterwards.
    bool wasBlocking = (flags & O_NONBLOCK) == 0;
    if (wasBlocking && fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) != 0) {
        return 0;
    }
    int result = 0;
    int rc = connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (rc == 0) {
        result = 1;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        // EINPROGRESS is the normal start of a non-blocking connect, and after EINTR the attempt
        // goes on as well, so both wait for the socket to become writable.
        int events = PollFor(m_socket, POLLOUT, ToMillis(m_connectTimeoutSeconds, m_connectTimeoutMillis));
        if (events > 0 && (events & POLLOUT)) {
            // A refused connection is also writable here: only a clear socket error counts.
            int error = 0;
            socklen_t length = sizeof(error);
            if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                result = 1;
            }
        }
    }
    if (wasBlocking) {
        fcntl(m_socket, F_SETFL, flags);
    }
    return result;
}

// Sends everything or returns 0, with the count in sent telling how far it got. A length of 0
// succeeds without a system call.
int CTCPNetWorkCtrl::Send(const void* data, int length, unsigned* sent) {
    if (sent) {
        *sent = 0;
    }
    if (length < 0 || (length > 0 && data == nullptr)) {
        return 0;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    const int waitMillis = ToMillis(m_sendTimeoutSeconds, m_sendTimeoutMillis);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    while (done < static_cast<size_t>(length)) {
        // A short send is normal: if 4096 of 10000 bytes go out, the next round starts at offset
        // 4096. MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE that
        // could end the process.
        ssize_t n = send(m_socket, bytes + done, static_cast<size_t>(length) - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            if (sent) {
                *sent = static_cast<unsigned>(done);
            }
            // Progress restarts the deadline, so the limit bounds a stall and not the whole
            // transfer.
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) {
                return 0;
            }
            // A time-out (0) does not fail here: the loop tries send once more and, if that would
            // still block, finds no time left.
            int events = PollFor(m_socket, POLLOUT, static_cast<int>(left));
            if (events < 0 || (events > 0 && (events & (POLLERR | POLLHUP | POLLNVAL)))) {
                return 0;
            }
            continue;
        }
        return 0;
    }
    return 1;
}

// Makes one read of whatever has arrived, up to size. For a size above 0, a result of 1 with a
// count of 0 means that the peer closed its side, so callers test the count too, as ExpectReply
// does.
int CTCPNetWorkCtrl::Receive(void* buffer, int size, unsigned* received) {
    if (size < 0 || (size > 0 && buffer == nullptr)) {
        return 0;
    }
    int events = PollFor(m_socket, POLLIN, ToMillis(m_recvTimeoutSeconds, m_recvTimeoutMillis));
    if (events <= 0) {
        return 0; // failure or time-out: the count stays as it was
    }
    for (;;) {
        ssize_t n = recv(m_socket, buffer, static_cast<size_t>(size), 0);
        if (n >= 0) {
            if (received) {
                *received = static_cast<unsigned>(n);
            }
            return 1;
        }
        if (errno == EINTR) {
            continue;
        }
        // A failed read clears the count, unlike the time-out above.
        if (received) {
            *received = 0;
        }
        return 0;
    }
}
