/*
 * Arms the process's crash handler and uses the age of the newest earlier report to choose between
 * a restart and a plain end. Init reads that report's time from the folder before it arms the
 * handler, so OnCrash needs only an atomic load and a clock read. After a restart,
 * ShowRestartApology scans the folder again, since the report it looks for was written by the
 * process before it.
 */
#include "console/core/ApplicationDumpManage.h"

#include "foundation/TextHelpers.h"
#include "platform/CrashSafe.h"
#include "ui/UIServices.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

CApplicationDumpManage::~CApplicationDumpManage() {
    // The handler holds this object's raw address as its callback context, so it is uninstalled
    // before the members go.
    Uninit();
}

int CApplicationDumpManage::Init(std::wstring crashDumpFolder, std::wstring programFile,
                                 std::wstring productVersion) {
    m_CrashDumpFolder = crashDumpFolder;
    // Must precede Install: OnCrash compares with the last crash before this start, and a
    // directory scan has no place in a crash handler.
    m_LastCrashTime.store(FindLastCrashTime(crashDumpFolder));
    m_Dump = std::make_unique<CMiniDumpCtrl>();
    if (!m_Dump->Install(0)) {
        m_Dump.reset();
        return 0;
    }
    m_Dump->SetShowErrors(1);
    m_Dump->SetDumpFile(crashDumpFolder, kBaseName, 1);
    m_Dump->SetProductVersion(productVersion);
    m_Dump->SetRestart(programFile, kRestartArgument);
    m_Dump->SetCallback(&CApplicationDumpManage::OnCrash, reinterpret_cast<uintptr_t>(this));
    m_Initialized = 1;
    return 1;
}

int CApplicationDumpManage::Uninit() {
    if (m_Dump) {
        m_Dump->Uninstall();
        m_Dump.reset();
    }
    m_Initialized = 0;
    return 1;
}

int64_t CApplicationDumpManage::FindLastCrashTime(const std::wstring& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(WideToUtf8(folder), ec);
    if (ec) {
        return 0;
    }
    const std::string prefix = WideToUtf8(kBaseName);
    int64_t newest = 0;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // The length test comes first so that size() - 4 cannot wrap. The base name has 8
        // characters, so "BRISQPAY.ini" (12) is skipped and "BRISQPAY1.ini" (13) is taken.
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".ini") != 0) {
            continue;
        }
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a report's name is not counted.
        if (lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime > newest) {
            newest = info.st_mtime;
        }
    }
    return newest;
}

int CApplicationDumpManage::ShowRestartApology(int restarted) {
    if (!restarted) {
        return 0;
    }
    const int64_t last = FindLastCrashTime(m_CrashDumpFolder);
    const int64_t now = time(nullptr);
    // With a report at 1000, the box appears at 1059 but not at 1060. A report dated after the
    // present, as when the clock was set back, shows none.
    if (last == 0 || now - last >= kRestartGapSeconds || now < last) {
        return 0;
    }
    UIMessageBox(nullptr, kApologyText, L"信息", MB_OK | MB_ICONERROR);
    return 1;
}

void CApplicationDumpManage::OnCrash(CMiniDumpCtrl* dump, const EXCEPTION_POINTERS* pointers,
                                     const wchar_t* dumpPath, uintptr_t context) {
    (void)dump;
    (void)dumpPath;
    const auto* self = reinterpret_cast<const CApplicationDumpManage*>(context);
    const int64_t last = self != nullptr ? self->m_LastCrashTime.load() : 0;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Returning lets the handler go on to the restart; a report time of 0 means no earlier crash
    // was found at Init.
    if (last == 0 || now.tv_sec - last >= kRestartGapSeconds) {
        return;
    }
    // Too soon after the previous crash: end with the crash's own signal, without a restart.
    const int signalNumber = pointers != nullptr && pointers->ExceptionRecord != nullptr
                                 ? pointers->ExceptionRecord->si_signo
                                 : SIGABRT;
    SafeEndWithSignal(signalNumber);
}
