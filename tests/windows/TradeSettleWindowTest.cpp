#include "windows/trade/SettleConditionDlg.h"
#include "windows/trade/SettleRecverDlg.h"
#include "windows/trade/TradeSettleEditDialog.h"
#include "windows/trade/TradeSettleWindow.h"

#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/TradeSettleInfo.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

namespace {

// ---- receiver dialog ----

class SettleRecverDlgTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before mainWindow is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(dialog.Init(mainWindow.GetWindow()), 1);
    }
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so Uninit can run without a
    // successful Init. The dialog goes before the base fixture takes down the main window it was
    // created on.
    void TearDown() override {
        dialog.Uninit();
        CWindowFixture::TearDown();
    }
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(dialog.GetWindow(), id); }
    // Mode is the item index in the combo box: 0 is percent, 1 is a fixed amount. A negative mode
    // clears the selection, which is needed because the dialog is reused and could still hold an
    // earlier choice.
    void Fill(const std::wstring& name, const std::wstring& account, int mode, const std::wstring& value) {
        dynamic_cast<CWindowsUI_TextEdit*>(Control(33303))->SetText(name);
        dynamic_cast<CWindowsUI_TextEdit*>(Control(33305))->SetText(account);
        auto* combo = dynamic_cast<CWindowsUI_ComboBox*>(Control(33307));
        if (mode < 0)
            combo->SetSelection(-1);
        else
            UITestPickItem(combo, mode);
        dynamic_cast<CWindowsUI_TextEdit*>(Control(33309))->SetText(value);
    }

    CSettleRecverDlg dialog;
};

TEST_F(SettleRecverDlgTest, ChecksInOrder) {
    // One entry and the box it should raise. With payMethod 2 a percentage may not exceed 30; with
    // 1 the limit is 100.
    struct Case {
        std::wstring name, account;
        int mode;
        std::wstring value;
        int payMethod;
        std::wstring message; // empty: accepted
    };
    const std::wstring badValue = L"请输入分润正确的数值,这是一个百分比值或固定值,精确2位小数";
    const std::wstring badPercent = L"按百分比分润的数值应大于0且不超过100,精确2位小数";
    const std::wstring badFixed = L"按固定值分润的数值应大于0,精确2位小数";
    // One character over the limit of 49. The last case uses substr(1) to get exactly 49, which
    // must pass for both name and account.
    const std::wstring fifty(50, L'名');
    // A rejected row has one thing wrong, so its message names that check. The pairs around a
    // limit belong together: 30.01 fails and 30 passes for payMethod 2, 100.01 fails and 100
    // passes for payMethod 1. The fixed amount 1000.5 passes with payMethod 2 because the 30
    // percent cap concerns percentages only.
    const std::vector<Case> cases = {
        {L"", L"wx01", 0, L"10", 1, L"请输入接收者名称"},
        {L"张三", L"", 0, L"10", 1, L"请输入接收者标识,实际将以此标识进行分润"},
        {L"张三", L"wx01", -1, L"10", 1, L"请选择分润的模式"},
        {L"张三", L"wx01", 0, L"", 1, L"请输入分润的数值,这是一个百分比值或固定值,精确2位小数"},
        {L"张三", L"wx01", 0, L".5", 1, badValue},
        {L"张三", L"wx01", 0, L"5.", 1, badValue},
        {L"张三", L"wx01", 0, L"1.2.3", 1, badValue},
        {L"张三", L"wx01", 0, L"-1", 1, badValue},
        {L"张|三", L"wx01", 0, L"10", 1, L"接收者名称不允许使用字符:|"},
        {L"张#三", L"wx01", 0, L"10", 1, L"接收者名称不允许使用字符:#"},
        {L"张三$", L"wx01", 0, L"10", 1, L"接收者名称不允许使用字符:$"},
        {L"张三", L"wx%01", 0, L"10", 1, L"接收者标识不允许使用字符:%"},
        {L"张三", L"wx\U0001F600", 0, L"10", 1, L"接收者标识不允许使用字符:\U0001F600"},
        {fifty, L"wx01", 0, L"10", 1, L"接收者名称不能超过49个字符"},
        {L"张三", fifty, 0, L"10", 1, L"接收者标识不能超过49个字符"},
        {L"张三", L"wx01", 0, L"0", 1, badPercent},
        {L"张三", L"wx01", 0, L"100.01", 1, badPercent},
        {L"张三", L"wx01", 0, L"10.125", 1, badPercent},
        {L"张三", L"wx01", 1, L"0", 1, badFixed},
        {L"张三", L"wx01", 1, L"0.001", 1, badFixed},
        {L"张三", L"wx01", 0, L"30.01", 2, L"微信分润最大为交易额的30%"},
        {L"张三", L"wx01", 0, L"30", 2, L""},
        {L"张三", L"wx01", 0, L"100", 1, L""},
        {L"张三", L"wx01", 1, L"1000.5", 2, L""},
        {fifty.substr(1), fifty.substr(1), 0, L"10", 1, L""},
    };
    for (const Case& c : cases) {
        std::wstring name, account;
        // Fresh outputs for each case, so that an accepted value cannot come from the case before.
        int mode = -1, accepted = 0;
        double amount = 0;
        // Registered before Show, which blocks until the dialog closes. The lambda captures by
        // reference, which works because these locals outlive the Show call.
        UITestWhenShown(dialog.GetWindow(), [&] {
            Fill(c.name, c.account, c.mode, c.value);
            // Without this a case that raises no box could match the text left by the previous
            // one.
            services.messageBoxes.Clear();
            UITestClick(Control(33311));
            // A rejected entry leaves the dialog open, so the steps must close it or Show would
            // not return. An accepted entry closes it through the confirm click itself.
            if (!c.message.empty()) {
                EXPECT_EQ(services.messageBoxes.LastText(), c.message) << WideToUtf8(c.value);
                UITestCloseWindow(dialog.GetWindow());
            }
        });
        // Show returns 1 for a cancelled dialog as well as a confirmed one; only accepted tells
        // them apart.
        ASSERT_EQ(dialog.Show(name, account, mode, amount, accepted, c.payMethod), 1);
        EXPECT_EQ(accepted, c.message.empty() ? 1 : 0) << WideToUtf8(c.name) << " " << WideToUtf8(c.value);
        if (accepted) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(mode, c.mode);
            // EXPECT_EQ compares doubles exactly, so the expected number is parsed from the same
            // text instead of being written as a literal.
            EXPECT_EQ(amount, TextToDouble(c.value));
        }
    }
    // The close box after a confirmed entry gives nothing.
    std::wstring name = L"keep";
    // 7 is no mode used in the cases and "keep" was not typed in any of them, so a write to either
    // output would show.
    int accepted = 0, mode = 7;
    double amount = 0;
    UITestWhenShown(dialog.GetWindow(), [&] { UITestCloseWindow(dialog.GetWindow()); });
    // The same string serves as name and account, so one check covers both outputs.
    dialog.Show(name, name, mode, amount, accepted);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(name, L"keep");
    EXPECT_EQ(mode, 7);
}

TEST(SettleRecverText, ReceiversOnOneLine) {
    CVectorCtrl<SettleRecverInfo*> receivers;
    // Receivers are separated by # and their fields by |: name, account, value, then % for percent
    // or $ for a fixed amount. "李四|2088|5.00|$" therefore prints as 李四(5.00￥); the account is left
    // out of the line.
    CTradeSettleInfo::ParseRecvConfig(L"张三|wx01|10.00|%#李四|2088|5.00|$", receivers);
    // A null entry must be skipped by the formatter and add nothing to the text.
    receivers.Add(nullptr);
    std::wstring text;
    EXPECT_EQ(CSettleRecverDlg::FormatRecvers(receivers, text), 1);
    EXPECT_EQ(text, L"张三(10.00%)李四(5.00￥)");
    // Index 2 is the null added above. It is taken out so that FreeRecvList receives just the
    // entries that ParseRecvConfig made.
    receivers.RemoveAt(2);
    CTradeSettleInfo::FreeRecvList(receivers);
}

// ---- condition dialog ----

class SettleConditionDlgTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(dialog.Init(mainWindow.GetWindow()), 1);
        merchantID = SeedMerchant(L"甲商户");
        coffee = SeedProduct(merchantID, L"咖啡", 10.0f);
        tea = SeedProduct(merchantID, L"茶", 5.0f);
        int count = 0;
        ASSERT_EQ(manage.LoadMerchantList(), 1);
        // The list is locked just for fetching the pointer. LockMerchantList needs somewhere to
        // put the count, which is not used here.
        ASSERT_EQ(manage.LockMerchantList(count), 1);
        manage.GetMerchantAt(0, merchant);
        manage.UnlockMerchantList();
        ASSERT_NE(merchant, nullptr);
    }
    void TearDown() override {
        dialog.Uninit();
        CWindowFixture::TearDown();
    }
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(dialog.GetWindow(), id); }
    // Picks the comparison by its text, enters the amount and clicks the add button. Whether the
    // pair was taken is left for the caller to check, so rejected input can go through here too.
    void AddAmount(const wchar_t* word, const wchar_t* amount) {
        UITestPickItem(Control(33211), word);
        dynamic_cast<CWindowsUI_TextEdit*>(Control(33212))->SetText(amount);
        UITestClick(Control(33213));
    }

    CSettleConditionDlg dialog;
    std::wstring merchantID, coffee, tea;
    CMerchantInfo* merchant = nullptr;
};

TEST_F(SettleConditionDlgTest, ProductsAndAmounts) {
    CVectorCtrl<std::wstring> products;
    CMapCtrl<CompareMode, double> amounts;
    int accepted = 0;
    UITestWhenShown(dialog.GetWindow(), [&] {
        // Confirming an empty dialog reports the products first; the amount message appears
        // further down, once products are set.
        UITestClick(Control(33215));
        EXPECT_EQ(services.messageBoxes.LastText(), L"请设置产品条件!");
        UITestClick(Control(33206));
        EXPECT_EQ(services.messageBoxes.LastText(), L"请选择要包含的产品!");
        // The first product is added twice on purpose: the sequence 0, 1, 0 must still give
        // "咖啡,茶", without a duplicate and in the order of first adding.
        for (int i : {0, 1, 0}) {
            UITestPickItem(Control(33205), i);
            UITestClick(Control(33206));
        }
        EXPECT_EQ(UITestGetText(Control(33203)), L"咖啡,茶");
        UITestClick(Control(33215));
        EXPECT_EQ(services.messageBoxes.LastText(), L"请设置金额条件!");
        UITestClick(Control(33213));
        EXPECT_EQ(services.messageBoxes.LastText(), L"请选择消费金额比较条件!");
        AddAmount(L"大于", L".5");
        EXPECT_EQ(services.messageBoxes.LastText(), L"请输入正确金额值,人民币元为单位,精确2位小数!");
        // Amounts are keyed by comparison, so the second 大于 replaces 100 with 200. 小于 is listed
        // first although it was added last, and 12.3 is shown with two decimals as 12.30.
        AddAmount(L"大于", L"100");
        AddAmount(L"大于", L"200");
        AddAmount(L"小于", L"12.3");
        EXPECT_EQ(UITestGetText(Control(33209)), L"小于12.30,大于200.00");
        UITestClick(Control(33214));
        EXPECT_EQ(UITestGetText(Control(33209)), L"");
        // 任意金额 needs no number, so the text "abc" is ignored here, while ".5" was refused for 大于.
        AddAmount(L"任意金额", L"abc");
        EXPECT_EQ(UITestGetText(Control(33209)), L"任意金额");
        UITestClick(Control(33215));
    });
    ASSERT_EQ(dialog.Show(merchant, products, amounts, accepted), 1);
    ASSERT_EQ(accepted, 1);
    ASSERT_EQ(products.Size(), 2);
    EXPECT_EQ(products.GetAt(0), coffee);
    EXPECT_EQ(products.GetAt(1), tea);
    // Passed only to receive the value; the return value of Get, 1, is what shows that the
    // CompareMode_NULL key is present.
    double any = -1;
    EXPECT_EQ(amounts.Size(), 1);
    EXPECT_EQ(amounts.Get(CompareMode_NULL, any), 1);

    // Each showing starts empty; the close box hands nothing back.
    accepted = 0;
    UITestWhenShown(dialog.GetWindow(), [&] {
        EXPECT_EQ(UITestGetText(Control(33203)), L"");
        // One product is added and then abandoned. The outputs still hold the two products of the
        // first showing, so a size other than 2 would mean the cancelled entry got through.
        UITestPickItem(Control(33205), 0);
        UITestClick(Control(33206));
        UITestCloseWindow(dialog.GetWindow());
    });
    dialog.Show(merchant, products, amounts, accepted);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(products.Size(), 2);

    // Ids the merchant lacks give nothing; ALL is any product.
    CVectorCtrl<std::wstring> ids;
    ids.Add(L"ALL");
    ids.Add(L"NOPE");
    ids.Add(tea);
    std::wstring productText, amountText;
    // The amounts are still those of the first showing. "NOPE" disappears without leaving an empty
    // place or a stray comma.
    CSettleConditionDlg::FormatCondition(merchant, ids, amounts, productText, amountText);
    EXPECT_EQ(productText, L"任意产品,茶");
}

// ---- the rules window and the rule dialog ----

class TradeSettleWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        merchantID = SeedMerchant(L"甲商户");
        coffee = SeedProduct(merchantID, L"咖啡", 10.0f);
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        // The service lock test points this at an object local to the test. Clearing it here
        // covers an early return from a fatal assertion there, before the base fixture is taken
        // down.
        objects.m_pTessmorService = nullptr;
        CWindowFixture::TearDown();
    }
    // Runs the steps with the window open and then closes it. An ASSERT that fails inside the
    // steps leaves only their lambda, so the close still happens and Show can return.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(window.GetWindow(), id); }
    CWindowsUI_ListView* Rules() { return dynamic_cast<CWindowsUI_ListView*>(Control(33010)); }
    // The rule dialog belongs to the rules window but has a window of its own, so its controls are
    // searched from here and not through Control.
    CWindowsUI_Window* Dialog() { return window.GetEditDialog()->GetWindow(); }
    CWindowsUI_UIControl* DialogControl(int id) { return UITestFindControl(Dialog(), id); }
    void SetDialogText(int id, const std::wstring& text) {
        dynamic_cast<CWindowsUI_TextEdit*>(DialogControl(id))->SetText(text);
    }
    // In the rule dialog: the condition "咖啡, 大于 amount".
    void EnterCondition(const wchar_t* amount) {
        // The condition dialog opens inside the click at the end, which does not return until it
        // closes. Its steps must therefore be registered before that click.
        UITestWhenModalWindow(L"编辑交易分润条件", [&](CWindowsUI_Window* w) {
            UITestPickItem(UITestFindControl(w, 33205), 0);
            UITestClick(UITestFindControl(w, 33206));
            UITestPickItem(UITestFindControl(w, 33211), L"大于");
            dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33212))->SetText(amount);
            UITestClick(UITestFindControl(w, 33213));
            UITestClick(UITestFindControl(w, 33215));
        });
        UITestClick(DialogControl(33115));
    }
    // The account is made from the name, so 李四 gets "acc-李四" in rows and records. A payment method
    // must already be chosen in the rule dialog; otherwise the button shows a message box and the
    // receiver dialog does not open.
    void EnterRecver(const wchar_t* name, int mode, const wchar_t* value) {
        UITestWhenModalWindow(L"设置交易分润接收者", [&](CWindowsUI_Window* w) {
            dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33303))->SetText(name);
            dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33305))
                ->SetText(std::wstring(L"acc-") + name);
            UITestPickItem(UITestFindControl(w, 33307), mode);
            dynamic_cast<CWindowsUI_TextEdit*>(UITestFindControl(w, 33309))->SetText(value);
            UITestClick(UITestFindControl(w, 33311));
        });
        UITestClick(DialogControl(33118));
    }
    std::map<std::wstring, std::wstring> Record(const std::wstring& id) {
        std::map<std::wstring, std::wstring> fields;
        cloud.GetRecord(L"TradeSettle", id, fields);
        return fields;
    }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }

    CTradeSettleWindow window;
    std::wstring merchantID, coffee;
};

TEST_F(TradeSettleWindowTest, RowsOfTheMerchantsRules) {
    SeedTradeSettle(merchantID, L"规则一", 2, L"张三|wx01|10.00|%#李四|2088|5.00|$");
    // Seeded after the window's Init and still selectable at index 1 below, so the merchant
    // choices have to be filled when the window is shown and not earlier.
    const std::wstring other = SeedMerchant(L"乙商户");
    SeedTradeSettle(other, L"规则乙", 1, L"王五|w5|1.00|%");
    WhileShown([&] {
        EXPECT_TRUE(UITestGetRows(Rules()).empty());
        // Add and delete both ask for a merchant before anything else; for delete, the missing row
        // is reported only once a merchant is chosen.
        UITestClick(Control(33011));
        EXPECT_EQ(LastBox(), L"请选择对应的商户!");
        UITestClick(Control(33012));
        EXPECT_EQ(LastBox(), L"请选择对应的商户!");
        UITestPickItem(Control(33005), 0);
        EXPECT_EQ(UITestGetText(Control(33007)), merchantID);
        const auto rows = UITestGetRows(Rules());
        ASSERT_EQ(rows.size(), 1u);
        // Payment method 2 is displayed as 微信, and 1 as 支付宝 for the other merchant. The seeded
        // condition covers any product and any amount.
        EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"", L"规则一", L"微信", L"任意产品 交易额任意金额",
                                                      L"张三(10.00%)李四(5.00￥)", L"启用"}));
        UITestClick(Control(33012));
        EXPECT_EQ(LastBox(), L"请选择要删除的交易分润规则!");
        // Choosing another merchant must replace the rows; appending would give two.
        UITestPickItem(Control(33005), 1);
        ASSERT_EQ(UITestGetRows(Rules()).size(), 1u);
        EXPECT_EQ(UITestGetCell(Rules(), 0, 1), L"规则乙");
        EXPECT_EQ(UITestGetCell(Rules(), 0, 2), L"支付宝");
    });
    // Closing empties the merchant, its id and the rows.
    WhileShown([&] {
        EXPECT_EQ(dynamic_cast<CWindowsUI_ComboBox*>(Control(33005))->GetSelection(), -1);
        EXPECT_EQ(UITestGetText(Control(33007)), L"");
        EXPECT_TRUE(UITestGetRows(Rules()).empty());
    });
}

TEST_F(TradeSettleWindowTest, AFailedLoadIsShown) {
    // Command 128 is the loading of a merchant's rules. Its failure has to be reported, since an
    // empty list would look like a merchant without rules.
    FailCommand(128, 13);
    WhileShown([&] {
        UITestPickItem(Control(33005), 0);
        EXPECT_EQ(LastBox(), L"交易分润规则未完成加载!请重新选择商户重试");
    });
}

// The rows name the condition's products; when those must still come from the cloud server, the
// request waits without the merchant's lock: the status thread and other readers go on meanwhile.
TEST_F(TradeSettleWindowTest, RowsLoadProductsWithoutHoldingTheMerchantLock) {
    using Clock = std::chrono::steady_clock;
    std::wstring ruleID;
    int code = 0;
    // Seeded directly because the condition must name a real product. It reads as product id, the
    // separator #@#, then comparison and amount, so coffee with NULL#0.00 is displayed as "咖啡
    // 交易额任意金额".
    ASSERT_EQ(seed.AddTradeSettle(kAccount, kSession, kType, merchantID, L"规则一", L"分润说明",
                                  coffee + L"#@#NULL#0.00", 1, L"张三|wx01|10.00|%", 1, ruleID, code),
              1)
        << code;
    // The products do not come with the merchant list.
    FailCommand(33, 13);
    constexpr int kServerDelay = 1500;
    WhileShown([&] {
        // The failure was needed only while the window opened. From here the product request must
        // succeed, or the row could not show the name 咖啡.
        StopFailing();
        CMerchantInfo* merchant = nullptr;
        ASSERT_EQ(manage.FindMerchant(merchantID, merchant), 1);
        // If the products were already loaded, no request for them would be made and the timing
        // below would prove nothing.
        ASSERT_EQ(merchant->IsProductListLoaded(), 0);
        cloud.Http().Faults().delayMillis = kServerDelay;
        const size_t before = cloud.Http().Requests().size();
        // Stays negative until the reader has measured, which the check for at least 0 relies on.
        long long waited = -1;
        // Waits for the first new request and then times how long the merchant's rule list takes
        // to lock. The five second deadline keeps join from hanging if no request is sent.
        std::thread reader([&] {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (cloud.Http().Requests().size() == before && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const auto start = Clock::now();
            int count = 0;
            merchant->LockTradeSettleList(count);
            merchant->UnlockTradeSettleList();
            waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        });
        UITestPickItem(Control(33005), 0);
        // Joined before waited is read. No ASSERT may stand between starting the thread and this
        // line: an early return would destroy a joinable std::thread, which ends the whole
        // program.
        reader.join();
        cloud.Http().Faults().delayMillis = 0;
        EXPECT_GT(cloud.Http().Requests().size(), before);
        EXPECT_GE(waited, 0);
        // A lock held across the request would keep the reader waiting for close to 1500 ms. Half
        // of that, 750 ms, leaves room for a slow machine and still tells the two apart.
        EXPECT_LT(waited, kServerDelay / 2);
        ASSERT_EQ(UITestGetRows(Rules()).size(), 1u);
        EXPECT_EQ(UITestGetCell(Rules(), 0, 3), L"咖啡 交易额任意金额");
    });
}

// Add, modify and delete reach the cloud server; a refused delete keeps the row.
TEST_F(TradeSettleWindowTest, AddModifyDelete) {
    WhileShown([&] {
        UITestPickItem(Control(33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            EXPECT_EQ(UITestGetText(DialogControl(33104)), merchantID);
            EXPECT_EQ(UITestGetText(DialogControl(33106)), L"甲商户");
            EXPECT_EQ(UITestGetCheck(DialogControl(33121)), 1);
            // Without a payment method the receiver button only shows a box, so the method has to
            // be picked before EnterRecver is used.
            UITestClick(DialogControl(33118));
            EXPECT_EQ(LastBox(), L"请先选择分账的支付方式");
            SetDialogText(33108, L"咖啡分成");
            SetDialogText(33110, L"咖啡店合作");
            UITestPickItem(DialogControl(33112), L"微信支付");
            EnterCondition(L"100");
            EnterRecver(L"张三", 0, L"10");
            EnterRecver(L"李四", 1, L"5");
            EXPECT_EQ(UITestGetRows(DialogControl(33117)),
                      (std::vector<std::vector<std::wstring>>{{L"张三(acc-张三) 百分比:10.00%"},
                                                              {L"李四(acc-李四) 固定值:5.00￥"}}));
            UITestSetCheck(DialogControl(33122), 1);
            // A refused add keeps the dialog and what was entered.
            FailCommand(125, 13);
            UITestClick(DialogControl(33123));
            // rfind with position 0 tests for a prefix. The size check after it requires that more
            // text, such as the reason, follows the fixed words.
            EXPECT_EQ(LastBox().rfind(L"添加交易分润规则失败", 0), 0u);
            EXPECT_GT(LastBox().size(), std::wstring(L"添加交易分润规则失败").size());
            EXPECT_TRUE(Dialog()->GetFrameWidget()->isVisible());
            StopFailing();
            // Nothing is entered again, so success here shows that the refused attempt left the
            // fields, condition and receivers intact.
            UITestClick(DialogControl(33123));
            EXPECT_EQ(LastBox(), L"创建交易分润规则成功!您的设置已生效!");
        });
        UITestClick(Control(33011));
        // Command 125 is the add: one refused request and one accepted, yet only one row.
        EXPECT_EQ(Requests(125), 2);
        ASSERT_EQ(UITestGetRows(Rules()).size(), 1u);
        EXPECT_EQ(UITestGetCell(Rules(), 0, 3), L"咖啡 交易额大于100.00");
        EXPECT_EQ(UITestGetCell(Rules(), 0, 4), L"张三(10.00%)李四(5.00￥)");
        EXPECT_EQ(UITestGetCell(Rules(), 0, 5), L"停用");

        // Modify: the dialog shows the rule; a cancelled condition edit keeps its condition.
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            EXPECT_EQ(UITestGetText(DialogControl(33108)), L"咖啡分成");
            EXPECT_EQ(UITestGetText(DialogControl(33112)), L"微信支付");
            EXPECT_EQ(UITestGetCheck(DialogControl(33122)), 1);
            // The inner handler is registered from within the outer one, just before the click
            // that opens the condition dialog.
            UITestWhenModalWindow(L"编辑交易分润条件", [&](CWindowsUI_Window* w) { UITestCloseWindow(w); });
            UITestClick(DialogControl(33115));
            SetDialogText(33108, L"咖啡分成二");
            UITestSetCheck(DialogControl(33121), 1);
            UITestClick(DialogControl(33124));
            EXPECT_EQ(LastBox(), L"修改交易分润规则成功!您的设置已生效!");
        });
        UITestDoubleClickItem(Rules(), 0);
        // Command 126 is the modify. The row must show the new name and state without the merchant
        // being chosen again.
        EXPECT_EQ(Requests(126), 1);
        EXPECT_EQ(UITestGetCell(Rules(), 0, 1), L"咖啡分成二");
        EXPECT_EQ(UITestGetCell(Rules(), 0, 5), L"启用");

        // A refused delete keeps the rule and its row.
        UITestPickItem(Rules(), 0);
        FailCommand(127, 13);
        // The confirmation box is answered from this script, so the answer must be queued before
        // the click.
        services.messageBoxes.Expect(L"您确定要删除<咖啡分成二>这个交易分润规则吗?", IDYES);
        UITestClick(Control(33012));
        EXPECT_EQ(LastBox().rfind(L"删除操作失败!", 0), 0u);
        EXPECT_GT(LastBox().size(), std::wstring(L"删除操作失败!").size());
        EXPECT_EQ(UITestGetRows(Rules()).size(), 1u);
        StopFailing();
        // Answering no must not reach the server. That is why command 127 is counted twice at the
        // end and not three times: the refused attempt and the successful one.
        services.messageBoxes.Expect(L"您确定要删除<咖啡分成二>这个交易分润规则吗?", IDNO);
        UITestClick(Control(33012));
        EXPECT_EQ(UITestGetRows(Rules()).size(), 1u);
        services.messageBoxes.Expect(L"您确定要删除<咖啡分成二>这个交易分润规则吗?", IDYES);
        UITestClick(Control(33012));
        EXPECT_EQ(LastBox(), L"交易分润规则删除成功!");
        EXPECT_TRUE(UITestGetRows(Rules()).empty());
        // With the row gone nothing is selected, so delete asks for a rule again instead of using
        // the removed one.
        UITestClick(Control(33012));
        EXPECT_EQ(LastBox(), L"请选择要删除的交易分润规则!");
    });
    EXPECT_EQ(Requests(127), 2);
    EXPECT_EQ(cloud.RecordCount(L"TradeSettle"), 0);
}

// What the cloud server receives: the condition kept through a cancelled edit, the receivers.
TEST_F(TradeSettleWindowTest, ModifySendsTheKeptCondition) {
    const std::wstring id = SeedTradeSettle(merchantID, L"规则一", 1, L"张三|wx01|10.00|%");
    WhileShown([&] {
        UITestPickItem(Control(33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            UITestWhenModalWindow(L"编辑交易分润条件", [&](CWindowsUI_Window* w) { UITestCloseWindow(w); });
            UITestClick(DialogControl(33115));
            // Adding a receiver makes a real change next to the cancelled condition edit, so the
            // record shows both that the new part was sent and that the old part was kept.
            EnterRecver(L"李四", 1, L"5");
            UITestClick(DialogControl(33124));
        });
        UITestDoubleClickItem(Rules(), 0);
    });
    const auto record = Record(id);
    EXPECT_EQ(record.at(L"TradeSettleCondition"), L"ALL#@#NULL#0.00");
    // The new receiver follows the existing one after #. The entered 5 is stored as 5.00, with $
    // for the fixed amount.
    EXPECT_EQ(record.at(L"TradeSettleRecvConfig"), L"张三|wx01|10.00|%#李四|acc-李四|5.00|$");
}

TEST_F(TradeSettleWindowTest, RuleChecksInOrder) {
    // The method here is a position in the combo box, not the number stored with a rule: WeChat
    // Pay is item 0 but is stored as 2.
    struct Case {
        const wchar_t *name, *desc;
        int method; // item index: 0 WeChat Pay, 1 Alipay, -1 none
        std::wstring message;
    };
    // Each row breaks one input and keeps the others valid, so the message belongs to that input.
    // "My Select rule" shows that the keyword is found inside the name in either case and reported
    // in lower case.
    const std::vector<Case> cases = {
        {L"", L"说明", 1, L"请输入分账规则名称!"},
        {L"My Select rule", L"说明", 1, L"分账规则名称不允许使用关键字:select"},
        {L"规则\U0001F600", L"说明", 1, L"分账规则名称不允许使用字符:\U0001F600"},
        {L"规则", L"", 1, L"请输入分账规则描述!"},
        {L"规则", L"说明\U0001F600", 1, L"分账规则描述不允许使用字符:\U0001F600"},
        {L"规则", L"说明", -1, L"请选择交易支付方式!"},
        // Two receivers of 20 percent each: more than WeChat Pay passes on.
        {L"规则", L"说明", 0, L"微信分润接收者的百分比合计不能超过30%"},
    };
    WhileShown([&] {
        UITestPickItem(Control(33005), 0);
        // A fresh dialog has no condition.
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            SetDialogText(33108, L"规则");
            SetDialogText(33110, L"说明");
            UITestPickItem(DialogControl(33112), 1);
            // CheckInput is called directly, so no save button is involved. Name, description and
            // method are filled in, which leaves the condition as the first thing missing.
            EXPECT_EQ(window.GetEditDialog()->CheckInput(), 0);
            EXPECT_EQ(LastBox(), L"请输入交易分账规则!");
            UITestCloseWindow(Dialog());
        });
        UITestClick(Control(33011));
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            CTradeSettleEditDialog* dialog = window.GetEditDialog();
            // Receivers can be entered only after a method is chosen. Under Alipay both are taken;
            // the last case then switches to WeChat Pay, where 20 + 20 = 40 exceeds 30.
            UITestPickItem(DialogControl(33112), 1);
            EnterCondition(L"1");
            EnterRecver(L"张三", 0, L"20");
            EnterRecver(L"李四", 0, L"20");
            for (const Case& c : cases) {
                SetDialogText(33108, c.name);
                SetDialogText(33110, c.desc);
                // Set directly because -1 means no selection and is not an item that could be
                // picked.
                dynamic_cast<CWindowsUI_ComboBox*>(DialogControl(33112))->SetSelection(c.method);
                services.messageBoxes.Clear();
                EXPECT_EQ(dialog->CheckInput(), 0);
                EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.name);
            }
            // Removing the receivers leaves none to save.
            dynamic_cast<CWindowsUI_ComboBox*>(DialogControl(33112))->SetSelection(1);
            for (int i = 0; i < 2; ++i) {
                // Index 0 both times, because the second receiver moves up when the first is
                // removed.
                UITestPickItem(DialogControl(33117), 0);
                UITestClick(DialogControl(33119));
            }
            UITestClick(DialogControl(33119)); // nothing selected: nothing happens
            EXPECT_TRUE(UITestGetRows(DialogControl(33117)).empty());
            EXPECT_EQ(dialog->CheckInput(), 0);
            EXPECT_EQ(LastBox(), L"请输入分账接收者信息!");
            UITestCloseWindow(Dialog());
        });
        UITestClick(Control(33011));
        // Only the first add starts enabled: after a close the next rule starts with "停用".
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            EXPECT_EQ(UITestGetCheck(DialogControl(33121)), 0);
            EXPECT_EQ(UITestGetCheck(DialogControl(33122)), 1);
            // The condition entered in the previous dialog must not carry over into a new rule.
            EXPECT_EQ(UITestGetText(DialogControl(33114)), L"");
            UITestCloseWindow(Dialog());
        });
        UITestClick(Control(33011));
    });
    // Failed checks and closed dialogs must not send an add request.
    EXPECT_EQ(Requests(125), 0);
}

// While the payment service runs the rules are only shown: no add, delete or save buttons.
TEST_F(TradeSettleWindowTest, TheServiceLockHidesTheButtons) {
    SeedTradeSettle(merchantID, L"规则一", 2, L"张三|wx01|10.00|%");
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    // Set before the window is shown, so that the service's state is there when the buttons are
    // set up.
    objects.m_pTessmorService = &settings.service;
    WhileShown([&] {
        // In Qt a widget counts as visible only while its ancestors are shown, so these checks
        // have to run with the window open.
        EXPECT_TRUE(Control(33013)->GetHwnd()->isVisible());
        EXPECT_FALSE(Control(33011)->GetHwnd()->isVisible());
        EXPECT_FALSE(Control(33012)->GetHwnd()->isVisible());
        UITestPickItem(Control(33005), 0);
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window*) {
            EXPECT_EQ(UITestGetText(DialogControl(33108)), L"规则一");
            EXPECT_TRUE(DialogControl(33125)->GetHwnd()->isVisible());
            EXPECT_FALSE(DialogControl(33123)->GetHwnd()->isVisible());
            EXPECT_FALSE(DialogControl(33124)->GetHwnd()->isVisible());
            UITestCloseWindow(Dialog());
        });
        // A double click still opens the rule for reading; in the dialog only 33125 is visible in
        // place of the two save buttons.
        UITestDoubleClickItem(Rules(), 0);
    });
    // The shared pointer is cleared before the service is shut down and settings goes out of
    // scope, so nothing can reach the service through it afterwards.
    objects.m_pTessmorService = nullptr;
    settings.service.Uninit();
}

} // namespace
