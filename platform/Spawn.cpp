/*
 * Starts child processes with posix_spawn, collects their exit status and splits command lines
 * into arguments. SpawnProcess resolves the program, prepares signals, streams, descriptors and
 * folder for the child, and returns its id. A child then needs exactly one party to reap it: the
 * caller through WaitChildProcess, or the background thread that SpawnDetached sets up through
 * ReapChildInBackground.
 */
#include "platform/Spawn.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Ties init and destroy of the spawn actions to a scope, so the early return after a failed spawn
// frees them too.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// Follows the shell's convention: exit(3) gives 3 and a child ended by SIGKILL (9) gives 137. An
// exit status of 137 therefore looks the same as that signal.
int DecodeWaitStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return 255;
}

int IsExecutableFile(const std::string& path) {
    // The regular file test is needed because folders usually carry execute permission as well and
    // would pass access alone.
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string ResolveProgramPath(const std::string& program) {
    if (IsExecutableFile(program)) {
        return program;
    }
    // The exact path has been tried first, so "/opt/Pay.exe" falls back to "/opt/Pay" only when
    // the former is not an executable file. The ending is matched in lower case only.
    if (program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0) {
        const std::string bare = program.substr(0, program.size() - 4);
        if (IsExecutableFile(bare)) {
            return bare;
        }
    }
    return std::string();
}

int SpawnProcess(const SpawnRequest& request, int& pid, int& error) {
    pid = 0;
    error = 0;
    const std::string program = ResolveProgramPath(request.program);
    if (program.empty()) {
        error = request.program.empty() ? EINVAL : ENOENT;
        return 0;
    }
    // posix_spawn wants mutable char pointers, so argv points into this copy; the vector must not
    // change once the pointers are taken.
    std::vector<std::string> arguments = request.arguments;
    if (arguments.empty()) {
        // argv[0] is the path as the caller gave it, even when the resolved file lacks the ".exe"
        // ending.
        arguments.push_back(request.program);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    FileActions files;
    SpawnAttributes attributes;
    // Blocked and ignored signals survive exec. An empty mask and default actions for the signals
    // below keep the child from inheriting our settings, for instance an ignored SIGPIPE.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
    if (request.newSession) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&attributes.attributes, flags);
    if (request.quietStdio) {
        posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Closes descriptors from 3 up in the child, including those opened without close-on-exec; the
    // standard streams set above stay open.
    posix_spawn_file_actions_addclosefrom_np(&files.actions, 3);
    if (!request.workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&files.actions, request.workingFolder.c_str());
    }
    pid_t child = 0;
    const int rc =
        posix_spawn(&child, program.c_str(), &files.actions, &attributes.attributes, argv.data(), environ);
    // posix_spawn returns the error number itself and does not report it through errno.
    if (rc != 0) {
        error = rc;
        return 0;
    }
    pid = static_cast<int>(child);
    return 1;
}

int WaitChildProcess(int pid, int waitMs, int& exitCode) {
    // Also 0 when the wait fails, so exitCode means something only after a return of 1.
    exitCode = 0;
    if (pid <= 0) {
        return 0;
    }
    // waitpid has no time-out, so a limited wait first polls a pidfd, which turns readable when
    // the child ends; the waitpid below then returns without delay.
    if (waitMs >= 0) {
        const int pidfd = pidfd_open(pid, 0);
        if (pidfd < 0) {
            return 0;
        }
        pollfd p{pidfd, POLLIN, 0};
        int rc;
        do {
            rc = poll(&p, 1, waitMs);
        } while (rc < 0 && errno == EINTR);
        close(pidfd);
        if (rc <= 0) {
            return 0;
        }
    }
    int status = 0;
    pid_t rc;
    do {
        rc = waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc != pid) {
        return 0;
    }
    exitCode = DecodeWaitStatus(status);
    return 1;
}

// From here on the thread owns the reaping: a WaitChildProcess on the same id would compete with
// it and could lose the exit status. The id is captured by value because the detached thread
// outlives this call.
void ReapChildInBackground(int pid) {
    if (pid <= 0) {
        return;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int& pid, int& error) {
    SpawnRequest request;
    request.program = program;
    request.arguments = arguments;
    request.workingFolder = workingFolder;
    request.newSession = 1;
    request.quietStdio = 1;
    if (!SpawnProcess(request, pid, error)) {
        return 0;
    }
    ReapChildInBackground(pid);
    return 1;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < commandLine.size()) {
        const char c = commandLine[i];
        if (c == '\\') {
            size_t count = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++count;
                ++i;
            }
            inArgument = true;
            // Backslashes count as escapes only in front of a quote. Two and a quote give one
            // backslash, and the quote is left for the next round as a delimiter; three and a
            // quote give one backslash and a literal quote.
            if (i < commandLine.size() && commandLine[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            // Inside quotes a doubled quote is one literal quote and the quoting goes on: "a""b"
            // gives a"b.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            // inArgument, not the length of current, decides here, so a bare "" still yields an
            // empty argument while a run of blanks yields none.
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        current.push_back(c);
        inArgument = true;
        ++i;
    }
    // Ends the last argument, which no blank follows; an unclosed quote simply runs to the end of
    // the line.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}
