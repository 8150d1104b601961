#pragma once

#include "standin/StandinChildProcess.h"

#include <string>

// Runs brisq-standin-http as a file and picture server over a folder, as a child process on a free
// loopback port, and stops it again.
class CStandinHttpProcess {
public:
    CStandinHttpProcess() = default;
    ~CStandinHttpProcess();
    CStandinHttpProcess(const CStandinHttpProcess&) = delete;
    CStandinHttpProcess& operator=(const CStandinHttpProcess&) = delete;

    // Serves the files under root (over TLS when a certificate and key are given); waits (at most
    // waitMillis) until it listens. 0 on failure.
    int StartFiles(const std::string& program, const std::string& root, int waitMillis = 10000,
                   const std::string& certificate = "", const std::string& key = "");
    // SIGTERM, then waits for the child; 1 when it ended with exit code 0.
    int Stop();
    unsigned short Port() const { return m_Port; }

private:
    CStandinChildProcess m_Child;
    unsigned short m_Port = 0;
};
