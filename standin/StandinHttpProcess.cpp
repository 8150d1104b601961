#include "standin/StandinHttpProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CStandinHttpProcess::~CStandinHttpProcess() {
    Stop();
}

int CStandinHttpProcess::StartFiles(const std::string& program, const std::string& root, int waitMillis,
                                    const std::string& certificate, const std::string& key) {
    if (m_Pid > 0) {
        return 0;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("files"),
                               const_cast<char*>(root.c_str()), const_cast<char*>("0")};
    if (!certificate.empty() && !key.empty()) {
        argv.push_back(const_cast<char*>(certificate.c_str()));
        argv.push_back(const_cast<char*>(key.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return 0;
    }
    m_Pid = pid;
    m_Output = fds[0];
    // The program prints its port on one line once it listens.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    while (text.find('\n') == std::string::npos) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        pollfd p{m_Output, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            Stop();
            return 0;
        }
        char buffer[64];
        const ssize_t n = read(m_Output, buffer, sizeof buffer);
        if (n <= 0) {
            Stop();
            return 0;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    const long port = std::strtol(text.c_str(), nullptr, 10);
    if (port <= 0 || port > 65535) {
        Stop();
        return 0;
    }
    m_Port = static_cast<unsigned short>(port);
    return 1;
}

int CStandinHttpProcess::Stop() {
    int clean = 0;
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 500 && (done = waitpid(m_Pid, &status, WNOHANG)) == 0; ++i) {
            usleep(10000);
        }
        if (done == 0) {
            kill(m_Pid, SIGKILL);
            done = waitpid(m_Pid, &status, 0);
        }
        if (done == m_Pid) {
            clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        m_Pid = -1;
    }
    if (m_Output >= 0) {
        close(m_Output);
        m_Output = -1;
    }
    m_Port = 0;
    return clean;
}
