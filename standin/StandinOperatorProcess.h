#pragma once

#include <string>

#include <sys/types.h>

// Runs brisq-standin-operator as a child process on free loopback ports and stops it again.
class CStandinOperatorProcess {
public:
    CStandinOperatorProcess();
    ~CStandinOperatorProcess();
    CStandinOperatorProcess(const CStandinOperatorProcess&) = delete;
    CStandinOperatorProcess& operator=(const CStandinOperatorProcess&) = delete;

    // Starts the program and waits (at most waitMillis) for both ports; 0 on failure.
    int Start(const std::string& program, int sessionMode, int waitMillis = 10000);
    // SIGTERM, then waits for the child; 1 when it ended with exit code 0.
    int Stop();
    unsigned short AccountPort() const { return m_AccountPort; }
    unsigned short SupportPort() const { return m_SupportPort; }

private:
    pid_t m_Pid = -1;
    int m_Output = -1;
    unsigned short m_AccountPort = 0;
    unsigned short m_SupportPort = 0;
};
