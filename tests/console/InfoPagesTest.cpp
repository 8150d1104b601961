#include "console/BaseInfoPage.h"
#include "console/PublishInfoPage.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TradeInfoPage.h"
#include "console/core/TessmorService.h"
#include "database/DataBaseCtrl.h"
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseEngine.h"
#include "database/MonthRecords.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "standin/StandinTrialData.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <unistd.h>

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

namespace {

CTempFolder& Root() {
    static CTempFolder folder("brisq-infopages");
    return folder;
}

const auto* const g_drivers = ::testing::AddGlobalTestEnvironment(new CODBCDriverListEnvironment(
    [] { return Root().Path() / "odbc"; }, {{CDataBaseEngine::kSQLiteDriverName, "sqlite3odbc.so"}}));

SYSTEMTIME Day(int day, int hour = 14, int minute = 0, int second = 0) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 12;
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    return time;
}

std::wstring TimeText(int day, int hour, int minute) {
    return FormatText(32, L"2026-12-%02d %02d:%02d:00", day, hour, minute);
}

// The detail window as the page sees it: records the trades it was asked to show.
class CRecordingDetailView : public ITradeDetailView {
public:
    explicit CRecordingDetailView(std::vector<std::wstring>* shown) : m_shown(shown) {}
    int Init(CWindowsUI_Window* owner) override { return owner != nullptr; }
    int Show(const TradeInfoRecord& record) override {
        m_shown->push_back(record.TradeNo);
        return 1;
    }
    int Uninit() override { return 1; }

private:
    std::vector<std::wstring>* m_shown;
};

// The pages on the main window stand-in, over a real SQLite database holding the merchant's
// monthly trade tables, the settings and a payment-service controller whose state is restored
// from the settings as a console restart would; the local time is the test's.
class InfoPagesTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::wstring program = Utf8ToWide(TestProgramFolder().string()) + L"/";
        const std::filesystem::path file = NewNumberedPath(Root().Path(), "pages", ".sqlite");
        std::wstring error;
        ASSERT_EQ(engine.Init(program, program + L"Resource/"), 1);
        ASSERT_EQ(engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                              Utf8ToWide(file.string()), kAccount, &error),
                  1)
            << WideToUtf8(error);
        ASSERT_EQ(config.Init(&engine), 1);
        ASSERT_EQ(config.LoadSystemConfig(), 1);
        ASSERT_EQ(service.Init(nullptr, program), 1);
        service.SetSystemConfig(&config);
        objects.m_pDataBaseEngine = &engine;
        objects.m_pSystemConfig = &config;
        objects.m_pTessmorService = &service;
        merchantID = SeedMerchant(L"甲商户");
        ASSERT_EQ(manage.LoadMerchantList(), 1);
        const auto now = [this](SYSTEMTIME& time) { time = clock; };
        summary.SetNowFunction(now);
        trades.SetNowFunction(now);
        log.SetNowFunction(now);
        ASSERT_EQ(summary.Init(mainWindow.GetWindow()), 1);
        ASSERT_EQ(trades.Init(mainWindow.GetWindow(), &summary), 1);
        trades.SetFailureReporter([this](const std::wstring& text) { failures.push_back(text); });
        ASSERT_EQ(log.Init(mainWindow.GetWindow()), 1);
    }

    void TearDown() override {
        log.Uninit();
        trades.Uninit();
        summary.Uninit();
        service.Uninit();
        config.Uninit();
        engine.Uninit();
        CWindowFixture::TearDown();
    }

    // The service as a console started earlier left it: state, merchant and start time.
    void RestoreService(int state, const std::wstring& merchant) {
        ASSERT_EQ(config.SetTessmorServiceOpenClose(1), 1);
        ASSERT_EQ(config.SetTessmorServiceStatus(std::to_wstring(state) + L"|77|S-0077|13800138000|x|" +
                                                 merchant + L"|2026-12-17 08:09:10"),
                  1);
        ASSERT_EQ(service.RestoreServiceState(), 1);
    }

    void Trade(const std::wstring& number, int day, double total, int status = 13,
               const std::wstring& endTime = std::wstring(), const std::wstring& merchant = std::wstring()) {
        StandinTradeRow row;
        row.merchantID = merchant.empty() ? merchantID : merchant;
        row.tradeNo = number;
        row.tradeName = L"商品" + number;
        row.tradeAmount = total;
        row.totalAmount = total;
        row.status = status;
        row.payMethod = 2;
        row.payMode = 1;
        row.beginTime = TimeText(day, 9, 30);
        row.endTime = endTime.empty() ? TimeText(day, 9, 31) : endTime;
        ASSERT_EQ(StandinWriteTradeRow(engine.GetDataBaseCtrl(), row), 1) << WideToUtf8(number);
    }

    std::vector<std::wstring> Totals() {
        return {UITestGetText(summary.GetDayCountField()), UITestGetText(summary.GetDaySumField()),
                UITestGetText(summary.GetMonthCountField()), UITestGetText(summary.GetMonthSumField())};
    }

    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> cells;
        for (const auto& row : UITestGetRows(trades.GetListView()))
            cells.push_back(row.at(static_cast<size_t>(column)));
        return cells;
    }

    CDataBaseEngine engine;
    CSystemConfig config;
    CTessmorService service;
    std::wstring merchantID;
    SYSTEMTIME clock = Day(17);
    CBaseInfoPage summary;
    std::vector<std::wstring> shownDetails;
    CTradeInfoPage trades{[this] { return std::make_unique<CRecordingDetailView>(&shownDetails); }};
    CServiceInfoPage log;
    std::vector<std::wstring> failures;
};

TEST_F(InfoPagesTest, SummaryShowsStateMerchantAndTheTotalsOfTodayAndOfTheMonth) {
    Trade(L"T1", 17, 10.0);
    Trade(L"T2", 17, 10.0, 11, L"1970-01-01 00:00:00"); // unpaid trades count too
    Trade(L"T3", 3, 30.5);
    Trade(L"OTHER", 17, 99.0, 13, L"", L"M99999999");
    RestoreService(1, merchantID);
    ASSERT_EQ(summary.Refresh(), 1);
    EXPECT_EQ(UITestGetText(summary.GetStateField()), L"正在运行");
    EXPECT_EQ(UITestGetText(summary.GetMerchantField()), L"甲商户");
    EXPECT_EQ(UITestGetText(summary.GetStartTimeField()), L"2026-12-17 08:09:10");
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"2次", L"20.00元", L"3次", L"50.50元"}));

    // The day after, the next report reads both totals again.
    clock = Day(18, 0, 0, 5);
    Trade(L"T4", 18, 7.25);
    ASSERT_EQ(summary.Refresh(), 1);
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"1次", L"7.25元", L"4次", L"57.75元"}));

    // A merchant the manager does not know.
    RestoreService(2, L"M12345678");
    ASSERT_EQ(summary.Refresh(), 1);
    EXPECT_EQ(UITestGetText(summary.GetStateField()), L"警告状态");
    EXPECT_EQ(UITestGetText(summary.GetMerchantField()), L"未知");
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"0次", L"0.00元", L"0次", L"0.00元"}));
}

TEST_F(InfoPagesTest, SummaryOfEachServiceState) {
    Trade(L"T1", 17, 10.0);
    const struct {
        int state;
        const wchar_t* text;
    } cases[] = {{3, L"服务错误"}, {1, L"正在运行"}, {0, L"停止运行"}};
    for (const auto& c : cases) {
        RestoreService(c.state, merchantID);
        ASSERT_EQ(summary.Refresh(), 1);
        EXPECT_EQ(UITestGetText(summary.GetStateField()), c.text);
    }
    // Stopped: six fields read "已停止"; the totals kept behind them come back with the service.
    for (CWindowsUI_TextEdit* field :
         {summary.GetMerchantField(), summary.GetStartTimeField(), summary.GetDayCountField(),
          summary.GetDaySumField(), summary.GetMonthCountField(), summary.GetMonthSumField()})
        EXPECT_EQ(UITestGetText(field), L"已停止");
    EXPECT_EQ(summary.GetDayTradeCount(), 1u);
}

TEST_F(InfoPagesTest, ADataBaseFailureIsShownWithItsTextNotAsZeros) {
    Trade(L"T1", 17, 10.0);
    RestoreService(1, merchantID);
    ASSERT_EQ(summary.Refresh(), 1);
    ASSERT_EQ(summary.GetDayTradeCount(), 1u);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1"}), 1);
    ASSERT_EQ(trades.GetListView()->GetCount(), 1);

    engine.CloseDataBase();
    clock = Day(18); // the new day makes the summary read again
    ASSERT_EQ(summary.Refresh(), 1);
    for (const std::wstring& text : Totals())
        EXPECT_EQ(text.rfind(L"交易统计失败!", 0), 0u) << WideToUtf8(text);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1", L"T2"}), 1);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1", L"T2", L"T3"}), 1);
    EXPECT_EQ(trades.GetListView()->GetCount(), 1);
    ASSERT_EQ(failures.size(), 1u); // once until a reading succeeds
    EXPECT_EQ(failures[0].rfind(L"最新交易读取失败!", 0), 0u) << WideToUtf8(failures[0]);
}

TEST_F(InfoPagesTest, LatestTradesAreTheMerchantsTradesOfTodayNewestOnTop) {
    Trade(L"A1", 17, 10.0);
    Trade(L"A2", 17, 10.0, 23);                        // refunded: nothing paid
    Trade(L"A3", 17, 5.5, 11, L"1970-01-01 00:00:00"); // not finished
    Trade(L"OLD", 16, 3.0);                            // not today
    Trade(L"A9", 17, 8.0, 13, L"", L"M99999999");      // another merchant
    RestoreService(1, merchantID);
    ASSERT_EQ(summary.Refresh(), 1);
    ASSERT_EQ(Totals()[0], L"3次");

    ASSERT_EQ(trades.Refresh(merchantID, {L"A1", L"A2", L"OLD", L"A9"}), 1);
    ASSERT_EQ(trades.Refresh(merchantID, {L"A1", L"A2", L"OLD", L"A9", L"A3"}), 1);
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"A3", L"A2", L"A1"}));
    const auto rows = UITestGetRows(trades.GetListView());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{rows[0][0], L"商品A3", L"A3", L"微信", L"扫码支付", L"5.50",
                                                  L"CNY", L"----", L"等待付款", L"5.50", L""}));
    EXPECT_EQ(rows[1][8], L"REFUND_SUCCESS");
    EXPECT_EQ(rows[1][9], L"0.00");
    EXPECT_EQ(rows[2][7], L"2026-12-17 09:31:00");
    EXPECT_EQ(rows[2][9], L"10.00");
    // Each trade once: the summary, read before the trades were listed, counted them already.
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"3次", L"25.50元", L"4次", L"28.50元"}));

    // Two new trades of 10.00 in one report.
    Trade(L"B1", 17, 10.0);
    Trade(L"B2", 17, 10.0);
    ASSERT_EQ(trades.Refresh(merchantID, {L"A1", L"A2", L"A3", L"B1", L"B2"}), 1);
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"B2", L"B1", L"A3", L"A2", L"A1"}));
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"5次", L"45.50元", L"6次", L"48.50元"}));

    // A double click opens the row's trade in the detail window.
    mainWindow.GetWindow()->Show(0);
    ASSERT_EQ(UITestDoubleClickItem(trades.GetListView(), 1), 1);
    EXPECT_EQ(shownDetails, std::vector<std::wstring>{L"B1"});

    // Another merchant empties the list.
    const std::wstring other = SeedMerchant(L"乙商户");
    ASSERT_EQ(trades.Refresh(other, {L"A1"}), 1);
    EXPECT_EQ(trades.GetListView()->GetCount(), 0);
}

TEST_F(InfoPagesTest, TotalsCountEachTradeOnceAndAfterTheFirstReadingOnlyWhatTheMonthGained) {
    Trade(L"T1", 17, 10.0);
    Trade(L"T2", 17, 10.0, 11, L"1970-01-01 00:00:00");
    Trade(L"T3", 3, 30.5);
    Trade(L"OTHER", 17, 99.0, 13, L"", L"M99999999");
    RestoreService(1, merchantID);
    // The status thread's reading, before the report reaches the pages.
    ASSERT_EQ(summary.UpdateReportTotals(), 1);
    EXPECT_EQ(summary.GetMonthTradeCount(), 3u);

    CDataBaseCtrl* db = engine.GetDataBaseCtrl();
    std::vector<std::wstring> statements;
    db->SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    const std::vector<std::wstring> first = {L"2次", L"20.00元", L"3次", L"50.50元"};
    // The service names the same trades report after report: nothing is counted twice.
    for (int report = 0; report < 3; ++report) {
        ASSERT_EQ(summary.Refresh(), 1);
        ASSERT_EQ(trades.Refresh(merchantID, {L"T1", L"T2"}), 1);
        EXPECT_EQ(Totals(), first) << report;
    }
    // Trades the table gains count once, named by a report or not.
    Trade(L"T4", 17, 5.0);
    Trade(L"T5", 17, 2.0);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1", L"T2", L"T4"}), 1);
    const std::vector<std::wstring> later = {L"4次", L"27.00元", L"5次", L"57.50元"};
    EXPECT_EQ(Totals(), later);
    ASSERT_EQ(summary.UpdateReportTotals(), 1);
    ASSERT_EQ(summary.Refresh(), 1);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1", L"T2", L"T4", L"T5"}), 1);
    EXPECT_EQ(Totals(), later);
    db->SetStatementObserver(nullptr);

    // After the first reading every reading seeks the rows above the highest identity counted: its
    // cost follows what the month gained, not what it holds.
    int readings = 0;
    for (const std::wstring& statement : statements) {
        if (statement.find(L"Sum(") == std::wstring::npos)
            continue;
        ++readings;
        EXPECT_NE(statement.find(L"LastTradeID"), std::wstring::npos) << WideToUtf8(statement);
        EXPECT_EQ(statement.find(L"_ID>0"), std::wstring::npos) << WideToUtf8(statement);
        std::unique_ptr<CADORecordset> plan(db->OpenRecordset(L"EXPLAIN QUERY PLAN " + statement));
        ASSERT_NE(plan, nullptr);
        std::wstring detail;
        plan->MoveFirst();
        plan->GetFields()->GetItemByName(L"detail")->GetString(detail);
        EXPECT_NE(detail.find(L"INTEGER PRIMARY KEY (rowid>?)"), std::wstring::npos) << WideToUtf8(detail);
        plan->Close();
    }
    EXPECT_GE(readings, 2);
}

TEST_F(InfoPagesTest, AtMostFiftyLatestTrades) {
    std::vector<std::wstring> numbers;
    for (int i = 1; i <= 60; ++i) {
        numbers.push_back(FormatText(16, L"N%02d", i));
        Trade(numbers.back(), 17, 1.0);
    }
    RestoreService(1, merchantID);
    ASSERT_EQ(trades.Refresh(merchantID, numbers), 1);
    EXPECT_EQ(trades.GetListView()->GetCount(), 50);
    EXPECT_EQ(Column(2).front(), L"N50");
    EXPECT_EQ(Column(2).back(), L"N01");
    // The ten left over come with the next report; the oldest rows make way.
    ASSERT_EQ(trades.Refresh(merchantID, numbers), 1);
    EXPECT_EQ(trades.GetListView()->GetCount(), 50);
    EXPECT_EQ(Column(2).front(), L"N60");
    EXPECT_EQ(Column(2).back(), L"N11");
}

TEST_F(InfoPagesTest, TradeNumbersAndMerchantIdsThatCannotBeTrustedNeverReachSql) {
    // Rows whose numbers are exactly the hostile texts: a number that reached the query would find
    // its row and show it.
    const std::vector<std::wstring> hostile = {L"X' OR '1'='1",        L"A B", L"T;1", L"Ü1",
                                               std::wstring(65, L'A'), L""};
    for (const std::wstring& number : hostile) {
        if (!number.empty())
            Trade(number, 17, 1.0);
    }
    Trade(L"ok_1-A", 17, 2.0);
    Trade(std::wstring(40, L'B'), 17, 3.0);
    RestoreService(1, merchantID);
    std::vector<std::wstring> report = hostile;
    report.push_back(L"ok_1-A");
    report.push_back(std::wstring(40, L'B'));
    ASSERT_EQ(trades.Refresh(merchantID, report), 1);
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{std::wstring(40, L'B'), L"ok_1-A"}));
    for (const std::wstring& number : hostile)
        EXPECT_EQ(CTradeInfoPage::IsTradeNumber(number), 0) << WideToUtf8(number);

    // A merchant id that cannot be part of a table name builds none.
    ASSERT_EQ(trades.Refresh(L"M1' OR '1'='1", {L"ok_1-A"}), 1);
    EXPECT_EQ(trades.GetListView()->GetCount(), 0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], L"最新交易读取失败!商户编号无效!");
}

TEST_F(InfoPagesTest, ServiceLogKeepsTheLastThirtyLines) {
    clock = Day(17, 8, 5, 3);
    for (int i = 1; i <= 31; ++i)
        ASSERT_EQ(log.AddLine(L"第" + std::to_wstring(i) + L"行"), 1);
    std::wstring text = UITestGetText(log.GetTextArea());
    EXPECT_EQ(text.rfind(L"8:5:3# 第2行\r\n", 0), 0u) << WideToUtf8(text);
    EXPECT_NE(text.find(L"8:5:3# 第31行\r\n"), std::wstring::npos);
    EXPECT_EQ(text.find(L"第1行"), std::wstring::npos);

    // An empty text takes the oldest line away and adds none; the area shows the change with the
    // next line.
    ASSERT_EQ(log.AddLine(L""), 1);
    EXPECT_EQ(UITestGetText(log.GetTextArea()), text);
    ASSERT_EQ(log.AddLine(L"完"), 1);
    text = UITestGetText(log.GetTextArea());
    EXPECT_EQ(text.rfind(L"8:5:3# 第3行\r\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 10), L"8:5:3# 完\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 30);
}

TEST_F(InfoPagesTest, StatusBarAndNewsPage) {
    CStatusBarPage bar;
    ASSERT_EQ(bar.Init(mainWindow.GetWindow()), 1);
    EXPECT_EQ(UITestGetText(bar.GetUserLabel()), L"当前用户信息");
    ASSERT_EQ(bar.SetUserText(L"Brisq账户:甲(13800138000)"), 1);
    ASSERT_EQ(bar.SetTimeText(L"2026-12-17 08:09:10"), 1);
    EXPECT_EQ(UITestGetText(bar.GetUserLabel()), L"Brisq账户:甲(13800138000)");
    EXPECT_EQ(UITestGetText(bar.GetTimeLabel()), L"2026-12-17 08:09:10");
    bar.Uninit();
    EXPECT_EQ(bar.SetTimeText(L"x"), 0);

    CFakeBrowserScope browsers;
    CPublishInfoPage news;
    ASSERT_EQ(news.Init(mainWindow.GetWindow()), 1);
    ASSERT_EQ(browsers.views.size(), 1u);
    EXPECT_EQ(browsers.views[0]->navigations, std::vector<std::wstring>{CPublishInfoPage::GetNewsAddress()});
    EXPECT_EQ(CPublishInfoPage::GetNewsAddress().rfind(L"http://", 0), 0u);
    EXPECT_NE(CPublishInfoPage::GetNewsAddress().find(L"/wap_brisqpay.html"), std::wstring::npos);
    news.Uninit();
    EXPECT_EQ(news.GetBrowser(), nullptr);
}

TEST_F(InfoPagesTest, RunAsRootWithTheBrowserSandboxOnTheNewsBoxStaysEmpty) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root is refused the browser";
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Chromium would end this process here; the page makes its box and no browser.
    CPublishInfoPage news;
    EXPECT_EQ(news.Init(mainWindow.GetWindow()), 1);
    EXPECT_EQ(news.GetBrowser(), nullptr);
    news.Uninit();
    if (!sandbox.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
}

TEST_F(InfoPagesTest, NewsRunsNoPageScripts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "QtWebEngine runs in the normal build only";
#endif
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // Chromium refuses its sandbox to root
    CPublishInfoPage news;
    ASSERT_EQ(news.Init(mainWindow.GetWindow()), 1);
    ASSERT_NE(news.GetBrowser(), nullptr);
    auto* view = qobject_cast<QWebEngineView*>(news.GetBrowser()->GetWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_FALSE(view->page()->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_EQ(view->url().toString().toStdWString(), CPublishInfoPage::GetNewsAddress());
    news.Uninit();
}

} // namespace
