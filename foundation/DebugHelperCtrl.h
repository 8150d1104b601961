#pragma once

#include "platform/CrashSafe.h"

#include <cstdint>
#include <mutex>
#include <string>

#include <signal.h>
#include <ucontext.h>

// A crash as the signal handler received it: the signal's information and the interrupted
// processor context.
struct EXCEPTION_POINTERS {
    const siginfo_t* ExceptionRecord;
    const ucontext_t* ContextRecord;
};

// The process-wide diagnostics object: finds the module of an address and turns a crash (or the
// current call chain) into a readable stack trace of modules and offsets.
class CDebugHelperCtrl {
public:
    static const int kMaxFrames = 20;

    static CDebugHelperCtrl* GetInstance();
    virtual ~CDebugHelperCtrl();

    // 1, the path of the mapped file that holds the address and the start of its first mapping; 0
    // with an empty path when the address lies in no module.
    int FindModuleOfAddress(const void* address, std::wstring& modulePath, uintptr_t& moduleBase);

    // The trace of the crash (pointers given) or of the caller's call chain (null). The code is
    // the signal number and the address the interrupted instruction, both lower-case hexadecimal;
    // the module is the file name of the first module met on the walk.
    int FormatStackTrace(std::wstring& trace, const EXCEPTION_POINTERS* pointers, std::wstring& code,
                         std::wstring& moduleName, std::wstring& address);

    // The signal-safe core of the above, for the crash handler. frames[0] is the crash's own
    // frame when firstIsException is 1. moduleName receives the first module's file name.
    static void FormatFramesSafe(CSafeBuffer& trace, void* const* frames, int count, int firstIsException,
                                 CSafeBuffer& moduleName);
    // The frames of a crash: the interrupted instruction, then the return addresses above it (at
    // most max). Signal-safe once backtrace has been primed (PrimeBacktrace).
    static int CollectCrashFrames(const EXCEPTION_POINTERS* pointers, void** frames, int max);
    // The interrupted instruction of a crash; 0 when the context does not tell.
    static uintptr_t GetExceptionAddress(const EXCEPTION_POINTERS* pointers);
    // Loads the unwinder before any crash, so that backtrace needs no allocation later.
    static void PrimeBacktrace();

private:
    CDebugHelperCtrl();

    std::mutex m_mutex;
    char* m_buffer;
    int m_bufferSize;
};
