#pragma once

#include "standin/StandinChildProcess.h"

#include <string>
#include <vector>

// Runs brisq-standin-operator as a child process on free loopback ports and stops it again.
class CStandinOperatorProcess {
public:
    CStandinOperatorProcess();
    ~CStandinOperatorProcess();
    CStandinOperatorProcess(const CStandinOperatorProcess&) = delete;
    CStandinOperatorProcess& operator=(const CStandinOperatorProcess&) = delete;

    // Starts the program with all three ports free and waits (at most waitMillis) until they
    // listen; 0 on failure.
    int Start(const std::string& program, int sessionMode, int waitMillis = 10000);
    // The same with the program's arguments as given (after the program name).
    int Start(const std::string& program, const std::vector<std::string>& arguments, int waitMillis = 10000);
    // SIGTERM, then waits for the child; 1 when it ended with exit code 0.
    int Stop();
    unsigned short AccountPort() const { return m_AccountPort; }
    unsigned short SupportPort() const { return m_SupportPort; }
    unsigned short CloudPort() const { return m_CloudPort; }

private:
    CStandinChildProcess m_Child;
    unsigned short m_AccountPort = 0;
    unsigned short m_SupportPort = 0;
    unsigned short m_CloudPort = 0;
};
