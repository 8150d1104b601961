/*
 * Writes a text dump and a short report when the process is hit by one of five fatal signals, then
 * runs a callback and may start a program in its place. Normal code changes the installed record
 * through setters, and Prepare copies the settings into g_prepared. In a crash, CrashSignalHandler
 * lets one thread in, and OnUnhandledException works from that copy and static buffers, because
 * the interrupted code may hold the heap's locks. Install must come before SetDumpFile and
 * SetCallback, since it resets what they set; version and restart settings survive it.
 */
#include "foundation/MiniDumpCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

// The position in this list is also the index into g_previousActions, so Install and Uninstall
// must walk both in the same order.
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

// What the handler needs, copied out of the installed record by its setters, so that the handler
// reads plain bytes only.
struct PreparedCrash {
    // Either empty or ending in "/", so the base name can be appended directly.
    char folder[4096];
    char baseName[512];
    int timestamp;
    int showErrors;
    long utcOffset;
    char version[512];
    // 1 when a restart program was given, else 0.
    int restart;
    char restartProgram[4096];
    char restartFolder[4096];
    char restartArgument[512];
    CMiniDumpCtrl::Callback callback;
    uintptr_t context;
};

PreparedCrash g_prepared;
// The record whose settings are in g_prepared; null means that a crash only ends the process.
std::atomic<CMiniDumpCtrl*> g_installed{nullptr};
// Thread id of the first crashing thread, 0 while there is none. It is not reset, because handling
// a crash ends the process.
std::atomic<int> g_crashingThread{0};
std::mutex g_dumpLock;
struct sigaction g_previousActions[kCrashSignalCount];
int g_ownAltStack = 0;
// Static memory, so that the handler has a stack even when the crash was an overflow of the normal
// one.
alignas(16) char g_altStack[256 * 1024];

// Scratch of the one crash being handled.
char g_dumpPath[4800];
char g_reportPath[4800];
char g_detail[32768];
char g_trace[16384];
char g_report[65536];
char g_moduleName[512];
// Shared in turn by the dump's head, WriteError and the signature input; each must be finished
// with it before the next one starts.
char g_line[1024];
wchar_t g_dumpPathWide[4800];
void* g_frames[CDebugHelperCtrl::kMaxFrames + 1];

void CopyText(char* target, size_t capacity, const std::string& text) {
    // Longer texts are cut to capacity - 1 bytes, 511 for a 512-byte field, which leaves room for
    // the terminator. capacity must be at least 1, or the subtraction wraps.
    const size_t count = text.size() < capacity - 1 ? text.size() : capacity - 1;
    memcpy(target, text.data(), count);
    target[count] = '\0';
}

const char* SignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Called twice with the same time, so the dump and its report differ only in their extension. With
// timestamp other than 1 the name is fixed.
void BuildFilePath(CSafeBuffer& path, const PreparedCrash& prepared, const SafeLocalTime& now,
                   const char* extension) {
    path.Clear();
    path.Append(prepared.folder);
    path.Append(prepared.baseName);
    if (prepared.timestamp == 1) {
        path.AppendDecimal(now.year, 2);
        path.AppendDecimal(now.month, 2);
        path.AppendDecimal(now.day, 2);
        path.AppendDecimal(now.hour, 2);
        path.AppendDecimal(now.minute, 2);
        path.AppendDecimal(now.second, 2);
        path.AppendDecimal(now.millisecond, 3);
    }
    path.Append(extension);
}

void AppendRegisters(CSafeBuffer& out, const ucontext_t* context) {
    if (context == nullptr) {
        return;
    }
#if defined(__x86_64__)
    // The names follow the order of glibc's gregs array; the index is their only link to the
    // values, so an entry moved here would mislabel registers.
    static const char* const names[] = {"R8",  "R9",  "R10",    "R11", "R12",    "R13",     "R14", "R15",
                                        "RDI", "RSI", "RBP",    "RBX", "RDX",    "RAX",     "RCX", "RSP",
                                        "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2"};
    for (int i = 0; i < NGREG && i < static_cast<int>(sizeof(names) / sizeof(names[0])); ++i) {
        if (i > 0) {
            out.Append(" \t ");
        }
        out.Append(names[i]);
        out.AppendChar('=');
        out.AppendHex(static_cast<uint64_t>(context->uc_mcontext.gregs[i]), 1, 1);
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i) {
        if (i > 0) {
            out.Append(" \t ");
        }
        out.AppendChar('X');
        out.AppendDecimal(i, 1);
        out.AppendChar('=');
        out.AppendHex(context->uc_mcontext.regs[i], 1, 1);
    }
    out.Append(" \t SP=");
    out.AppendHex(context->uc_mcontext.sp, 1, 1);
    out.Append(" \t PC=");
    out.AppendHex(context->uc_mcontext.pc, 1, 1);
    out.Append(" \t PSTATE=");
    out.AppendHex(context->uc_mcontext.pstate, 1, 1);
#else
    (void)out;
#endif
}

void WriteError(const char* start, const char* path, int error) {
    CSafeBuffer line(g_line, sizeof(g_line));
    // start ends with an opening quote, which the text after the path closes.
    line.Append(start);
    line.Append(path);
    line.Append("' (error ");
    line.AppendDecimal(error, 1);
    line.Append(")\n");
    SafeWriteAll(2, line.Text(), line.Length());
}

void Utf8ToWideSafe(const char* text, wchar_t* out, size_t capacity) {
    size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Leaves room for the terminator, so a path that is too long is cut.
    while (*p != 0 && count + 1 < capacity) {
        uint32_t code = *p++;
        int extra = 0;
        if (code >= 0xF0) {
            code &= 0x07;
            extra = 3;
        } else if (code >= 0xE0) {
            code &= 0x0F;
            extra = 2;
        } else if (code >= 0xC0) {
            code &= 0x1F;
            extra = 1;
        }
        // The lead byte gives the count of following bytes: E4 B8 AD starts as 4, becomes 0x138
        // and ends as 0x4E2D. A cut sequence stops early, since the terminating zero is no
        // continuation byte, and nothing past the end is read.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra) {
            code = (code << 6) | (*p++ & 0x3F);
        }
        out[count++] = static_cast<wchar_t>(code);
    }
    out[count] = L'\0';
}

void CrashSignalHandler(int signalNumber, siginfo_t* info, void* context) {
    const int self = static_cast<int>(gettid());
    int expected = 0;
    // Only the first thread can change 0 to its own id. On failure expected receives the owner's
    // id, which tells a nested crash from a crash in a second thread.
    if (!g_crashingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            // Follows the shell's convention for a death by signal: SIGSEGV, 11 on Linux, gives
            // 139.
            _exit(128 + signalNumber); // a crash inside the crash handling
        }
        for (;;) {
            pause(); // another thread is writing its dump and will end the process
        }
    }
    const EXCEPTION_POINTERS pointers{info, static_cast<const ucontext_t*>(context)};
    if (CMiniDumpCtrl* record = g_installed.load()) {
        record->OnUnhandledException(&pointers);
    }
    SafeEndWithSignal(signalNumber);
}

} // namespace

CMiniDumpCtrl::CMiniDumpCtrl() = default;

CMiniDumpCtrl::~CMiniDumpCtrl() {
    // A record replaced by a later Install must not remove the handlers that now serve its
    // successor.
    if (g_installed.load() == this) {
        Uninstall();
    }
}

// Refreshes the handler's copy after each change. For a record that is not installed it does
// nothing; the values stay in the members, and Install calls it again.
void CMiniDumpCtrl::Prepare() {
    if (g_installed.load() != this) {
        return;
    }
    // Keeps concurrent setters from mixing their copies. The crash path does not take this lock,
    // because the interrupted thread might be holding it and would then wait forever.
    std::lock_guard<std::mutex> lock(g_dumpLock);
    std::string folder = WideToUtf8(m_dumpFolder);
    if (!folder.empty() && folder.back() != '/') {
        folder.push_back('/');
    }
    CopyText(g_prepared.folder, sizeof(g_prepared.folder), folder);
    CopyText(g_prepared.baseName, sizeof(g_prepared.baseName), WideToUtf8(m_baseName));
    g_prepared.timestamp = m_timestamp;
    g_prepared.showErrors = m_showErrors;
    // Taken now, because working out the time zone in a signal handler could need locks or memory.
    g_prepared.utcOffset = SafeLocalUtcOffset();
    CopyText(g_prepared.version, sizeof(g_prepared.version), WideToUtf8(m_productVersion));
    const std::string program = WideToUtf8(m_restartProgram);
    g_prepared.restart = program.empty() ? 0 : 1;
    CopyText(g_prepared.restartProgram, sizeof(g_prepared.restartProgram), program);
    // "/opt/app/run" gives the folder "/opt/app/"; a program without a slash gives an empty
    // folder, and the restart then stays in the current one.
    const size_t slash = program.rfind('/');
    CopyText(g_prepared.restartFolder, sizeof(g_prepared.restartFolder),
             slash == std::string::npos ? std::string() : program.substr(0, slash + 1));
    CopyText(g_prepared.restartArgument, sizeof(g_prepared.restartArgument), WideToUtf8(m_restartArgument));
    g_prepared.callback = m_callback;
    g_prepared.context = m_callbackContext;
}

int CMiniDumpCtrl::Install(int showErrors) {
    // A later record replaces an earlier one; the signal handlers stay in place.
    CMiniDumpCtrl* const previous = g_installed.exchange(this);
    // Every installation starts from defaults: no callback, stamped names, and the folder and base
    // name from GetModulePath.
    m_callback = nullptr;
    m_callbackContext = 0;
    m_timestamp = 1;
    m_showErrors = showErrors;
    GetModulePath(nullptr, m_dumpFolder, m_baseName);
    Prepare();
    // The first backtrace in glibc may load a library and allocate memory, so it has to happen
    // before any crash.
    CDebugHelperCtrl::PrimeBacktrace();
    // With the handlers already in place, another sigaction round would save our own handler as
    // the previous action, and Uninstall could no longer bring back the original ones.
    if (previous != nullptr) {
        return 1;
    }

    stack_t current{};
    // An alternate stack belongs to one thread, here the one calling Install. One that the thread
    // already has is left alone, and g_ownAltStack records whether ours went in.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_sp = g_altStack;
        stack.ss_size = sizeof(g_altStack);
        if (sigaltstack(&stack, nullptr) == 0) {
            g_ownAltStack = 1;
        }
    }
    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kCrashSignals) {
        // All five are blocked while the handler runs, so that a second one does not interrupt it
        // on the same thread.
        sigaddset(&action.sa_mask, signalNumber);
    }
    for (int i = 0; i < kCrashSignalCount; ++i) {
        if (sigaction(kCrashSignals[i], &action, &g_previousActions[i]) != 0) {
            // All or nothing: if the fourth signal fails, i is 3 and the first three get their
            // earlier actions back.
            for (int k = 0; k < i; ++k) {
                sigaction(kCrashSignals[k], &g_previousActions[k], nullptr);
            }
            g_installed.store(nullptr);
            return 0;
        }
    }
    return 1;
}

// Gives the signals back to the actions saved by Install. For a record that is not installed there
// is nothing to undo, and the result is still 1.
int CMiniDumpCtrl::Uninstall() {
    if (g_installed.load() != this) {
        return 1;
    }
    for (int i = 0; i < kCrashSignalCount; ++i) {
        sigaction(kCrashSignals[i], &g_previousActions[i], nullptr);
    }
    if (g_ownAltStack) {
        // The stack is switched off only if the calling thread still uses ours and is not running
        // on it; the system refuses to change an active alternate stack.
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == g_altStack &&
            !(current.ss_flags & SS_ONSTACK)) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            sigaltstack(&disable, nullptr);
        }
        g_ownAltStack = 0;
    }
    // Cleared last, so a crash while the actions are being restored still finds its record.
    g_installed.store(nullptr);
    return 1;
}

int CMiniDumpCtrl::SetDumpFile(std::wstring folder, std::wstring baseName, int timestamp) {
    m_dumpFolder = folder;
    m_baseName = baseName;
    m_timestamp = timestamp;
    // Dumps hold the process's memory: the folder is the owner's only.
    const std::string narrow = WideToUtf8(folder);
    if (!narrow.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(narrow, ec);
        // create_directories applies the process's default mode and leaves an existing folder's
        // mode as it is, so the restriction has to be set separately.
        chmod(narrow.c_str(), 0700);
    }
    Prepare();
    return 1;
}

int CMiniDumpCtrl::SetShowErrors(int flag) {
    m_showErrors = flag;
    Prepare();
    return 1;
}

int CMiniDumpCtrl::SetCallback(Callback callback, uintptr_t context) {
    m_callback = callback;
    m_callbackContext = context;
    Prepare();
    return 1;
}

int CMiniDumpCtrl::SetProductVersion(std::wstring version) {
    m_productVersion = version;
    Prepare();
    return 1;
}

int CMiniDumpCtrl::SetRestart(std::wstring program, std::wstring argument) {
    m_restartProgram = program;
    m_restartArgument = argument;
    Prepare();
    return 1;
}

// Stores a path in m_dumpPath using ordinary strings, which allocate. OnUnhandledException does
// not read it and builds its own path from g_prepared.
int CMiniDumpCtrl::MakeDumpPath() {
    std::wstring folder = m_dumpFolder;
    if (!folder.empty() && folder.back() != L'/') {
        folder.push_back(L'/');
    }
    std::wstring stamp;
    if (m_timestamp == 1) {
        GetNowStampText(stamp);
    }
    m_dumpPath = folder + m_baseName + stamp + L".dmp";
    return 1;
}

// Runs the whole crash sequence: paths, stack walk, dump, report, callback, restart. It returns 0
// only for a record that is not installed; otherwise it finishes in execve or SafeEndWithSignal. A
// null pointers argument is allowed and is reported as SIGABRT.
long CMiniDumpCtrl::OnUnhandledException(const EXCEPTION_POINTERS* pointers) {
    if (g_installed.load() != this) {
        return 0; // EXCEPTION_CONTINUE_SEARCH
    }
    // Points into the handler's stack frame when called from there, so it is good only during the
    // crash handling.
    m_exceptionPointers = pointers;
    const PreparedCrash& prepared = g_prepared;
    const siginfo_t* info = pointers ? pointers->ExceptionRecord : nullptr;
    const int signalNumber = info ? info->si_signo : SIGABRT;
    const uintptr_t pc = CDebugHelperCtrl::GetExceptionAddress(pointers);

    SafeLocalTime now{};
    GetSafeLocalTime(prepared.utcOffset, now);
    CSafeBuffer dumpPath(g_dumpPath, sizeof(g_dumpPath));
    BuildFilePath(dumpPath, prepared, now, ".dmp");
    CSafeBuffer reportPath(g_reportPath, sizeof(g_reportPath));
    BuildFilePath(reportPath, prepared, now, ".ini");
    if (prepared.folder[0] != '\0') {
        // Makes the folder if it has gone since SetDumpFile; the result is ignored, since an
        // existing folder also counts as an error and a real failure shows at open.
        mkdir(prepared.folder, 0700);
    }

    const int frameCount =
        CDebugHelperCtrl::CollectCrashFrames(pointers, g_frames, CDebugHelperCtrl::kMaxFrames);
    CSafeBuffer trace(g_trace, sizeof(g_trace));
    CSafeBuffer moduleName(g_moduleName, sizeof(g_moduleName));
    // Also fills moduleName, which the signature and the report use further down.
    CDebugHelperCtrl::FormatFramesSafe(trace, g_frames, frameCount, 1, moduleName);

    // The detail: processor context, the signal's record, the stack walk.
    CSafeBuffer detail(g_detail, sizeof(g_detail));
    detail.Append("ContextRecord: \n \t ContextFlags=");
    detail.AppendHex(pointers && pointers->ContextRecord ? pointers->ContextRecord->uc_flags : 0, 1, 1);
    detail.Append(" \n \t \t ");
    AppendRegisters(detail, pointers ? pointers->ContextRecord : nullptr);
    detail.Append(" \n");
    detail.Append("ExceptionCode=");
    detail.AppendHex(static_cast<uint64_t>(signalNumber), 1, 1);
    detail.Append(" \t ExceptionFlags=");
    // The cast keeps a negative si_code to 32 bits: -6 becomes 0xFFFFFFFA instead of a
    // sign-extended 64-bit value.
    detail.AppendHex(info ? static_cast<uint32_t>(info->si_code) : 0, 1, 1);
    detail.Append(" \t ExceptionAddress=");
    detail.AppendHex(pc, 1, 1);
    detail.Append(" \t ExceptionRecord=0 \t NumberParameters=1 \t ExceptionInformation=");
    detail.AppendHex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 1, 1);
    detail.Append(" \n");
    detail.Append("\n StackInfo: \n");
    // The detail stays one line of the report: the walk's CR LF become LF here.
    for (size_t i = 0; i < trace.Length(); ++i) {
        if (trace.Text()[i] != '\r') {
            detail.AppendChar(trace.Text()[i]);
        }
    }

    // The dump: a text that a developer reads with the program's symbols at hand.
    int dumpError = 0;
    const char* dumpErrorStart = nullptr;
    // O_TRUNC matters when names carry no timestamp: each crash then replaces the previous dump.
    // O_NOFOLLOW refuses a symbolic link in the file's place.
    const int dumpFd = open(dumpPath.Text(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (dumpFd < 0) {
        dumpError = errno;
        dumpErrorStart = "Failed to create the mini-dump file '";
    } else {
        CSafeBuffer head(g_line, sizeof(g_line));
        head.Append("BrisqPay crash dump\nSignal: ");
        head.AppendDecimal(signalNumber, 1);
        head.Append(" (");
        head.Append(SignalName(signalNumber));
        head.Append(") code ");
        head.AppendDecimal(info ? info->si_code : 0, 1);
        head.Append("\nFault address: ");
        head.AppendHex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 0, 1);
        head.Append("\nInstruction: ");
        head.AppendHex(pc, 0, 1);
        head.Append("\nProcess: ");
        head.AppendDecimal(getpid(), 1);
        head.Append(" thread ");
        head.AppendDecimal(gettid(), 1);
        head.Append("\n\n");
        // Each step runs only if the ones before it succeeded, so errno still belongs to the first
        // failure when it is read below.
        int ok = SafeWriteAll(dumpFd, head.Text(), head.Length());
        ok = ok && SafeWriteAll(dumpFd, detail.Text(), detail.Length());
        ok = ok && SafeWriteAll(dumpFd, "\n\nStack trace:\n", 15);
        if (ok) {
            // Writes straight to the descriptor without allocating, unlike backtrace_symbols. It
            // returns nothing, so a failure here does not change ok.
            backtrace_symbols_fd(g_frames, frameCount, dumpFd);
        }
        ok = ok && SafeWriteAll(dumpFd, "\nMemory map:\n", 13);
        ok = ok && SafeCopyFile("/proc/self/maps", dumpFd);
        if (!ok) {
            // Must be read before close, which can overwrite errno.
            dumpError = errno;
            dumpErrorStart = "Failed to save the mini-dump file to '";
        }
        close(dumpFd);
    }
    // A failed dump is only announced; the report, the callback and the restart still follow.
    if (dumpErrorStart != nullptr && prepared.showErrors) {
        WriteError(dumpErrorStart, dumpPath.Text(), dumpError);
    }

    // The report beside the dump: UTF-16LE without byte-order mark, lines ended by CR LF.
    char codeText[24];
    CSafeBuffer code(codeText, sizeof(codeText));
    code.AppendHex(static_cast<uint64_t>(signalNumber), 0, 1);
    char addressText[24];
    CSafeBuffer address(addressText, sizeof(addressText));
    address.AppendHex(pc, 0, 1);
    CSafeBuffer signatureInput(g_line, sizeof(g_line));
    signatureInput.Append(code.Text());
    signatureInput.AppendChar('|');
    signatureInput.Append(moduleName.Text());
    signatureInput.AppendChar('|');
    signatureInput.Append(address.Text());
    // An MD5 in hexadecimal takes 32 characters plus the terminator. Crashes with the same signal,
    // module and instruction address share one signature.
    char signature[33];
    SafeMd5Hex(signatureInput.Text(), signatureInput.Length(), signature);

    CSafeBuffer report(g_report, sizeof(g_report));
    report.Append("[DumpInfo]\r\nExceptionSignature=");
    report.Append(signature);
    report.Append("\r\nExceptionCode=");
    report.Append(code.Text());
    report.Append("\r\nExceptionModule=");
    report.Append(moduleName.Text());
    report.Append("\r\nExceptionAddress=");
    report.Append(address.Text());
    report.Append("\r\nExceptionDateTime=");
    report.AppendDecimal(now.year, 1);
    report.AppendChar('-');
    report.AppendDecimal(now.month, 2);
    report.AppendChar('-');
    report.AppendDecimal(now.day, 2);
    report.AppendChar(' ');
    report.AppendDecimal(now.hour, 2);
    report.AppendChar(':');
    report.AppendDecimal(now.minute, 2);
    report.AppendChar(':');
    report.AppendDecimal(now.second, 2);
    report.Append("\r\nExceptionVersion=");
    report.Append(prepared.version);
    report.Append("\r\nExceptionDetail=");
    report.Append(detail.Text(), detail.Length());
    report.Append("\r\n");
    const int reportFd = open(reportPath.Text(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Without a report file the sequence goes on silently, whatever showErrors says.
    if (reportFd >= 0) {
        SafeWriteUtf16LE(reportFd, report.Text(), report.Length());
        close(reportFd);
    }

    // Runs on the crashed thread inside the signal handler, so the callback must avoid the heap
    // and locks too. It gets the path even when the dump could not be written, and it comes before
    // the restart because execve replaces the process image.
    if (prepared.callback != nullptr) {
        Utf8ToWideSafe(dumpPath.Text(), g_dumpPathWide, sizeof(g_dumpPathWide) / sizeof(g_dumpPathWide[0]));
        prepared.callback(this, pointers, g_dumpPathWide, prepared.context);
    }

    if (prepared.restart) {
        // The new image starts clean: no blocked signals, none of our descriptors but 0-2.
        sigset_t none;
        sigemptyset(&none);
        // execve keeps the signal mask, so without this the new program would start with the five
        // crash signals blocked.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close_range(3, ~0U, 0);
        if (prepared.restartFolder[0] != '\0') {
            if (chdir(prepared.restartFolder) != 0) {
                // run from the current folder instead
            }
        }
        // With no argument the second entry is already the null that ends the list; the third ends
        // it when there is one.
        char* const argv[] = {
            const_cast<char*>(prepared.restartProgram),
            prepared.restartArgument[0] != '\0' ? const_cast<char*>(prepared.restartArgument) : nullptr,
            nullptr};
        // Returns only on failure, in which case the process ends below with the original signal.
        execve(prepared.restartProgram, argv, environ);
    }
    SafeEndWithSignal(signalNumber);
}

int EnableDebugPrivilege(HANDLE token, TOKEN_PRIVILEGES* previous) {
    (void)token;
    if (previous != nullptr) {
        // A count of 0 tells the caller that no privilege was changed and none needs restoring.
        previous->PrivilegeCount = 0;
    }
    return 1;
}
