// Pictures of the merchant windows with a loaded merchant: the merchant, product, pay-link and
// pay-channel windows over the cloud stand-in, the merchant chosen and its record shown.
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/MerchantChoosers.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindow.h"
#include "windows/merchant/PayChannelWindow.h"
#include "windows/merchant/PaymentWindow.h"
#include "windows/merchant/ProductWindow.h"

#include <QCoreApplication>
#include <QDir>

#include <filesystem>
#include <functional>

#include <unistd.h>

namespace {

constexpr int kAccount = 77;
constexpr int kMode = 6;
const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kSession = L"S-0077";
const wchar_t* const kType = L"TESSMORCLIENT";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";

// The main window as the merchant windows see it.
class CShotMainWindow : public IMainWindowInterface {
public:
    CWindowsUI_Window* GetWindow() override { return window; }
    int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                         int includeReserved) override {
        return ::FillMerchantList(manage, listBox, comboBox, includeReserved);
    }
    int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) override {
        return ::ClearMerchantList(listBox, comboBox);
    }
    CWindowsUI_Window* window = nullptr;
    CMerchantInfoManage* manage = nullptr;
};

// The cloud stand-in with two merchants (the first with a key pair, products and channels), a
// merchant manager in session over it, and the application objects installed.
class CMerchantShotWorld {
public:
    explicit CMerchantShotWorld(CUIShot& shot) {
        pool.Init(64, 16, 64, 0.5f);
        cloud.Start();
        cloud.AcceptCryptSession(kIdentity, kMode, kKey);
        cloud.AcceptLogin(kAccount, kSession);
        seed.Init(&pool);
        seed.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        seed.SetSession(kIdentity, kType, kKey, kMode);
        manage.Init(&pool);
        CMerchantInfoManage::Session session;
        manage.GetSession(session);
        session.engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        manage.SetSession(kIdentity, kAccount, kSession, kType, kMode, kKey);

        std::wstring publicPem, privatePem;
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain);
        int code = 0;
        seed.AddMerchant(kAccount, kSession, kType, L"上海晨光文具店", L"文具与办公用品的网上商店",
                         L"个体工商业主", L"021-5555-0101", L"shop@example.com",
                         L"上海市浦东新区世纪大道100号", L"91310000MA1FL0001X", privatePem, publicPem,
                         merchantID, code);
        std::wstring other;
        seed.AddMerchant(kAccount, kSession, kType, L"北京云端科技", L"软件服务", L"有限责任公司",
                         L"010-6666", L"cloud@example.com", L"北京市海淀区", L"91110000MA2", privatePem,
                         publicPem, other, code);
        const std::pair<const wchar_t*, float> products[] = {
            {L"A4复印纸(一箱)", 128.5f}, {L"中性笔(十支装)", 19.9f}, {L"文件夹", 6.5f}};
        for (const auto& [name, price] : products) {
            std::wstring id;
            seed.AddProduct(kAccount, kSession, kType, merchantID, name, L"办公用品", price, L"NULL", 1, id,
                            code);
        }

        main.window =
            shot.Own(shot.manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768));
        main.manage = &manage;
        objects.m_pMemoryPool = &pool;
        objects.m_pSkinManager = shot.manager;
        objects.m_pMerchantManage = &manage;
        objects.m_pMainWindow = &main;
        previous = InstallApplicationObjects(&objects);
    }
    ~CMerchantShotWorld() {
        InstallApplicationObjects(previous);
        manage.Uninit();
        seed.Uninit();
        cloud.Stop();
        pool.Uninit();
    }
    CMerchantShotWorld(const CMerchantShotWorld&) = delete;
    CMerchantShotWorld& operator=(const CMerchantShotWorld&) = delete;

    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CNetWorkEngine_TessmorServer seed;
    CMerchantInfoManage manage;
    CShotMainWindow main;
    CApplicationObjects objects;
    CApplicationObjects* previous = nullptr;
    std::wstring merchantID;
};

// The console's settings in a SQLite file through the build's driver, with the service address.
class CShotSettings {
public:
    CShotSettings() {
        const std::wstring programPath =
            Utf8ToWide(
                QDir(QCoreApplication::applicationDirPath() + "/../../bin").absolutePath().toStdString()) +
            L"/";
        folder =
            std::filesystem::temp_directory_path() / ("brisq-shots-settings-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "odbc");
        SetODBCDriverListFolder(Utf8ToWide((folder / "odbc").string()));
        PrepareODBCDriverList();
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, programPath + L"sqlite3odbc.so");
        std::wstring error;
        if (engine.Init(programPath, programPath + L"Resource/") &&
            engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                        Utf8ToWide((folder / "settings.sqlite").string()), 4242, &error)) {
            config.Init(&engine);
            config.LoadSystemConfig();
            config.SetTessmorServiceIP(L"192.168.1.20");
            config.SetTessmorServicePort(8888);
        }
    }
    ~CShotSettings() {
        config.Uninit();
        engine.Uninit();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    CShotSettings(const CShotSettings&) = delete;
    CShotSettings& operator=(const CShotSettings&) = delete;

    std::filesystem::path folder;
    CDataBaseEngine engine;
    CSystemConfig config;
};

} // namespace

UI_SHOT(MerchantWindow_Loaded) {
    CMerchantShotWorld world(shot);
    CMerchantWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 6005), 0);
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(ProductWindow_Loaded) {
    CMerchantShotWorld world(shot);
    CProductWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 6405), 0);
        UITestPickItem(UITestFindControl(window.GetWindow(), 6407), 0);
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(PaymentWindow_Loaded) {
    CMerchantShotWorld world(shot);
    CShotSettings settings;
    world.objects.m_pSystemConfig = &settings.config;
    CPaymentWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        CWindowsUI_Window* w = window.GetWindow();
        UITestPickItem(UITestFindControl(w, 8805), 0);
        UITestPickItem(UITestFindControl(w, 8807), 0);
        UITestPickItem(UITestFindControl(w, 8819), 1);
        UITestPickItem(UITestFindControl(w, 8822), 0);
        UITestType(UITestFindControl(w, 8825), L"1");
        UITestPickItem(UITestFindControl(w, 8830), 1);
        UITestClick(UITestFindControl(w, L"生成支付链接"));
        shot.Capture(w);
        UITestCloseWindow(w);
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(PayChannelWindow_Loaded) {
    CMerchantShotWorld world(shot);
    int code = 0;
    world.seed.SetPayChannel(kAccount, kSession, kType, world.merchantID, 1, L"2021000123456789",
                             L"PRIVATE#@!@#PUBLIC#@!@##@!@#ALIPAYKEY", L"NULL", L"NULL", L"NULL", L"", 0,
                             5000.0, 500.0, 1, code);
    CPayChannelWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 7005), 0);
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(PayChannelWindow_PayPal) {
    CMerchantShotWorld world(shot);
    CPayChannelWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 7005), 0);
        UITestClick(UITestFindControl(window.GetWindow(), L"PAYPAL支付通道"));
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}
