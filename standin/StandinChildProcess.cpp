/*
 * Runs one child program at a time and collects its standard output until the caller's test
 * accepts it. Start creates the pipe, spawns the child and loops between the ready test, poll and
 * read; its failures after the spawn go through Stop, so no child or descriptor is left behind.
 * m_Pid above zero means a child has yet to be reaped, and Stop resets both members so that Start
 * can be used again.
 */
#include "standin/StandinChildProcess.h"

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CStandinChildProcess::~CStandinChildProcess() {
    Stop();
}

int CStandinChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                int waitMillis, const std::function<bool(const std::string&)>& ready,
                                std::string& output) {
    output.clear();
    if (m_Pid > 0) {
        return 0;
    }
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes on standard
    // output does not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The program is its own argv[0]. The pointers refer to the caller's strings, which outlive
    // the spawn call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, read would never report end of file after the child
    // ended.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return 0;
    }
    m_Pid = pid;
    m_Output = fds[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    // The test runs before the first read and again before the deadline is checked, so output that
    // arrives just in time still counts.
    while (!ready(output)) {
        // The time left is worked out anew each round, so waitMillis limits the whole wait, not
        // each read.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        pollfd p{m_Output, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            Stop();
            return 0;
        }
        char buffer[256];
        const ssize_t n = read(m_Output, buffer, sizeof buffer);
        if (n <= 0) {
            Stop();
            return 0;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    return 1;
}

int CStandinChildProcess::Stop() {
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
            // A child ended by the signal itself did not exit normally and gives 0; it must handle
            // SIGTERM and exit with 0 to give 1.
            clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        m_Pid = -1;
    }
    if (m_Output >= 0) {
        close(m_Output);
        m_Output = -1;
    }
    return clean;
}
