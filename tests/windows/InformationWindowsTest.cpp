#include "windows/settings/AboutWindow.h"
#include "windows/settings/ChooseUSWindow.h"
#include "windows/settings/DocumentWindow.h"

#include "foundation/TextHelpers.h"
#include "tests/windows/SettingsWindowTest.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class InformationWindowsTest : public CSettingsWindowTest {
protected:
    void SetUp() override {
        CSettingsWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(OpenSettings(), 1);
    }
    template <class Window> void RunShown(Window& window, std::function<void()> steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    void Click(CWindowsUI_Window* window, const std::wstring& caption, int index = 0) {
        // The two "打开" buttons: the n-th control of that caption.
        int seen = 0;
        for (int i = 0; i < window->GetControlCount(); ++i) {
            CWindowsUI_UIControl* control = window->GetControlAt(i);
            if (UITestGetText(control) == caption && seen++ == index) {
                EXPECT_EQ(UITestClick(control), 1);
                return;
            }
        }
        ADD_FAILURE() << "no button " << WideToUtf8(caption);
    }
};

TEST_F(InformationWindowsTest, DocumentButtonsOpenTheirAddressesThroughTheShell) {
    struct Case {
        std::wstring domain;
        std::wstring address;
        int port;
        std::wstring trade;
        std::wstring refund;
    };
    const Case cases[] = {
        // A bound domain takes no port, whatever the service listens on.
        {L"pay.example.com", L"127.0.0.1", 8086, L"http://pay.example.com/tradesignpage.csp",
         L"http://pay.example.com/refundsignpage.csp"},
        {L"", L"192.168.1.20", 80, L"http://192.168.1.20/tradesignpage.csp",
         L"http://192.168.1.20/refundsignpage.csp"},
        {L"", L"127.0.0.1", 8086, L"http://127.0.0.1:8086/tradesignpage.csp",
         L"http://127.0.0.1:8086/refundsignpage.csp"},
    };
    CDocumentWindow window;
    ASSERT_EQ(window.Init(&mainWindow), 1);
    for (const Case& c : cases) {
        ASSERT_EQ(settings.SetTessmorDomain(c.domain), 1);
        ASSERT_EQ(settings.SetTessmorServiceIP(c.address), 1);
        ASSERT_EQ(settings.SetTessmorServicePort(c.port), 1);
        const size_t before = services.shell.GetOpened().size();
        RunShown(window, [&] {
            Click(window.GetWindow(), L"打开", 0);
            Click(window.GetWindow(), L"打开", 1);
        });
        const std::vector<std::wstring> opened = services.shell.GetOpened();
        ASSERT_EQ(opened.size(), before + 2);
        EXPECT_EQ(opened[before], c.trade);
        EXPECT_EQ(opened[before + 1], c.refund);
    }
    RunShown(window, [&] {
        Click(window.GetWindow(), L"访问");
        Click(window.GetWindow(), L"发送");
    });
    const std::vector<std::wstring> opened = services.shell.GetOpened();
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(opened[opened.size() - 2], L"http://www.brisqpay.com/Developer/Document/Index.html");
    EXPECT_EQ(opened.back(), L"mailto:tech@brisqpay.com");
    window.Uninit();
    EXPECT_EQ(window.Show(), 0);
}

int g_commands = 0;
WPARAM g_lastCommand = 0;
int RecordCommand(CWindowsUI_Window*, int, WPARAM wParam, LPARAM, void*) {
    ++g_commands;
    g_lastCommand = wParam;
    return 1;
}

TEST_F(InformationWindowsTest, AboutAsksTheMainWindowForTheUpdateAndOpensTheWebSite) {
    g_commands = 0;
    mainWindow.GetWindow()->SetOnCommand(RecordCommand, nullptr);
    env.m_ProductVersion = L"1, 1, 3, 0";
    CAboutWindow window;
    ASSERT_EQ(window.Init(&mainWindow), 1);
    RunShown(window, [&] {
        EXPECT_NE(UITestFindControl(window.GetWindow(), L"当前版本:1.1.3.0"), nullptr);
        Click(window.GetWindow(), L"检查更新");
        // The about window stays open while the main window takes its command.
        UIWaitUntil([] { return g_commands > 0; }, 2000);
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
        Click(window.GetWindow(), L"访问官网");
    });
    EXPECT_EQ(g_commands, 1);
    EXPECT_EQ(LOWORD(g_lastCommand), unsigned(CAboutWindow::kCheckUpdateCommand));
    std::wstring website;
    settings.GetTessmorWebset(website);
    ASSERT_FALSE(services.shell.GetOpened().empty());
    EXPECT_EQ(services.shell.GetOpened().back(), website);
    mainWindow.GetWindow()->SetOnCommand(nullptr, nullptr);
}

TEST_F(InformationWindowsTest, WhyUsIsRaisedWhenShownAgainAndShowBeforeInitGivesZero) {
    CChooseUSWindow window;
    EXPECT_EQ(window.Show(), 0);
    ASSERT_EQ(window.Init(&mainWindow), 1);
    RunShown(window, [&] {
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
        // Shown again while it runs: raised, no second loop.
        const int depth = UIGetModalDepth();
        EXPECT_EQ(window.Show(), 1);
        EXPECT_EQ(UIGetModalDepth(), depth);
    });
    CAboutWindow about;
    EXPECT_EQ(about.Show(), 0);
}

} // namespace
