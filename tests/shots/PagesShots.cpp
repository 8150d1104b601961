// Pictures of the main window's information pages with the trial data: the trial merchant's month
// of trades in a SQLite database, the merchant on an in-process cloud stand-in, the payment service
// restored as running (or stopped), the service log and the status bar.
#include "console/BaseInfoPage.h"
#include "console/PublishInfoPage.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TradeInfoPage.h"
#include "console/core/ApplicationObjects.h"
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
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTrialData.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <cstdlib>
#include <memory>

namespace {

const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kSession = L"S-TRIAL";
const wchar_t* const kClientType = L"TESSMORCLIENT";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";
constexpr int kMode = 6;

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

CTempFolder& Folder() {
    static CTempFolder folder("brisq-pageshots");
    return folder;
}

// The world of the pages: trial data on the stand-ins and in a database, the console's objects
// over them, installed for the shot.
class CPagesWorld {
public:
    explicit CPagesWorld(CWindowsUICtrl* skin, int running) {
        static const bool listed = [] {
            const std::filesystem::path odbc = Folder().Path() / "odbc";
            std::filesystem::create_directories(odbc);
            SetODBCDriverListFolder(Utf8ToWide(odbc.string()));
            PrepareODBCDriverList();
            return RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName,
                                      Utf8ToWide((TestProgramFolder() / "sqlite3odbc.so").string())) == 1;
        }();
        const std::wstring program = Utf8ToWide(TestProgramFolder().string()) + L"/";
        std::wstring error;
        ok = listed && pool.Init(64, 16, 64, 0.5f) && StandinAddTrialData(account, cloud, trial) &&
             engine.Init(program, program + L"Resource/") &&
             engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                         Utf8ToWide(NewNumberedPath(Folder().Path(), "trial", ".db").string()), 0, &error);
        int written = 0;
        ok = ok && StandinWriteTrialMonth(engine.GetDataBaseCtrl(), trial.merchantID, ShotNow(), written);
        // The merchant manager in session with the cloud stand-in, as after a login.
        CMerchantInfoManage::Session session;
        int accountID = 0;
        CStandinAccountAuthServer::Account record;
        account.GetAccount(trial.mobile, record);
        accountID = record.id;
        cloud.AcceptCryptSession(kIdentity, kMode, kKey);
        cloud.AcceptLogin(accountID, kSession);
        ok = ok && cloud.Start() && manage.Init(&pool) && manage.GetSession(session);
        if (ok) {
            session.engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
            session.engine->SetTimeout(3000);
            manage.SetSession(kIdentity, accountID, kSession, kClientType, kMode, kKey);
            ok = manage.LoadMerchantList();
        }
        // The payment service as a console restart finds it.
        ok = ok && config.Init(&engine) && config.LoadSystemConfig() && service.Init(nullptr, program);
        if (ok) {
            service.SetSystemConfig(&config);
            config.SetTessmorServiceOpenClose(1);
            config.SetTessmorServiceStatus(std::to_wstring(running) + L"|" + std::to_wstring(accountID) +
                                           L"|" + kSession + L"|" + trial.mobile + L"|x|" + trial.merchantID +
                                           L"|2026-12-17 08:30:00");
            service.RestoreServiceState();
        }
        objects.m_pMemoryPool = &pool;
        objects.m_pSkinManager = skin;
        objects.m_pDataBaseEngine = &engine;
        objects.m_pSystemConfig = &config;
        objects.m_pTessmorService = &service;
        objects.m_pMerchantManage = &manage;
        scope = std::make_unique<CApplicationObjectsScope>(objects);
    }
    ~CPagesWorld() {
        scope.reset();
        service.Uninit();
        config.Uninit();
        manage.Uninit();
        cloud.Stop();
        engine.Uninit();
        pool.Uninit();
    }

    // Today's latest trade numbers of the trial merchant, as a status report names them.
    std::vector<std::wstring> LatestNumbers(int count) {
        std::vector<std::wstring> numbers;
        std::wstring tableName, subName, begin, end;
        const SYSTEMTIME now = ShotNow();
        CTradeInfoTable_X::MakeTableName(trial.merchantID, now.wYear, now.wMonth, tableName, subName);
        begin = FormatText(32, L"%d-%02d-%02d 00:00:00", now.wYear, now.wMonth, now.wDay);
        end = FormatText(32, L"%d-%02d-%02d 23:59:59", now.wYear, now.wMonth, now.wDay);
        CTradeInfoTable_X table;
        std::vector<TradeInfoRecord*> records;
        if (table.Open(engine.GetDataBaseCtrl(), tableName, subName))
            table.SelectPageAll(trial.merchantID, L"ALL", begin, end, L"TradeBeginTime", 1, 0, count,
                                &records);
        for (TradeInfoRecord* record : records) {
            numbers.push_back(record->TradeNo);
            free(record);
        }
        return numbers;
    }

    bool ok = false;
    StandinTrialAccount trial;
    CStandinAccountAuthServer account;
    CStandinTessmorServer cloud;
    CVarMemoryPoolCtrl pool;
    CDataBaseEngine engine;
    CSystemConfig config;
    CTessmorService service;
    CMerchantInfoManage manage;
    CApplicationObjects objects;
    std::unique_ptr<CApplicationObjectsScope> scope;
};

// The five pages on a main-window-sized window, fed as the main window feeds them.
void ShootPages(CUIShot& shot, int running) {
    CPagesWorld world(shot.manager, running);
    if (!world.ok) {
        std::fprintf(stderr, "the trial world of the pages could not be made\n");
        return;
    }
    CFakeBrowserScope browsers;
    CWindowsUI_Window* window = shot.Own(shot.manager->CreateWindow(
        7000, L"", L"BrisqPayClient", L"Brisq支付系统控制台(V1.0.0.1)", nullptr, 0, 0, 1110, 768));
    window->SetMaximizeBox(0);
    window->SetBackColor(COLORREF(0x00FFFFFF));
    const auto now = [](SYSTEMTIME& time) { time = ShotNow(); };
    CBaseInfoPage summary;
    CTradeInfoPage trades;
    CPublishInfoPage news;
    CServiceInfoPage log;
    CStatusBarPage bar;
    summary.SetNowFunction(now);
    trades.SetNowFunction(now);
    log.SetNowFunction(now);
    summary.Init(window);
    trades.Init(window, &summary);
    news.Init(window);
    log.Init(window);
    bar.Init(window);

    bar.SetUserText(L"Brisq账户:" + world.trial.nickname + L"(" + world.trial.mobile + L")");
    bar.SetTimeText(L"2026-12-17 16:30:05");
    log.AddLine(L"您好!欢迎使用Brisq支付系统!");
    if (running) {
        log.AddLine(L"支付服务启动成功!");
        summary.Refresh();
        trades.Refresh(world.trial.merchantID, world.LatestNumbers(12));
    } else {
        summary.Refresh();
    }
    UITestWhenShown(window, [&] {
        shot.Capture(window);
        UITestCloseWindow(window);
    });
    window->Show(1);
    bar.Uninit();
    log.Uninit();
    news.Uninit();
    trades.Uninit();
    summary.Uninit();
}

} // namespace

UI_SHOT(MainWindowPages_Running) {
    ShootPages(shot, 1);
}

UI_SHOT(MainWindowPages_Stopped) {
    ShootPages(shot, 0);
}
