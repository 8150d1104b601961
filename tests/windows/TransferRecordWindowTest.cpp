/*
 * Operates the transfer record window through its controls to check searching, paging, export to a
 * page file, the detail dialog, and how a slow or failed read is shown. The fixture puts a
 * merchant and its transfers into the runner's database; RunShown then executes a test's steps
 * inside the window's loop and closes the window. Results are read back from list cells, labels,
 * recorded message boxes and the saved file. SeedTransfers has to run before a search, because the
 * expected totals and pages are computed from its rows. The final test needs no window and calls
 * the export functions directly.
 */
#include "database/DataBaseCtrl.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "platform/ClipboardProvider.h"
#include "standin/StandinPaymentService.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/StatementStall.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RecordExport.h"
#include "windows/trade/TransferRecordWindow.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Control offsets of the record window.
enum {
    // Control() adds these to the window's kBaseId, so they have to stay in step with the window's
    // own numbering.
    kList = 3,
    kMerchant = 5,
    kStart = 7,
    kEnd = 10,
    kSortField = 13,
    kSortMode = 15,
    kCondition = 17,
    kKeyword = 19,
    kPayMethod = 20,
    kState = 21,
    kComparison = 22,
    kAmount = 23,
    kSearch = 24,
    kExport = 25,
    kTotal = 26,
    kPage = 27,
    kFirst = 28,
    kPrev = 29,
    kNext = 30,
    kLast = 31,
};

// Year and month are fixed so that seeded rows fall inside the one month FillSearch covers; a
// search across months is refused. Seconds stay zero from the initialiser, which expected texts
// such as 10:00:00 depend on.
SYSTEMTIME Time(int day, int hour, int minute) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    return t;
}

// Seeding and window share one engine: objects.m_pDataBaseEngine points at the runner's, so rows
// written by SeedTransfers are the ones the window reads. The control helpers need the window that
// SetUp creates.
class TransferRecordWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so its outcome is
        // checked here before more is built on it.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1, runner.Init());
        objects.m_pDataBaseEngine = &runner.engine;
        // The one merchant this fixture seeds, which is why the tests pick item 0 of the merchant
        // box.
        merchantID = SeedMerchant(L"示例商户");
        ASSERT_EQ(1, window.Init(&mainWindow));
    }
    // Reverse order of SetUp: the window goes first because it works on the engine that belongs to
    // runner.
    void TearDown() override {
        window.Uninit();
        runner.Uninit();
        CWindowFixture::TearDown();
    }

    // Transfers as the payment service writes them: amounts 1 to count yuan, one a minute from
    // 2026-03-05 10:00; the first has no end time yet.
    void SeedTransfers(int count) {
        // Index 0 gives TF0001 over 1 yuan to acc0 at 10:00; index 40 gives TF0041 over 41 yuan to
        // acc1 at 10:40. Minutes carry into the hour, so index 60 would begin at 11:00.
        CStandinMonthTableSink sink(runner.engine.GetDataBaseCtrl());
        for (int i = 0; i < count; ++i) {
            StandinTransfer transfer;
            transfer.merchantID = merchantID;
            transfer.transferNo = FormatText(32, L"TF%04d", i + 1);
            transfer.transferToken = L"TOKEN" + transfer.transferNo;
            transfer.payMethod = 1 + i % 2;
            transfer.amount = i + 1;
            transfer.type = 1;
            transfer.account = FormatText(32, L"acc%d", i % 3);
            transfer.realName = L"张三";
            // Contains characters that HTML must escape, so the tests can tell the escaped cells
            // of the export from the raw text of the clipboard copy.
            transfer.desc = L"货款<&>";
            transfer.beginTime = Time(5, 10 + i / 60, i % 60);
            if (i != 0)
                transfer.endTime = Time(5, 12, i % 60);
            // Index 0 is the one unfinished transfer: 51 is listed as waiting, and it has no end
            // time.
            transfer.reported = i == 0 ? 51 : 53;
            sink.TransferChanged(transfer);
        }
        // The sink gathers failed writes, so one check after the loop covers the whole set.
        ASSERT_EQ(0, sink.Failures());
    }

    CWindowsUI_UIControl* Control(int offset) {
        return UITestFindControl(window.GetWindow(), CTransferRecordWindow::kBaseId + offset);
    }
    void SetText(int offset, const std::wstring& text) {
        // The cast gives null for a control of another type, so the offset must name a text edit.
        dynamic_cast<CWindowsUI_TextEdit*>(Control(offset))->SetText(text);
    }
    void Select(int offset, int index) {
        // There is no item to pick for "nothing chosen", so a negative index clears the selection
        // directly instead of going through the user's way of picking.
        if (index < 0)
            dynamic_cast<CWindowsUI_ComboBox*>(Control(offset))->SetSelection(-1);
        else
            EXPECT_EQ(1, UITestPickItem(Control(offset), index));
    }
    // A search of the merchant over March 2026, by amount, ascending, without condition.
    void FillSearch() {
        Select(kMerchant, 0);
        SetText(kStart, L"2026-03-01 00:00:00");
        SetText(kEnd, L"2026-03-31 23:59:59");
        // Ascending amounts repeat the seeding order, so the nth result is the transfer over n
        // yuan.
        Select(kSortField, 3);
        Select(kSortMode, 0);
        Select(kCondition, 0);
    }
    std::wstring Text(int offset) { return UITestGetText(Control(offset)); }
    CWindowsUI_ListView* List() { return dynamic_cast<CWindowsUI_ListView*>(Control(kList)); }

    // The steps are registered first because Show returns only once the window is closed. An
    // ASSERT that fails inside steps leaves just that lambda, so the window is still closed and
    // the test does not hang.
    void RunShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(1, window.Show());
    }

    CPaymentServiceRunner runner;
    CTransferRecordWindow window;
    std::wstring merchantID;
};

// The window's id opens its block: a control sits one above it and none one below.
TEST_F(TransferRecordWindowTest, TheWindowIs36001AndItsControlsFollow) {
    EXPECT_EQ(36001, window.GetWindow()->GetId());
    EXPECT_NE(nullptr, UITestFindControl(window.GetWindow(), 36002));
    EXPECT_EQ(nullptr, UITestFindControl(window.GetWindow(), 36000));
}

TEST_F(TransferRecordWindowTest, PagesOfTwentyTheListAndTheExport) {
    // At twenty a page, 41 rows make pages of 20, 20 and 1, which gives a first, a middle and a
    // short last page.
    SeedTransfers(41);
    const std::filesystem::path saved = runner.Root() / "transfers.html";
    RunShown([&] {
        // Nothing to save yet: no dialog.
        ASSERT_EQ(1, UITestClick(Control(kExport)));
        EXPECT_TRUE(services.fileDialogs.GetAsked().empty());

        FillSearch();
        ASSERT_EQ(1, UITestClick(Control(kSearch)));
        EXPECT_EQ(L"记录总数量:41", Text(kTotal));
        EXPECT_EQ(L"记录页索引:1/3", Text(kPage));
        ASSERT_EQ(20, List()->GetCount());
        const std::vector<std::wstring> first = UITestGetRows(List())[0];
        ASSERT_EQ(13u, first.size());
        EXPECT_EQ(L"示例商户", first[1]);
        EXPECT_EQ(L"TF0001", first[2]);
        EXPECT_EQ(L"1.00", first[4]);
        EXPECT_EQ(L"2026-03-05 10:00:00", first[9]);
        EXPECT_EQ(L"----", first[10]) << "no end time yet";
        EXPECT_EQ(L"等待转账", first[11]);
        EXPECT_EQ(L"2026-03-05 12:01:00", UITestGetCell(List(), 1, 10));

        ASSERT_EQ(1, UITestClick(Control(kPrev)));
        EXPECT_EQ(L"记录页索引:1/3", Text(kPage)) << "no page before the first";
        ASSERT_EQ(1, UITestClick(Control(kNext)));
        EXPECT_EQ(L"记录页索引:2/3", Text(kPage));
        // The first twenty rows are on page one, so this page opens with 21 yuan.
        EXPECT_EQ(L"21.00", UITestGetCell(List(), 0, 4));
        ASSERT_EQ(1, UITestClick(Control(kLast)));
        EXPECT_EQ(L"记录页索引:3/3", Text(kPage));
        ASSERT_EQ(1, List()->GetCount());
        EXPECT_EQ(L"41.00", UITestGetCell(List(), 0, 4));
        ASSERT_EQ(1, UITestClick(Control(kNext)));
        EXPECT_EQ(L"记录页索引:3/3", Text(kPage)) << "no page after the last";
        ASSERT_EQ(1, UITestClick(Control(kFirst)));
        EXPECT_EQ(L"记录页索引:1/3", Text(kPage));

        // The path is queued before the click, since the dialog takes its answer during it. Page
        // one is showing again, so the file must hold the transfers TF0001 to TF0020.
        services.fileDialogs.QueuePath(Utf8ToWide(saved.string()));
        ASSERT_EQ(1, UITestClick(Control(kExport)));

        // A page that cannot be read is said so; the page shown and its number stay.
        runner.engine.GetDataBaseCtrl()->Close();
        ASSERT_EQ(1, UITestClick(Control(kNext)));
        // rfind with position 0 can match at the start alone, so this is a prefix test; what
        // follows the first line of the message is left open.
        EXPECT_EQ(0u, services.messageBoxes.LastText().rfind(L"转账记录读取失败!\n", 0));
        EXPECT_EQ(L"记录页索引:1/3", Text(kPage));
        EXPECT_EQ(20, List()->GetCount());
        // pageIndex counts from 0 where the label counts from 1.
        EXPECT_EQ(0u, window.GetQuery().pageIndex);
    });
    // One dialog in total also proves that the first export click, made before a search, asked for
    // no path.
    ASSERT_EQ(1u, services.fileDialogs.GetAsked().size());
    EXPECT_EQ(L"选择保存位置", services.fileDialogs.GetAsked()[0].title);
    EXPECT_EQ(L"页面文件(*.html)|*.html|报表文件(*.xls)|*.xls", services.fileDialogs.GetAsked()[0].filter);
    const std::wstring page = NarrowToWide(ReadFileBytes(saved));
    ASSERT_FALSE(page.empty());
    EXPECT_NE(std::wstring::npos, page.find(L"<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                            L"charset=gb2312\" />\t<title>转账记录</title>"));
    EXPECT_NE(
        std::wstring::npos,
        page.find(L"<table border=\"1\"><tr><td width=\"80\">记录编号</td><td width=\"150\">商户名称</td>"
                  L"<td width=\"150\">转账任务标识</td>"));
    // Counts row ends; the line break is part of the pattern, and the search resumes one character
    // after each hit.
    size_t rows = 0;
    for (size_t at = page.find(L"</tr>\n"); at != std::wstring::npos; at = page.find(L"</tr>\n", at + 1))
        ++rows;
    EXPECT_EQ(21u, rows) << "a header row and the 20 rows of the page";
    EXPECT_NE(std::wstring::npos,
              page.find(L"<td>TF0001</td><td>支付宝</td><td>1.00</td><td>货款&lt;&amp;&gt;</td>"));
    // In the file a missing end time is written as the 1970 start value, while the list shows
    // dashes for the same row.
    EXPECT_NE(std::wstring::npos,
              page.find(L"<td>2026-03-05 10:00:00</td><td>1970-01-01 00:00:00</td><td>等待转账"
                        L"</td><td>TOKENTF0001</td></tr>\n"));
    EXPECT_EQ(std::wstring::npos, page.find(L"----"));
    const std::wstring tail = L"</table>\t</body></html>";
    // The size is compared first because the subtraction would wrap round for a shorter page and
    // compare would then throw.
    EXPECT_TRUE(page.size() > tail.size() && page.compare(page.size() - tail.size(), tail.size(), tail) == 0);
}

// One search form and its expected outcome. Indexes select combo box items, with -1 for no choice.
// Which of keyword, payMethod, comparison with amount, and state is entered depends on condition.
struct QueryCase {
    const wchar_t* start;
    const wchar_t* end;
    int sortField;
    int sortMode;
    int condition;
    const wchar_t* keyword;
    int payMethod;
    int comparison;
    const wchar_t* amount;
    int state;
    const wchar_t* message; // null: the search runs
};

// A search or a page whose statement is held up shows the wait cursor after a moment, not at once,
// and the page when it ends.
TEST_F(TransferRecordWindowTest, AHeldUpStatementShowsTheWaitCursorAfterAMoment) {
    SeedTransfers(41);
    RunShown([&] {
        FillSearch();
        struct Step {
            int button;
            const wchar_t* page;
        };
        // The steps build on each other: the second turns the page of the result that the first
        // has loaded.
        for (const Step& step : {Step{kSearch, L"记录页索引:1/3"}, Step{kNext, L"记录页索引:2/3"}}) {
            const StatementStallLooks looks = RunWithStalledStatement(
                runner.engine.GetDataBaseCtrl(), 700, [&] { UITestClick(Control(step.button)); });
            EXPECT_EQ(0, looks.early) << step.button;
            EXPECT_EQ(1, looks.late) << step.button;
            EXPECT_EQ(0, looks.after) << step.button;
            EXPECT_EQ(step.page, Text(kPage));
        }
        EXPECT_EQ(L"21.00", UITestGetCell(List(), 0, 4));
    });
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
}

TEST_F(TransferRecordWindowTest, QueryChecksInOrder) {
    const wchar_t* s = L"2026-03-01 00:00:00";
    const wchar_t* e = L"2026-03-31 23:59:59";
    // Rows follow the order of the checks, each message row passing those listed before it.
    // Comparison 5 is a range written low~high: 5~5 and 10~5 fail because the start must be below
    // the end, and a lone 5 because it is no range. Elsewhere .5, 5. and -5 are not accepted as
    // numbers, while 1.5 is.
    const QueryCase cases[] = {
        {L"", e, 0, 0, 0, L"", -1, -1, L"", -1, L"请选择检索开始时间!"},
        {s, L"", 0, 0, 0, L"", -1, -1, L"", -1, L"请选择检索结束时间!"},
        {s, L"2026-04-01 00:00:00", 0, 0, 0, L"", -1, -1, L"", -1, L"请检索时间年份月份必须一致,请按月查询!"},
        {s, L"2027-03-02 00:00:00", 0, 0, 0, L"", -1, -1, L"", -1, L"请检索时间年份月份必须一致,请按月查询!"},
        {s, s, 0, 0, 0, L"", -1, -1, L"", -1, L"请检索开始时间应该早于结束时间!"},
        {s, e, -1, 0, 0, L"", -1, -1, L"", -1, L"请选择排序字段!"},
        {s, e, 0, -1, 0, L"", -1, -1, L"", -1, L"请选择排序模式!"},
        {s, e, 0, 0, -1, L"", -1, -1, L"", -1, L"请选择检索条件!"},
        {s, e, 0, 0, 1, L"", -1, -1, L"", -1, L"请输入转账标识!"},
        {s, e, 0, 0, 2, L"", -1, -1, L"", -1, L"请选择支付方法!"},
        {s, e, 0, 0, 3, L"", -1, -1, L"5", -1, L"请选择转账金额条件!"},
        {s, e, 0, 0, 3, L"", -1, 0, L"", -1, L"请输入转账金额数值!"},
        {s, e, 0, 0, 3, L"", -1, 5, L"5~5", -1, L"转账金额范围开始价格必须小于结束价格"},
        {s, e, 0, 0, 3, L"", -1, 5, L"10~5", -1, L"转账金额范围开始价格必须小于结束价格"},
        {s, e, 0, 0, 3, L"", -1, 5, L"5", -1, L"转账金额必须为数字,范围用~符号表示,例如1~100!"},
        {s, e, 0, 0, 3, L"", -1, 0, L".5", -1, L"转账金额必须为数字!"},
        {s, e, 0, 0, 3, L"", -1, 0, L"5.", -1, L"转账金额必须为数字!"},
        {s, e, 0, 0, 3, L"", -1, 0, L"-5", -1, L"转账金额必须为数字!"},
        {s, e, 0, 0, 4, L"", -1, -1, L"", -1, L"请输入转账收款账号!"},
        {s, e, 0, 0, 5, L"", -1, -1, L"", -1, L"请选择查询转账状态!"},
        {s, e, 0, 0, 3, L"", -1, 1, L"1.5", -1, nullptr},
        {s, e, 7, 1, 0, L"ignored", -1, -1, L"", -1, nullptr},
    };
    SeedTransfers(3);
    RunShown([&] {
        // Done before the table, because every case there picks a merchant and could not reach
        // this message.
        ASSERT_EQ(1, UITestClick(Control(kSearch)));
        EXPECT_EQ(L"请选择检索商户!", services.messageBoxes.LastText());
        for (const QueryCase& c : cases) {
            SCOPED_TRACE(c.message ? WideToUtf8(c.message) : "runs");
            // Clears what the previous case entered, and the boxes below, so a leftover choice or
            // message cannot satisfy this case.
            window.ResetFilters();
            services.messageBoxes.Clear();
            Select(kMerchant, 0);
            SetText(kStart, c.start);
            SetText(kEnd, c.end);
            Select(kSortField, c.sortField);
            Select(kSortMode, c.sortMode);
            Select(kCondition, c.condition);
            // Condition 0 also gets its keyword typed: the last case enters "ignored" and must
            // still find all three transfers.
            if (c.condition == 1 || c.condition == 4 || c.condition == 0)
                UITestType(Control(kKeyword), c.keyword);
            if (c.condition == 2)
                Select(kPayMethod, c.payMethod);
            if (c.condition == 3) {
                Select(kComparison, c.comparison);
                UITestType(Control(kAmount), c.amount);
            }
            if (c.condition == 5)
                Select(kState, c.state);
            ASSERT_EQ(1, UITestClick(Control(kSearch)));
            if (c.message != nullptr) {
                EXPECT_EQ(c.message, services.messageBoxes.LastText());
                // A refused search leaves no loaded query behind.
                EXPECT_EQ(0, window.GetQuery().loaded);
            } else {
                EXPECT_TRUE(services.messageBoxes.GetShown().empty());
                EXPECT_EQ(1, window.GetQuery().loaded);
            }
        }
        // The last search: by receive mode, descending; the keyword was not used.
        EXPECT_EQ(L"记录总数量:3", Text(kTotal));
        EXPECT_EQ(L"TransferType", window.GetQuery().sortColumn);
    });
}

TEST_F(TransferRecordWindowTest, DetailShowsTheRowAndCopiesLabelledLines) {
    SeedTransfers(2);
    CMemoryClipboardProvider clipboard;
    SetClipboardProvider(&clipboard);
    RunShown([&] {
        FillSearch();
        ASSERT_EQ(1, UITestClick(Control(kSearch)));
        ASSERT_EQ(2, List()->GetCount());
        // The handler is registered ahead of the double click, which returns only after the dialog
        // has closed.
        UITestWhenModalWindow(L"转账任务详细信息", [&](CWindowsUI_Window* detail) {
            auto field = [&](int line) { return UITestGetText(UITestFindControl(detail, 36101 + 2 * line)); };
            EXPECT_EQ(L"1.00", field(5));
            EXPECT_EQ(L"1970-01-01 00:00:00", field(11));
            ASSERT_EQ(1, UITestClick(UITestFindControl(detail, L"复制记录")));
            EXPECT_EQ(L"已复制", services.messageBoxes.LastText());
            UITestCloseWindow(detail);
        });
        ASSERT_EQ(1, UITestDoubleClickItem(List(), 0));
        const std::wstring copied = clipboard.GetText();
        const std::wstring id = UITestGetCell(List(), 0, 0);
        EXPECT_EQ(
            L"记录编号:" + id +
                L"\n转账商户名称:示例商户\n转账任务标识:TF0001\n转账支付方式:支付宝\n"
                L"转账总共金额:1.00\n转账备注信息:货款<&>\n转账收款方式:账号唯一标识转账\n转账收款账户:acc0\n"
                L"收款真实名称:张三\n转账开始时间:2026-03-05 10:00:00\n转账结束时间:1970-01-01 00:00:00\n"
                L"转账任务状态:等待转账\n转账任务凭据:TOKENTF0001\n",
            copied);
        // Shown again for another row: nothing of the first stays.
        UITestWhenModalWindow(L"转账任务详细信息", [&](CWindowsUI_Window* detail) {
            EXPECT_EQ(L"TF0002", UITestGetText(UITestFindControl(detail, 36101 + 2 * 3)));
            EXPECT_EQ(L"2026-03-05 12:01:00", UITestGetText(UITestFindControl(detail, 36101 + 2 * 11)));
            UITestCloseWindow(detail);
        });
        ASSERT_EQ(1, UITestDoubleClickItem(List(), 1));
        EXPECT_EQ(L"记录页索引:1/1", Text(kPage)) << "the same page after the dialog";
    });
    // The provider is a local of this test, so it is unregistered before it is destroyed.
    SetClipboardProvider(nullptr);
    // Closed and shown again: empty.
    RunShown([&] {
        EXPECT_EQ(0, List()->GetCount());
        EXPECT_EQ(L"记录总数量:0", Text(kTotal));
        EXPECT_EQ(L"", Text(kStart));
        EXPECT_EQ(-1, dynamic_cast<CWindowsUI_ComboBox*>(Control(kMerchant))->GetSelection());
    });
}

// The emoji has no form in code page 936 and becomes the decimal reference 128512, which is
// hexadecimal 1F600. The character before it does have one and must survive unchanged.
TEST(RecordExportDocumentTest, EscapesCellsAndKeepsWhatCodePage936CannotCarry) {
    const std::wstring page =
        MakeRecordExportDocument(L"转账记录", {L"甲", L"乙"}, {{L"<b>\"x\"&", L"笑\U0001F600"}});
    EXPECT_NE(std::wstring::npos,
              page.find(L"<tr><td width=\"80\">甲</td><td width=\"150\">乙</td></tr>\n"
                        L"<tr><td>&lt;b&gt;&quot;x&quot;&amp;</td><td>笑\U0001F600</td></tr>\n"));
    // A character the code page has no form for is written as a character reference, not dropped
    // with the rest of the page.
    const std::string bytes = EncodeRecordExportDocument(page);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(NarrowToWide(bytes), ReplaceAllText(page, L"\U0001F600", L"&#128512;"));
    // Text that fits the code page is encoded just as WideToNarrow does it, without references.
    EXPECT_EQ(WideToNarrow(L"转账记录"), EncodeRecordExportDocument(L"转账记录"));
}

} // namespace
