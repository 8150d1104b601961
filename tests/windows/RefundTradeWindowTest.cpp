#include "tests/windows/TradeWindowTest.h"

#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RefundTradeWindow.h"
#include "windows/trade/TradeRecordWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QWidget>

namespace {

const wchar_t* const kConfirm = L"确定要对此交易进行退款操作吗?";

// The trades the service made today: the record window searches this month, sorted by number.
class RefundTradeWindowTest : public TradeWindowTest {
protected:
    void SetUp() override {
        TradeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        merchantId = SeedMerchant(L"甲商户");
        ASSERT_TRUE(world.Start(merchantId, {"demo-merchant=" + WideToUtf8(merchantId), "demo-trades=3"}));
        GetNowTime(now);
        first = FormatText(64, L"DEMO%04d%02d%02d0001", now.wYear, now.wMonth, now.wDay);
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        TradeWindowTest::TearDown();
    }
    // Shows the window with this month's trades of the merchant listed, runs steps, closes it.
    void RunWithTrades(const std::function<void(CWindowsUI_ListView*, CWindowsUI_Button*)>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            CWindowsUI_Window* w = window.GetWindow();
            UITestPickItem(UITestFindControl(w, 14006), L"甲商户");
            UITestPickItem(UITestFindControl(w, 14008), L"所有产品");
            UITestFind<CWindowsUI_TextEdit>(w, 14010)->SetText(
                FormatText(32, L"%d-%02d-01 00:00:00", now.wYear, now.wMonth));
            UITestFind<CWindowsUI_TextEdit>(w, 14013)->SetText(
                FormatText(32, L"%d-%02d-%02d 23:59:59", now.wYear, now.wMonth, LastDayOfMonth()));
            UITestPickItem(UITestFindControl(w, 14016), L"按交易标识");
            UITestPickItem(UITestFindControl(w, 14018), L"升序");
            UITestPickItem(UITestFindControl(w, 14020), L"无条件检索");
            UITestClick(UITestFindControl(w, 14028));
            steps(window.GetTradeList(), UITestFind<CWindowsUI_Button>(w, 14030));
            UITestCloseWindow(w);
        });
        EXPECT_EQ(window.Show(), 1);
    }
    // The search covers the whole month of today's trades, whatever day today is.
    int LastDayOfMonth() const {
        const std::chrono::year_month_day_last last{std::chrono::year{now.wYear} /
                                                    std::chrono::month{now.wMonth} / std::chrono::last};
        return static_cast<int>(static_cast<unsigned>(last.day()));
    }
    int ServiceState(const std::wstring& tradeNo) {
        int status = 0;
        double amount = 0;
        std::wstring link, token, buyer, error;
        world.service.QueryTrade(merchantId, tradeNo, status, link, amount, token, buyer, error);
        return status;
    }

    std::wstring merchantId;
    SYSTEMTIME now{};
    std::wstring first;
    CTradeRecordWindow window;
};

} // namespace

TEST_F(RefundTradeWindowTest, AcceptedRefundMarksTheRowAndIsNotOfferedAgain) {
    RunWithTrades([&](CWindowsUI_ListView* list, CWindowsUI_Button* refund) {
        ASSERT_EQ(3, list->GetCount());
        TakeBoxes();
        UITestClick(refund);
        EXPECT_EQ(L"请选择要退款的交易!", TakeBox());
        UITestPickItem(list, 0);
        CRefundTradeWindow* dialog = window.GetRefundWindow();
        UITestWhenShown(dialog->GetWindow(), [&] {
            EXPECT_EQ(first, dialog->GetValueField(3)->GetText());
            EXPECT_EQ(L"交易成功", dialog->GetValueField(11)->GetText());
            EXPECT_EQ(L"10.00", dialog->GetValueField(12)->GetText());
            EXPECT_EQ(L"127.0.0.1", dialog->GetValueField(14)->GetText()) << "the payer's network address";
            CWindowsUI_UIControl* submit = UITestFindControl(dialog->GetWindow(), L"提交退款申请");
            UITestClick(submit);
            EXPECT_EQ(L"请输入退款操作原因!", TakeBox());
            // "No" sends nothing and keeps the reason.
            UITestType(dialog->GetReasonArea(), L"  ");
            services.messageBoxes.Expect(kConfirm, IDNO);
            UITestClick(submit);
            EXPECT_EQ(kConfirm, TakeBox());
            EXPECT_EQ(13, ServiceState(first));
            EXPECT_EQ(L"  ", dialog->GetReasonArea()->GetText());
            // A reason of blanks is sent as it is; the accepted request closes the dialog.
            services.messageBoxes.Expect(kConfirm, IDYES);
            UITestClick(submit);
            EXPECT_EQ((std::vector<std::wstring>{kConfirm, L"退款操作提交成功!"}), TakeBoxes());
        });
        UITestClick(refund);
        EXPECT_EQ(21, ServiceState(first));
        EXPECT_EQ(L"正在退款", UITestGetCell(list, 0, 10));
        EXPECT_EQ(L"交易成功", UITestGetCell(list, 1, 10));

        // The same row again: shown as being refunded and refused before anything is sent.
        UITestWhenShown(dialog->GetWindow(), [&] {
            EXPECT_EQ(L"REFUND_WAIT", dialog->GetValueField(11)->GetText());
            UITestType(dialog->GetReasonArea(), L"再退一次");
            UITestClick(UITestFindControl(dialog->GetWindow(), L"提交退款申请"));
            EXPECT_EQ(L"此交易还未完成,无法进行退款操作!", TakeBox());
            UITestCloseWindow(dialog->GetWindow());
        });
        UITestClick(refund);
    });
    // The service wrote the refund into the month table.
    std::wstring tableName, subName;
    CTradeInfoTable_X table;
    CTradeInfoTable_X::MakeTableName(merchantId, now.wYear, now.wMonth, tableName, subName);
    ASSERT_EQ(1, table.Open(world.Connection(), tableName, subName));
    int count = 0;
    ASSERT_EQ(1, table.CountByStatus(merchantId, L"ALL", L"2000-01-01 00:00:00", L"2999-12-31 23:59:59", 21,
                                     &count));
    EXPECT_EQ(1, count);
    table.Close();
}

TEST_F(RefundTradeWindowTest, RefusedAndUnansweredRefundsAreToldApart) {
    RunWithTrades([&](CWindowsUI_ListView* list, CWindowsUI_Button* refund) {
        ASSERT_EQ(3, list->GetCount());
        CRefundTradeWindow* dialog = window.GetRefundWindow();
        // A refusal: the dialog stays with its reason, the row stays.
        UITestPickItem(list, 1);
        world.WriteControl({"fault-status=4", "fault-only-command=830"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        UITestWhenShown(dialog->GetWindow(), [&] {
            UITestType(dialog->GetReasonArea(), L"顾客退货");
            TakeBoxes();
            services.messageBoxes.Expect(kConfirm, IDYES);
            UITestClick(UITestFindControl(dialog->GetWindow(), L"提交退款申请"));
            EXPECT_EQ((std::vector<std::wstring>{kConfirm, L"退款操作提交失败!\n操作失败!"}), TakeBoxes());
            EXPECT_EQ(L"顾客退货", dialog->GetReasonArea()->GetText());
            UITestCloseWindow(dialog->GetWindow());
        });
        UITestClick(refund);
        EXPECT_EQ(L"交易成功", UITestGetCell(list, 1, 10));

        // Sent, but the outcome is unknown (an unusable answer, the service's own "unknown", a
        // sending that broke off): the service may have refunded. Not a failure: the dialog closes
        // so that the request is not sent again from it, and the row is not guessed. The box says
        // which of them happened. (The service's status 6 gives the result text of a sending that
        // broke off, which is what the dialog goes by.)
        struct Unanswered {
            int row;
            std::vector<std::string> faults;
            const wchar_t* what;
            const wchar_t* said;
        };
        const Unanswered cases[] = {
            {2,
             {"fault-status=0", "fault-wrong-echo=1", "fault-only-command=830"},
             L"退款申请已经发出,但没有收到支付服务的应答!\n",
             L"应答的参数错误!"},
            {0,
             {"fault-status=2", "fault-wrong-echo=0", "fault-only-command=830"},
             L"支付服务已经应答,但退款状态未知!\n",
             L"未知状态!"},
            {1,
             {"fault-status=6", "fault-wrong-echo=0", "fault-only-command=830"},
             L"退款申请发送中断,支付服务可能已经收到!\n",
             L"发送数据失败!"},
        };
        for (const Unanswered& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.said));
            world.WriteControl(c.faults);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            UITestPickItem(list, c.row);
            bool stayedOpen = false;
            UITestWhenShown(dialog->GetWindow(), [&] {
                UITestType(dialog->GetReasonArea(), L"顾客退货");
                TakeBoxes();
                services.messageBoxes.Expect(kConfirm, IDYES);
                UITestClick(UITestFindControl(dialog->GetWindow(), L"提交退款申请"));
                std::vector<std::wstring> boxes = TakeBoxes();
                ASSERT_EQ(2u, boxes.size());
                EXPECT_EQ(std::wstring(c.what) + c.said +
                              L"\n退款可能已经受理,请稍后验证交易结果,切勿重复提交退款!",
                          boxes[1]);
                stayedOpen = dialog->GetWindow()->GetState().visible;
                if (stayedOpen)
                    UITestCloseWindow(dialog->GetWindow());
            });
            UITestClick(refund);
            EXPECT_FALSE(stayedOpen);
            EXPECT_EQ(21, ServiceState(UITestGetCell(list, c.row, 3))) << "the service did refund";
            EXPECT_EQ(L"交易成功", UITestGetCell(list, c.row, 10)) << "the row is not guessed";
        }
    });
}
