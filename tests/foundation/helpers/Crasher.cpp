// A program that crashes under the crash handler, for the crash tests:
//   brisq_crasher <dump folder> <mode>
// modes: segv, abort, restart (re-executes itself with "REBOOT"), uninstalled (handler removed
// before the crash), notimestamp, callback (the callback writes the dump path to <folder>/callback).
// Started with the single argument "REBOOT" it exits with 42; with "killself" it asks KillProcesses
// to end its own program and exits with 5 when it is still alive.
#include "foundation/MiniDumpCtrl.h"
#include "foundation/ProcessHelpers.h"
#include "foundation/TextHelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

char g_callbackFile[4096];

void OnCrash(CMiniDumpCtrl*, const EXCEPTION_POINTERS*, const wchar_t* dumpPath, uintptr_t context) {
    if (context != 77) {
        return;
    }
    const int fd = open(g_callbackFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return;
    }
    char text[4096];
    size_t length = 0;
    for (; dumpPath[length] != 0 && length < sizeof(text); ++length) {
        text[length] = static_cast<char>(dumpPath[length]); // the test paths are ASCII
    }
    if (write(fd, text, length) < 0) {
        // nothing more to do inside the handler
    }
    close(fd);
}

__attribute__((noinline)) void CrashNow(volatile int* target) {
    *target = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "REBOOT") == 0) {
        return 42;
    }
    if (argc == 2 && std::strcmp(argv[1], "killself") == 0) {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0) {
            return 3;
        }
        self[length] = '\0';
        KillProcesses(Utf8ToWide(self), 3);
        return 5;
    }
    if (argc < 3) {
        return 2;
    }
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    CMiniDumpCtrl dump;
    dump.Install(1);
    dump.SetDumpFile(Utf8ToWide(folder), L"BRISQPAY", mode == "notimestamp" ? 0 : 1);
    dump.SetProductVersion(L"1.2.3.4");
    if (mode == "restart") {
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0) {
            return 3;
        }
        self[length] = '\0';
        dump.SetRestart(Utf8ToWide(self), L"REBOOT");
    }
    if (mode == "callback") {
        const std::string file = folder + "/callback";
        std::strncpy(g_callbackFile, file.c_str(), sizeof(g_callbackFile) - 1);
        dump.SetCallback(OnCrash, 77);
    }
    if (mode == "uninstalled") {
        dump.Uninstall();
    }
    if (mode == "abort") {
        std::abort();
    }
    volatile uintptr_t address = 0x10; // unmapped; not null, so that no sanitizer check stops first
    CrashNow(reinterpret_cast<volatile int*>(address));
    return 0;
}
