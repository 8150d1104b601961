// Pictures of the console's own windows: the payment-service window stopped and running, and the
// main window with its pages over a month of trial trades.
#include "console/BaseInfoPage.h"
#include "console/MainWindow.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TessmorServiceWindow.h"
#include "console/TradeInfoPage.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/MerchantChoosers.h"
#include "console/core/TessmorService.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/MonthRecords.h"
#include "database/ODBCDriverList.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTrialData.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

constexpr int kAccount = 77;
constexpr int kMode = 6;
const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kSession = L"S-0077";
const wchar_t* const kType = L"TESSMORCLIENT";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";

SYSTEMTIME ShotNow() {
    SYSTEMTIME now{};
    now.wYear = 2026;
    now.wMonth = 12;
    now.wDay = 17;
    now.wHour = 16;
    now.wMinute = 30;
    now.wSecond = 5;
    return now;
}

// The console's shared objects with fixture data: two merchants on an in-process cloud stand-in,
// the settings in a SQLite file, and a payment-service controller whose state comes from a stored
// run state.
class CConsoleShotWorld : public IMainWindowInterface {
public:
    explicit CConsoleShotWorld(CWindowsUICtrl* manager) : m_pManager(manager) {
        static CTempFolder drivers("brisq-shots-odbc");
        static std::once_flag once;
        std::call_once(once, [] {
            SetODBCDriverListFolder(Utf8ToWide(drivers.Path().string()));
            PrepareODBCDriverList();
            RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName,
                               Utf8ToWide((TestProgramFolder() / "sqlite3odbc.so").string()));
        });
        m_Pool.Init(64, 16, 64, 0.5f);
        m_Cloud.Start();
        m_Cloud.AcceptCryptSession(kIdentity, kMode, kKey);
        m_Cloud.AcceptLogin(kAccount, kSession);
        m_Seed.Init(&m_Pool);
        m_Seed.SetServer(L"127.0.0.1", m_Cloud.Port(), L"", L"");
        m_Seed.SetTimeout(3000);
        m_Seed.SetSession(kIdentity, kType, kKey, kMode);
        for (const wchar_t* name : {L"上海浦东咖啡馆", L"杭州西湖书店"}) {
            std::wstring id;
            int code = 0;
            m_Seed.AddMerchant(kAccount, kSession, kType, name, L"门店", L"SHOP", L"021-5555",
                               L"shop@example.com", L"上海", L"91310000MA1", L"PRIVATE-KEY", L"PUBLIC-KEY",
                               id, code);
            m_MerchantIDs.push_back(id);
        }
        m_Manage.Init(&m_Pool);
        CMerchantInfoManage::Session session;
        m_Manage.GetSession(session);
        session.engine->SetServer(L"127.0.0.1", m_Cloud.Port(), L"", L"");
        session.engine->SetTimeout(3000);
        m_Manage.SetSession(kIdentity, kAccount, kSession, kType, kMode, kKey);
        // As the start-up job leaves it.
        m_Manage.LoadMerchantList();

        std::wstring error;
        const std::wstring program = Utf8ToWide(TestProgramFolder().string()) + L"/";
        m_Database.Init(program, program + L"Resource/");
        m_Database.RegisterSQLiteDriver();
        m_Database.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                        Utf8ToWide((m_Folder.Path() / "console.sqlite").string()), 10001, &error);
        m_Config.Init(&m_Database);
        m_Config.LoadSystemConfig();
        m_Service.Init(&m_Pool, Utf8ToWide(m_Folder.Path().string()));
        m_Service.SetSystemConfig(&m_Config);
        m_Env.m_ProductVersion = Utf8ToWide(BRISQ_PRODUCT_VERSION);

        m_Window = manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768);
        m_Objects.m_pMemoryPool = &m_Pool;
        m_Objects.m_pApplicationEnv = &m_Env;
        m_Objects.m_pSkinManager = manager;
        m_Objects.m_pDataBaseEngine = &m_Database;
        m_Objects.m_pSystemConfig = &m_Config;
        m_Objects.m_pTessmorService = &m_Service;
        m_Objects.m_pMerchantManage = &m_Manage;
        m_Objects.m_pMainWindow = this;
        m_Scope = std::make_unique<CApplicationObjectsScope>(m_Objects);
    }
    ~CConsoleShotWorld() override {
        m_Scope.reset();
        if (m_Window != nullptr)
            m_pManager->DestroyControl(m_Window);
        m_Service.SetStatusCallback(nullptr, nullptr);
        m_Service.Uninit();
        m_Config.Uninit();
        m_Database.Uninit();
        m_Manage.Uninit();
        m_Seed.Uninit();
        m_Cloud.Stop();
        m_Pool.Uninit();
    }

    // The service as a stored run state leaves it: started for the first merchant, running.
    void RestoreRunningService() {
        m_Config.SetTessmorServiceOpenClose(1);
        m_Config.SetTessmorServiceStatus(L"1|10001|S1|13800138000||" + m_MerchantIDs[0] +
                                         L"|2026-12-17 09:30:15");
        m_Service.RestoreServiceState();
    }

    // A month of trial trades of the first merchant up to now in the console's database; today's
    // newest trade numbers (at most count), as a status report names them.
    std::vector<std::wstring> WriteTrialTrades(int count) {
        const SYSTEMTIME now = ShotNow();
        int written = 0;
        StandinWriteTrialMonth(m_Database.GetDataBaseCtrl(), m_MerchantIDs[0], now, written);
        std::wstring tableName, subName;
        CTradeInfoTable_X::MakeTableName(m_MerchantIDs[0], now.wYear, now.wMonth, tableName, subName);
        const std::wstring day = FormatText(32, L"%d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
        CTradeInfoTable_X table;
        std::vector<TradeInfoRecord*> records;
        if (table.Open(m_Database.GetDataBaseCtrl(), tableName, subName))
            table.SelectPageAll(m_MerchantIDs[0], L"ALL", day + L" 00:00:00", day + L" 23:59:59",
                                L"TradeBeginTime", 1, 0, count, &records);
        std::vector<std::wstring> numbers;
        for (TradeInfoRecord* record : records) {
            numbers.push_back(record->TradeNo);
            free(record);
        }
        table.Close();
        return numbers;
    }
    const std::wstring& FirstMerchantID() const { return m_MerchantIDs[0]; }

    CWindowsUI_Window* GetWindow() override { return m_Window; }
    int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                         int includeReserved) override {
        return ::FillMerchantList(&m_Manage, listBox, comboBox, includeReserved);
    }
    int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) override {
        return ::ClearMerchantList(listBox, comboBox);
    }

private:
    CWindowsUICtrl* m_pManager;
    CTempFolder m_Folder{"brisq-shots-console"};
    CVarMemoryPoolCtrl m_Pool;
    CStandinTessmorServer m_Cloud;
    CNetWorkEngine_TessmorServer m_Seed;
    CMerchantInfoManage m_Manage;
    std::vector<std::wstring> m_MerchantIDs;
    CDataBaseEngine m_Database;
    CSystemConfig m_Config;
    CTessmorService m_Service;
    CApplicationEnv m_Env;
    CWindowsUI_Window* m_Window = nullptr;
    CApplicationObjects m_Objects;
    std::unique_ptr<CApplicationObjectsScope> m_Scope;
};

void ShootServiceWindow(CUIShot& shot, bool running) {
    CConsoleShotWorld world(shot.manager);
    if (running)
        world.RestoreRunningService();
    CTessmorServiceWindow window;
    if (!window.Init(&world))
        return;
    UITestWhenShown(window.GetWindow(), [&] {
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

} // namespace

UI_SHOT(TessmorServiceWindow_Stopped) {
    ShootServiceWindow(shot, false);
}

UI_SHOT(TessmorServiceWindow_Running) {
    ShootServiceWindow(shot, true);
}

UI_SHOT(MainWindow_Started) {
    CConsoleShotWorld world(shot.manager);
    CFakeBrowserScope browsers;
    const std::vector<std::wstring> latest = world.WriteTrialTrades(12);
    world.RestoreRunningService();
    CMainWindow window;
    if (!window.Init())
        return;
    const auto now = [](SYSTEMTIME& time) { time = ShotNow(); };
    window.GetBaseInfoPage()->SetNowFunction(now);
    window.GetTradeInfoPage()->SetNowFunction(now);
    window.GetServiceInfoPage()->SetNowFunction(now);
    UITestWhenShown(window.GetWindow(), [&] {
        // As the running console shows it: the account, the clock, the log and a status report.
        window.GetStatusBarPage()->SetUserText(L"Brisq账户:试用商户(13800138000)");
        SYSTEMTIME clock = ShotNow();
        CMainWindow::OnClockTimer(reinterpret_cast<uintptr_t>(&clock), reinterpret_cast<uintptr_t>(&window));
        window.AddServiceLog(L"支付服务启动成功!");
        CMainWindow::OnServiceStatus(1, 1, 10001, world.FirstMerchantID(), latest, {}, &window);
        UIWaitUntil([&] { return window.GetTradeInfoPage()->GetListView()->GetCount() > 0; }, 3000);
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}
