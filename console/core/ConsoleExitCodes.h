#pragma once

// Exit codes of the console program. A crash that is not followed by a restart ends the process
// with its crash signal (a shell reports 128 + the signal number, e.g. 139 for SIGSEGV).
enum ConsoleExitCode {
    ConsoleExit_Normal = 0,           // the console was closed normally
    ConsoleExit_BuildFailed = 2,      // an object of the console could not be built at start
    ConsoleExit_StartupJobFailed = 3, // the start-up job after the login failed
};
