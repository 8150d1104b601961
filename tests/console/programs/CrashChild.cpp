// A console that crashes on a worker thread, for the crash tests:
//     console_crash_child [REBOOT]
// BRISQ_CRASH_MODE "once" crashes unless restarted, "always" at every start. Prints "start <argument>"
// at each start, "box <text>" for each message box and "end" when it ends without crashing.
#include "console/core/ApplicationDumpManage.h"
#include "console/core/ApplicationEnv.h"
#include "foundation/TextHelpers.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <QApplication>
#include <sys/mman.h>

namespace {
class CPrintingBoxes : public IUIMessageBoxService {
public:
    int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override {
        (void)owner;
        printf("box %s|%s|%u\n", WideToUtf8(caption).c_str(),
               WideToUtf8(ReplaceAllText(text, L"\n", L"\\n")).c_str(), type);
        fflush(stdout);
        return IDOK;
    }
};

// A store to a page without access rights: a real fault, which the sanitizers leave alone.
void CrashHere() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    volatile int* target = static_cast<volatile int*>(page);
    *target = 1;
}
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CPrintingBoxes boxes;
    UIInstallMessageBoxService(&boxes);
    const bool restarted = argc > 1 && strcmp(argv[1], "REBOOT") == 0;
    printf("start %s\n", restarted ? "REBOOT" : "-");
    fflush(stdout);

    CApplicationEnv env;
    env.Init(GetProgramInstance());
    CApplicationDumpManage dump;
    if (!dump.Init(env.GetCrashDumpPath(), env.GetProgramPath() + env.GetProgramFileName(),
                   env.m_ProductVersion)) {
        return 5;
    }
    dump.ShowRestartApology(restarted ? 1 : 0);
    const char* mode = getenv("BRISQ_CRASH_MODE");
    const bool crash =
        mode != nullptr && (strcmp(mode, "always") == 0 || (strcmp(mode, "once") == 0 && !restarted));
    if (crash) {
        std::thread worker(CrashHere);
        worker.join();
    }
    dump.Uninit();
    env.Uninit();
    UIInstallMessageBoxService(nullptr);
    printf("end\n");
    return 0;
}
