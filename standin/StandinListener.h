#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <netinet/in.h>

// The listening side that every TCP stand-in shares: accepts connections on its own thread and
// serves each on a thread of its own, then closes it. The threads of finished connections are
// joined as new connections come in, so a stand-in that runs for days keeps only the threads of
// the connections still open. Stop ends the accepting, shuts the open connections down and waits
// for their threads.
class CStandinListener {
public:
    // Serves one accepted connection; the listener closes it when this returns.
    using Serve = std::function<void(int fd)>;

    CStandinListener() = default;
    ~CStandinListener();
    CStandinListener(const CStandinListener&) = delete;
    CStandinListener& operator=(const CStandinListener&) = delete;

    // Listens on the address (port 0 takes a free port); 0 when it cannot or already listens.
    int Start(const sockaddr_in& address, int backlog, Serve serve);
    void Stop();
    bool IsListening() const { return m_listen >= 0; }
    unsigned short Port() const { return m_port; }
    // Set while the listener stops: long waits of the connections end on it.
    const std::atomic<bool>* StopFlag() const { return &m_stop; }
    bool IsStopping() const { return m_stop.load(); }
    int ConnectionCount() const { return m_connections.load(); }
    // Threads of connections not yet joined (those open, and finished ones not reaped yet).
    int ThreadCount();

private:
    void AcceptLoop();
    // Joins the threads of the connections that have ended.
    void ReapFinished();

    int m_listen = -1;
    unsigned short m_port = 0;
    Serve m_serve;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    // Threads whose connection has ended, to be joined by the accepting thread.
    std::vector<std::thread::id> m_finished;
    std::vector<int> m_openFds;
};

// Sends every byte on a socket (no SIGPIPE), retrying after signals; false when the peer is gone.
bool StandinSendAll(int fd, const char* data, size_t size);
