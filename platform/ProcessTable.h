#pragma once

#include <string>
#include <vector>

// The running processes as /proc shows them. A process's name is the file name of its executable
// (/proc/<pid>/exe); names given in the system's own form ("BrisqPayService.exe") match the
// executable with and without the ".exe" ending.

struct ProcessTableEntry {
    int pid = 0;
    unsigned uid = 0;    // real user id of the process
    std::string exePath; // full path of the executable
    std::string exeName; // file name of the executable
};

// Appends every process whose executable can be read, in ascending id order. 0 when /proc cannot
// be read.
int ReadProcessTable(std::vector<ProcessTableEntry>& entries);

// The executable of one process; 0 when the process is gone, is a zombie or belongs to someone
// whose executable we may not read. A " (deleted)" mark of a replaced file is dropped.
int ReadProcessExePath(int pid, std::string& exePath);

// The real user id of one process; 0 when the process is gone.
int ReadProcessUid(int pid, unsigned& uid);

// 1 when the executable name matches the wanted name, each compared with and without a trailing
// ".exe"; ignoreCase 1 compares ASCII letters without regard to case.
int MatchProcessName(const std::string& exeName, const std::string& wanted, int ignoreCase);

// Ends (SIGKILL) the current user's processes whose executable is the file `name` (with or
// without ".exe") in `folder`, never this process, and waits up to waitMs for each to end.
// killed receives how many were signalled. 0 when the folder or the name is empty or /proc cannot
// be read.
int KillProcessesInFolder(const std::string& folder, const std::string& name, int waitMs, int& killed);

// Sends a signal to one process through a pidfd after checking, on that pidfd, that the process
// still runs expectedExe (empty: no check). 1 when the signal was sent.
int SignalProcessChecked(int pid, int signalNumber, const std::string& expectedExe);

// Waits up to waitMs for a process (not necessarily a child) to end; 1 when it has ended or was
// never there.
int WaitProcessGone(int pid, int waitMs);

// Waits up to waitMs for the process behind a pidfd to end; 1 when it has.
int WaitPidfd(int pidfd, int waitMs);

// The canonical form of a path (symbolic links and "." / ".." resolved) when it exists, else the
// path unchanged.
std::string CanonicalProcessPath(const std::string& path);
