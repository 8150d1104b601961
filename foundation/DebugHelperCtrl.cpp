/*
 * Turns a crash or the current call chain into text that names each mapped module with its base
 * and lists the frames inside it as offsets. CollectCrashFrames gathers the addresses,
 * FormatFramesSafe renders them into the caller's buffers, and FormatStackTrace joins the two and
 * converts the results to wide strings. The first two work on stack arrays and caller storage for
 * use inside a signal handler; FormatStackTrace allocates and does not belong there.
 * PrimeBacktrace has to run before the first crash is handled.
 */
#include "foundation/DebugHelperCtrl.h"

#include "foundation/TextHelpers.h"

#include <cstring>
#include <vector>

#include <execinfo.h>

namespace {

const char* FileNameOf(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

CDebugHelperCtrl* CDebugHelperCtrl::GetInstance() {
    // The object is created on the first call, which the language makes thread-safe, and is never
    // deleted, so it stays usable while other static objects are being destroyed.
    static CDebugHelperCtrl* instance = new CDebugHelperCtrl();
    return instance;
}

CDebugHelperCtrl::CDebugHelperCtrl() : m_buffer(new char[4096]()), m_bufferSize(4096) {}

CDebugHelperCtrl::~CDebugHelperCtrl() {
    delete[] m_buffer;
}

int CDebugHelperCtrl::FindModuleOfAddress(const void* address, std::wstring& modulePath,
                                          uintptr_t& moduleBase) {
    char path[4096];
    const int found = SafeFindModule(reinterpret_cast<uintptr_t>(address), path, sizeof(path), moduleBase);
    modulePath = found ? Utf8ToWide(path) : std::wstring();
    return found;
}

uintptr_t CDebugHelperCtrl::GetExceptionAddress(const EXCEPTION_POINTERS* pointers) {
    if (pointers == nullptr || pointers->ContextRecord == nullptr) {
        return 0;
    }
    const mcontext_t& context = pointers->ContextRecord->uc_mcontext;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(context.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context.pc);
#else
    (void)context;
    return 0;
#endif
}

void CDebugHelperCtrl::PrimeBacktrace() {
    void* frames[2];
    // The two addresses are discarded; only the side effect of a first backtrace call matters.
    backtrace(frames, 2);
}

// The first entry is the interrupted instruction even when its address is 0, so a positive max
// gives at least one frame. With 12 walked entries and the instruction at index 3, copying starts
// at index 4 and the result has 1 + 8 = 9 frames.
int CDebugHelperCtrl::CollectCrashFrames(const EXCEPTION_POINTERS* pointers, void** frames, int max) {
    if (max <= 0) {
        return 0;
    }
    // Larger than the frame limit of FormatStackTrace, because the handler's own entries take up
    // room before they are thrown away.
    void* walk[64];
    const int walked = backtrace(walk, 64);
    const uintptr_t pc = GetExceptionAddress(pointers);
    int count = 0;
    frames[count++] = reinterpret_cast<void*>(pc);
    // The walk runs through the handler and the signal frame before it reaches the interrupted
    // instruction; what lies above that is the crashed thread's own chain.
    int from = walked;
    // When the instruction is not on the walk, from stays at walked and the result is that single
    // frame.
    for (int i = 0; i < walked; ++i) {
        if (reinterpret_cast<uintptr_t>(walk[i]) == pc) {
            from = i + 1;
            break;
        }
    }
    for (int i = from; i < walked && count < max; ++i) {
        frames[count++] = walk[i];
    }
    return count;
}

void CDebugHelperCtrl::FormatFramesSafe(CSafeBuffer& trace, void* const* frames, int count,
                                        int firstIsException, CSafeBuffer& moduleName) {
    char path[1024];
    char previous[1024];
    previous[0] = '\0';
    // A longer array is cut at kMaxFrames whatever count says.
    for (int i = 0; i < count && i < kMaxFrames; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        uintptr_t base = 0;
        if (SafeFindModule(address, path, sizeof(path), base)) {
            // The module heading is written only when the path differs from that of the frame
            // before, so neighbouring frames of one module share a heading.
            if (strcmp(path, previous) != 0) {
                if (trace.Length() > 0) {
                    trace.Append("\r\n");
                }
                trace.AppendHex(base, 1, 8);
                trace.Append("  ");
                trace.Append(path);
                if (moduleName.Length() == 0) {
                    moduleName.Append(FileNameOf(path));
                }
                // Copies the full size of previous, so path must never be the smaller array.
                memcpy(previous, path, sizeof(previous));
            }
            trace.Append("\r\n  +");
            // The offset does not depend on where the module was loaded: address 0x401234 with
            // base 0x400000 gives 0x1234.
            trace.AppendHex(address - base, 1, 8);
            if (i == 0 && firstIsException) {
                trace.Append("  Exception Offset");
            }
        } else {
            trace.Append("\r\n  ");
            trace.AppendHex(address, 1, 8);
            // Forgetting the path makes the next frame with a module write its heading again, so
            // its offset is not read as belonging to the bare address.
            previous[0] = '\0';
        }
    }
}

int CDebugHelperCtrl::FormatStackTrace(std::wstring& trace, const EXCEPTION_POINTERS* pointers,
                                       std::wstring& code, std::wstring& moduleName, std::wstring& address) {
    trace.clear();
    code.clear();
    moduleName.clear();
    address.clear();
    void* frames[kMaxFrames + 1];
    int count = 0;
    if (pointers != nullptr) {
        count = CollectCrashFrames(pointers, frames, kMaxFrames);
        char text[40];
        CSafeBuffer codeText(text, sizeof(text));
        codeText.AppendHex(
            pointers->ExceptionRecord ? static_cast<uint64_t>(pointers->ExceptionRecord->si_signo) : 0, 0, 1);
        // The characters are converted into code here, before the same array is reused for the
        // address.
        code = Utf8ToWide(codeText.Text());
        CSafeBuffer addressText(text, sizeof(text));
        addressText.AppendHex(GetExceptionAddress(pointers), 0, 1);
        address = Utf8ToWide(addressText.Text());
    } else {
        // Leave out this function's own frame: the walk starts at the caller.
        void* walk[kMaxFrames + 1];
        // One entry more than the limit is requested because the first is dropped: 21 walked
        // entries leave 20.
        const int walked = backtrace(walk, kMaxFrames + 1);
        for (int i = 1; i < walked; ++i) {
            frames[count++] = walk[i];
        }
    }
    std::vector<char> traceStorage(16384);
    CSafeBuffer traceText(traceStorage.data(), traceStorage.size());
    char nameStorage[256];
    CSafeBuffer nameText(nameStorage, sizeof(nameStorage));
    FormatFramesSafe(traceText, frames, count, pointers != nullptr ? 1 : 0, nameText);
    trace = Utf8ToWide(traceText.Text());
    moduleName = Utf8ToWide(nameText.Text());
    return 1;
}
