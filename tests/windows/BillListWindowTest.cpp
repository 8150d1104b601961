/*
 * Tests the export of trade bills from the bill list window: the order of its input checks, the
 * rule that a day must be over before it can be exported, and the answers once a payment service
 * runs. The window's clock is replaced through SetNowSource, which makes the day rule testable at
 * midnight and lets trades made today count as yesterday's. Each export is judged by the message
 * box it leaves, by the file in a temporary folder and by the web pages opened.
 */
#include "tests/windows/TradeWindowTest.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinPaymentService.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/BillListWindow.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// Day of week and milliseconds stay zero from the initialiser, so the result suits code that reads
// the date and time fields.
SYSTEMTIME Time(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME t{};
    t.wYear = uint16_t(year);
    t.wMonth = uint16_t(month);
    t.wDay = uint16_t(day);
    t.wHour = uint16_t(hour);
    t.wMinute = uint16_t(minute);
    t.wSecond = uint16_t(second);
    return t;
}

class BillListWindowTest : public TradeWindowTest {
protected:
    void SetUp() override {
        TradeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The merchant has to exist before the window is shown, because the tests pick it by name
        // from the merchant list; the returned id is what the service is started with.
        merchantId = SeedMerchant(L"甲商户");
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        TradeWindowTest::TearDown();
    }
    // Queues the steps, then shows the window; the close after the steps is what lets Show return.
    // The steps get the window as an argument.
    void RunShown(const std::function<void(CWindowsUI_Window*)>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps(window.GetWindow());
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    // Boxes recorded earlier are dropped first, so the returned text belongs to this click.
    std::wstring Export(CWindowsUI_Window* w) {
        TakeBoxes();
        UITestClick(UITestFindControl(w, L"导出记录"));
        return TakeBox();
    }
    std::wstring merchantId;
    CBillListWindow window;
    CTempFolder folder{"brisq-bills"};
};

} // namespace

TEST_F(BillListWindowTest, ChecksAndTheDayRuleComeBeforeTheService) {
    // Five seconds into the day, 2024-03-09 is already exportable while 2024-03-10 is not: the
    // rule compares calendar days and does not wait for 24 hours to pass.
    SYSTEMTIME now = Time(2024, 3, 10, 0, 0, 5); // just after midnight
    window.SetNowSource([&](SYSTEMTIME& t) { t = now; });
    RunShown([&](CWindowsUI_Window* w) {
        auto* date = UITestFind<CWindowsUI_TextEdit>(w, 32008);
        TakeBoxes();
        UITestClick(UITestFindControl(w, L"导出记录"));
        ASSERT_EQ(1u, services.messageBoxes.GetShown().size());
        EXPECT_EQ(L"请选择导出的商户", services.messageBoxes.GetShown()[0].text);
        EXPECT_EQ(L"提示", services.messageBoxes.GetShown()[0].caption);
        EXPECT_EQ(UINT(MB_OK), services.messageBoxes.GetShown()[0].type) << "no icon";
        UITestPickItem(UITestFindControl(w, 32004), L"甲商户");
        EXPECT_EQ(L"请选择导出的交易清单通道", Export(w));
        UITestPickItem(UITestFindControl(w, 32006), L"支付宝通道交易");
        EXPECT_EQ(L"请选择导出的交易清单日期", Export(w));
        // Today, tomorrow and a day in the next year get the same refusal.
        for (const wchar_t* day : {L"2024-03-10", L"2024-03-11", L"2025-01-01"}) {
            date->SetText(day);
            EXPECT_EQ(L"导出日期不能是当前", Export(w)) << WideToUtf8(day);
        }
        date->SetText(L"2024-03-09");
        EXPECT_EQ(L"请选择导出的文件路径", Export(w));
        services.fileDialogs.QueuePath(Utf8ToWide(folder.Path().string()));
        UITestClick(UITestFindControl(w, L"选择位置"));
        // The service is stopped: whatever the channel.
        for (const wchar_t* channel : {L"支付宝通道交易", L"PayPal通道交易"}) {
            // The form is complete by now, so the check for a running service is reached. PayPal
            // is refused too, although its export asks nothing of the service when one runs.
            UITestPickItem(UITestFindControl(w, 32006), channel);
            TakeBoxes();
            UITestClick(UITestFindControl(w, L"导出记录"));
            const auto shown = services.messageBoxes.GetShown();
            ASSERT_EQ(1u, shown.size());
            EXPECT_EQ(L"请先启动服务再进行操作!", shown[0].text);
            EXPECT_EQ(L"信息", shown[0].caption);
            services.messageBoxes.Clear();
        }
    });
    // The refused PayPal export must not have opened its web page either.
    EXPECT_TRUE(services.shell.GetOpened().empty());
    // The channel, day and folder stay for the next time; the merchant is chosen again.
    RunShown([&](CWindowsUI_Window* w) {
        EXPECT_EQ(-1, UITestFind<CWindowsUI_ComboBox>(w, 32004)->GetSelection());
        EXPECT_EQ(L"PayPal通道交易", UITestFind<CWindowsUI_ComboBox>(w, 32006)->GetText());
        EXPECT_EQ(L"2024-03-09", UITestFind<CWindowsUI_TextEdit>(w, 32008)->GetText());
        EXPECT_EQ(Utf8ToWide(folder.Path().string()), UITestFind<CWindowsUI_TextEdit>(w, 32011)->GetText());
    });
}

TEST_F(BillListWindowTest, TheServiceWritesTheBillOfThePickedDay) {
    ASSERT_TRUE(world.Start(merchantId, {"demo-merchant=" + WideToUtf8(merchantId), "demo-trades=2"}));
    SYSTEMTIME today{};
    GetNowTime(today);
    // The stand-in's trades are of today: the window's clock says tomorrow.
    window.SetNowSource([&](SYSTEMTIME& t) {
        // Goes through Unix time to add one day of 86400 seconds, so the end of a month or year
        // carries over: 31 January becomes 1 February.
        t = today;
        int64_t seconds = 0;
        SystemTimeToUnixTime(t, seconds);
        UnixTimeToSystemTime(seconds + 86400, t);
    });
    RunShown([&](CWindowsUI_Window* w) {
        UITestPickItem(UITestFindControl(w, 32004), L"甲商户");
        UITestPickItem(UITestFindControl(w, 32006), L"支付宝通道交易");
        // The picker opens on today; its confirmation gives the day.
        UITestWhenModalWindow(L"设置日期时间", [](CWindowsUI_Window* picker) {
            UITestClick(UITestFindControl(picker, L"确定"));
        });
        UITestClick(UITestFindControl(w, L"选择日期"));
        // The picker offers the real today, not the window's shifted clock. That day lies in the
        // window's past and therefore passes the day rule.
        EXPECT_EQ(FormatText(16, L"%d-%02d-%02d", today.wYear, today.wMonth, today.wDay),
                  UITestFind<CWindowsUI_TextEdit>(w, 32008)->GetText());
        services.fileDialogs.QueuePath(Utf8ToWide(folder.Path().string()));
        UITestClick(UITestFindControl(w, L"选择位置"));
        EXPECT_EQ(L"导出交易对账清单成功!", Export(w));
        SYSTEMTIME day = today;
        // Just a day was picked, so the time is set to zero before the bill's path is derived from
        // it.
        day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
        const std::string bill = ReadFileBytes(CStandinPaymentService::BillFilePath(folder.Path(), 1, day));
        // The Alipay trade of the day (the second; the first is WeChat Pay's).
        const std::wstring alipayTrade =
            FormatText(32, L"DEMO%04d%02d%02d0002", today.wYear, today.wMonth, today.wDay);
        EXPECT_NE(std::string::npos, bill.find(WideToUtf8(alipayTrade)))
            << "the request named the merchant, the channel, the day and the folder";

        // A day without trades: the service's own answer.
        UITestFind<CWindowsUI_TextEdit>(w, 32008)->SetText(L"2001-01-01");
        // The year 2001 passes the window's own checks, so this text shows that the service's
        // reason is appended to the window's failure message.
        EXPECT_EQ(L"导出交易对账清单失败!\n不存在交易账单,没有交易记录!", Export(w));

        // PayPal: its web page, nothing asked of the service.
        UITestPickItem(UITestFindControl(w, 32006), L"PayPal通道交易");
        EXPECT_EQ(L"PayPal对账清单目前暂不支持下载!\n请登录PayPal网站进行对账操作!", Export(w));
    });
    // Comparing the whole list also proves that the two Alipay exports opened no page.
    EXPECT_EQ((std::vector<std::wstring>{L"https://www.paypal.com/c2/webapps/mpp/account-selection"}),
              services.shell.GetOpened());
}
