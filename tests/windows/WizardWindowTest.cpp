#include "windows/settings/WizardWindow.h"

#include "windows/settings/AboutWindow.h"
#include "windows/settings/DocumentWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/ServiceOrderWindow.h"

#include "foundation/TextHelpers.h"
#include "tests/support/console/WindowFixture.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <map>
#include <string>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class WizardWindowTest;

// Every window the wizard opens, as the main window would run it: modal over the main window.
// While it runs, the test tries the wizard's and the main window's buttons.
class CModalProbe {
public:
    CModalProbe(CWindowsUICtrl* skin, CWindowsUI_Window* mainWindow) : m_pSkin(skin), m_pMain(mainWindow) {}
    // Runs a modal window named caption; probe runs inside its loop.
    int Run(const std::wstring& caption, const std::function<void()>& probe) {
        ++opened[caption];
        CWindowsUI_Window* window = m_pSkin->CreateWindow(900, L"", L"", caption, m_pMain, 0, 0, 300, 200);
        UITestWhenShown(window, [&] {
            probe();
            UITestCloseWindow(window);
        });
        const int shown = window->Show(1);
        m_pSkin->DestroyControl(window);
        return shown;
    }
    std::map<std::wstring, int> opened;

private:
    CWindowsUICtrl* m_pSkin;
    CWindowsUI_Window* m_pMain;
};

class CProbeTargets : public IWizardWindowTargets {
public:
    CProbeTargets(CModalProbe& probe, std::function<void()> check)
        : m_Probe(probe), m_Check(std::move(check)) {}
    int ShowMerchantWindow() override { return m_Probe.Run(L"商户管理", m_Check); }
    int ShowProductWindow() override { return m_Probe.Run(L"产品管理", m_Check); }
    int ShowPayChannelWindow() override { return m_Probe.Run(L"通道设置", m_Check); }
    int ShowTessmorServiceWindow() override { return m_Probe.Run(L"支付服务", m_Check); }
    int ShowPaymentWindow() override { return m_Probe.Run(L"支付链接", m_Check); }
    int ShowPromotionWindow() override { return m_Probe.Run(L"优惠设置", m_Check); }
    int ShowTradeActionWindow() override { return m_Probe.Run(L"交易联动", m_Check); }

private:
    CModalProbe& m_Probe;
    std::function<void()> m_Check;
};

class CProbeServiceOrderWindow : public IServiceOrderWindow {
public:
    CProbeServiceOrderWindow(CModalProbe& probe, std::function<void()> check)
        : m_Probe(probe), m_Check(std::move(check)) {}
    int Init(CQualyApplyWindow*) override { return 1; }
    int Show() override { return m_Probe.Run(L"开通Brisq支付", m_Check); }
    int Uninit() override { return 1; }

private:
    CModalProbe& m_Probe;
    std::function<void()> m_Check;
};

class WizardWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A button of the main window, which must get no click while a window of the wizard runs.
        mainButton =
            skin->CreateButton(mainWindow.GetWindow(), 2, L"BlueButton", L"主窗口按钮", 20, 20, 100, 30);
        mainWindow.GetWindow()->AddControl(mainButton);
        mainButton->SetOnClick(CountMainClick, this);
        mainWindow.GetWindow()->Show(0);
        ASSERT_TRUE(UITestWaitForWindow(mainWindow.GetWindow()));
    }
    void TearDown() override {
        wizard.Uninit();
        hub.Uninit();
        documents.Uninit();
        about.Uninit();
        CWindowFixture::TearDown();
    }
    static int CountMainClick(CWindowsUI_Button*, void* context) {
        ++static_cast<WizardWindowTest*>(context)->mainClicks;
        return 1;
    }
    CWindowsUI_UIControl* Button(const std::wstring& caption) {
        return UITestFindControl(wizard.GetWindow(), caption);
    }
    // Inside a window the wizard opened: neither the wizard nor the main window takes a click.
    void CheckBlocked() {
        ++checks;
        EXPECT_EQ(UITestClick(Button(currentRow)), 0) << WideToUtf8(currentRow);
        EXPECT_EQ(UITestClick(mainButton), 0);
    }

    CWindowsUI_Button* mainButton = nullptr;
    int mainClicks = 0;
    int checks = 0;
    std::wstring currentRow;
    CWizardWindow wizard;
    CQualyApplyWindow hub;
    CDocumentWindow documents;
    CAboutWindow about;
};

TEST_F(WizardWindowTest, EachRowOpensItsWindowOnceWhileWizardAndMainWindowWait) {
    CModalProbe probe(skin, mainWindow.GetWindow());
    CProbeTargets targets(probe, [this] { CheckBlocked(); });
    hub.SetServiceOrderWindow(new CProbeServiceOrderWindow(probe, [this] { CheckBlocked(); }));
    ASSERT_EQ(hub.Init(&mainWindow), 1);
    ASSERT_EQ(documents.Init(&mainWindow), 1);
    ASSERT_EQ(about.Init(&mainWindow), 1);
    ASSERT_EQ(wizard.Init(&mainWindow), 1);
    wizard.SetTargets(&targets, &hub, &documents, &about);
    ASSERT_EQ(wizard.Show(), 1);
    ASSERT_TRUE(UITestWaitForWindow(wizard.GetWindow()));
    // Nothing modal: the main window takes its click.
    EXPECT_EQ(UITestClick(mainButton), 1);
    EXPECT_EQ(mainClicks, 1);

    const std::map<std::wstring, std::wstring> rows = {
        {L"创建商户", L"商户管理"}, {L"添加产品", L"产品管理"}, {L"通道设置", L"通道设置"},
        {L"开启服务", L"支付服务"}, {L"支付链接", L"支付链接"}, {L"一键搞定", L"开通Brisq支付"},
        {L"优惠设置", L"优惠设置"}, {L"联动设置", L"交易联动"},
    };
    for (const auto& [button, window] : rows) {
        currentRow = button;
        EXPECT_EQ(UITestClick(Button(button)), 1) << WideToUtf8(button);
        EXPECT_EQ(probe.opened[window], 1) << WideToUtf8(window);
    }
    EXPECT_EQ(checks, int(rows.size()));
    // The rows whose windows live here: the hub, the documents and the about window, each over the
    // main window while the wizard waits.
    const std::map<std::wstring, CWindowsUI_Window*> own = {{L"申请资质", hub.GetWindow()},
                                                            {L"接口文档", documents.GetWindow()},
                                                            {L"联系我们", about.GetWindow()}};
    for (const auto& [button, window] : own) {
        currentRow = button;
        UITestWhenShown(window, [&, target = window] {
            CheckBlocked();
            UITestCloseWindow(target);
        });
        EXPECT_EQ(UITestClick(Button(button)), 1) << WideToUtf8(button);
    }
    EXPECT_EQ(checks, int(rows.size() + own.size()));
    EXPECT_EQ(mainClicks, 1);
    // The wizard stays open beside what it opened.
    EXPECT_TRUE(wizard.GetWindow()->GetFrameWidget()->isVisible());
}

TEST_F(WizardWindowTest, OneWizardWhateverShowsItAndClosingOnlyHidesIt) {
    EXPECT_EQ(wizard.Show(), 0);
    ASSERT_EQ(wizard.Init(&mainWindow), 1);
    ASSERT_EQ(wizard.Show(), 1);
    ASSERT_TRUE(UITestWaitForWindow(wizard.GetWindow()));
    QWidget* frame = wizard.GetWindow()->GetFrameWidget();
    frame->move(0, 0);
    // Shown again from the menu: the same window, back in the middle, no loop of its own.
    EXPECT_EQ(wizard.Show(), 1);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(frame->pos(), QPoint(0, 0));
    EXPECT_EQ(UITestModalWindow(), nullptr);
    UITestCloseWindow(wizard.GetWindow());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(wizard.Show(), 1);
    EXPECT_TRUE(UITestWaitForWindow(wizard.GetWindow()));
    // Without a window behind a row nothing opens.
    EXPECT_EQ(CWizardWindow::OnMerchantClick(nullptr, &wizard), 0);
    EXPECT_EQ(CWizardWindow::OnOneClickServiceClick(nullptr, &wizard), 0);
}

} // namespace
