#pragma once

#include "platform/ProcessTable.h"
#include "uninstall/FolderRemoval.h"

#include <string>
#include <vector>

// Ending the installed programs before their files are removed. Only processes of the current
// user whose executable lies in the installation folder (or below it) are ended, never this
// process; names match without regard to letter case, with or without ".exe". The folder is the
// one the installation folder's check saw, by device and inode: neither the folder's path nor a
// process's executable path is trusted as text. A process's executable file (device and inode,
// read while the process is held by a pidfd) must be the entry of its name in the folder its path
// leads to, and that folder must be, or lie below, the installation folder.

// The running processes; 0 when they cannot be listed.
int GetProcessSnapshotList(std::vector<ProcessTableEntry>& list);

// Asks the process to end (SIGTERM), waits up to waitMs, then ends it (SIGKILL) and waits again
// as long. Both signals go through a pidfd checked against the executable seen in the snapshot,
// so a process id reused meanwhile is left alone. 1 when the process is gone.
int TerminateProcessById(const ProcessTableEntry& process, int waitMs);

// A program that may belong to the installation and still runs.
struct ProgramLeftRunning {
    enum Reason {
        // Its executable lies in the installation folder, but it did not end.
        kNotEnded = 1,
        // Its executable file was deleted; its path reads as lying in the installation folder, but
        // where the file lay can no longer be shown, so it was not ended.
        kExecutableDeleted = 2,
    };
    int pid = 0;
    std::string exePath;
    int reason = kNotEnded;
};

// What StopInstalledPrograms did.
enum StopProgramsResult {
    // The folder is not absolute or the processes cannot be listed.
    kStopProgramsFailed = 0,
    kStopProgramsDone = 1,
    // The path no longer leads, without a link, to the folder that was checked: nothing was ended.
    kStopProgramsFolderChanged = 2,
};

// Ends every matching process of every name; ended receives the ids that were ended, leftRunning
// the programs that may be the installation's and still run. The folder is opened again through
// handles and must be the expected one.
int StopInstalledPrograms(const std::vector<std::wstring>& names, const std::string& installFolder,
                          const FolderIdentity& expected, int waitMs, std::vector<int>* ended,
                          std::vector<ProgramLeftRunning>* leftRunning = nullptr);
