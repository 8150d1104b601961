#pragma once

#include "foundation/MiniDumpCtrl.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// The console's crash handling over the process's crash handler: a crash on any thread writes the
// dump and its "[DumpInfo]" report into the crash-dump folder and starts the console again with
// "REBOOT". The restarted console finds the fresh report and apologises. A crash less than a
// minute after the previous one ends the process without a restart, so a console that crashes
// at start cannot loop.
class CApplicationDumpManage {
public:
    static constexpr int kRestartGapSeconds = 60;
    static constexpr const wchar_t* kBaseName = L"BRISQPAY";
    static constexpr const wchar_t* kRestartArgument = L"REBOOT";
    static constexpr const wchar_t* kApologyText =
        L"万分抱歉,控制台出现了异常!\n系统将尝试自我修复并重新启动!\n注意:支付服务不受其影响!";

    CApplicationDumpManage() = default;
    virtual ~CApplicationDumpManage();
    CApplicationDumpManage(const CApplicationDumpManage&) = delete;
    CApplicationDumpManage& operator=(const CApplicationDumpManage&) = delete;

    // Installs the crash handler: dumps into the folder, the report carries the version, a crash
    // restarts programFile (the console's own path) with "REBOOT". 0 when the handler cannot be
    // installed.
    int Init(std::wstring crashDumpFolder, std::wstring programFile, std::wstring productVersion);
    // Gives the crash signals back. 1.
    int Uninit();
    int IsInitialized() const { return m_Initialized; }

    // In a console started with "REBOOT": when the newest report is younger than a minute, the
    // apology box (no owner window). 1 when it was shown.
    int ShowRestartApology(int restarted);

    // The time (Unix seconds) of the newest report in the folder; 0 when there is none.
    static int64_t FindLastCrashTime(const std::wstring& folder);

    // Runs inside the crash handler after the dump and the report are written: ends the process
    // with its signal when the previous crash is less than a minute old; else returns, and the
    // handler restarts the console.
    static void OnCrash(CMiniDumpCtrl* dump, const EXCEPTION_POINTERS* pointers, const wchar_t* dumpPath,
                        uintptr_t context);

private:
    int m_Initialized = 0;
    std::unique_ptr<CMiniDumpCtrl> m_Dump;
    std::wstring m_CrashDumpFolder;
    // Read by the crash handler: a plain value, set before the handler is armed.
    std::atomic<int64_t> m_LastCrashTime{0};
};
