/*
 * Checks the export of trade records first as text, with literal rows through the document builder
 * and the encoder, then through the record window's save button. The window tests fill in the
 * search form, click save and compare the files written to a temporary folder. File dialogs and
 * message boxes are replaced by test services: the paths are queued before the clicks, and the
 * questions and boxes are read back afterwards.
 */
#include "tests/windows/TradeWindowTest.h"

#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RecordExport.h"
#include "windows/trade/TradeRecordWindow.h"

#include <gtest/gtest.h>

#include <QWidget>

// The emoji is U+1F600, which code page 936 lacks, so it must come out as the decimal reference
// 128512, while the Chinese text stays as plain bytes. An empty remark still gets its cell, which
// keeps the columns aligned.
TEST(RecordExport, DocumentIsEscapedXhtmlInCodePage936WithReferencesForTheRest) {
    const std::wstring document = MakeRecordExportDocument(L"交易记录", {L"记录编号", L"客户备注"},
                                                           {{L"1", L"<b>&\"甲\"😀"}, {L"2", L""}});
    const std::string expected =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html>\t<head>\t<meta "
        "http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\t<title>" +
        WideToNarrow(L"交易记录") + "</title>\t</head>\t<body>\t\t<table border=\"1\"><tr><td width=\"80\">" +
        WideToNarrow(L"记录编号") + "</td><td width=\"150\">" + WideToNarrow(L"客户备注") +
        "</td></tr>\n<tr><td>1</td><td>&lt;b&gt;&amp;&quot;" + WideToNarrow(L"甲") +
        "&quot;&#128512;</td></tr>\n<tr><td>2</td><td></td></tr>\n</table>\t</body></html>";
    EXPECT_EQ(expected, EncodeRecordExportDocument(document));
    // Escaping is the document builder's work: the encoder leaves the td tags alone and, with
    // nothing to replace, gives the same bytes as WideToNarrow.
    EXPECT_EQ(WideToNarrow(L"<td>甲</td>"), EncodeRecordExportDocument(L"<td>甲</td>")) << "the plain path";
}

namespace {

class RecordExportWindowTest : public TradeWindowTest {
protected:
    void SetUp() override {
        TradeWindowTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before going on.
        if (HasFatalFailure())
            return;
        merchantId = SeedMerchant(L"甲商户");
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        TradeWindowTest::TearDown();
    }
    // Searches March 2024 of the merchant, then runs steps with the save button.
    void RunSearched(const std::function<void(CWindowsUI_Button* save)>& steps) {
        // Queued before Show below, which runs these steps and returns after the window is closed.
        UITestWhenShown(window.GetWindow(), [&] {
            CWindowsUI_Window* w = window.GetWindow();
            UITestPickItem(UITestFindControl(w, 14006), L"甲商户");
            UITestPickItem(UITestFindControl(w, 14008), L"所有产品");
            UITestFind<CWindowsUI_TextEdit>(w, 14010)->SetText(L"2024-03-01 00:00:00");
            UITestFind<CWindowsUI_TextEdit>(w, 14013)->SetText(L"2024-03-31 23:59:59");
            UITestPickItem(UITestFindControl(w, 14016), L"按交易标识");
            UITestPickItem(UITestFindControl(w, 14018), L"升序");
            UITestPickItem(UITestFindControl(w, 14020), L"无条件检索");
            UITestClick(UITestFindControl(w, 14028));
            steps(UITestFind<CWindowsUI_Button>(w, 14029));
            UITestCloseWindow(w);
        });
        EXPECT_EQ(window.Show(), 1);
    }
    std::wstring merchantId;
    CTradeRecordWindow window;
    CTempFolder folder{"brisq-export"};
};

} // namespace

TEST_F(RecordExportWindowTest, ThePageShownIsSavedTheSameAsPageAndReport) {
    // The two trades share merchant, begin time and amount, and differ in end time, status and
    // remark, the columns whose wording is checked.
    SeedTradeRow refunded;
    refunded.merchantId = merchantId;
    refunded.tradeNo = L"T1";
    refunded.begin = L"2024-03-05 10:00:00";
    refunded.end = L"2024-03-05 10:01:00";
    refunded.amount = 12.5;
    refunded.status = 23;
    refunded.remarks = L"<script>&";
    ASSERT_EQ(1, SeedTrade(world.Connection(), refunded));
    SeedTradeRow open = refunded;
    open.tradeNo = L"T2";
    // This time stands for a trade that has not ended and is exported as "----".
    open.end = L"1970-01-01 00:00:00";
    open.status = 11;
    open.remarks = L"备注";
    ASSERT_EQ(1, SeedTrade(world.Connection(), open));
    ASSERT_EQ(1, manage.LoadMerchantList());
    const std::filesystem::path html = folder / "page.html";
    const std::filesystem::path xls = folder / "page.xls";
    // The folder "missing" is never created, so this save has to fail.
    const std::filesystem::path nowhere = folder / "missing" / "page.html";
    RunSearched([&](CWindowsUI_Button* save) {
        for (const auto& path : {html, xls, nowhere})
            services.fileDialogs.QueuePath(Utf8ToWide(path.string()));
        services.fileDialogs.QueuePath(L""); // cancelled
        // One click for each queued answer, in order: html, xls, the unreachable path, then the
        // cancelled dialog.
        for (int i = 0; i < 4; ++i)
            UITestClick(save);
        // Four clicks leave a single box: successful saves and a cancelled dialog say nothing, and
        // the failure names its path.
        EXPECT_EQ((std::vector<std::wstring>{L"保存记录文件失败!\n" + Utf8ToWide(nowhere.string())}),
                  TakeBoxes());
    });
    const auto asked = services.fileDialogs.GetAsked();
    ASSERT_EQ(4u, asked.size());
    EXPECT_EQ(L"选择保存位置", asked[0].title);
    EXPECT_EQ(L"页面文件(*.html)|*.html|报表文件(*.xls)|*.xls", asked[0].filter);
    const std::string page = ReadFileBytes(html);
    // The chosen file type changes only the name; an xls file holds the same HTML bytes.
    EXPECT_EQ(page, ReadFileBytes(xls));
    const std::wstring text = NarrowToWide(page);
    // Two empty files would also have passed the comparison above.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(std::wstring::npos, text.find(L"<title>交易记录</title>"));
    EXPECT_NE(
        std::wstring::npos,
        text.find(L"<td>T1</td><td>支付宝</td><td>扫码支付</td><td>12.5000</td><td>2024-03-05 10:00:00</td>"
                  L"<td>2024-03-05 10:01:00</td><td>已经退款</td><td>0.00</td>"));
    EXPECT_NE(std::wstring::npos, text.find(L"<td>&lt;script&gt;&amp;</td>"));
    // The column after the state reads 12.50 for the open trade but 0.00 for the refunded one,
    // although both were seeded with 12.5.
    EXPECT_NE(std::wstring::npos, text.find(L"<td>----</td><td>等待付款</td><td>12.50</td>"));
    EXPECT_NE(std::wstring::npos, text.find(L"<td>甲商户</td>"));
    EXPECT_EQ(std::wstring::npos, text.find(L"<script>"));
}

// No trade is seeded, so the search finds nothing. A path is queued all the same: if the button
// did ask, the recorded question and the written file would show it.
TEST_F(RecordExportWindowTest, AnEmptyListAsksNothing) {
    RunSearched([&](CWindowsUI_Button* save) {
        services.fileDialogs.QueuePath(Utf8ToWide((folder / "page.html").string()));
        UITestClick(save);
    });
    EXPECT_TRUE(services.fileDialogs.GetAsked().empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "page.html"));
    EXPECT_TRUE(TakeBoxes().empty());
}
