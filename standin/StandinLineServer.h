#pragma once

#include "standin/StandinListener.h"

#include <atomic>
#include <functional>
#include <string>

// One connection of a line-based stand-in (FTP, SMTP): reads CRLF lines and writes replies, every
// wait bounded and ended when the server stops.
class CStandinLineConnection {
public:
    CStandinLineConnection(int fd, const std::atomic<bool>* stop) : m_fd(fd), m_stop(stop) {}

    // One line without its line end; false when the peer closed, the server stops or waitMillis ran out.
    bool ReadLine(std::string& line, int waitMillis = 60000);
    // Bytes up to and including the marker (e.g. "\r\n.\r\n"); false as ReadLine.
    bool ReadUntil(const std::string& marker, std::string& bytes, int waitMillis = 60000);
    bool Write(const std::string& bytes);
    // Waits until the peer closes or the server stops, at most waitMillis.
    void WaitClosed(int waitMillis);
    int Fd() const { return m_fd; }

private:
    bool Fill(int waitMillis);

    int m_fd;
    const std::atomic<bool>* m_stop;
    std::string m_pending;
};

// A TCP server on 127.0.0.1 that runs a session function on its own thread for each connection.
class CStandinLineServer {
public:
    using Session = std::function<void(CStandinLineConnection&)>;

    CStandinLineServer() = default;
    virtual ~CStandinLineServer();
    CStandinLineServer(const CStandinLineServer&) = delete;
    CStandinLineServer& operator=(const CStandinLineServer&) = delete;

    // port 0 takes a free port.
    int Start(Session session, unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_listener.Port(); }
    const std::atomic<bool>* StopFlag() const { return m_listener.StopFlag(); }
    int ConnectionCount() const { return m_listener.ConnectionCount(); }

private:
    Session m_session;
    CStandinListener m_listener;
};
