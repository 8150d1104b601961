#pragma once

#include "console/core/TimerCallBackList.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CNetWorkEngine_SupportServer;
struct SupportServer_ServiceConfigInfo;

// The console's process environment: its folders (program, resources, data, user data, crash
// dumps; each ends with "/"), the identity texts and addresses of the machine, the product version,
// the application icon and the one-second timer that ticks the named callback list.
class CApplicationEnv {
public:
    static constexpr int kTimerID = 1012;
    static constexpr unsigned kTimerPeriodMs = 1000;
    static constexpr const wchar_t* kClientType = L"TESSMORCLIENT";

    CApplicationEnv();
    virtual ~CApplicationEnv();
    CApplicationEnv(const CApplicationEnv&) = delete;
    CApplicationEnv& operator=(const CApplicationEnv&) = delete;

    // Nothing in it fails: a value that cannot be learnt stays empty. The data folder
    // ($XDG_DATA_HOME/BrisqPayData/) is created owner-only with UserData/ and CrashDump/ below it.
    int Init(HINSTANCE instance);
    // Stops the timer and frees the callback list. 1.
    int Uninit();
    // Starts the one-second timer (through the toolkit's clock); the window is only kept.
    int StartTimer(HWND mainWindow);
    // One tick: every registered callback with a pointer to the local time now.
    void OnTimer();

    // The support server's service-config list of kind 6; that request's result, and its result code
    // when asked for.
    int LoadServiceConfigList(CNetWorkEngine_SupportServer* engine, int* resultCode = nullptr);
    int ClearServiceConfigList();
    int GetServiceConfigCount();

    std::wstring GetProgramPath() const { return m_ProgramPath; }
    std::wstring GetProgramFileName() const { return m_ProgramFileName; }
    std::wstring GetDataPath() const { return m_DataPath; }
    std::wstring GetUserDataPath() const { return m_UserDataPath; }
    std::wstring GetResourcePath() const { return m_ResourcePath; }
    std::wstring GetCrashDumpPath() const { return m_CrashDumpPath; }
    std::wstring GetMACAddress() const { return m_MACAddress; }
    std::wstring GetIPAddress() const { return m_IPAddress; }
    HINSTANCE GetInstance() const { return m_Instance; }
    HICON GetAppIcon() const { return m_AppIcon; }
    HWND GetMainWindowHandle() const { return m_MainWindow; }
    SYSTEMTIME GetStartTime() const { return m_StartTime; }
    int IsInitialized() const { return m_Initialized; }
    // The product version as a number for comparisons (VersionTextToNumber).
    uint32_t GetProductVersionNumber() const;

    // Read directly by the rest of the console, as the system does.
    std::wstring m_ClientType;
    std::wstring m_ProductVersion;
    CTimerCallBackList* m_CallBackList = nullptr;

private:
    std::wstring m_ProgramPath;
    std::wstring m_ProgramFileName;
    std::wstring m_DataPath;
    std::wstring m_UserDataPath;
    std::wstring m_ResourcePath;
    std::wstring m_CrashDumpPath;
    std::wstring m_IPAddress;
    std::wstring m_MACAddress;
    std::mutex m_ConfigLock;
    std::vector<SupportServer_ServiceConfigInfo*> m_ServiceConfigList;
    SYSTEMTIME m_StartTime{};
    SystemVersionInfo m_SystemVersion{};
    int m_TimerID = kTimerID;
    int m_ClockTimer = 0;
    HWND m_MainWindow = nullptr;
    HINSTANCE m_Instance = nullptr;
    HICON m_AppIcon;
    int m_Initialized = 0;
};
