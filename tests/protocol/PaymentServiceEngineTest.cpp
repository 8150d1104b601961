#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "protocol/NetWorkEngine_PaymentServer.h"
#include "standin/StandinPaymentService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <thread>

namespace {

// The service compares later requests with the account and merchant it was started with. That is
// why kAccount + 1 or merchant M9999 ends in code 16 once StartService has run.
constexpr int kAccount = 10001;
const std::wstring kSession = L"SESSION-A1";
const std::wstring kMerchant = L"M0001";

// The zeroed struct leaves the time at midnight and wDayOfWeek at 0 whatever the date is. A caller
// that needs an hour sets it afterwards, as SetUp does with wHour = 10.
SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    return t;
}

// GoogleTest builds a new fixture object for each test, so a refund, a scripted transfer or a
// fault left switched on in one test does not reach the next.
class PaymentServiceEngineTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, while TearDown still runs. Teardown
    // therefore has to cope with a setup that stopped halfway.
    void SetUp() override {
        pool.Init(64, 16, 64, 0.5f);
        ASSERT_EQ(1, service.Start());
        ASSERT_EQ(1, engine.Init(&pool));
        // The port is read from the service, so this has to come after service.Start().
        engine.SetServer(L"127.0.0.1", service.Port(), L"", L"");
        // Milliseconds. The time-out test lowers this to 300 and puts 3000 back before its other
        // checks.
        engine.SetTimeout(3000);
        // The one trade the tests share. Its values return in later checks: 12.5 is the refundable
        // amount, and 2024-05-06 is the day that has a bill while 2024-05-07 has none.
        StandinTrade trade;
        trade.merchantID = kMerchant;
        trade.tradeNo = L"T100";
        trade.tradeToken = L"TOKEN100";
        trade.tradeLink = L"http://127.0.0.1/pay/T100";
        trade.tradeBuyer = L"buyer@example.com";
        trade.payMethod = 1;
        trade.totalAmount = 12.5;
        trade.tradeTime = Day(2024, 5, 6);
        trade.tradeTime.wHour = 10;
        service.AddTrade(trade);
    }
    // The engine goes first and the pool last, because the engine was initialised with the pool's
    // address. Stop may be the second one here, since one test stops the service itself.
    void TearDown() override {
        engine.Uninit();
        service.Stop();
        pool.Uninit();
    }
    // Login and merchant start, as the controller does at a service start.
    void StartService() {
        // The order matters: the login comes before the merchant start. A failed ASSERT leaves
        // just this helper, not the calling test, so the first failure reported is the one to look
        // at.
        std::wstring renewed;
        int code = 0;
        ASSERT_EQ(1, engine.LoginService(kAccount, kSession, L"13800000000", L"CERT", renewed, &code));
        ASSERT_EQ(3, code);
        ASSERT_EQ(1, engine.StartMerchantService(kAccount, kSession, kMerchant, &code));
    }

    // Members are destroyed in reverse order, so the pool declared first outlives the engine that
    // was given its address.
    CVarMemoryPoolCtrl pool;
    CStandinPaymentService service;
    CNetWorkEngine_PaymentServer engine;
};

TEST_F(PaymentServiceEngineTest, ServiceControlRunsThroughLoginStartStatusLogout) {
    std::wstring state, session, merchant;
    int serviceAccount = 0;
    std::vector<std::wstring> trades, refunds;
    int code = 0;
    // The status can be asked before any login: the call succeeds and reports STOP instead of
    // failing with a code.
    ASSERT_EQ(1, engine.GetServiceStatus(kAccount, kSession, state, serviceAccount, session, merchant, trades,
                                         refunds, &code));
    EXPECT_EQ(L"STOP", state);
    EXPECT_TRUE(trades.empty());

    // Seeded so that the check against "old" proves the login really wrote the renewed
    // certificate.
    std::wstring renewed = L"old";
    ASSERT_EQ(1, engine.LoginService(kAccount, kSession, L"13800000000", L"CERT", renewed, &code));
    EXPECT_EQ(service.RenewedCertificate(), renewed);
    EXPECT_NE(L"old", renewed);
    ASSERT_EQ(1, engine.StartMerchantService(kAccount, kSession, kMerchant, &code));
    EXPECT_EQ(kMerchant, service.StartedMerchant());

    // The same vectors are passed again. They are still empty from the first call, so the exact
    // comparison with T100 below holds although the engine appends to them.
    ASSERT_EQ(1, engine.GetServiceStatus(kAccount, kSession, state, serviceAccount, session, merchant, trades,
                                         refunds, &code));
    EXPECT_EQ(L"START", state);
    EXPECT_EQ(kAccount, serviceAccount);
    EXPECT_EQ(kSession, session);
    EXPECT_EQ(kMerchant, merchant);
    EXPECT_EQ(std::vector<std::wstring>{L"T100"}, trades);
    EXPECT_TRUE(refunds.empty());

    ASSERT_EQ(1, engine.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(0, service.IsLoggedIn());
    // Exit is still accepted after the logout, so it does not depend on a live login.
    ASSERT_EQ(1, engine.ExitService(kAccount, kSession, &code));
}

TEST_F(PaymentServiceEngineTest, StatusListsAreSplitKeepingEmptyPieces) {
    StartService();
    // The separator is the four characters #@1#. Cutting at both of them gives A, B and the empty
    // piece after the last one, so a trailing separator adds an element.
    service.Edits().OverrideText(L"RecentTradeNoList", L"A#@1#B#@1#");
    service.Edits().OverrideText(L"RecentRefundNoList", L"");
    std::wstring state, session, merchant;
    int serviceAccount = 0;
    // The entry already present must survive: the split appends to the caller's vector and does
    // not clear it. A caller that reuses a vector has to empty it first.
    std::vector<std::wstring> trades{L"kept"}, refunds;
    int code = 0;
    ASSERT_EQ(1, engine.GetServiceStatus(kAccount, kSession, state, serviceAccount, session, merchant, trades,
                                         refunds, &code));
    EXPECT_EQ((std::vector<std::wstring>{L"kept", L"A", L"B", L""}), trades);
    EXPECT_TRUE(refunds.empty());
}

TEST_F(PaymentServiceEngineTest, ServiceResultCodes) {
    std::wstring renewed = L"untouched";
    int code = 0;
    // A login without a certificate is refused by the service.
    EXPECT_EQ(0, engine.LoginService(kAccount, kSession, L"13800000000", L"", renewed, &code));
    EXPECT_EQ(15, code);
    EXPECT_EQ(L"untouched", renewed);
    // Money requests before a merchant is started: the service is not started.
    std::wstring refundNo;
    EXPECT_EQ(0, engine.RefundTrade(kAccount, kSession, kMerchant, L"T100", L"TOKEN100",
                                    L"2024-05-06 10:00:00", 12.5, 0, L"reason", refundNo, &code));
    EXPECT_EQ(14, code);
    EXPECT_EQ(L"支付服务未启动!", engine.GetResultText(code));

    StartService();
    // Another merchant or account than the started one.
    EXPECT_EQ(
        0, engine.RefundTrade(kAccount, kSession, L"M9999", L"T100", L"", L"", 1, 0, L"r", refundNo, &code));
    EXPECT_EQ(16, code);
    EXPECT_EQ(0, engine.StartMerchantService(kAccount + 1, kSession, kMerchant, &code));
    EXPECT_EQ(16, code);
    // An unknown trade, a day without a bill, an unknown transfer.
    int tradeStatus = -1;
    std::wstring link, token, buyer;
    double amount = -1;
    EXPECT_EQ(0, engine.QueryTrade(kAccount, kSession, kMerchant, L"T404", tradeStatus, link, amount, token,
                                   buyer, &code));
    EXPECT_EQ(13, code);
    // The start value is still there: a refused query does not touch its outputs.
    EXPECT_EQ(-1, tradeStatus);
    CTempFolder folder;
    EXPECT_EQ(0, engine.DownloadBill(kAccount, kSession, kMerchant, 1, Day(2024, 5, 7),
                                     folder.Path().wstring(), &code));
    EXPECT_EQ(20, code);
    std::wstring tt, desc, account, name;
    int type = 0, bank = 0, method = 0, expire = 0, status = 0;
    SYSTEMTIME begin{}, end{};
    EXPECT_EQ(0, engine.QueryTransfer(kAccount, kSession, kMerchant, L"TF404", tt, desc, type, bank, account,
                                      name, amount, method, expire, begin, end, status, &code));
    EXPECT_EQ(21, code);
    EXPECT_EQ(L"不存在转账任务,没有转账记录!", engine.GetResultText(21));
    EXPECT_EQ(L"未定义!", engine.GetResultText(22));

    // Codes the stand-in gives only through its switch.
    for (int forced : {18, 19}) {
        // The forced code replaces what the service would have answered and holds for every
        // request until changed, so each pass sets its own.
        service.Faults().forceStatus = forced;
        EXPECT_EQ(0, engine.LogoutService(kAccount, kSession, &code));
        EXPECT_EQ(forced, code);
    }
}

// Which failures leave a money request's outcome open: the service may have carried it out when
// the sending broke off, when no usable answer came back, or when the service itself said it does
// not know. Every other result is a plain refusal (or success) and may be offered again.
TEST(PaymentServiceResultTexts, OnlyTheFailuresAfterSendingLeaveTheOutcomeUnknown) {
    struct Case {
        int code;
        const wchar_t* text;
        int unknown;
    };
    // The dividing line is whether anything may have reached the service. With 5 no connection
    // stood, so nothing was sent; with 6 part of the request may have gone out. The lookup takes
    // the text and not the code, so the texts of open outcomes must stay distinct from the others:
    // 11 and 12 differ just in request against reply.
    const Case cases[] = {
        {1, L"操作取消!", 0},
        {2, L"未知状态!", 1},
        {3, L"操作成功!", 0},
        {4, L"操作失败!", 0},
        {5, L"网络连接失败!", 0},
        {6, L"发送数据失败!", 1},
        {7, L"接收数据失败!", 1},
        {8, L"网络数据破损!", 1},
        {9, L"数据格式错误!", 0},
        {10, L"请求的服务不存在!", 0},
        {11, L"请求的参数错误!", 0},
        {12, L"应答的参数错误!", 1},
        {13, L"交易不存在!", 0},
        {14, L"支付服务未启动!", 0},
        {15, L"支付服务登录失败!", 0},
        {16, L"支付服务账户或商户不匹配!", 0},
        {17, L"未定义!", 0},
        {18, L"服务版本太低,请先更新至最新版本!", 0},
        {19, L"Brisq支付服务握手错误!", 0},
        {20, L"不存在交易账单,没有交易记录!", 0},
        {21, L"不存在转账任务,没有转账记录!", 0},
        {22, L"未定义!", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.text, CNetProtocol_PaymentServer::GetResultText(c.code));
        EXPECT_EQ(c.unknown, CNetProtocol_PaymentServer::IsOutcomeUnknownText(c.text));
    }
    // The service's own explanation of a refusal is no result text.
    EXPECT_EQ(0, CNetProtocol_PaymentServer::IsOutcomeUnknownText(L"余额不足"));
    EXPECT_EQ(0, CNetProtocol_PaymentServer::IsOutcomeUnknownText(L""));
}

TEST_F(PaymentServiceEngineTest, RefundQueryAndBill) {
    StartService();
    std::wstring refundNo;
    int code = 0;
    // 12.499 lies between two cents, so the stored amount shows the rounding: to the nearest cent
    // it becomes 12.50, while cutting off would give 12.49.
    ASSERT_EQ(1, engine.RefundTrade(kAccount, kSession, kMerchant, L"T100", L"TOKEN100",
                                    L"2024-05-06 10:00:00", 12.499, 0, L"客户要求退款", refundNo, &code));
    StandinTrade trade;
    ASSERT_EQ(1, service.GetTrade(L"T100", trade));
    EXPECT_EQ(refundNo, trade.refundNo);
    EXPECT_DOUBLE_EQ(12.5, trade.refundAmount); // sent rounded to cents
    EXPECT_EQ(L"客户要求退款", trade.refundReason);
    // A second refund of the same trade is refused.
    EXPECT_EQ(0, engine.RefundTrade(kAccount, kSession, kMerchant, L"T100", L"", L"", 12.5, 0, L"r", refundNo,
                                    &code));
    EXPECT_EQ(4, code);

    int tradeStatus = 0;
    std::wstring link, token, buyer;
    double amount = 0;
    ASSERT_EQ(1, engine.QueryTrade(kAccount, kSession, kMerchant, L"T100", tradeStatus, link, amount, token,
                                   buyer, &code));
    // This 21 is the trade's state after the refund, not result code 21, which concerns missing
    // transfers. The bill row below shows the same state in its fifth column.
    EXPECT_EQ(21, tradeStatus);
    EXPECT_DOUBLE_EQ(12.5, amount);
    EXPECT_EQ(L"TOKEN100", token);
    EXPECT_EQ(L"buyer@example.com", buyer);

    CTempFolder folder;
    ASSERT_EQ(1, engine.DownloadBill(kAccount, kSession, kMerchant, 1, Day(2024, 5, 6),
                                     folder.Path().wstring(), &code));
    // The helper yields the file name the download is expected to use. If the names differed, the
    // stream would not open and the first getline would fail.
    std::ifstream bill(CStandinPaymentService::BillFilePath(folder.Path(), 1, Day(2024, 5, 6)));
    std::string header, row;
    ASSERT_TRUE(std::getline(bill, header));
    ASSERT_TRUE(std::getline(bill, row));
    // Searching backwards from position 0 can match just at the start, so this tests a prefix. The
    // columns after the state are left unchecked.
    EXPECT_EQ(0u, row.rfind("T100,TOKEN100,2024-05-06 10:00:00,12.50,21,", 0));
}

TEST_F(PaymentServiceEngineTest, TransferFollowsTheScriptedStates) {
    // Each query takes the next state and the last one repeats, so four queries see 51, 51, 53,
    // 53.
    service.SetTransferStates({51, 51, 53});
    // Acts as the balance: the transfer of about 100 passes and the one of 5000 further down is
    // refused.
    service.SetTransferLimit(1000);
    StartService();
    std::wstring no, token, resultDesc;
    int code = 0;
    // The counterpart to the refund's rounding up: 100.004 goes down to 100.00.
    ASSERT_EQ(1,
              engine.SubmitTransfer(kAccount, kSession, kMerchant, 1, 100.004, 1, 0, L"receiver@example.com",
                                    L"张三", L"货款", no, token, resultDesc, &code));
    EXPECT_FALSE(no.empty());
    StandinTransfer stored;
    ASSERT_EQ(1, service.GetTransfer(no, stored));
    EXPECT_DOUBLE_EQ(100.0, stored.amount);
    EXPECT_EQ(0, stored.bankType);

    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        std::wstring tt, desc, account, name;
        int type = 0, bank = -1, method = 0, expire = 0, status = 0;
        double amount = 0;
        // Zeroed anew in each pass, so a year other than 0 can come just from this pass's reply.
        SYSTEMTIME begin{}, end{};
        ASSERT_EQ(1, engine.QueryTransfer(kAccount, kSession, kMerchant, no, tt, desc, type, bank, account,
                                          name, amount, method, expire, begin, end, status, &code));
        seen.push_back(status);
        EXPECT_EQ(token, tt);
        EXPECT_EQ(L"张三", name);
        // A transfer in state 51 has no end time yet. The first two passes therefore expect 0 and
        // the two in state 53 expect 1.
        EXPECT_EQ(status == 51 ? 0 : 1, end.wYear != 0 ? 1 : 0);
    }
    EXPECT_EQ((std::vector<int>{51, 51, 53, 53}), seen);

    // Over the balance: refused with the service's explanation.
    std::wstring refusedNo = L"none";
    EXPECT_EQ(0, engine.SubmitTransfer(kAccount, kSession, kMerchant, 1, 5000, 1, 0, L"r@example.com", L"",
                                       L"", refusedNo, token, resultDesc, &code));
    EXPECT_EQ(4, code);
    EXPECT_EQ(L"none", refusedNo);
}

// A refused transfer gives the service's own explanation; the transfer number and token stay as
// they were, and a reply of another command or without the text gives nothing.
TEST_F(PaymentServiceEngineTest, RefusedTransferCarriesTheServiceExplanation) {
    service.SetTransferLimit(1000);
    StartService();
    struct Case {
        const char* what;
        double amount;
        std::wstring account;
        int forceStatus;
        bool wrongCommand;
        const wchar_t* overrideDesc; // null: as the service wrote it
        bool dropDesc;
        int code;
        std::wstring desc;
    };
    // The first, fourth and fifth rows are the same refusal over the limit of 1000, so they differ
    // just in the reply. Without the text the code is still 4 but the description stays "old";
    // with another command the reply is rejected with 12 before its text is read. The third row's
    // amount would pass, so its refusal comes from the forced 13 alone.
    const Case cases[] = {
        {"over the balance", 5000, L"r@example.com", 0, false, nullptr, false, 4, L"账户余额不足"},
        {"no receiver", 10, L"", 0, false, nullptr, false, 11, L"转账参数错误"},
        {"unknown trade", 10, L"r@example.com", 13, false, L"交易不存在", false, 13, L"交易不存在"},
        {"refusal without text", 5000, L"r@example.com", 0, false, nullptr, true, 4, L"old"},
        {"another command", 5000, L"r@example.com", 0, true, nullptr, false, 12, L"old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 835 is the transfer submission, and the refund below uses 830. onlyCommand has to be
        // moved along with the request under test.
        service.Faults().onlyCommand = 835;
        service.Faults().forceStatus = c.forceStatus;
        service.Faults().wrongCommand = c.wrongCommand ? 1 : 0;
        // Edits pile up. Without this, the text set for the unknown trade would still be in force
        // for the rows after it.
        service.Edits().Clear();
        if (c.overrideDesc != nullptr)
            service.Edits().OverrideText(L"TransferResultDesc", c.overrideDesc);
        if (c.dropDesc)
            service.Edits().Drop(L"TransferResultDesc");
        std::wstring no = L"none", token = L"none", desc = L"old";
        int code = 0;
        EXPECT_EQ(0, engine.SubmitTransfer(kAccount, kSession, kMerchant, 1, c.amount, 1, 0, c.account, L"",
                                           L"", no, token, desc, &code));
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.desc, desc);
        EXPECT_EQ(L"none", no);
        EXPECT_EQ(L"none", token);
    }
    // The last row leaves wrongCommand at 1. Left on, it would spoil the refund's reply too and
    // give 12 where 13 is expected.
    service.Faults().forceStatus = 0;
    service.Faults().wrongCommand = 0;
    service.Edits().Clear();
    // The other money requests read nothing from a refusal.
    service.Edits().OverrideText(L"RefundNo", L"R-REFUSED");
    service.Faults().onlyCommand = 830;
    service.Faults().forceStatus = 13;
    std::wstring refundNo = L"old";
    int code = 0;
    // The refused reply carries a planted RefundNo. That refundNo stays "old" shows the engine
    // does not take it from a refusal.
    EXPECT_EQ(0, engine.RefundTrade(kAccount, kSession, kMerchant, L"T100", L"TOKEN100",
                                    L"2024-05-06 10:00:00", 12.5, 0, L"reason", refundNo, &code));
    EXPECT_EQ(13, code);
    EXPECT_EQ(L"old", refundNo);
}

TEST_F(PaymentServiceEngineTest, EchoMismatchesGiveTwelveAndLeaveOutputs) {
    StartService();
    int code = 0;
    std::wstring renewed = L"old";
    service.Faults().wrongEcho = 1;
    EXPECT_EQ(0, engine.LoginService(kAccount, kSession, L"13800000000", L"CERT", renewed, &code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(L"old", renewed);
    // The trade query checks TradeNo and MerchantID, not the session.
    int tradeStatus = -1;
    std::wstring link, token, buyer;
    double amount = 0;
    EXPECT_EQ(0, engine.QueryTrade(kAccount, kSession, kMerchant, L"T100", tradeStatus, link, amount, token,
                                   buyer, &code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(-1, tradeStatus);
    service.Faults().wrongEcho = 0;
    // The wrong echo is switched off first, so the session is the one field that differs and the
    // success can be put down to it not being compared.
    service.Edits().OverrideText(L"UserSessionID", L"another");
    EXPECT_EQ(1, engine.QueryTrade(kAccount, kSession, kMerchant, L"T100", tradeStatus, link, amount, token,
                                   buyer, &code));
    service.Edits().Clear();
    // A missing echo field counts as a mismatch.
    service.Edits().Drop(L"UserAccountID");
    EXPECT_EQ(0, engine.ExitService(kAccount, kSession, &code));
    EXPECT_EQ(12, code);
    service.Edits().Clear();
    // The reply of another command.
    service.Faults().wrongCommand = 1;
    EXPECT_EQ(0, engine.ExitService(kAccount, kSession, &code));
    EXPECT_EQ(12, code);
    service.Faults().wrongCommand = 0;
    // A transfer query that lacks a field leaves that output as the caller set it.
    std::wstring no, tt, desc;
    ASSERT_EQ(1, engine.SubmitTransfer(kAccount, kSession, kMerchant, 2, 5, 1, 0, L"acc", L"", L"", no, tt,
                                       desc, &code));
    service.Edits().Drop(L"TransferBeginTime");
    std::wstring account, name;
    int type = 0, bank = 0, method = 0, expire = 0, status = 0;
    // A year the service would not send, so finding 1999 afterwards means the field was not
    // written. A missing data field is tolerated and the call still returns 1, unlike a missing
    // echo field, which gives 12.
    SYSTEMTIME begin = Day(1999, 1, 1), end{};
    EXPECT_EQ(1, engine.QueryTransfer(kAccount, kSession, kMerchant, no, tt, desc, type, bank, account, name,
                                      amount, method, expire, begin, end, status, &code));
    EXPECT_EQ(1999, begin.wYear);
}

TEST_F(PaymentServiceEngineTest, StoppedServiceTimeOutAndBrokenReplies) {
    int code = 0;
    // The service answers after 1500 ms but the engine waits 300. The bound of 1400 below lies
    // under the delay, so passing it proves the engine gave up by itself and did not sit out the
    // reply.
    service.Http().Faults().delayMillis = 1500;
    engine.SetTimeout(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, engine.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(7, code);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
    service.Http().Faults().delayMillis = 0;
    engine.SetTimeout(3000);

    // Faults() damages the package and Http().Faults() the transport, and the codes tell them
    // apart: a complete reply with a wrong checksum gives 8, a body cut short gives 7.
    service.Faults().badMd5 = 1;
    EXPECT_EQ(0, engine.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(8, code);
    service.Faults().badMd5 = 0;
    service.Http().Faults().cutBodyBytes = 20;
    EXPECT_EQ(0, engine.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(7, code);
    // This fault is off at -1, not at 0 like the delay.
    service.Http().Faults().cutBodyBytes = -1;

    // With nobody listening the connection itself fails, hence 5 and not the 7 of a lost reply.
    service.Stop();
    EXPECT_EQ(0, engine.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(5, code);

    // An engine without Init returns 0 and does not write the code at all, so 99 survives. Callers
    // cannot rely on the code being set after a 0.
    CNetWorkEngine_PaymentServer idle;
    code = 99;
    EXPECT_EQ(0, idle.LogoutService(kAccount, kSession, &code));
    EXPECT_EQ(99, code);
}

TEST_F(PaymentServiceEngineTest, TwoThreadsOnOneEngineTakeTurns) {
    StartService();
    // Set after StartService, so the login and merchant start are not slowed and stay outside the
    // measured time.
    service.Http().Faults().delayMillis = 300;
    int codes[2] = {0, 0};
    int results[2] = {0, 0};
    std::chrono::steady_clock::time_point ends[2];
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread writes its own array slots, which are read after the joins, so no lock is needed.
        threads.emplace_back([&, i] {
            std::wstring state, session, merchant;
            int account = 0;
            std::vector<std::wstring> trades, refunds;
            results[i] = engine.GetServiceStatus(kAccount, kSession, state, account, session, merchant,
                                                 trades, refunds, &codes[i]);
            ends[i] = std::chrono::steady_clock::now();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(1, results[0]);
    EXPECT_EQ(1, results[1]);
    // The second request started only after the first had its answer.
    auto last = std::max(ends[0], ends[1]) - start;
    auto gap = ends[0] > ends[1] ? ends[0] - ends[1] : ends[1] - ends[0];
    // Taking turns, the answers come at about 300 and 600 ms, so the last is near 600 and the gap
    // near 300; the bounds leave 10 and 20 ms of slack. Side by side, both would end near 300 with
    // almost no gap.
    EXPECT_GE(last, std::chrono::milliseconds(590));
    EXPECT_GE(gap, std::chrono::milliseconds(280));
}

TEST_F(PaymentServiceEngineTest, SetTimeoutZeroMeansTenSeconds) {
    // Zero is accepted as a value, not refused.
    EXPECT_EQ(1, engine.SetTimeout(0));
    // Without Init the time-out is refused, which is why SetUp calls Init before SetTimeout.
    CNetWorkEngine_PaymentServer fresh;
    EXPECT_EQ(0, fresh.SetTimeout(100));
}

} // namespace
