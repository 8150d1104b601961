#pragma once

#include <string>
#include <vector>

// Starting programs with an argument vector (posix_spawn; no shell ever sees the arguments).

struct SpawnRequest {
    std::string program;                // path of the executable; not searched in PATH
    std::vector<std::string> arguments; // argv, argv[0] included; empty: argv = { program }
    std::string workingFolder;          // empty: the caller's current folder
    int newSession = 0;                 // 1: the child leads a new session, detached from our terminal
    int quietStdio = 0;                 // 1: stdin, stdout and stderr on /dev/null
};

// Starts the program. Only descriptors 0-2 are inherited. 1 and the process id, or 0 with
// error set to the errno value of the failure.
int SpawnProcess(const SpawnRequest& request, int& pid, int& error);

// Waits for a child started by SpawnProcess and reaps it. exitCode is the exit status, or 128 +
// the signal number for a child ended by a signal. waitMs < 0 waits without time-out; 0 when the
// time-out passed (the child is left running and unreaped) or the id is no child of ours.
int WaitChildProcess(int pid, int waitMs, int& exitCode);

// Hands a child to a background reaper so that it leaves no zombie when nobody waits for it.
void ReapChildInBackground(int pid);

// Starts a program that outlives us: a new session, quiet standard streams, reaped in the
// background while we run.
int SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder, int& pid, int& error);

// Splits a command line as the system's programs write them: arguments separated by blanks,
// double quotes group blanks, a backslash escapes a double quote (2n backslashes before a quote
// give n, 2n+1 give n and a literal quote). No other character is special.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The executable a program path names: the path itself when it is an executable file, else the
// path without a trailing ".exe" when that is one. Empty when neither exists.
std::string ResolveProgramPath(const std::string& program);
