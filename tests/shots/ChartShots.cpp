// Pictures of the trade chart (bar, line and pie over six months of trades in a SQLite file) and of
// the profit-sharing windows over the cloud stand-in.
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/MerchantChoosers.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/DataBaseTableCtrl.h"
#include "database/ODBCDriverList.h"
#include "database/TradeProductInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTrialData.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/SettleConditionDlg.h"
#include "windows/trade/SettleRecverDlg.h"
#include "windows/trade/TradeChartWindow.h"
#include "windows/trade/TradeSettleEditDialog.h"
#include "windows/trade/TradeSettleWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

constexpr int kAccount = 77;
constexpr int kMode = 6;
const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kSession = L"S-0077";
const wchar_t* const kType = L"TESSMORCLIENT";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";

class CChartShotMainWindow : public IMainWindowInterface {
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

// The cloud stand-in with a coffee shop, three products and two profit-sharing rules, a merchant
// manager over it, and on demand six months of the shop's trades in a SQLite file.
class CChartShotWorld {
public:
    explicit CChartShotWorld(CUIShot& shot) {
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
        int code = 0;
        seed.AddMerchant(kAccount, kSession, kType, L"晨光咖啡馆", L"咖啡与甜点", L"个体工商业主",
                         L"021-5555-0101", L"shop@example.com", L"上海市徐汇区", L"91310000MA1FL0001X",
                         L"PRIVATE-KEY", L"PUBLIC-KEY", merchantID, code);
        const std::pair<const wchar_t*, float> products[] = {
            {L"手冲咖啡", 32.0f}, {L"提拉米苏", 28.0f}, {L"会员月卡", 199.0f}};
        for (const auto& [name, price] : products) {
            std::wstring id;
            seed.AddProduct(kAccount, kSession, kType, merchantID, name, L"门店商品", price, L"NULL", 1, id,
                            code);
            productIDs.push_back(id);
            productNames.push_back(name);
        }
        std::wstring rule;
        seed.AddTradeSettle(kAccount, kSession, kType, merchantID, L"咖啡师提成", L"手冲咖啡按单提成",
                            productIDs[0] + L"#@#GreaterEqual#30.00", 2, L"张三|wx_zhangsan|10.00|%", 1, rule,
                            code);
        seed.AddTradeSettle(kAccount, kSession, kType, merchantID, L"甜点供应商", L"甜点分账给供应商",
                            productIDs[1] + L"#@#NULL#0.00", 1,
                            L"李四|lisi@example.com|5.00|$#王五|13800138000|3.50|%", 0, rule, code);

        main.window =
            shot.Own(shot.manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768));
        main.manage = &manage;
        objects.m_pMemoryPool = &pool;
        objects.m_pSkinManager = shot.manager;
        objects.m_pMerchantManage = &manage;
        objects.m_pMainWindow = &main;
        previous = InstallApplicationObjects(&objects);
    }
    ~CChartShotWorld() {
        InstallApplicationObjects(previous);
        engine.Uninit();
        manage.Uninit();
        seed.Uninit();
        cloud.Stop();
        pool.Uninit();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    CChartShotWorld(const CChartShotWorld&) = delete;
    CChartShotWorld& operator=(const CChartShotWorld&) = delete;

    // Trades from January to June 2025, one to three product lines each.
    void OpenTrades() {
        const std::wstring programPath =
            Utf8ToWide(
                QDir(QCoreApplication::applicationDirPath() + "/../../bin").absolutePath().toStdString()) +
            L"/";
        folder = std::filesystem::temp_directory_path() / ("brisq-shots-chart-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "odbc");
        SetODBCDriverListFolder(Utf8ToWide((folder / "odbc").string()));
        PrepareODBCDriverList();
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, programPath + L"sqlite3odbc.so");
        std::wstring error;
        if (!engine.Init(programPath, programPath + L"Resource/") ||
            !engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                         Utf8ToWide((folder / "trades.sqlite").string()), 4242, &error))
            return;
        CDataBaseCtrl* db = engine.GetDataBaseCtrl();
        int serial = 0;
        for (int month = 1; month <= 6; ++month) {
            const int trades = 6 + (month * 5) % 7;
            for (int i = 0; i < trades; ++i) {
                wchar_t begin[32], end[32];
                std::swprintf(begin, 32, L"2025-%02d-%02d 10:%02d:00", month, 1 + (i * 3) % 27, i);
                std::swprintf(end, 32, L"2025-%02d-%02d 10:%02d:30", month, 1 + (i * 3) % 27, i);
                StandinTradeRow row;
                row.merchantID = merchantID;
                row.tradeNo = L"T" + std::to_wstring(++serial);
                row.tradeName = L"门店消费";
                row.beginTime = begin;
                row.endTime = end;
                row.status = i % 5 == 4 ? 23 : 13;
                const int lines = 1 + (i + month) % 3;
                row.totalAmount = row.tradeAmount = 30.0 * lines + i;
                StandinWriteTradeRow(db, row);
                std::wstring table, sub;
                CTradeProductInfoTable_X::MakeTableName(merchantID, 2025, month, table, sub);
                {
                    CTradeProductInfoTable_X opened;
                    opened.Open(db, table, sub);
                }
                CDataBaseTableCtrl products;
                products.Init(db, table, sub);
                products.Open();
                for (int line = 0; line < lines; ++line) {
                    int identity = 0;
                    const size_t p = static_cast<size_t>((i + line) % 3);
                    products.WriteRow(
                        DataBaseAccessMode_SQL, &identity,
                        {merchantID, row.tradeNo, productIDs[p], productNames[p], 1 + line, 30.0, 1.0});
                }
                products.Uninit();
            }
        }
        objects.m_pDataBaseEngine = &engine;
    }

    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CNetWorkEngine_TessmorServer seed;
    CMerchantInfoManage manage;
    CChartShotMainWindow main;
    CApplicationObjects objects;
    CApplicationObjects* previous = nullptr;
    CDataBaseEngine engine;
    std::filesystem::path folder;
    std::wstring merchantID;
    std::vector<std::wstring> productIDs;
    std::vector<std::wstring> productNames;
};

// The chart of every product's orders by month, drawn in the view of that item.
void ChartShot(CUIShot& shot, const wchar_t* view) {
    CChartShotWorld world(shot);
    world.OpenTrades();
    CTradeChartWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        CWindowsUI_Window* w = window.GetWindow();
        UITestPickItem(UITestFindControl(w, 16003), 0);
        for (int row = 0; row < 3; ++row) {
            UITestPickItem(UITestFindControl(w, 16005), row);
            UITestClick(UITestFindControl(w, L"添加产品"));
        }
        UITestPickItem(UITestFindControl(w, 16007), L"交易成功数量");
        UITestPickItem(UITestFindControl(w, 16009), L"按月份统计");
        dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 16011))->SetText(L"2025-01-01");
        dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 16014))->SetText(L"2025-06-30");
        UITestPickItem(UITestFindControl(w, 16022), view);
        UITestClick(UITestFindControl(w, L"开始统计数据"));
        shot.Capture(w);
        UITestCloseWindow(w);
    });
    window.Show();
    window.Uninit();
}

} // namespace

UI_SHOT(TradeChartWindow_Bar) {
    ChartShot(shot, L"2D柱状图");
}

UI_SHOT(TradeChartWindow_Line) {
    ChartShot(shot, L"2D曲线图");
}

UI_SHOT(TradeChartWindow_Pie) {
    ChartShot(shot, L"2D圆饼图");
}

UI_SHOT(TradeSettleWindow_Loaded) {
    CChartShotWorld world(shot);
    CTradeSettleWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 33005), 0);
        shot.Capture(window.GetWindow());
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(TradeSettleEditDialog_Modify) {
    CChartShotWorld world(shot);
    CTradeSettleWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window* dialog) {
            shot.Capture(dialog);
            UITestCloseWindow(dialog);
        });
        UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 33010), 1);
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(SettleConditionDlg_Filled) {
    CChartShotWorld world(shot);
    CTradeSettleWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window* dialog) {
            UITestWhenModalWindow(L"编辑交易分润条件", [&](CWindowsUI_Window* w) {
                for (int i : {0, 1}) {
                    UITestPickItem(UITestFindControl(w, 33205), i);
                    UITestClick(UITestFindControl(w, 33206));
                }
                UITestPickItem(UITestFindControl(w, 33211), L"大于等于");
                dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33212))->SetText(L"50");
                UITestClick(UITestFindControl(w, 33213));
                UITestPickItem(UITestFindControl(w, 33211), L"小于");
                dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33212))->SetText(L"500");
                UITestClick(UITestFindControl(w, 33213));
                shot.Capture(w);
                UITestCloseWindow(w);
            });
            UITestClick(UITestFindControl(dialog, 33115));
            UITestCloseWindow(dialog);
        });
        UITestClick(UITestFindControl(window.GetWindow(), 33011));
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(SettleRecverDlg_Filled) {
    CChartShotWorld world(shot);
    CTradeSettleWindow window;
    window.Init(&world.main);
    UITestWhenShown(window.GetWindow(), [&] {
        UITestPickItem(UITestFindControl(window.GetWindow(), 33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window* dialog) {
            UITestPickItem(UITestFindControl(dialog, 33112), 0);
            UITestWhenModalWindow(L"设置交易分润接收者", [&](CWindowsUI_Window* w) {
                dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33303))->SetText(L"赵六");
                dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33305))->SetText(L"wx_zhaoliu");
                UITestPickItem(UITestFindControl(w, 33307), 0);
                dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33309))->SetText(L"12.5");
                shot.Capture(w);
                UITestCloseWindow(w);
            });
            UITestClick(UITestFindControl(dialog, 33118));
            UITestCloseWindow(dialog);
        });
        UITestClick(UITestFindControl(window.GetWindow(), 33011));
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}
