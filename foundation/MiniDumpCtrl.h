#pragma once

#include "foundation/DebugHelperCtrl.h"
#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>

// The privileges a debug-privilege request reports back; this system grants a process access to
// its own memory without one.
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
};

// The crash handler of the process. Install makes it catch SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT on an alternate stack; a crash then writes, with async-signal-safe calls only, the dump
// (signal, registers, stack trace and memory map as text) and the "[DumpInfo]" report (UTF-16LE)
// into the dump folder, calls the callback, and re-executes the registered restart or ends the
// process with the signal. Everything the handler needs is prepared by the setters beforehand.
class CMiniDumpCtrl {
public:
    // Runs inside the signal handler: it may use async-signal-safe calls only.
    using Callback = void (*)(CMiniDumpCtrl* dump, const EXCEPTION_POINTERS* pointers,
                              const wchar_t* dumpPath, uintptr_t context);

    CMiniDumpCtrl();
    ~CMiniDumpCtrl();
    CMiniDumpCtrl(const CMiniDumpCtrl&) = delete;
    CMiniDumpCtrl& operator=(const CMiniDumpCtrl&) = delete;

    // Makes this object the process's crash handler (in place of any record installed before): no
    // callback, time stamp on, folder and base name from the program's own path. 0 when the signal
    // handlers cannot be set. The alternate stack is set for the calling thread.
    int Install(int showErrors);
    // Gives the crash signals back to the handling they had before Install.
    int Uninstall();
    // The folder (created owner-only when missing) and base name of the dump files.
    int SetDumpFile(std::wstring folder, std::wstring baseName, int timestamp);
    // 1: a dump that cannot be written is reported on the standard error stream (no window can be
    // shown from inside the handler).
    int SetShowErrors(int flag);
    int SetCallback(Callback callback, uintptr_t context);
    // The product version text that the report's "ExceptionVersion" carries.
    int SetProductVersion(std::wstring version);
    // After a crash, replace the process by program with the one argument (for the console:
    // its own path and "REBOOT"), run in the program's folder. An empty program: no restart.
    int SetRestart(std::wstring program, std::wstring argument);

    // dump path = folder + base name + (17-digit local time stamp when the flag is 1) + ".dmp"
    int MakeDumpPath();
    std::wstring GetDumpPath() const { return m_dumpPath; }

    // The handler's work for one crash; does not return while this object is installed, else
    // returns 0 (the crash is left to the system).
    long OnUnhandledException(const EXCEPTION_POINTERS* pointers);

private:
    void Prepare();

    const EXCEPTION_POINTERS* m_exceptionPointers = nullptr;
    std::wstring m_dumpFolder;
    std::wstring m_baseName;
    std::wstring m_dumpPath;
    int m_timestamp = 1;
    int m_showErrors = 0;
    Callback m_callback = nullptr;
    uintptr_t m_callbackContext = 0;
    std::wstring m_productVersion;
    std::wstring m_restartProgram;
    std::wstring m_restartArgument;
};

// 1; a process reads its own memory for its dump without extra privileges here. previous (when
// given) receives an empty privilege list.
int EnableDebugPrivilege(HANDLE token, TOKEN_PRIVILEGES* previous);
