/*
 * Drives the payment service window through its own controls and checks what it shows, stores and
 * logs. The fixture replaces the window's pause function, so that the worker's progress steps land
 * in a vector, while a recording log collects the service messages. A test seeds merchants,
 * registers its actions for the moment the window appears and then calls Show. After a start or
 * stop click it waits for the worker before it compares steps, settings and log, because the
 * worker fills them while the test body goes on.
 */
#include "console/ServiceLog.h"
#include "console/TessmorServiceWindow.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "tests/console/ServiceTestWorld.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <mutex>
#include <utility>

namespace {

// The tests compare these texts whole with what the message boxes received, so punctuation, spaces
// and line breaks have to match the window's own strings exactly.
const wchar_t* const kNoMerchant = L"请选择要启动支付服务的商户!";
const wchar_t* const kNoPayChannel = L"该商户无可用的支付通道,请先对支付通道进行设置!";
const wchar_t* const kIntranet = L"注意:检测到您当前可能处于内网环境!\n 这可能会导致手机无法打开支付地址!\n "
                                 L"实际上线使用请部署至公网运行环境. \n 如您需要帮助请与我们技术支持联系!";
const wchar_t* const kStopQuestion = L"支付服务正在运行,您确定要停止支付服务吗?";

// The service log as the main window keeps it, from any thread.
class CRecordingServiceLog : public IServiceLog {
public:
    int AddServiceLog(const std::wstring& text) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back(text);
        return 1;
    }
    // Returns a copy made under the lock, so a caller can compare the lines even while a worker is
    // still adding one.
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_lines;
};

class TessmorServiceWindowTest : public CServiceWorldFixture {
protected:
    void SetUp() override {
        CServiceWorldFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function. Without this check the
        // window would be initialised on a half-built world.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1, window.Init(&mainWindow, &log));
        // Each progress step is noted with what it shows; the pause itself is skipped.
        window.SetSleepFunction([this](int ms) {
            EXPECT_EQ(CTessmorServiceWindow::kStepPauseMs, ms);
            // The hook runs on the worker, so reading the label and the progress bar is handed to
            // the UI thread, which is also where steps grows.
            UIInvoke([this] {
                steps.emplace_back(window.GetStepLabel()->GetText(), window.GetProgress()->GetPos());
            });
        });
    }
    void TearDown() override {
        // The window goes first, because it works with the services that the base fixture takes
        // down.
        window.Uninit();
        CServiceWorldFixture::TearDown();
    }

    // Runs the steps inside the shown window, then closes it.
    void WithWindowShown(std::function<void()> steps) {
        // The callback has to be registered before Show, or it would miss the window's appearance.
        // Inside this helper, steps is the parameter and hides the fixture's vector of the same
        // name.
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            // A failed ASSERT in the passed steps leaves that lambda alone, so the window is still
            // closed and Show can return.
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(1, window.Show());
    }
    void WaitForWorker() {
        // This ASSERT returns from the helper and not from the test: after a timeout the caller
        // carries on, with the test already marked as failed.
        ASSERT_EQ(1, UIWaitUntil([&] { return window.IsWorkerRunning() == 0; }, 30000));
    }
    // Calls the click handler directly, which reaches it even when the button itself takes no
    // clicks, as is the case while the service runs.
    void ClickStart() { CTessmorServiceWindow::OnStartClick(window.GetStartButton(), &window); }

    // Declared before the window, which holds a pointer to it, so it is destroyed after the
    // window.
    CRecordingServiceLog log;
    CTessmorServiceWindow window;
    // Label text and progress position at each pause, in order. A test that runs a second
    // operation has to clear it in between.
    std::vector<std::pair<std::wstring, int>> steps;
};

TEST_F(TessmorServiceWindowTest, StartIsRefusedWithoutMerchantOrEnabledChannel) {
    // The two seeds differ in the channel argument, -1 against 0, yet the window must refuse both
    // with the same message.
    SeedServedMerchant(L"无通道", -1);
    SeedServedMerchant(L"已关闭", 0);
    WithWindowShown([&] {
        struct Case {
            const wchar_t* merchant; // null: no selection
            const wchar_t* message;
        };
        // The case without a selection has to stay first: a pick remains in the combo box, so
        // later cases would otherwise inherit one.
        const Case cases[] = {
            {nullptr, kNoMerchant},
            {L"无通道", kNoPayChannel},
            {L"已关闭", kNoPayChannel},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.merchant ? WideToUtf8(c.merchant) : "none");
            if (c.merchant != nullptr) {
                ASSERT_EQ(1, UITestPickItem(window.GetMerchantCombo(), c.merchant));
            }
            // The last two cases expect the same text. Without clearing, a click that showed
            // nothing would pass on the box left by the case before.
            services.messageBoxes.Clear();
            EXPECT_EQ(1, UITestClick(window.GetStartButton()));
            EXPECT_EQ(c.message, services.messageBoxes.LastText());
            EXPECT_EQ(0, window.IsWorkerRunning());
        }
        EXPECT_GE(Requests(21), 3) << "the channels are loaded from the cloud";
    });
    // A refusal has to come before anything lasting happens: no program in the folder, and the
    // stored switch still at 0.
    EXPECT_TRUE(ProgramsIn(programFolder).empty());
    EXPECT_EQ(0, config.GetTessmorServiceOpenClose());
}

TEST_F(TessmorServiceWindowTest, StartClickWhileTheServiceRunsNormallyDoesNothing) {
    SeedServedMerchant(L"甲");
    config.SetTessmorServiceOpenClose(1);
    // Fields parted by bars: running flag 1, account 10001, session S1, mobile 138, an empty
    // field, merchant M1 and the start time. The start test below checks the same layout from the
    // writing side.
    config.SetTessmorServiceStatus(L"1|10001|S1|138||M1|2026-01-02 03:04:05");
    // Restoring comes before the window is shown, so that the window finds a running service and
    // fills its state and time fields from it.
    service.RestoreServiceState();
    WithWindowShown([&] {
        EXPECT_EQ(L"服务已经开启(正常)", window.GetStateEdit()->GetText());
        EXPECT_EQ(L"2026-01-02 03:04:05", window.GetTimeEdit()->GetText());
        ClickStart();
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
        EXPECT_EQ(0, window.IsWorkerRunning());
    });
}

TEST_F(TessmorServiceWindowTest, StartAndStopRunTheirStepsStoreTheRunStateAndLog) {
    const std::wstring merchantID = SeedServedMerchant(L"甲");
    WithWindowShown([&] {
        EXPECT_EQ(L"服务已经停止", window.GetStateEdit()->GetText());
        EXPECT_EQ(L"00-00-00 00:00:00", window.GetTimeEdit()->GetText());
        ASSERT_EQ(1, UITestPickItem(window.GetMerchantCombo(), L"甲"));
        ASSERT_EQ(1, UITestClick(window.GetStartButton()));
        WaitForWorker();
        // Compares order and count as well as texts, so an added, dropped or swapped step fails
        // the test. The pairs are those seen at the pauses.
        EXPECT_EQ((std::vector<std::pair<std::wstring, int>>{{L"准备启动支付服务", 20},
                                                             {L"开始初始化支付服务", 40},
                                                             {L"初始化支付服务成功", 60},
                                                             {L"开始启动支付服务", 80},
                                                             {L"保存支付服务状态", 90},
                                                             {L"启动支付服务成功", 100}}),
                  steps);
        EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << WideToUtf8(services.messageBoxes.LastText());
        EXPECT_EQ(1u, ProgramsIn(programFolder).size());
        EXPECT_EQ(1, config.GetTessmorServiceOpenClose());
        const SYSTEMTIME started = service.GetServiceStartTime();
        // The expected text is built from the service's own start time with padded parts, so month
        // 1 gives "01" and the comparison does not depend on the clock.
        const std::wstring startText =
            FormatText(64, L"%d-%02d-%02d %02d:%02d:%02d", started.wYear, started.wMonth, started.wDay,
                       started.wHour, started.wMinute, started.wSecond);
        EXPECT_EQ(L"1|" + std::to_wstring(user.GetUserAccountID()) + L"|" + user.GetUserSessionID() + L"|" +
                      user.GetUserMobile() + L"||" + merchantID + L"|" + startText,
                  config.GetTessmorServiceStatus());
        EXPECT_EQ(std::vector<std::wstring>{L"<甲>启动支付服务成功!"}, log.Lines());
        // The started merchant stays chosen and cannot be changed; the stop button stands in place.
        EXPECT_EQ(L"甲", window.GetMerchantCombo()->GetText());
        EXPECT_EQ(0, UITestPickItem(window.GetMerchantCombo(), L"甲"));
        EXPECT_EQ(L"服务已经开启(正常)", window.GetStateEdit()->GetText());
        EXPECT_EQ(startText, window.GetTimeEdit()->GetText());
        EXPECT_EQ(0, UITestClick(window.GetStartButton()));

        // The stop is checked as a list of its own, beginning at 20 again, so the six steps of the
        // start must go first.
        steps.clear();
        // The answer has to be queued before the click, because the question comes up as a result
        // of it.
        services.messageBoxes.Expect(kStopQuestion, IDYES);
        ASSERT_EQ(1, UITestClick(window.GetStopButton()));
        WaitForWorker();
        EXPECT_EQ((std::vector<std::pair<std::wstring, int>>{{L"准备停止支付服务", 20},
                                                             {L"开始终止支付服务", 40},
                                                             {L"停止终止服务成功", 60},
                                                             {L"开始释放支付服务", 80},
                                                             {L"保存支付服务状态", 90},
                                                             {L"停止支付服务成功", 100}}),
                  steps);
        EXPECT_TRUE(ProgramsIn(programFolder).empty());
        EXPECT_EQ(0, config.GetTessmorServiceOpenClose());
        // A stopped service is stored as the word NULL and not as an empty text.
        EXPECT_EQ(L"NULL", config.GetTessmorServiceStatus());
        EXPECT_EQ((std::vector<std::wstring>{L"<甲>启动支付服务成功!", L"<甲>停止支付服务成功!"}),
                  log.Lines());
        EXPECT_EQ(-1, window.GetMerchantCombo()->GetSelection());
        EXPECT_EQ(L"服务已经停止", window.GetStateEdit()->GetText());
        EXPECT_EQ(1, UITestPickItem(window.GetMerchantCombo(), L"甲")) << "the merchant can be chosen again";
        EXPECT_EQ(0, UITestClick(window.GetStopButton()));
    });
}

// A start goes on after its window has closed; the merchant it starts, deleted in the merchant
// window meanwhile, is started and logged as it was chosen.
TEST_F(TessmorServiceWindowTest, StartOutlivesItsWindowAndItsMerchant) {
    const std::wstring merchantID = SeedServedMerchant(L"甲");
    int deleted = 0; // the worker's own
    // Replaces the fixture's hook, so no steps are noted in this test. The first pause does the
    // damage, and later pauses of the same start return at once.
    window.SetSleepFunction([&](int) {
        if (deleted)
            return;
        deleted = 1;
        UIInvoke([&] {
            UITestCloseWindow(window.GetWindow());
            CMerchantInfo* merchant = nullptr;
            std::wstring error;
            ASSERT_EQ(1, manage.FindMerchant(merchantID, merchant));
            EXPECT_EQ(1, manage.DeleteMerchant(merchant, error)) << WideToUtf8(error);
        });
    });
    // WithWindowShown does not fit here, since it would close the window itself; the closing has
    // to come from the worker's first pause.
    UITestWhenShown(window.GetWindow(), [&] {
        ASSERT_EQ(1, UITestPickItem(window.GetMerchantCombo(), L"甲"));
        ASSERT_EQ(1, UITestClick(window.GetStartButton()));
    });
    EXPECT_EQ(1, window.Show());
    // The hook refers to locals of this test, so the worker must have ended before the test
    // returns.
    WaitForWorker();
    EXPECT_EQ(1, deleted);
    EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << WideToUtf8(services.messageBoxes.LastText());
    EXPECT_EQ(std::vector<std::wstring>{L"<甲>启动支付服务成功!"}, log.Lines());
    // The bars on both sides make this a match of the whole merchant field, which follows the
    // empty one, and not of a part of some longer value.
    EXPECT_NE(std::wstring::npos, config.GetTessmorServiceStatus().find(L"||" + merchantID + L"|"));
}

TEST_F(TessmorServiceWindowTest, IntranetWarningComesOnceAndAFailedStartChangesNoSetting) {
    SeedServedMerchant(L"甲");
    // An address from a private range, which is what brings up the intranet warning.
    config.SetTessmorServiceIP(L"192.168.1.5");
    // A port no service can have: the start fails at once, after the warning.
    config.SetTessmorServicePort(0);
    WithWindowShown([&] {
        // Two starts give three boxes: the warning and the error for the first click, then the
        // error alone for the second.
        for (int click = 0; click < 2; ++click) {
            // A start that failed leaves no merchant chosen.
            ASSERT_EQ(1, UITestPickItem(window.GetMerchantCombo(), L"甲"));
            ASSERT_EQ(1, UITestClick(window.GetStartButton()));
            WaitForWorker();
        }
        std::vector<std::wstring> texts;
        for (const auto& shown : services.messageBoxes.GetShown())
            texts.push_back(shown.text);
        EXPECT_EQ((std::vector<std::wstring>{kIntranet, L"初始化支付服务失败!\n支付服务地址或端口设置错误!",
                                             L"初始化支付服务失败!\n支付服务地址或端口设置错误!"}),
                  texts);
        EXPECT_EQ(L"服务已经停止", window.GetStateEdit()->GetText());
        EXPECT_EQ(-1, window.GetMerchantCombo()->GetSelection());
    });
    EXPECT_EQ(0, config.GetTessmorServiceOpenClose());
    // A failed start is told in a message box and leaves no line in the service log.
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
