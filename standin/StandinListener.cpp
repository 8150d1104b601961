/*
 * Accepts connections on one thread, runs the serve function for each on a worker thread, and
 * joins workers once they are done. A worker closes its own socket and leaves its thread id in
 * m_finished; the accepting thread later finds the worker by that id and joins it. m_mutex guards
 * the lists of workers, finished ids and open sockets. Stop ends the accepting thread before it
 * touches the workers.
 */
#include "standin/StandinListener.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CStandinListener::~CStandinListener() {
    Stop();
}

int CStandinListener::Start(const sockaddr_in& address, int backlog, Serve serve) {
    if (m_listen >= 0) {
        return 0;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in bound = address;
    socklen_t length = sizeof(bound);
    // getsockname replaces the requested port with the bound one, so for port 0 m_port gets the
    // port the system chose.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, backlog) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        close(fd);
        return 0;
    }
    m_serve = std::move(serve);
    m_port = ntohs(bound.sin_port);
    m_listen = fd;
    m_stop = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return 1;
}

void CStandinListener::Stop() {
    if (m_listen < 0) {
        return;
    }
    m_stop = true;
    // With the accepting thread gone no worker can be added. The shutdown below then wakes workers
    // blocked on their sockets, and the joins run without m_mutex because a worker takes it as its
    // last step.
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.clear();
    }
    close(m_listen);
    m_listen = -1;
}

void CStandinListener::AcceptLoop() {
    while (!m_stop.load()) {
        ReapFinished();
        pollfd pfd{m_listen, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) {
            continue;
        }
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Held until the worker is in m_workers, so that even a very short connection cannot
        // report its end before it is listed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFds.push_back(fd);
        m_connections++;
        m_workers.emplace_back([this, fd] {
            m_serve(fd);
            // Closing and removing under one lock keeps Stop from shutting down a descriptor
            // number that the system has given out again.
            std::lock_guard<std::mutex> inner(m_mutex);
            shutdown(fd, SHUT_RDWR);
            close(fd);
            m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
            m_finished.push_back(std::this_thread::get_id());
        });
    }
}

void CStandinListener::ReapFinished() {
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finished.empty()) {
            return;
        }
        for (const std::thread::id& id : m_finished) {
            auto it = std::find_if(m_workers.begin(), m_workers.end(),
                                   [&](const std::thread& worker) { return worker.get_id() == id; });
            if (it != m_workers.end()) {
                // The gap is filled with the last worker; the order of m_workers carries no
                // meaning.
                ended.push_back(std::move(*it));
                *it = std::move(m_workers.back());
                m_workers.pop_back();
            }
        }
        m_finished.clear();
    }
    // Each has left its work; the join only waits for the thread's own end.
    for (auto& worker : ended) {
        worker.join();
    }
}

int CStandinListener::ThreadCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_workers.size());
}

bool StandinSendAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = send(fd, data + done, size - done, MSG_NOSIGNAL);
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
