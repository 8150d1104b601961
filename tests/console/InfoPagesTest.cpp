#include "console/BaseInfoPage.h"
#include "console/PublishInfoPage.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TradeInfoPage.h"
#include "console/TradeMonthTable.h"
#include "console/core/TessmorService.h"
#include "database/DataBaseCtrl.h"
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseEngine.h"
#include "database/MonthRecords.h"
#include "database/TradeInfoTable_X.h"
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
#include <map>
#include <memory>
#include <random>
#include <thread>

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

    // One status report: the reading on a thread of its own, as the status thread's, then the
    // summary's refresh on this (the user-interface) thread and, with trade numbers, the latest
    // trades'. The reading's result.
    int Report(const std::vector<std::wstring>& named = {}) {
        int read = 0;
        std::thread status([&] { read = summary.UpdateReportTotals(); });
        status.join();
        EXPECT_EQ(summary.Refresh(), 1);
        if (!named.empty()) {
            EXPECT_EQ(trades.Refresh(service.GetServiceMerchantID(), named), 1);
        }
        return read;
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
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(UITestGetText(summary.GetStateField()), L"正在运行");
    EXPECT_EQ(UITestGetText(summary.GetMerchantField()), L"甲商户");
    EXPECT_EQ(UITestGetText(summary.GetStartTimeField()), L"2026-12-17 08:09:10");
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"2次", L"20.00元", L"3次", L"50.50元"}));

    // The day after, the next report counts the new day.
    clock = Day(18, 0, 0, 5);
    Trade(L"T4", 18, 7.25);
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"1次", L"7.25元", L"4次", L"57.75元"}));

    // Another merchant, one the manager does not know: its own trades.
    RestoreService(2, L"M99999999");
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(UITestGetText(summary.GetStateField()), L"警告状态");
    EXPECT_EQ(UITestGetText(summary.GetMerchantField()), L"未知");
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"0次", L"0.00元", L"1次", L"99.00元"}));

    // A new month starts from nothing.
    RestoreService(1, merchantID);
    clock.wYear = 2027;
    clock.wMonth = 1;
    clock.wDay = 1;
    ASSERT_EQ(Report(), 1);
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
        Report();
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
    ASSERT_EQ(Report(), 1);
    ASSERT_EQ(summary.GetDayTradeCount(), 1u);
    ASSERT_EQ(trades.Refresh(merchantID, {L"T1"}), 1);
    ASSERT_EQ(trades.GetListView()->GetCount(), 1);

    engine.CloseDataBase();
    clock = Day(18); // yesterday's totals are not today's
    ASSERT_EQ(Report(), 0);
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
    ASSERT_EQ(Report(), 1);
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

    // Two new trades of 10.00 in one report: counted by its reading, not again when listed.
    Trade(L"B1", 17, 10.0);
    Trade(L"B2", 17, 10.0);
    ASSERT_EQ(Report({L"A1", L"A2", L"A3", L"B1", L"B2"}), 1);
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

// The service writes trades and changes them (paid, refunded, deleted) between reports, on any day
// of the month, for this merchant and another; after every report the four fields are what a full
// count of the day and the month gives, here a model of the rows the test wrote.
TEST_F(InfoPagesTest, AfterEveryReportTheTotalsAreThoseOfAFullCount) {
    struct Row {
        std::wstring begin, end;
        int cents = 0;
    };
    const std::wstring other = L"M20000002";
    std::map<std::wstring, std::map<std::wstring, Row>> rows; // merchant -> trade number -> row
    std::mt19937 random(20261217);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    auto table = [](const std::wstring& merchant) {
        std::wstring name, sub;
        CTradeInfoTable_X::MakeTableName(merchant, 2026, 12, name, sub);
        return name + sub;
    };
    auto execute = [&](const std::wstring& statement) {
        ASSERT_EQ(engine.GetDataBaseCtrl()->Execute(statement, nullptr), 1) << WideToUtf8(statement);
    };
    auto amount = [](int cents) { return FormatText(32, L"%d.%02d", cents / 100, cents % 100); };
    // An end time for a trade begun on the day: not finished, the same day, or the next.
    auto endFor = [&](int day) {
        const int kind = pick(0, 2);
        if (kind == 0)
            return std::wstring(L"1970-01-01 00:00:00");
        return kind == 1 || day == 31 ? TimeText(day, 23, 59) : TimeText(day + 1, 0, 5);
    };
    auto expected = [&](const std::wstring& merchant) {
        std::wstring begin, end;
        MakeDayRange(clock, begin, end);
        int dayCount = 0, dayCents = 0, monthCount = 0, monthCents = 0;
        for (const auto& [number, row] : rows[merchant]) {
            ++monthCount;
            monthCents += row.cents;
            if (row.begin >= begin && row.end <= end) {
                ++dayCount;
                dayCents += row.cents;
            }
        }
        return std::vector<std::wstring>{std::to_wstring(dayCount) + L"次", amount(dayCents) + L"元",
                                         std::to_wstring(monthCount) + L"次", amount(monthCents) + L"元"};
    };

    std::wstring served = merchantID;
    RestoreService(1, served);
    int next = 0;
    for (int report = 1; report <= 40; ++report) {
        if (report == 25)
            clock = Day(18, 0, 0, 1); // midnight
        if (report == 30 || report == 34) {
            served = served == merchantID ? other : merchantID;
            RestoreService(1, served);
        }
        std::vector<std::wstring> named;
        for (int step = pick(1, 5); step > 0; --step) {
            const int what = pick(0, 99);
            const std::wstring merchant =
                pick(0, 5) == 0 ? (served == merchantID ? other : merchantID) : served;
            auto& mine = rows[merchant];
            if (what < 45 || mine.empty()) {
                // Ordered (nothing paid yet) or paid at once; mostly today.
                const int day = pick(0, 9) < 6 ? clock.wDay : pick(1, 31);
                StandinTradeRow trade;
                trade.merchantID = merchant;
                trade.tradeNo = L"R" + std::to_wstring(++next);
                trade.tradeName = L"商品";
                const bool paid = pick(0, 1) == 1;
                const int cents = paid ? pick(1, 50000) : 0;
                trade.tradeAmount = trade.totalAmount = cents / 100.0;
                trade.status = paid ? 13 : 11;
                trade.beginTime = TimeText(day, pick(0, 23), pick(0, 59));
                trade.endTime = paid ? endFor(day) : L"1970-01-01 00:00:00";
                ASSERT_EQ(StandinWriteTradeRow(engine.GetDataBaseCtrl(), trade), 1);
                mine[trade.tradeNo] = {trade.beginTime, trade.endTime, cents};
                if (merchant == served)
                    named.push_back(trade.tradeNo);
                continue;
            }
            auto row = mine.begin();
            std::advance(row, pick(0, static_cast<int>(mine.size()) - 1));
            if (what < 85) {
                // Paid, refunded, failed or its amount changed: 0 and back, any state.
                static const int states[] = {11, 12, 13, 14, 15, 21, 22, 23};
                row->second.cents = pick(0, 2) == 0 ? 0 : pick(1, 50000);
                row->second.end = endFor(std::stoi(row->second.begin.substr(8, 2)));
                execute(L"Update " + table(merchant) + L" Set TotalAmount=" + amount(row->second.cents) +
                        L", TradeStatus=" + std::to_wstring(states[pick(0, 7)]) + L", TradeEndinTime='" +
                        row->second.end + L"' Where TradeNo='" + row->first + L"'");
                if (merchant == served)
                    named.push_back(row->first);
            } else {
                execute(L"Delete From " + table(merchant) + L" Where TradeNo='" + row->first + L"'");
                mine.erase(row);
            }
        }
        ASSERT_EQ(Report(named), 1) << report;
        ASSERT_EQ(Totals(), expected(served)) << "report " << report;
    }
}

// The reading of a report fails (the table cannot be read): the totals of the last reading stay,
// the next readable report counts again, and the user-interface thread's connection runs no
// statement for the summary at any time.
TEST_F(InfoPagesTest, AFailedReadingKeepsTheLastTotalsAndTheWindowThreadNeverCounts) {
    Trade(L"T1", 17, 10.0);
    Trade(L"T2", 3, 2.5);
    RestoreService(1, merchantID);
    std::wstring name, sub;
    CTradeInfoTable_X::MakeTableName(merchantID, 2026, 12, name, sub);
    CDataBaseCtrl* db = engine.GetDataBaseCtrl();
    std::vector<std::wstring> statements;
    db->SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });

    const std::vector<std::wstring> first = {L"1次", L"10.00元", L"2次", L"12.50元"};
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(Totals(), first);
    EXPECT_EQ(summary.AddTrades(1, 10.0), 1); // the trade was counted by the reading
    EXPECT_EQ(Totals(), first);

    db->SetStatementObserver(nullptr);
    ASSERT_EQ(
        db->Execute(L"Alter Table " + name + sub + L" Rename Column TotalAmount To PaidAmount", nullptr), 1);
    db->SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    for (int report = 0; report < 3; ++report) {
        EXPECT_EQ(Report(), 0);
        EXPECT_EQ(Totals(), first) << report;
    }
    EXPECT_TRUE(statements.empty()) << WideToUtf8(statements.front());

    db->SetStatementObserver(nullptr);
    ASSERT_EQ(
        db->Execute(L"Alter Table " + name + sub + L" Rename Column PaidAmount To TotalAmount", nullptr), 1);
    Trade(L"T3", 17, 4.0);
    ASSERT_EQ(Report(), 1);
    EXPECT_EQ(Totals(), (std::vector<std::wstring>{L"2次", L"14.00元", L"3次", L"16.50元"}));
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
