#pragma once

#include "console/ConsoleWindow.h"
#include "console/ServiceLog.h"
#include "console/core/LockOwner.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/ProgramStarter.h"
#include "ui/WindowsUITypes.h"
#include "windows/settings/WizardWindow.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBaseInfoPage;
class CLockWindow;
class CMutexCtrl;
class CPopMenuCtrl;
class CPublishInfoPage;
class CServiceInfoPage;
class CStatusBarPage;
class CTaskBarCtrl;
class CTessmorServiceWindow;
class CTradeInfoPage;
class CWindowsUI_Button;
class CWindowsUI_Label;
class QMenu;

// The console's main window and the owner of every other console window: the bar of nine
// buttons, the menu bar, the information pages, the notification-area icon with its pop-up menu,
// the clock of the status bar and the guard of the payment service. Its modal loop is the
// program's main loop.
//
// Threads: everything runs on the user-interface thread except OnServiceStatus (the guard), which
// the payment-service controller calls on its status thread or on the thread of a start or stop.
// The guard and the exit sequence share the main mutex "MainMutex"; the guard never makes a
// blocking window call while it holds it (its page, icon and log updates are posted), and the
// window side waits for it while serving the toolkit's call queue.
class CMainWindow : public IMainWindowInterface,
                    public ILockOwner,
                    public IConsoleWindow,
                    public IServiceLog,
                    public IWizardWindowTargets {
public:
    static constexpr const wchar_t* kMutexName = L"MainMutex";
    static constexpr const wchar_t* kTimerName = L"MainWindowTimer";
    // Three error reports in a row reach the threshold.
    static constexpr uint32_t kGuardThreshold = 30;
    static constexpr uint32_t kGuardErrorStep = 10;
    static constexpr int kExitPauseMs = 2000;
    static constexpr int kRestartLogoutPauseMs = 1000;
    static constexpr int kRestartStartPauseMs = 2000;
    static constexpr int kServiceLogLines = 30;

    // Menu commands.
    enum : int {
        Command_Wizard = 32801,
        Command_Account = 32825,
        Command_SystemConfig = 32805,
        Command_TessmorService = 32812,
        Command_Lock = 32818,
        Command_Exit = 32804,
        Command_Merchant = 32807,
        Command_PayChannel = 32808,
        Command_Product = 32810,
        Command_TradeAction = 32813,
        Command_Promotion = 32821,
        Command_Payment = 32833,
        Command_TradeSettle = 32829,
        Command_Transfer = 32831,
        Command_FundCollect = 32830,
        Command_TradeRecord = 32814,
        Command_TradeChart = 32816,
        Command_BillList = 32828,
        Command_TransferRecord = 32832,
        Command_OpenService = 32826,
        Command_ChooseUS = 32820,
        Command_Document = 32817,
        Command_Suggest = 32815,
        Command_Update = 32823,
        Command_About = 32806,
        // No menu item carries it; it reaches the dispatcher as a command of its own.
        Command_QualyApply = 32809,
    };
    // Pop-up menu items of the notification-area icon.
    enum : int {
        PopMenu_Show = 200,
        PopMenu_Update = 201,
        PopMenu_Website = 202,
        PopMenu_Suggest = 203,
        PopMenu_Separator = 204,
        PopMenu_Exit = 205,
    };

    // The windows the main window owns, by the name of their class.
    static constexpr const wchar_t* kSystemConfigWindow = L"CSystemConfigWindow";
    static constexpr const wchar_t* kTessmorServiceWindow = L"CTessmorServiceWindow";
    static constexpr const wchar_t* kMerchantWindow = L"CMerchantWindow";
    static constexpr const wchar_t* kPayChannelWindow = L"CPayChannelWindow";
    static constexpr const wchar_t* kQualyApplyWindow = L"CQualyApplyWindow";
    static constexpr const wchar_t* kProductWindow = L"CProductWindow";
    static constexpr const wchar_t* kTradeActionWindow = L"CTradeActionWindow";
    static constexpr const wchar_t* kTradeRecordWindow = L"CTradeRecordWindow";
    static constexpr const wchar_t* kTradeChartWindow = L"CTradeChartWindow";
    static constexpr const wchar_t* kSuggestWindow = L"CSuggestWindow";
    static constexpr const wchar_t* kAboutWindow = L"CAboutWindow";
    static constexpr const wchar_t* kLockWindow = L"CLockWindow";
    static constexpr const wchar_t* kDocumentWindow = L"CDocumentWindow";
    static constexpr const wchar_t* kWizardWindow = L"CWizardWindow";
    static constexpr const wchar_t* kChooseUSWindow = L"CChooseUSWindow";
    static constexpr const wchar_t* kPromotionWindow = L"CPromotionWindow";
    static constexpr const wchar_t* kAccountWindow = L"CAccountWindow";
    static constexpr const wchar_t* kBillListWindow = L"CBillListWindow";
    static constexpr const wchar_t* kTradeSettleWindow = L"CTradeSettleWindow";
    static constexpr const wchar_t* kTransferWindow = L"CTransferWindow";
    static constexpr const wchar_t* kTransferRecordWindow = L"CTransferRecordWindow";
    static constexpr const wchar_t* kPaymentWindow = L"CPaymentWindow";

    // One owned window: built, shown and torn down through these.
    struct OwnedWindow {
        std::wstring name;
        std::function<int(OwnedWindow& self)> init; // constructs the window into object, then Init
        std::function<int(void* object)> show;
        std::function<void(void* object)> destroy; // Uninit and delete
        void* object = nullptr;
    };

    // The pauses of the guard and the exit sequence; tests make them short. Called on the thread
    // that pauses.
    using SleepFunction = std::function<void(int milliseconds)>;
    // Starts a program detached; tests record the start instead.
    using ProgramStarter = ::ProgramStarter;

    CMainWindow();
    ~CMainWindow() override;
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // IConsoleWindow: builds the window, the mutex, the pages, the icon and its menu and every
    // owned window (0 as soon as one fails); shows it modally as the program's main loop (0 when
    // not built, 1 when the loop ends); tears everything down in the reverse order.
    int Init() override;
    int Show() override;
    int Uninit() override;

    // IMainWindowInterface and ILockOwner.
    CWindowsUI_Window* GetWindow() override { return m_pWindow; }
    int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                         int includeReserved) override;
    int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) override;
    int IsTrayIconShown() override;
    int Unlock() override;
    // IServiceLog: from any thread; the lines keep the order of the calls.
    int AddServiceLog(const std::wstring& text) override;
    // IWizardWindowTargets: the main window's own windows, run modally over it.
    int ShowMerchantWindow() override;
    int ShowProductWindow() override;
    int ShowPayChannelWindow() override;
    int ShowTessmorServiceWindow() override;
    int ShowPaymentWindow() override;
    int ShowPromotionWindow() override;
    int ShowTradeActionWindow() override;

    HWND GetHwnd();
    int DestroyWindow();
    int Lock();
    int Exit();
    int ExitSequence();
    int UpdateTrayIcon();
    int RefreshTrayIcon();
    int HideTrayIcon();

    static int OnCommand(CWindowsUI_Window* window, int notificationCode, WPARAM wParam, LPARAM lParam,
                         void* context);
    static void OnShow(CWindowsUI_Window* window, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);
    static void OnUserMessage(CWindowsUI_Window* window, UINT message, WPARAM wParam, LPARAM lParam,
                              void* context);
    static void OnTrayDoubleClick(CTaskBarCtrl* tray, HWND owner, const std::wstring& name, void* context);
    static void OnTrayRightClick(CTaskBarCtrl* tray, HWND owner, const std::wstring& name, void* context);
    static void OnPopMenuCommand(CPopMenuCtrl* menu, HWND owner, int commandId, const std::wstring& text,
                                 void* context);
    // The environment's one-second timer: argument a pointer to the local time (SYSTEMTIME).
    static void OnClockTimer(uintptr_t argument, uintptr_t context);
    // The guard: the controller's status callback.
    static int OnServiceStatus(int started, int state, int accountID, std::wstring merchantID,
                               const std::vector<std::wstring>& recentTrades,
                               const std::vector<std::wstring>& recentRefunds, void* context);

    void SetSleepFunction(SleepFunction sleep);
    void SetProgramStarter(ProgramStarter starter);

    // What the window shows, for its pages and tests.
    int IsCreated() const { return m_bCreated.load(); }
    int IsLocked() const { return m_bLocked; }
    int IsActive() const { return m_bActive.load(); }
    // The service log's lines (the newest last, at most 30), without their time.
    std::vector<std::wstring> GetServiceLog();
    std::wstring GetStatusTimeText() const { return m_StatusTimeText; }
    std::wstring GetStatusUserText() const { return m_StatusUserText; }
    uint32_t GetGuardErrorCount();
    // An owned window by the name of its class (null when it is not built).
    void* GetOwnedWindow(const std::wstring& name);
    CTessmorServiceWindow* GetServiceWindow();
    // The information pages (null when not built).
    CBaseInfoPage* GetBaseInfoPage() const { return m_pBaseInfoPage.get(); }
    CTradeInfoPage* GetTradeInfoPage() const { return m_pTradeInfoPage.get(); }
    CPublishInfoPage* GetPublishInfoPage() const { return m_pPublishInfoPage.get(); }
    CServiceInfoPage* GetServiceInfoPage() const { return m_pServiceInfoPage.get(); }
    CStatusBarPage* GetStatusBarPage() const { return m_pStatusBarPage.get(); }
    CLockWindow* GetLockWindow();
    CTaskBarCtrl* GetTrayIcon() const { return m_pTrayIcon.get(); }
    CPopMenuCtrl* GetPopMenu() const { return m_pPopMenu.get(); }
    QMenu* GetMenu() const { return m_pMenu.get(); }

private:
    int CreateControls();
    int CreateMenuBar();
    int CreateTrayIcon();
    void DestroyTrayIcon();
    void CreatePages();
    void DestroyPages();
    void MakeOwnedWindows();
    int ShowOwnedWindow(const std::wstring& name);
    int RunCommand(int commandId);
    int AskOpenService();
    int StartUpdater();
    int BringUp();
    // Stops the periodic work (active flag, clock, status callback) under the main mutex.
    void StopPeriodicWork();
    // Waits until no status report of the controller is still on its way to this window.
    void WaitForStatusReports();
    void Pause(int milliseconds);
    // Runs on the user-interface thread later, unless the window has been torn down by then.
    void Post(std::function<void()> work);
    void FlushServiceLog();
    void WriteServiceLogLine(const std::wstring& text);
    void RefreshPages(const std::wstring& merchantID, const std::vector<std::wstring>& recentTrades);
    int Guard(int started, int state, const std::wstring& merchantID);
    int RestartService(const std::wstring& merchantID);

    std::atomic<int> m_bCreated{0};
    int m_bLocked = 0;
    std::unique_ptr<CMutexCtrl> m_pMutex;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pBandLabel = nullptr;
    CWindowsUI_Label* m_pCaptionLabel = nullptr;
    std::vector<CWindowsUI_Button*> m_Buttons;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<CTaskBarCtrl> m_pTrayIcon;
    std::unique_ptr<CPopMenuCtrl> m_pPopMenu;
    std::unique_ptr<CBaseInfoPage> m_pBaseInfoPage;
    std::unique_ptr<CTradeInfoPage> m_pTradeInfoPage;
    std::unique_ptr<CPublishInfoPage> m_pPublishInfoPage;
    std::unique_ptr<CServiceInfoPage> m_pServiceInfoPage;
    std::unique_ptr<CStatusBarPage> m_pStatusBarPage;
    std::vector<OwnedWindow> m_OwnedWindows;
    // Guarded by the main mutex.
    uint32_t m_nGuardThreshold = kGuardThreshold;
    uint32_t m_nGuardErrorCount = 0;
    std::atomic<int> m_bActive{0};
    // 1 once the exit sequence has stopped the periodic work.
    int m_bExitSequenceRun = 0;

    // Lines waiting for the user-interface thread, in the order they were added.
    std::mutex m_LogLock;
    std::deque<std::wstring> m_PendingLog;
    // The log's lines as the service-log page shows them (user-interface thread).
    std::deque<std::wstring> m_ServiceLog;
    std::wstring m_StatusTimeText;
    std::wstring m_StatusUserText;

    std::mutex m_SleepLock;
    SleepFunction m_Sleep;
    ProgramStarter m_StartProgram;
    // Posted work runs only while this is set (user-interface thread).
    std::shared_ptr<int> m_pAlive;
};
