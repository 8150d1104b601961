#pragma once

#include "platform/ProcessTable.h"

#include <string>
#include <vector>

// Ending the installed programs before their files are removed. Only processes of the current
// user whose executable lies in the installation folder (or below it) are ended, never this
// process; names match without regard to letter case, with or without ".exe".

// The running processes; 0 when they cannot be listed.
int GetProcessSnapshotList(std::vector<ProcessTableEntry>& list);

// Asks the process to end (SIGTERM), waits up to waitMs, then ends it (SIGKILL) and waits again
// as long. Both signals go through a pidfd checked against the executable seen in the snapshot,
// so a process id reused meanwhile is left alone. 1 when the process is gone.
int TerminateProcessById(const ProcessTableEntry& process, int waitMs);

// Ends every matching process of every name; ended receives the ids that were ended. 1, or 0
// when the folder is not absolute or the processes cannot be listed.
int StopInstalledPrograms(const std::vector<std::wstring>& names, const std::string& installFolder,
                          int waitMs, std::vector<int>* ended);
