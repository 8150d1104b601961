/*
 * Drives a real web view on a small local page and checks calls from C++ into the page's script.
 * SetUp writes the page to a temporary folder, loads it and waits for the load callback, so a test
 * body starts with the page's functions defined. The tests then compare the status and text
 * CallFunction gives back, and what the new-window callback receives.
 */
#include "ui/WebEngineBrowserView.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace {

const char kPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><script>
function Join(a, b) { return a + "|" + b; }
function Echo(a) { return a; }
function Nothing() {}
function Fails() { throw new Error("no"); }
function Busy() { var t = Date.now(); while (Date.now() - t < 1500) {} return "late"; }
function OpenWindow(url) { window.open(url, "_blank"); return "asked"; }
</script></head><body>页面</body></html>)";

class WebEngineBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Chromium refuses to run its sandbox as root; the test run switches it off.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // QtWebEngine's own code (Chromium) fails AddressSanitizer's checks; these tests run in
        // the normal build only.
        GTEST_SKIP() << "QtWebEngine does not run under AddressSanitizer";
#endif
        m_page = m_folder / "page.html";
        std::ofstream(m_page) << kPage;
        m_parent.resize(300, 200);
        m_view = std::make_unique<CWebEngineBrowserView>(&m_parent);
        m_view->SetOnLoadFinished([this](bool ok) {
            ++m_loads;
            m_lastOk = ok;
        });
        ASSERT_EQ(m_view->Navigate(L"file://" + m_page.wstring()), 1);
        // The load finishes through the event loop, which qWaitFor keeps turning; a plain sleep
        // here would leave m_loads at 0.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_loads > 0; }, 20000));
        ASSERT_TRUE(m_lastOk);
    }

    CTempFolder m_folder{"browser"};
    std::filesystem::path m_page;
    QWidget m_parent;
    // Declared after m_folder and m_parent, so it is destroyed before the widget it was given and
    // before the page's folder.
    std::unique_ptr<CWebEngineBrowserView> m_view;
    int m_loads = 0;
    bool m_lastOk = false;
};

} // namespace

TEST_F(WebEngineBrowserTest, CallsPageFunctionsWithEscapedTextArguments) {
    std::wstring result;
    ASSERT_EQ(m_view->CallFunction(L"Join", {L"a", L"b"}, result, 5000), 1);
    EXPECT_EQ(result, L"a|b");
    // Quotes, backslashes, line breaks, separators and Chinese reach the page unchanged; nothing
    // in an argument can end the string and run as script.
    const std::wstring tricky = L"\");alert(1);(\" \\ '\r\n\u2028 交易 </script>";
    ASSERT_EQ(m_view->CallFunction(L"Echo", {tricky}, result, 5000), 1);
    EXPECT_EQ(result, tricky);
    // A function without a return value still counts as a successful call; the empty text replaces
    // the one left by Echo.
    ASSERT_EQ(m_view->CallFunction(L"Nothing", {}, result, 5000), 1);
    EXPECT_EQ(result, L"");
}

TEST_F(WebEngineBrowserTest, MissingThrowingOrSlowFunctionsAnswerZero) {
    std::wstring result = L"kept";
    EXPECT_EQ(m_view->CallFunction(L"NoSuchFunction", {}, result, 5000), 0);
    EXPECT_EQ(m_view->CallFunction(L"Fails", {}, result, 5000), 0);
    EXPECT_EQ(m_view->CallFunction(L"alert(1);Join", {}, result, 5000), 0);
    QElapsedTimer timer;
    timer.start();
    // Busy spins for 1500 ms against a limit of 200 ms, so an elapsed time under 1400 ms shows the
    // call gave up before the script ended.
    EXPECT_EQ(m_view->CallFunction(L"Busy", {}, result, 200), 0);
    EXPECT_LT(timer.elapsed(), 1400);
    EXPECT_EQ(result, L"kept");
}

TEST_F(WebEngineBrowserTest, NewWindowRequestIsHandedOverAndNotOpened) {
    std::wstring asked;
    m_view->SetOnNewWindow([&](const std::wstring& url) { asked = url; });
    std::wstring result;
    ASSERT_EQ(m_view->CallFunction(L"OpenWindow", {L"http://127.0.0.1:9/pay?x=1"}, result, 5000), 1);
    // The script's own answer and the window request are separate events, so the request may still
    // be on its way when CallFunction returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 5000));
    EXPECT_EQ(asked, L"http://127.0.0.1:9/pay?x=1");
    EXPECT_EQ(m_view->GetUrl(), L"file://" + m_page.wstring());
}
