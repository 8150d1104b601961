#pragma once

#include "foundation/WinTypes.h"

#include <string>
#include <vector>

// Finding, starting and ending processes. An executable name is the file name of a program
// ("BrisqPayService.exe"); it matches the running program's file with or without ".exe".

// 1 and the ids of every process whose executable name equals the name exactly (case-sensitive)
// appended; 0 for an empty name or when the process list cannot be read.
int FindProcessIds(std::wstring exeName, std::vector<DWORD>& ids);

// Clears the list and appends the executable name of every process; 1 also for an empty table, 0
// when the process list cannot be read.
int ListProcessNames(std::vector<std::wstring>& names);

// running = 1 when a process's name equals the text ignoring ASCII case; 0 when the process list
// cannot be read.
int IsProcessRunning(std::wstring exeName, int& running);

// Ends the current user's processes of that executable name that run from the expected folder:
// the folder of the name when it is a full path, else the folder of this program. This process
// and same-named programs elsewhere are never touched. A process cannot be given an exit code
// from outside on this system; it is ended with SIGKILL. 1, or 0 for an empty name.
int KillProcesses(std::wstring exeName, UINT exitCode);

// Starts the program with the command line split into arguments (its first word becomes the
// program's argv[0], as the system's command lines are written); the program's own path is used
// when the command line is empty. The thread id is the process id; both handles receive the
// process id as a value and hold no resource. With wait nonzero it waits for the end and stores
// the exit code. 1 when the process was started.
int RunProcess(std::wstring programPath, std::wstring commandLine, int show, DWORD* processId,
               DWORD* threadId, HANDLE* process, HANDLE* thread, int wait, DWORD* exitCode);

// Starts the file as a program with the parameters split into arguments, in the folder given or,
// when that is empty, the file's own folder; with wait 1 it waits for the end. No command shell is
// ever started: a file whose name begins with "cmd" is refused. Nonzero on success.
int ShellExecuteWait(HWND owner, std::wstring file, std::wstring parameters, std::wstring folder, int show,
                     int wait);
