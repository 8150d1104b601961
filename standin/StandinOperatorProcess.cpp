#include "standin/StandinOperatorProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CStandinOperatorProcess::CStandinOperatorProcess() = default;

CStandinOperatorProcess::~CStandinOperatorProcess() {
    Stop();
}

int CStandinOperatorProcess::Start(const std::string& program, int sessionMode, int waitMillis) {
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
    std::string mode = std::to_string(sessionMode);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("0"),
                               const_cast<char*>("0"), mode.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return 0;
    }
    m_Pid = pid;
    m_Output = fds[0];
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    unsigned account = 0;
    unsigned support = 0;
    while (sscanf(text.c_str(), "account %u\nsupport %u\n", &account, &support) != 2 ||
           text.find('\n', text.find("support")) == std::string::npos) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        pollfd p{m_Output, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            Stop();
            return 0;
        }
        char buffer[256];
        ssize_t n = read(m_Output, buffer, sizeof buffer);
        if (n <= 0) {
            Stop();
            return 0;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    m_AccountPort = static_cast<unsigned short>(account);
    m_SupportPort = static_cast<unsigned short>(support);
    return 1;
}

int CStandinOperatorProcess::Stop() {
    int clean = 0;
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        int status = 0;
        pid_t done = 0;
        // Five seconds to end on its own, then it is killed.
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
    m_AccountPort = 0;
    m_SupportPort = 0;
    return clean;
}
