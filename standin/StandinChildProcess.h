#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// A stand-in program run as a child process for a test or a trial: started with an argument
// vector (never a shell) and its standard output on a pipe, read until the program has said what
// it serves, and stopped again.
class CStandinChildProcess {
public:
    CStandinChildProcess() = default;
    ~CStandinChildProcess();
    CStandinChildProcess(const CStandinChildProcess&) = delete;
    CStandinChildProcess& operator=(const CStandinChildProcess&) = delete;

    // Starts the program and reads its output until ready(text so far) holds, for at most
    // waitMillis; 0 (and the child stopped) when it could not start, ended or did not get ready.
    int Start(const std::string& program, const std::vector<std::string>& arguments, int waitMillis,
              const std::function<bool(const std::string& output)>& ready, std::string& output);
    // SIGTERM, at most five seconds to end, then SIGKILL; 1 when it ended with exit code 0.
    int Stop();
    bool Running() const { return m_Pid > 0; }

private:
    pid_t m_Pid = -1;
    int m_Output = -1;
};
