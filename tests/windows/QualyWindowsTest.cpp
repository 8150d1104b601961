/*
 * Clicks through the hub window and its two step-by-step guides to check paging limits, restarting
 * and ownership of the service-order wizard. Show and the click that opens a guide come back only
 * once that window is closed. So the checks are queued with UITestWhenShown beforehand, run while
 * the window is up, and end by closing it.
 */
#include "windows/settings/ALPayQualyWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/ServiceOrderWindow.h"
#include "windows/settings/WXPayQualyWindow.h"

#include "foundation/TextHelpers.h"
#include "tests/support/console/WindowFixture.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <string>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The service-order wizard as the hub sees it: counts what is asked of it.
class CRecordingServiceOrderWindow : public IServiceOrderWindow {
public:
    // The counter belongs to the test and outlives the wizard, so a deletion can still be read
    // after the object is gone.
    explicit CRecordingServiceOrderWindow(int* deleted) : m_pDeleted(deleted) {}
    ~CRecordingServiceOrderWindow() override { ++*m_pDeleted; }
    int Init(CQualyApplyWindow* owner) override {
        this->owner = owner;
        ++inits;
        return 1;
    }
    int Show() override {
        ++shows;
        return 1;
    }
    int Uninit() override {
        ++uninits;
        return 1;
    }
    CQualyApplyWindow* owner = nullptr;
    int inits = 0;
    int shows = 0;
    int uninits = 0;

private:
    int* m_pDeleted;
};

class QualyWindowsTest : public CWindowFixture {
protected:
    void TearDown() override {
        // Also runs after a test that has already called Uninit, so a second call must be
        // harmless. The hub goes before the fixture because Init was given the fixture's main
        // window.
        hub.Uninit();
        CWindowFixture::TearDown();
    }
    // Pages a guide: the step it lands on and its text.
    void Page(CQualyGuideWindow& guide, const std::wstring& button, int times) {
        // Every click must be accepted, even at the first or last step where the position no
        // longer moves.
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(UITestClick(UITestFindControl(guide.GetWindow(), button)), 1);
    }
    // The step text has the guide's base id plus 3, so 34703 and 34803 for the two guides here.
    std::wstring StepText(CQualyGuideWindow& guide, int baseId) {
        return UITestGetText(UITestFindControl(guide.GetWindow(), baseId + 3));
    }
    CQualyApplyWindow hub;
};

TEST_F(QualyWindowsTest, GuidesPageWithinTheirStepsAndStartAgainAtTheFirst) {
    ASSERT_EQ(hub.Init(&mainWindow), 1);
    struct Case {
        CQualyGuideWindow* guide;
        const wchar_t* button; // the hub's button that opens it (the n-th "开始自助申请")
        int buttonIndex;
        int baseId;
        int steps;
        const wchar_t* last;
    };
    // Both opening buttons carry the same caption, so buttonIndex picks one by its order among the
    // hub's controls: the second for the first guide, the first for the second.
    const Case cases[] = {
        {hub.GetWXPayQualyWindow(), L"开始自助申请", 1, 34700, 21,
         L"公众平台的APPID,微信支付的商户号,微信支付API证书,微信支付API秘钥,请妥善保存,稍后在<Brisq支付>"
         L"系统中会使用到."},
        {hub.GetALPayQualyWindow(), L"开始自助申请", 0, 34800, 22,
         L"恭喜您,您已完成所有支付宝支付资质申请工作.支付宝应用APPID,支付宝公钥,请妥善保存,稍后会在<"
         L"Brisq支付>"
         L"系统中配置使用"},
    };
    for (const Case& c : cases) {
        CQualyGuideWindow& guide = *c.guide;
        EXPECT_EQ(guide.GetStepCount(), c.steps);
        UITestWhenShown(hub.GetWindow(), [&] {
            // The second round shows that a guide closed in the middle opens at the first step
            // again.
            for (int round = 0; round < 2; ++round) {
                UITestWhenShown(guide.GetWindow(), [&] {
                    // Every showing starts at the first step.
                    EXPECT_EQ(guide.GetCurrentStep(), 0);
                    EXPECT_EQ(StepText(guide, c.baseId),
                              L"请做好准备!开始跟随Brisq支付资质申请向导进行操作!");
                    Page(guide, L"上一页", 1);
                    EXPECT_EQ(guide.GetCurrentStep(), 0);
                    // Three clicks more than the guide has steps: with 21 steps, 24 clicks from
                    // step 0 must stop at index 20, and two clicks back then give 18.
                    Page(guide, L"下一页", c.steps + 3);
                    EXPECT_EQ(guide.GetCurrentStep(), c.steps - 1);
                    EXPECT_EQ(StepText(guide, c.baseId), c.last);
                    Page(guide, L"上一页", 2);
                    EXPECT_EQ(guide.GetCurrentStep(), c.steps - 3);
                    if (round == 0) {
                        Page(guide, L"重置 ", 1);
                        EXPECT_EQ(guide.GetCurrentStep(), 0);
                        // Leaves the guide at step 5 when it closes, so a remembered position
                        // would fail the next round's first check.
                        Page(guide, L"下一页", 5);
                    }
                    // The hub takes no click while its guide runs.
                    EXPECT_EQ(UITestClick(UITestFindControl(hub.GetWindow(), L"一键办理")), 0);
                    UITestCloseWindow(guide.GetWindow());
                });
                int seen = 0;
                for (int i = 0; i < hub.GetWindow()->GetControlCount(); ++i) {
                    CWindowsUI_UIControl* control = hub.GetWindow()->GetControlAt(i);
                    // The counter rises only on a matching caption, since && skips it otherwise.
                    // For index 1 the first match compares 0 and moves on, and the second is
                    // clicked.
                    if (UITestGetText(control) == c.button && seen++ == c.buttonIndex) {
                        EXPECT_EQ(UITestClick(control), 1);
                        break;
                    }
                }
            }
            UITestCloseWindow(hub.GetWindow());
        });
        EXPECT_EQ(hub.Show(), 1);
    }
}

TEST_F(QualyWindowsTest, HubOwnsTheServiceOrderWizardItIsGiven) {
    EXPECT_EQ(hub.Show(), 0);
    EXPECT_EQ(hub.GetServiceOrderWindow(), nullptr);
    int deleted = 0;
    auto* wizard = new CRecordingServiceOrderWindow(&deleted);
    // The hub owns the wizard from here on and deletes it, so the test never does.
    hub.SetServiceOrderWindow(wizard);
    EXPECT_EQ(hub.GetServiceOrderWindow(), nullptr); // not before Init
    ASSERT_EQ(hub.Init(&mainWindow), 1);
    EXPECT_EQ(hub.GetServiceOrderWindow(), wizard);
    EXPECT_EQ(wizard->owner, &hub);
    EXPECT_EQ(wizard->inits, 1);
    UITestWhenShown(hub.GetWindow(), [&] {
        EXPECT_EQ(UITestClick(UITestFindControl(hub.GetWindow(), L"一键办理")), 1);
        UITestCloseWindow(hub.GetWindow());
    });
    EXPECT_EQ(hub.Show(), 1);
    EXPECT_EQ(wizard->shows, 1);
    // Shown again: the same window, nothing reset.
    UITestWhenShown(hub.GetWindow(), [&] { UITestCloseWindow(hub.GetWindow()); });
    EXPECT_EQ(hub.Show(), 1);
    // Closing and reopening the hub keeps the wizard; only Uninit deletes it.
    EXPECT_EQ(deleted, 0);
    hub.Uninit();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(hub.Show(), 0);
    // The pointer is dropped together with the wizard, so nobody can fetch a deleted object from
    // the hub.
    EXPECT_EQ(hub.GetServiceOrderWindow(), nullptr);
    // A guide that was never initialised refuses to show, just as the hub does.
    CWXPayQualyWindow guide;
    EXPECT_EQ(guide.Show(), 0);
}

} // namespace
