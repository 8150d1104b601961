/*
 * Sets up the console's process-wide environment and drives its one-second tick. Init derives the
 * folders from the program path and the application-data folder, then gathers the version,
 * addresses and start time and makes the callback list. StartTimer follows it, and each tick goes
 * through OnTimer to that list. The service-config records are a separate store under their own
 * lock: Uninit leaves them alone, and they are freed by ClearServiceConfigList, which the
 * destructor also calls.
 */
#include "console/core/ApplicationEnv.h"

#include "foundation/ComHelpers.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/ExecVersionCtrl.h"
#include "foundation/InputValidators.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/PathHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"

#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

// The console's version block: the product version as the build sets it.
BRISQ_VERSION_BLOCK("\\StringFileInfo\\080404b0\\ProductVersion=" BRISQ_PRODUCT_VERSION_BLOCK "\n");

namespace {
const int kServiceConfigKind = 6;
const unsigned kAppIconID = 107;

void MakeOwnerOnly(const std::wstring& folder) {
    // chmod sets the mode exactly, whatever the umask, and also narrows a folder left from an
    // earlier run.
    chmod(WideToUtf8(folder).c_str(), 0700);
}
} // namespace

CApplicationEnv::CApplicationEnv() = default;

CApplicationEnv::~CApplicationEnv() {
    if (m_Initialized) {
        Uninit();
    }
    ClearServiceConfigList();
    delete m_CallBackList;
}

int CApplicationEnv::Init(HINSTANCE instance) {
    m_Instance = instance;
    InitCom(0);
    InitWinSock(2, 2);
    GetSystemVersionInfo(m_SystemVersion);
    if (m_SystemVersion.osKind > 7) {
        AllowDragDropMessages();
    }
    SeedRandom(static_cast<unsigned>(time(nullptr)));
    // Comes early because the resource folder and the version lookup below are built from these
    // two results.
    GetModulePath(nullptr, m_ProgramPath, m_ProgramFileName);

    std::wstring appData;
    GetAppDataFolder(appData, 0);
    m_DataPath = appData + L"BrisqPayData/";
    m_ResourcePath = m_ProgramPath + L"Resource/";
    m_UserDataPath = m_DataPath + L"UserData/";
    m_CrashDumpPath = m_DataPath + L"CrashDump/";
    // The program's own Resource folder is part of the installation; only the data folders are
    // made here, the data root first so that it is owner-only before anything lands in it.
    CreateDirectoryTree(m_DataPath);
    MakeOwnerOnly(m_DataPath);
    CreateDirectoryTree(m_UserDataPath);
    CreateDirectoryTree(m_CrashDumpPath);
    MakeOwnerOnly(m_CrashDumpPath);

    CExecVersionCtrl version;
    version.Load(m_ProgramPath + m_ProgramFileName, L"080404b0");
    m_ProductVersion = ReplaceAllText(version.GetProductVersion(), L", ", L".");
    version.Unload();

    m_ClientType = kClientType;
    SeedRandom(static_cast<unsigned>(time(nullptr)));

    std::vector<std::wstring> macs;
    // Only the first address listed is kept; with no adapter the text stays empty, and the IP
    // address below follows the same rule.
    if (GetMACAddressList(macs) && !macs.empty()) {
        m_MACAddress = macs.front();
    }
    std::vector<std::wstring> addresses;
    if (GetLocalIPList(addresses) && !addresses.empty()) {
        m_IPAddress = addresses.front();
    }
    GetNowTime(m_StartTime);

    // A repeated Init starts with a new list, so callbacks registered in the old one are gone and
    // must be registered again.
    delete m_CallBackList;
    m_CallBackList = new CTimerCallBackList();
    m_CallBackList->Init();
    m_TimerID = kTimerID;
    m_AppIcon = UILoadIconResource(m_Instance, kAppIconID);
    m_Initialized = 1;
    return 1;
}

int CApplicationEnv::StartTimer(HWND mainWindow) {
    m_MainWindow = mainWindow;
    // A second call only replaces the kept window; the running timer goes on, so ticks are not
    // doubled.
    if (m_ClockTimer != 0) {
        return 1;
    }
    // The lambda holds this object's address, so Uninit has to stop the timer before the object
    // goes.
    m_ClockTimer = UIGetClock()->StartTimer(kTimerPeriodMs, [this] { OnTimer(); });
    return m_ClockTimer != 0 ? 1 : 0;
}

void CApplicationEnv::OnTimer() {
    SYSTEMTIME now{};
    GetNowTime(now);
    if (m_CallBackList != nullptr) {
        // The callbacks receive the address of a local variable as an integer. It is valid only
        // during the call, so one that needs the time later must copy it.
        m_CallBackList->CallAll(reinterpret_cast<uintptr_t>(&now));
    }
}

int CApplicationEnv::Uninit() {
    m_Initialized = 0;
    // The timer stops before the list is freed, so no later tick is started for a list that is
    // going away.
    if (m_ClockTimer != 0) {
        UIGetClock()->StopTimer(m_ClockTimer);
        m_ClockTimer = 0;
    }
    if (m_CallBackList != nullptr) {
        m_CallBackList->Uninit();
        delete m_CallBackList;
        m_CallBackList = nullptr;
    }
    UninitWinSock();
    UninitCom();
    m_Instance = nullptr;
    m_MainWindow = nullptr;
    return 1;
}

int CApplicationEnv::LoadServiceConfigList(CNetWorkEngine_SupportServer* engine, int* resultCode) {
    if (engine == nullptr) {
        return 0;
    }
    std::vector<SupportServer_ServiceConfigInfo*> list;
    int code = 0;
    const int result = engine->GetServiceConfigList(kServiceConfigKind, list, code);
    if (resultCode != nullptr) {
        *resultCode = code;
    }
    // The lock is taken only after the request has returned, so a slow server does not hold up
    // counting or clearing.
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    // Records are appended whatever the result, and this list now owns them. Two loads of 5 leave
    // 10; call ClearServiceConfigList between them to replace the first set.
    m_ServiceConfigList.insert(m_ServiceConfigList.end(), list.begin(), list.end());
    return result;
}

int CApplicationEnv::ClearServiceConfigList() {
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    for (SupportServer_ServiceConfigInfo* record : m_ServiceConfigList) {
        // The records are released with free, not delete, so whatever fills this list must
        // allocate them with malloc or its kin.
        free(record);
    }
    m_ServiceConfigList.clear();
    return 1;
}

int CApplicationEnv::GetServiceConfigCount() {
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    return static_cast<int>(m_ServiceConfigList.size());
}

uint32_t CApplicationEnv::GetProductVersionNumber() const {
    return VersionTextToNumber(m_ProductVersion);
}
