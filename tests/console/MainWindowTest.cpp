/*
 * Runs the console's main window against a test world with controlled message boxes, tray, shell
 * and clock, and checks its menu, lock, exit, service guard, trade pages and wizard. The fixture
 * builds and initialises a window for each test, records the programs it would start, skips its
 * pauses, and takes it down before the world beneath it. Where a call opens a window and runs its
 * loop, a hook is armed first; it checks and closes the window from inside, and only then does the
 * call return. Status reports come from separate threads while the user-interface thread keeps
 * serving, so results that arrive as posted messages are read only after a short wait.
 */
#include "console/BaseInfoPage.h"
#include "console/LockWindow.h"
#include "console/MainWindow.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TessmorServiceWindow.h"
#include "console/TradeInfoPage.h"
#include "database/DataBaseCtrl.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfoManage.h"
#include "standin/StandinTrialData.h"
#include "tests/console/ServiceTestWorld.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/PopMenuCtrl.h"
#include "ui/TaskBarCtrl.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindow.h"
#include "windows/merchant/PayChannelWindow.h"
#include "windows/merchant/PaymentWindow.h"
#include "windows/merchant/ProductWindow.h"
#include "windows/settings/AboutWindow.h"
#include "windows/settings/DocumentWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/WizardWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

const wchar_t* const kRestarting = L"支付服务运行错误,正在尝试恢复";
const wchar_t* const kRestarted = L"支付服务重启成功!";
const wchar_t* const kRestartFailed = L"支付服务重启失败!稍后将重新尝试恢复!";
const wchar_t* const kWelcome = L"您好!欢迎使用Brisq支付系统!";
const wchar_t* const kExitQuestion =
    L"当前支付服务正在运行!\n退出控制台后将无法继续监控服务运行情况.\n您确定要退出吗?";
const wchar_t* const kNoLockPassword =
    L"因系统锁定密码未设置,现在无法进行锁定!\n请在系统设置中设置锁定密码后重试!";

// The main window in the payment-service world, built as the application object builds it, with
// the pauses of its guard and exit sequence skipped (or given to the test).
class MainWindowTest : public CServiceWorldFixture {
protected:
    void SetUp() override {
        CServiceWorldFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // window would be built in a half-made world.
        if (HasFatalFailure())
            return;
        main = std::make_unique<CMainWindow>();
        // The shared object table must name the window under test before Init runs. TearDown
        // points it back at the fixture's own mainWindow.
        objects.m_pMainWindow = main.get();
        ASSERT_EQ(1, main->Init());
        // The function looks at pause on each call, so a test can assign it after SetUp. While it
        // is empty every pause returns at once. The guard calls it from a reporting thread, so an
        // assigned function must cope with threads other than the user-interface one.
        main->SetSleepFunction([this](int ms) {
            if (pause)
                pause(ms);
        });
        // Launches are recorded instead of carried out, and 1 is returned to the window as the
        // result. The tests read the record in started.
        main->SetProgramStarter([this](const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& folder) {
            started.push_back({program, arguments, folder});
            return 1;
        });
    }
    // Runs after every test, including those that already called Exit or Uninit themselves and
    // those whose SetUp stopped before main existed, hence the null check. The window goes first,
    // because it uses the objects that the base TearDown takes away.
    void TearDown() override {
        if (main)
            main->Uninit();
        main.reset();
        objects.m_pMainWindow = &mainWindow;
        CServiceWorldFixture::TearDown();
    }

    // What the window does when it is shown (its loop is not needed for it).
    void Start() { CMainWindow::OnShow(main->GetWindow(), main.get()); }
    // The service started for a merchant by the controller itself.
    void StartServiceFor(const std::wstring& merchantID) {
        // A failed ASSERT here ends this helper only, not the calling test, and the message shows
        // the controller's own error text.
        std::wstring certificate, error;
        ASSERT_EQ(1, service.InitService(user.GetUserAccountID(), user.GetUserSessionID(),
                                         user.GetUserMobile(), L"NULL", certificate, error))
            << WideToUtf8(error);
        ASSERT_EQ(1, service.StartMerchantService(merchantID, error)) << WideToUtf8(error);
    }
    // The controller's state as a stored run state restores it.
    void RestoreState(int state) {
        config.SetTessmorServiceOpenClose(1);
        // The stored status is one text with fields parted by bars: the state first, then the
        // account, with the merchant sixth and the start time last. State 1 gives
        // "1|10001|S1|138||M1|2026-01-02 03:04:05". It must be written before RestoreServiceState,
        // which reads it.
        config.SetTessmorServiceStatus(std::to_wstring(state) + L"|10001|S1|138||M1|2026-01-02 03:04:05");
        service.RestoreServiceState();
    }
    // Status reports of the controller, delivered on a thread of their own as the status thread does;
    // the user-interface thread keeps serving meanwhile.
    void Report(const std::vector<int>& states, const std::wstring& merchantID) {
        // Joining straight away would stop the user-interface thread, and a report that restarts
        // the service can need that thread, for instance for a message box. The flag lets the wait
        // keep serving until the last report has returned; the join afterwards is then short. The
        // limit of 60000 ms leaves room for a whole restart.
        std::atomic<int> done{0};
        std::thread reporter([&] {
            for (int state : states)
                CMainWindow::OnServiceStatus(1, state, user.GetUserAccountID(), merchantID, {}, {},
                                             main.get());
            done = 1;
        });
        EXPECT_EQ(1, UIWaitUntil([&] { return done.load() == 1; }, 60000));
        reporter.join();
    }
    // The service log after the posted lines have arrived.
    std::vector<std::wstring> Log() {
        // The condition never holds, so this serves the message queue for the full 20 ms and lets
        // queued log lines arrive. The result says nothing and is ignored.
        UIWaitUntil([] { return false; }, 20);
        return main->GetServiceLog();
    }
    // Searches the entries of each menu for the id stored as the action's data. Separators are
    // skipped because data that was never set reads as 0. The result is null when no item carries
    // the id, so callers that trigger it at once must pass an id that stands in the menu.
    QAction* MenuAction(int id) {
        for (QAction* menu : main->GetMenu()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                if (!item->isSeparator() && item->data().toInt() == id)
                    return item;
            }
        }
        return nullptr;
    }
    // Counts the controller's recorded waits of exactly 10000, which the guard test takes as one
    // for each launch. The count covers the whole test, including a first start, so callers
    // compare the values before and after a step.
    int Launches() {
        int count = 0;
        for (int wait : ControllerWaits())
            count += wait == 10000 ? 1 : 0;
        return count;
    }

    // The news page gets a browser that goes nowhere.
    CFakeBrowserScope browsers;
    // Empty before SetUp and after TearDown. The functions handed to the window capture this
    // fixture, so the window must not outlive it; being declared after browsers, it would also be
    // destroyed before that scope ends.
    std::unique_ptr<CMainWindow> main;
    // Called with the length in milliseconds of each pause the window asks for; empty means no
    // waiting.
    std::function<void(int)> pause;
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        std::string folder;
    };
    // One entry for each launch, in order. The first argument repeats the program path, and the
    // real arguments follow it.
    std::vector<Started> started;
};

// The ids are written as plain numbers and not as the window's constants, so a renumbered command
// makes the lookup return null and fails here. An item added to a menu is covered only when it
// gets a row of its own.
TEST_F(MainWindowTest, MenuBarCarriesEveryItemInItsMenu) {
    struct Item {
        const wchar_t* menu;
        const wchar_t* text;
        int id;
    };
    const Item items[] = {
        {L"系统", L"新手设置向导", 32801},
        {L"系统", L"账户管理", 32825},
        {L"系统", L"系统配置", 32805},
        {L"系统", L"支付服务", 32812},
        {L"系统", L"锁定系统", 32818},
        {L"系统", L"退出", 32804},
        {L"商户", L"商户管理", 32807},
        {L"商户", L"支付通道", 32808},
        {L"产品", L"产品管理", 32810},
        {L"产品", L"交易联动", 32813},
        {L"产品", L"促销优惠", 32821},
        {L"产品", L"支付入口", 32833},
        {L"资金", L"交易分润", 32829},
        {L"资金", L"余额转账", 32831},
        {L"资金", L"资金归集", 32830},
        {L"记录", L"交易记录查询", 32814},
        {L"记录", L"交易图表统计", 32816},
        {L"记录", L"交易对账清单", 32828},
        {L"记录", L"转账记录查询", 32832},
        {L"服务", L"开通Brisq支付", 32826},
        {L"帮助", L"为什么选择Brisq支付", 32820},
        {L"帮助", L"接口文档", 32817},
        {L"帮助", L"意见建议", 32815},
        {L"帮助", L"检查更新", 32823},
        {L"帮助", L"关于我们", 32806},
    };
    std::vector<std::wstring> menus;
    for (QAction* menu : main->GetMenu()->actions())
        menus.push_back(menu->text().toStdWString());
    // The menus are compared as one ordered list, so an added, missing or moved menu fails, while
    // the items below are looked up one at a time.
    EXPECT_EQ((std::vector<std::wstring>{L"系统", L"商户", L"产品", L"资金", L"记录", L"服务", L"帮助"}),
              menus);
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        QAction* action = MenuAction(item.id);
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(item.text, action->text().toStdWString());
        // An action's parent is the menu that owns it, which tells whether the item sits in the
        // right menu and not just somewhere in the bar. The cast gives null for any other kind of
        // parent.
        auto* menu = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(item.menu, menu->title().toStdWString());
    }
    EXPECT_EQ(std::wstring(L"Brisq支付系统控制台(V") + env.m_ProductVersion + L")",
              main->GetWindow()->GetState().caption);
}

// One label carries all nine names, so only its font and spaces put a name under its button. Each
// name takes four characters and two spaces, a stride of six. For i = 2 the first 12 characters
// are measured to find where the third name starts, and characters 12 to 15 give its width. A name
// of another length would shift the ones after it.
TEST_F(MainWindowTest, EachNameOfTheBarStandsUnderItsButton) {
    const std::wstring names =
        L"系统设置  服务状态  商户管理  支付通道  产品管理  联动配置  交易记录  交易统计  需求建议";
    auto* caption = UITestFind<CWindowsUI_Label>(main->GetWindow(), names);
    ASSERT_NE(nullptr, caption);
    const QFontMetricsF metrics(caption->GetHwnd()->font());
    const int left = caption->GetHwnd()->geometry().left();
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // The nine buttons of the bar have consecutive ids, from 5003 to 5011, in the order of the
        // names.
        auto* button = UITestFind<CWindowsUI_Button>(main->GetWindow(), 5003 + i);
        ASSERT_NE(nullptr, button);
        const QRect place = button->GetHwnd()->geometry();
        const qreal start =
            left + metrics.horizontalAdvance(QString::fromStdWString(names.substr(0, size_t(i) * 6)));
        const qreal width =
            metrics.horizontalAdvance(QString::fromStdWString(names.substr(size_t(i) * 6, 4)));
        // The start may be off by 2 pixels and the end may pass the button's right edge by 6,
        // which leaves room for rounding and small font differences.
        EXPECT_NEAR(place.left(), start, 2.0);
        EXPECT_LE(start + width, place.right() + 6.0) << "the name ends under its button";
    }
}

TEST_F(MainWindowTest, CommandsOpenTheirWindowOrGiveTheirMessage) {
    Start();
    CTessmorServiceWindow* serviceWindow = main->GetServiceWindow();
    ASSERT_NE(nullptr, serviceWindow);
    // The menu item and the second button of the bar show the payment-service window.
    int shown = 0;
    // Arms a hook for one showing, so it is called again before each command. Without the hook the
    // command would not return, because the window's loop runs until the window is closed.
    auto expectServiceWindow = [&] {
        UITestWhenShown(serviceWindow->GetWindow(), [&] {
            ++shown;
            UITestCloseWindow(serviceWindow->GetWindow());
        });
    };
    expectServiceWindow();
    MenuAction(CMainWindow::Command_TessmorService)->trigger();
    EXPECT_EQ(1, shown);
    expectServiceWindow();
    main->GetWindow()->SetVisible(1);
    // 5001 + 3 is 5004, the second button of a bar that begins at 5003.
    ASSERT_EQ(1, UITestClick(UITestFind<CWindowsUI_Button>(main->GetWindow(), 5001 + 3)));
    EXPECT_EQ(2, shown);

    services.messageBoxes.Clear();
    MenuAction(CMainWindow::Command_FundCollect)->trigger();
    EXPECT_EQ(L"即将开放,敬请期待!", services.messageBoxes.LastText());
    EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), services.messageBoxes.GetShown().back().type);

    // The answer has to be queued before the trigger, since the question is asked inside it. With
    // No the offer stays the last message box, so its text can be read afterwards.
    services.messageBoxes.QueueAnswer(IDNO);
    MenuAction(CMainWindow::Command_OpenService)->trigger();
    const std::wstring offer = services.messageBoxes.LastText();
    EXPECT_EQ(0u, offer.find(L"通过Brisq专家服务,您只需提交企业基本信息\n")) << WideToUtf8(offer);
    EXPECT_NE(std::wstring::npos, offer.find(L"您也可以致电400-800-6688通过人工方式开通.\n"));
    EXPECT_EQ(UINT(MB_YESNO), services.messageBoxes.GetShown().back().type);

    // "检查更新" starts the updater of the program folder with its argument and says nothing. An
    // unknown id does nothing.
    const size_t boxes = services.messageBoxes.GetShown().size();
    // The number of boxes was taken just before, so one comparison after both steps shows that
    // neither the updater nor the unknown id said anything. The window must also stay active:
    // starting the updater does not end the console.
    MenuAction(CMainWindow::Command_Update)->trigger();
    // No menu item carries 40000, so the command goes to the window as a message.
    UISendMessage(main->GetHwnd(), WM_COMMAND, 40000, 0);
    EXPECT_EQ(boxes, services.messageBoxes.GetShown().size());
    EXPECT_EQ(1, main->IsActive());
    ASSERT_EQ(1u, started.size());
    // The program path ends with its separator, which is why the file name is appended directly.
    // The same folder is expected as the working folder of the launch.
    const std::string folder = WideToUtf8(env.GetProgramPath());
    EXPECT_EQ(folder + "BrisqPayUpdate.exe", started[0].program);
    EXPECT_EQ((std::vector<std::string>{started[0].program, "BrisqPay"}), started[0].arguments);
    EXPECT_EQ(folder, started[0].folder);

    // The pop-up menu of the icon takes its own ids first: "访问官网" opens the configured site.
    UISendMessage(main->GetHwnd(), WM_COMMAND, CMainWindow::PopMenu_Website, 0);
    ASSERT_EQ(1u, services.shell.GetOpened().size());
    EXPECT_EQ(L"https://www.brisqpay.com/", services.shell.GetOpened()[0]);
}

TEST_F(MainWindowTest, LockRefusesWithoutPasswordAndTheRightPasswordUnlocks) {
    Start();
    main->GetWindow()->SetVisible(1);
    // Without a password nobody could unlock the console again, so the command gives its message
    // and leaves the window visible and unlocked.
    MenuAction(CMainWindow::Command_Lock)->trigger();
    EXPECT_EQ(kNoLockPassword, services.messageBoxes.LastText());
    EXPECT_EQ(0, main->IsLocked());
    EXPECT_EQ(1, main->GetWindow()->GetState().visible);

    ASSERT_EQ(1, config.SetTessmorLockPassword(L"Lock2024"));
    CLockWindow* lockWindow = main->GetLockWindow();
    ASSERT_NE(nullptr, lockWindow);
    int sawLocked = 0;
    // Lock runs the lock window's loop and returns only after the unlock, so the locked state can
    // be seen only from this hook. If the hook never ran, sawLocked would stay 0 and the check
    // after Lock would fail.
    UITestWhenShown(lockWindow->GetWindow(), [&] {
        // Both halves are needed: the console counts as locked and its main window is hidden.
        sawLocked = main->IsLocked() == 1 && main->GetWindow()->GetState().visible == 0;
        // While locked, the icon's double click brings the lock window, not the main window.
        CMainWindow::OnTrayDoubleClick(main->GetTrayIcon(), main->GetHwnd(), L"ServiceStop", main.get());
        EXPECT_EQ(0, main->GetWindow()->GetState().visible);
        ASSERT_EQ(1, UITestType(UITestFind<CWindowsUI_TextEdit>(lockWindow->GetWindow(), 5205), L"Lock2024"));
        ASSERT_EQ(1, UITestClick(UITestFind<CWindowsUI_Button>(lockWindow->GetWindow(), L"解锁")));
    });
    EXPECT_EQ(1, main->Lock());
    EXPECT_EQ(1, sawLocked);
    EXPECT_EQ(0, main->IsLocked());
    EXPECT_EQ(1, main->GetWindow()->GetState().visible);
}

// Runs five rounds: states 0, 2 and 3 with Yes alone, and state 1 with No and with Yes. Only state
// 1 asks, and only its No keeps the window active; the other states exit at once, so a No would
// have nothing to answer.
TEST_F(MainWindowTest, ExitAsksOnlyWhileTheServiceRunsNormally) {
    // SetUp has already initialised the window, and each round needs the state restored before
    // Init, so the window is first taken back.
    main->Uninit();
    for (int state = 0; state <= 3; ++state) {
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::to_string(state) + "/" + std::to_string(answer));
            if (state != 1 && answer == IDNO)
                continue;
            RestoreState(state);
            ASSERT_EQ(1, main->Init());
            Start();
            services.messageBoxes.Clear();
            // In the rounds that must not ask, this expectation goes unused, and the count of 0
            // shown boxes proves it.
            services.messageBoxes.Expect(kExitQuestion, answer);
            MenuAction(CMainWindow::Command_Exit)->trigger();
            EXPECT_EQ(state == 1 ? 1u : 0u, services.messageBoxes.GetShown().size());
            EXPECT_EQ(answer == IDNO ? 1 : 0, main->IsActive());
            main->Uninit();
        }
    }
    // Five more rounds of Init and Uninit have run by now. A callback left registered by any of
    // them would make this count rise above 0.
    EXPECT_EQ(0, GetApplicationObjects().m_pApplicationEnv->m_CallBackList->GetCount());
}

// State 1 is the one for which the exit command asks its question. The close box takes another way
// out, so no answer is prepared and no box may appear.
TEST_F(MainWindowTest, CloseBoxEndsTheLoopWithoutAskingEvenWhileTheServiceRuns) {
    RestoreState(1);
    // Armed before Show, which runs the main loop and comes back only when the window is closed.
    UITestWhenShown(main->GetWindow(), [&] { UITestCloseWindow(main->GetWindow()); });
    EXPECT_EQ(1, main->Show());
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
    EXPECT_EQ(1, main->Uninit());
    EXPECT_EQ(0, env.m_CallBackList->GetCount()) << "the clock went with the window";
    // The controller reports to nobody now.
    service.RestoreServiceState();
    EXPECT_EQ(0, service.GetStatusReportsRunning());
}

TEST_F(MainWindowTest, MainLoopRunsUntilExitAndTheTrayFollowsTheState) {
    // The icon shows the service's state from the start, and the exit removes it.
    int tick = 0;
    // These checks run inside the main loop, where the tray icon is present and the greeting is
    // still the only log line.
    UITestWhenShown(main->GetWindow(), [&] {
        ASSERT_EQ(1u, services.trays.size());
        EXPECT_EQ(1, services.trays[0]->IsShown());
        EXPECT_EQ(L"Brisq支付服务未启动", services.trays[0]->GetCalls().back().tip);
        EXPECT_EQ(std::vector<std::wstring>{kWelcome}, main->GetServiceLog());
        EXPECT_EQ(L"Brisq账户:" + user.GetUserNickname() + L"(" + user.GetUserMobile() + L")",
                  main->GetStatusUserText());
        // Moves the test's clock on by one second, so the timer started before Show fires once and
        // fills the time text. The result is kept in tick and checked after the loop.
        services.clock.Advance(1000);
        tick = !main->GetStatusTimeText().empty();
        // The icon's pop-up item "系统退出" ends the loop.
        UISendMessage(main->GetHwnd(), WM_COMMAND, CMainWindow::PopMenu_Exit, 0);
    });
    // The timer must run before Show is called, because the hook that advances the clock works
    // inside Show.
    env.StartTimer(main->GetHwnd());
    EXPECT_EQ(1, main->Show());
    EXPECT_EQ(1, tick);
    EXPECT_EQ(0, main->IsActive());
    EXPECT_EQ(0, services.trays[0]->IsShown());
    const std::wstring before = main->GetStatusTimeText();
    // Three more timer periods pass after the exit. A timer still running would write a new time,
    // and the text would differ from the one kept above.
    services.clock.Advance(3000);
    EXPECT_EQ(before, main->GetStatusTimeText()) << "the clock stops with the exit";
}

// The three cases differ in one point each from a restart: an error run broken by a normal report,
// a full run with the guard off, and a full run with it on. Only the last adds lines to the log
// and a launch. The later check shows that two errors leave the count at 20, so each error adds 10
// and the third leads to the restart, after which the count is 0 again.
TEST_F(MainWindowTest, GuardRestartsOnceAfterThreeErrorsWhenOn) {
    const std::wstring merchantID = SeedServedMerchant(L"甲");
    StartServiceFor(merchantID);
    Start();
    struct Case {
        std::vector<int> states;
        int guard;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {{3, 3, 1}, 1, {}},
        {{3, 3, 3}, 0, {}},
        {{3, 3, 3}, 1, {kRestarting, kRestarted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guard);
        ASSERT_EQ(1, config.SetTessmorServiceGuard(c.guard));
        // Launches and log lines pile up over the cases, so each case is measured against the
        // values from before its reports. Cutting off the first lines by number works because the
        // log stays far below the thirty lines at which old ones are dropped: it holds the
        // greeting and at most two more.
        const int launches = Launches();
        const size_t logged = Log().size();
        Report(c.states, merchantID);
        const std::vector<std::wstring> log = Log();
        EXPECT_EQ(c.lines, std::vector<std::wstring>(log.begin() + long(logged), log.end()));
        EXPECT_EQ(c.lines.empty() ? 0 : 1, Launches() - launches) << "one restart at most";
        EXPECT_EQ(0u, main->GetGuardErrorCount());
    }
    // Exactly one program means that the restart ended the old one before it started the new one.
    EXPECT_EQ(1u, ProgramsIn(programFolder).size());
    EXPECT_EQ(1, service.GetServiceState());
    EXPECT_EQ(merchantID, service.GetServiceMerchantID());

    // Two errors, then a report for a service this console did not start: no restart.
    Report({3, 3}, merchantID);
    EXPECT_EQ(20u, main->GetGuardErrorCount());
    std::atomic<int> done{0};
    // The first argument 0 marks the service as not this console's own. The state is an error
    // again, so if it were counted the 20 would reach three errors and start a restart. The count
    // must neither grow nor be cleared.
    std::thread other([&] {
        CMainWindow::OnServiceStatus(0, 3, 0, L"", {}, {}, main.get());
        done = 1;
    });
    UIWaitUntil([&] { return done.load() == 1; }, 5000);
    other.join();
    EXPECT_EQ(20u, main->GetGuardErrorCount());
}

// Here the reports come from the controller's real status thread and not from the test. The
// service program itself is made to end, and the guard has to notice it and bring it back.
TEST_F(MainWindowTest, KilledServiceIsRestartedByTheGuard) {
    const std::wstring merchantID = SeedServedMerchant(L"甲");
    StartServiceFor(merchantID);
    Start();
    service.StartStatusThread();
    const std::vector<RunningProgram> before = ProgramsIn(programFolder);
    ASSERT_EQ(1u, before.size());
    WriteControl({"die=1"});
    ASSERT_TRUE(WaitUntil([&] { return ProgramsIn(programFolder).empty(); }));
    // The order to end stays in the control file. It is removed once the first program is gone, so
    // that the restarted program does not read it and end as well.
    std::filesystem::remove(programFolder / "BrisqPayService.control");
    auto has = [&](const std::wstring& line) {
        for (const std::wstring& logged : main->GetServiceLog())
            if (logged == line)
                return true;
        return false;
    };
    // Waits for either outcome, so a failed restart shows up at once in the log comparison below
    // and not as a timeout.
    ASSERT_EQ(1, UIWaitUntil([&] { return has(kRestarted) || has(kRestartFailed); }, 60000));
    service.StopStatusThread();
    const std::vector<std::wstring> log = Log();
    // Only the first three lines are compared, as the status thread may have caused later ones.
    // The minimum keeps the range inside a log with fewer than three lines; the comparison then
    // fails in the normal way.
    EXPECT_EQ((std::vector<std::wstring>{kWelcome, kRestarting, kRestarted}),
              std::vector<std::wstring>(log.begin(), log.begin() + std::min<long>(3, long(log.size()))));
    const std::vector<RunningProgram> after = ProgramsIn(programFolder);
    ASSERT_EQ(1u, after.size());
    // A new process id shows that the program was started again and is not the first one still
    // running.
    EXPECT_NE(before[0].pid, after[0].pid);
    EXPECT_EQ(1, service.IsServiceRunning());
    EXPECT_EQ(merchantID, service.GetServiceMerchantID());
}

// Forces the order in which a deadlock could arise. The guard stops inside its restart with the
// mutex held, the user-interface thread then enters Exit, and the guard goes on and needs that
// thread for its message box. Exit must therefore keep serving messages while it waits. A plain
// wait would hang both threads.
TEST_F(MainWindowTest, ExitWhileTheGuardHoldsTheMutexDoesNotDeadLock) {
    const std::wstring merchantID = SeedServedMerchant(L"甲");
    StartServiceFor(merchantID);
    Start();
    // The restarted service refuses the login, so the controller asks its message box from the
    // guard's thread while the guard holds the main mutex and the exit waits for it.
    WriteControl({"certificate=GOOD"});
    std::atomic<int> guardInside{0};
    std::atomic<int> exiting{0};
    pause = [&](int ms) {
        // Every pause of the window comes through this function, including those of the exit
        // sequence on the user-interface thread. Only the guard's own pause on the reporting
        // thread is held, since holding the other would stop the thread that has to make progress.
        if (ms == CMainWindow::kRestartLogoutPauseMs && !UIIsUIThread()) {
            guardInside = 1;
            WaitUntil([&] { return exiting.load() == 1; });
            // exiting is set just before Exit is called, so the extra 50 ms give Exit time to
            // reach the wait for the mutex.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    };
    std::atomic<int> done{0};
    std::thread reporter([&] {
        for (int i = 0; i < 3; ++i)
            CMainWindow::OnServiceStatus(1, 3, user.GetUserAccountID(), merchantID, {}, {}, main.get());
        done = 1;
    });
    // Exit may start only once the guard is inside. Otherwise Exit could take the mutex first and
    // the two would never meet.
    ASSERT_EQ(1, UIWaitUntil([&] { return guardInside.load() == 1; }, 30000));
    exiting = 1;
    EXPECT_EQ(1, main->Exit());
    EXPECT_EQ(1, UIWaitUntil([&] { return done.load() == 1; }, 10000));
    reporter.join();
    EXPECT_EQ(0, main->IsActive());
    EXPECT_EQ(1, UITestWaitForMessageBox(services.messageBoxes, L"初始化支付服务失败!即将进行关闭"));
    const std::vector<std::wstring> log = Log();
    // The whole log is compared. The restart ends with its failure line, and the exit adds nothing
    // after it.
    EXPECT_EQ((std::vector<std::wstring>{kWelcome, kRestarting, kRestartFailed}), log);

    // After the exit sequence a report does nothing, and none reaches the window from the controller.
    std::thread late(
        [&] { CMainWindow::OnServiceStatus(1, 3, user.GetUserAccountID(), merchantID, {}, {}, main.get()); });
    UIRunBlocking([&] { late.join(); });
    // One counted error would leave 10 here, so 0 shows that the report was dropped before it was
    // counted, and the unchanged log shows that it started no restart.
    EXPECT_EQ(0u, main->GetGuardErrorCount());
    EXPECT_EQ(log, Log());
}

TEST_F(MainWindowTest, ExitWhileAStartWorkerRunsDoesNotDeadLock) {
    SeedServedMerchant(L"甲");
    Start();
    CTessmorServiceWindow* serviceWindow = main->GetServiceWindow();
    ASSERT_NE(nullptr, serviceWindow);
    std::atomic<int> inWorker{0};
    // Each pause of the worker takes a real 5 ms and marks that the worker has been reached. The
    // function refers to a local variable of this test, so the worker must have ended before the
    // test does, which Exit and Uninit see to.
    serviceWindow->SetSleepFunction([&](int) {
        inWorker = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_EQ(1, main->FillMerchantList(nullptr, serviceWindow->GetMerchantCombo(), 1));
    // Selects the seeded merchant as the one to start. The selection must be made before the click
    // handler runs, because the start needs a merchant.
    ASSERT_EQ(1, serviceWindow->GetMerchantCombo()->SetSelection(0));
    CTessmorServiceWindow::OnStartClick(serviceWindow->GetStartButton(), serviceWindow);
    ASSERT_EQ(1, serviceWindow->IsWorkerRunning());
    // Waits until the worker is in the middle of its start, so that Exit meets a running worker
    // and not one that has yet to begin.
    ASSERT_EQ(1, UIWaitUntil([&] { return inWorker.load() == 1; }, 10000));
    EXPECT_EQ(1, main->Exit());
    EXPECT_EQ(1, main->Uninit());
    // The start ran to its end before the window went, and its state was kept.
    EXPECT_EQ(1u, ProgramsIn(programFolder).size());
    EXPECT_EQ(1, config.GetTessmorServiceOpenClose());
    EXPECT_EQ(1, service.IsServiceRunning());
}

// The main window's trade pages over a merchant's month of trades in the console's database.
class MainWindowPagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The ASSERTs in the inherited SetUp leave that function only, so this level has to check
        // again before it uses main.
        if (HasFatalFailure())
            return;
        merchantID = SeedServedMerchant(L"甲商户");
        // The merchant is seeded first and the list is loaded after it, so that the merchant
        // manager knows the new entry.
        ASSERT_EQ(1, manage.LoadMerchantList());
        // All three pages share one fixed time, so totals for the day and the month, and the
        // stamps of log lines, do not depend on the date of the run.
        const auto now = [](SYSTEMTIME& time) { time = Now(); };
        main->GetBaseInfoPage()->SetNowFunction(now);
        main->GetTradeInfoPage()->SetNowFunction(now);
        main->GetServiceInfoPage()->SetNowFunction(now);
    }

    // 17 December 2026, 16:05:09. The tests place trades on day 17 to count for both day and
    // month, and on an earlier day to count for the month alone. Fields not set here are 0.
    static SYSTEMTIME Now() {
        SYSTEMTIME time{};
        time.wYear = 2026;
        time.wMonth = 12;
        time.wDay = 17;
        time.wHour = 16;
        time.wMinute = 5;
        time.wSecond = 9;
        return time;
    }
    // Writes one paid trade of December 2026, with the total equal to the trade amount. The day is
    // padded to two digits, so day 3 begins at "2026-12-03 09:30:00". Only days that exist in that
    // month make sense.
    void Trade(const std::wstring& number, int day, double total) {
        StandinTradeRow row;
        row.merchantID = merchantID;
        row.tradeNo = number;
        row.tradeName = L"商品" + number;
        row.tradeAmount = total;
        row.totalAmount = total;
        row.payMethod = 1;
        row.beginTime = FormatText(32, L"2026-12-%02d 09:30:00", day);
        row.endTime = FormatText(32, L"2026-12-%02d 09:31:00", day);
        ASSERT_EQ(1, StandinWriteTradeRow(database.GetDataBaseCtrl(), row)) << WideToUtf8(number);
    }
    // The service as this console left it running for the merchant.
    void RestoreRunning() {
        // Unlike RestoreState, this uses the signed-in user's account and the seeded merchant, so
        // the pages can match the running service with stored trades.
        config.SetTessmorServiceOpenClose(1);
        config.SetTessmorServiceStatus(L"1|" + std::to_wstring(user.GetUserAccountID()) + L"|S1|138||" +
                                       merchantID + L"|2026-12-17 08:00:00");
        service.RestoreServiceState();
    }
    // One status report from the status thread, naming the trades; waits until the pages have
    // taken it on the user-interface thread.
    void ReportTrades(const std::wstring& merchant, const std::vector<std::wstring>& trades) {
        std::atomic<int> done{0};
        std::thread reporter([&] {
            CMainWindow::OnServiceStatus(1, 1, user.GetUserAccountID(), merchant, trades, {}, main.get());
            done = 1;
        });
        EXPECT_EQ(1, UIWaitUntil([&] { return done.load() == 1; }, 10000));
        reporter.join();
        // The flag says only that the call has returned. The page updates may still be queued, so
        // the thread serves messages for another 50 ms before a test reads the fields.
        UIWaitUntil([] { return false; }, 50);
    }
    // Gives the count and sum of the day, then the count and sum of the month, as shown with their
    // units: "1次", "10.00元", "2次", "40.50元".
    std::vector<std::wstring> Totals() {
        CBaseInfoPage* page = main->GetBaseInfoPage();
        return {UITestGetText(page->GetDayCountField()), UITestGetText(page->GetDaySumField()),
                UITestGetText(page->GetMonthCountField()), UITestGetText(page->GetMonthSumField())};
    }
    // Reads the list from top to bottom. The trade number stands in the column with index 2, so
    // moving the columns means changing this index.
    std::vector<std::wstring> ListedTrades() {
        std::vector<std::wstring> numbers;
        for (const auto& row : UITestGetRows(main->GetTradeInfoPage()->GetListView()))
            numbers.push_back(row.at(2));
        return numbers;
    }

    std::wstring merchantID;
};

TEST_F(MainWindowPagesTest, StatusReportRefreshesTheSummaryAndTheLatestTrades) {
    // T1 falls on the current day and T2 on the 3rd, so the day shows one trade of 10.00 and the
    // month two trades of 40.50. The list stays empty because it shows trades named by a report,
    // and the first report names none.
    Trade(L"T1", 17, 10.0);
    Trade(L"T2", 3, 30.5);
    RestoreRunning();
    Start();
    ReportTrades(merchantID, {});
    CBaseInfoPage* summary = main->GetBaseInfoPage();
    EXPECT_EQ(L"正在运行", UITestGetText(summary->GetStateField()));
    EXPECT_EQ(L"甲商户", UITestGetText(summary->GetMerchantField()));
    EXPECT_EQ(L"2026-12-17 08:00:00", UITestGetText(summary->GetStartTimeField()));
    EXPECT_EQ((std::vector<std::wstring>{L"1次", L"10.00元", L"2次", L"40.50元"}), Totals());
    EXPECT_TRUE(ListedTrades().empty());

    // Two new trades named by the next report: listed newest on top and counted once.
    Trade(L"T3", 17, 10.0);
    Trade(L"T4", 17, 10.0);
    // T1 was counted already, so only T3 and T4 add to the totals. The day goes from 1 to 3 trades
    // and from 10.00 to 30.00, and the month from 2 to 4 and from 40.50 to 60.50. The list turns
    // the order of the report round, with the last named trade on top.
    ReportTrades(merchantID, {L"T1", L"T3", L"T4"});
    EXPECT_EQ((std::vector<std::wstring>{L"T4", L"T3", L"T1"}), ListedTrades());
    EXPECT_EQ((std::vector<std::wstring>{L"3次", L"30.00元", L"4次", L"60.50元"}), Totals());

    // A report whose trades cannot be read says so in the service log, once.
    ReportTrades(L"M1' OR '1'='1", {L"T1"});
    // The quotes make this merchant number invalid, so no trades are read and the list is emptied.
    // The same failure is reported twice to show that a repeated one does not fill the log.
    ReportTrades(L"M1' OR '1'='1", {L"T1"});
    const std::vector<std::wstring> log = Log();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), std::wstring(L"最新交易读取失败!商户编号无效!")));
    EXPECT_TRUE(ListedTrades().empty());

    // Stopped: the summary says so.
    config.SetTessmorServiceStatus(L"0|0|||||");
    service.RestoreServiceState();
    // The helper still passes 1 as the reported state, so the summary has to follow the restored
    // state and the empty merchant. The day's count field then carries the word for stopped in
    // place of a number.
    ReportTrades(L"", {});
    EXPECT_EQ(L"停止运行", UITestGetText(summary->GetStateField()));
    EXPECT_EQ(L"已停止", UITestGetText(summary->GetDayCountField()));
}

// The service writes most trades ordered first and paid later: the report after the payment shows
// its amount, and so do the ones after it.
TEST_F(MainWindowPagesTest, ATradePaidAfterItWasCountedShowsItsAmountFromTheNextReportOn) {
    // The trade is stored as ordered but not yet paid: its total is left unset and its end time is
    // a 1970 placeholder. It therefore counts as one trade with a sum of 0.00.
    StandinTradeRow row;
    row.merchantID = merchantID;
    row.tradeNo = L"P1";
    row.tradeName = L"商品P1";
    row.tradeAmount = 12.5;
    row.status = 11;
    row.beginTime = L"2026-12-17 09:30:00";
    row.endTime = L"1970-01-01 00:00:00";
    ASSERT_EQ(1, StandinWriteTradeRow(database.GetDataBaseCtrl(), row));
    RestoreRunning();
    Start();
    ReportTrades(merchantID, {L"P1"});
    EXPECT_EQ((std::vector<std::wstring>{L"1次", L"0.00元", L"1次", L"0.00元"}), Totals());

    std::wstring name, sub;
    // Trades are stored in a table for each merchant and month, whose name comes back in two parts
    // that must be joined. The update goes straight to the database, as the service's own writing
    // would, so the page learns of it only from the next report.
    CTradeInfoTable_X::MakeTableName(merchantID, 2026, 12, name, sub);
    ASSERT_EQ(
        1, database.GetDataBaseCtrl()->Execute(L"Update " + name + sub +
                                                   L" Set TradeStatus=13, TotalAmount=12.50, "
                                                   L"TradeEndinTime='2026-12-17 09:40:00' Where TradeNo='P1'",
                                               nullptr));
    // The first round shows that the payment is picked up. The other three show that it is not
    // added again: the sum stays at 12.50 and does not grow to 25.00, and the count stays at 1.
    for (int report = 0; report < 4; ++report) {
        ReportTrades(merchantID, {L"P1"});
        EXPECT_EQ((std::vector<std::wstring>{L"1次", L"12.50元", L"1次", L"12.50元"}), Totals()) << report;
    }
}

TEST_F(MainWindowPagesTest, LogLinesFromAnyThreadReachTheServicePageWhichKeepsThirty) {
    Start(); // the greeting is the first line
    // The lines are added from a thread that is not the user-interface one. With the greeting they
    // make 31, one more than the page keeps, so the oldest has to go.
    std::thread writer([&] {
        for (int i = 1; i <= 30; ++i)
            main->AddServiceLog(L"第" + std::to_wstring(i) + L"行");
    });
    // Waits for the writer without joining directly on the user-interface thread, as its lines are
    // bound for that thread. The wait after it lets lines still queued reach the page.
    UIRunBlocking([&] { writer.join(); });
    UIWaitUntil([] { return false; }, 50);
    const std::wstring text = UITestGetText(main->GetServiceInfoPage()->GetTextArea());
    const std::wstring last = L"16:5:9# 第30行\r\n";
    EXPECT_EQ(0u, text.rfind(L"16:5:9# 第1行\r\n", 0)) << WideToUtf8(text);
    EXPECT_EQ(std::wstring::npos, text.find(L"欢迎")) << "the 31st line took the first away";
    // Each line ends with a line break, the last one too, so the number of breaks is the number of
    // lines.
    EXPECT_EQ(30, std::count(text.begin(), text.end(), L'\n'));
    // Guards the subtraction below: with a shorter text the unsigned result would wrap round and
    // substr would throw.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(last, text.substr(text.size() - last.size()));
    EXPECT_EQ(30u, main->GetServiceLog().size());
}

TEST_F(MainWindowPagesTest, StatusBarShowsTheAccountAndTheClock) {
    Start();
    CStatusBarPage* bar = main->GetStatusBarPage();
    EXPECT_EQ(L"Brisq账户:" + user.GetUserNickname() + L"(" + user.GetUserMobile() + L")",
              UITestGetText(bar->GetUserLabel()));
    SYSTEMTIME now = Now();
    // The hour is moved from 16 to 7, so the label can match only if it shows the time handed to
    // the timer and not the pages' fixed time. It also brings out the leading zero, which the
    // status bar writes and the service log does not.
    now.wHour = 7;
    CMainWindow::OnClockTimer(reinterpret_cast<uintptr_t>(&now), reinterpret_cast<uintptr_t>(main.get()));
    EXPECT_EQ(L"2026-12-17 07:05:09", UITestGetText(bar->GetTimeLabel()));
}

// Runs fn inside the loop of the window that the action opens and closes that window; fn gets the
// modal depth of that loop. A second loop of the same window (which must never start) is closed
// and counted, so that the test fails instead of hanging.
void InsideLoopOf(CWindowsUI_Window* window, const std::function<void()>& action,
                  const std::function<void(int depth)>& fn, int& shown, int& nested) {
    // The hook is armed before action, which returns only when the window's loop has ended. Inside
    // the loop the hook notes the depth, posts the check for a second loop, runs fn and closes the
    // window.
    UITestWhenShown(window, [&, window] {
        ++shown;
        const int depth = UIGetModalDepth();
        // Posted before fn, because fn would not return from a second loop, and that loop is what
        // would then run this check. At the same depth it does nothing. The window and depth are
        // copied since it can run after the hook has returned, while nested belongs to the caller
        // and must still exist then.
        UITestLater([&nested, window, depth] {
            if (UIGetModalDepth() > depth && UIIsModalLoopRunning(window)) {
                ++nested;
                UITestCloseWindow(window);
            }
        });
        fn(depth);
        UITestCloseWindow(window);
    });
    action();
}

TEST_F(MainWindowTest, WizardRowsOpenTheMainWindowsOwnWindowsAndASecondShowRaises) {
    Start();
    // Owned windows are found by name and returned through a common type. The name and the cast
    // have to belong together, as the cast itself checks nothing.
    auto* wizard = static_cast<CWizardWindow*>(main->GetOwnedWindow(CMainWindow::kWizardWindow));
    ASSERT_NE(nullptr, wizard);
    MenuAction(CMainWindow::Command_Wizard)->trigger();
    // The trigger has returned while the wizard is still visible, so the wizard does not hold its
    // caller in a loop as the other windows do. That is what lets its buttons be clicked below.
    ASSERT_EQ(1, wizard->GetWindow()->GetState().visible);
    // The menu shows the one wizard again.
    MenuAction(CMainWindow::Command_Wizard)->trigger();
    EXPECT_EQ(1, wizard->GetWindow()->GetState().visible);

    auto owned = [&](const wchar_t* name) { return main->GetOwnedWindow(name); };
    struct Row {
        const wchar_t* button;
        CWindowsUI_Window* window;
        int command; // the main window's own way to the same window (0: the wizard's handler again)
    };
    // Each row names a wizard button, the window it must open and a second way to that window. The
    // qualification row has 0 because its command stands in no menu, so MenuAction would return
    // null for it.
    const Row rows[] = {
        {L"创建商户", static_cast<CMerchantWindow*>(owned(CMainWindow::kMerchantWindow))->GetWindow(),
         CMainWindow::Command_Merchant},
        {L"添加产品", static_cast<CProductWindow*>(owned(CMainWindow::kProductWindow))->GetWindow(),
         CMainWindow::Command_Product},
        {L"申请资质", static_cast<CQualyApplyWindow*>(owned(CMainWindow::kQualyApplyWindow))->GetWindow(), 0},
        {L"通道设置", static_cast<CPayChannelWindow*>(owned(CMainWindow::kPayChannelWindow))->GetWindow(),
         CMainWindow::Command_PayChannel},
        {L"开启服务", main->GetServiceWindow()->GetWindow(), CMainWindow::Command_TessmorService},
        {L"支付链接", static_cast<CPaymentWindow*>(owned(CMainWindow::kPaymentWindow))->GetWindow(),
         CMainWindow::Command_Payment},
        {L"接口文档", static_cast<CDocumentWindow*>(owned(CMainWindow::kDocumentWindow))->GetWindow(),
         CMainWindow::Command_Document},
        {L"联系我们", static_cast<CAboutWindow*>(owned(CMainWindow::kAboutWindow))->GetWindow(),
         CMainWindow::Command_About},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.button));
        ASSERT_NE(nullptr, row.window);
        CWindowsUI_Button* button = UITestFind<CWindowsUI_Button>(wizard->GetWindow(), row.button);
        ASSERT_NE(nullptr, button);
        int shown = 0;
        int nested = 0;
        int raised = 0;
        InsideLoopOf(
            row.window, [&] { EXPECT_EQ(1, UITestClick(button)); },
            [&](int depth) {
                if (row.command != 0)
                    MenuAction(row.command)->trigger();
                else
                    CWizardWindow::OnQualificationClick(button, wizard);
                // A request for a window already open must come back at the same depth with the
                // window still visible. Had a second loop started, the posted check would have
                // closed the window and counted it, so both raised and nested would show it.
                raised = UIGetModalDepth() == depth && row.window->GetState().visible == 1;
            },
            shown, nested);
        EXPECT_EQ(1, shown);
        EXPECT_EQ(1, raised);
        EXPECT_EQ(0, nested);
        EXPECT_EQ(0, row.window->GetState().visible);
    }
}

TEST_F(MainWindowTest, AboutWindowsUpdateButtonReachesTheMainWindowsUpdater) {
    Start();
    auto* about = static_cast<CAboutWindow*>(main->GetOwnedWindow(CMainWindow::kAboutWindow));
    ASSERT_NE(nullptr, about);
    int shown = 0;
    int nested = 0;
    InsideLoopOf(
        about->GetWindow(), [&] { MenuAction(CMainWindow::Command_About)->trigger(); },
        [&](int) {
            ASSERT_EQ(1, UITestClick(UITestFind<CWindowsUI_Button>(about->GetWindow(), L"检查更新")));
            // The launch is awaited inside the window's loop, as it need not have happened when
            // the click returns. The visibility check after it is meaningful only while this loop
            // still runs.
            EXPECT_EQ(1, UIWaitUntil([&] { return !started.empty(); }, 5000));
            EXPECT_EQ(1, about->GetWindow()->GetState().visible) << "the about window stays open";
        },
        shown, nested);
    EXPECT_EQ(1, shown);
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ(WideToUtf8(env.GetProgramPath()) + "BrisqPayUpdate.exe", started[0].program);
    EXPECT_EQ("BrisqPay", started[0].arguments.at(1));
}

// Command 32809, which no menu item carries, shows the qualification hub.
TEST_F(MainWindowTest, Command32809OpensTheQualificationHub) {
    Start();
    auto* hub = static_cast<CQualyApplyWindow*>(main->GetOwnedWindow(CMainWindow::kQualyApplyWindow));
    ASSERT_NE(nullptr, hub);
    // Confirms that the menu does not carry the command, which is why it is sent to the window as
    // a message below.
    EXPECT_EQ(nullptr, MenuAction(CMainWindow::Command_QualyApply));
    int shown = 0;
    UITestWhenShown(hub->GetWindow(), [&] {
        ++shown;
        UITestCloseWindow(hub->GetWindow());
    });
    UISendMessage(main->GetHwnd(), WM_COMMAND, 32809, 0);
    EXPECT_EQ(1, shown);
}

TEST_F(MainWindowTest, OpenServiceAsksFirstAndOnYesOpensTheHubsServiceOrderWindow) {
    Start();
    auto* hub = static_cast<CQualyApplyWindow*>(main->GetOwnedWindow(CMainWindow::kQualyApplyWindow));
    ASSERT_NE(nullptr, hub);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        services.messageBoxes.Clear();
        services.messageBoxes.QueueAnswer(answer);
        std::wstring opened;
        // Looks for an open window once the command's own loop, or the wait further down, serves
        // messages. After a No it finds none and leaves opened empty.
        UITestLater([&] {
            if (CWindowsUI_Window* window = UITestModalWindow()) {
                opened = window->GetState().caption;
                UITestCloseWindow(window);
            }
        });
        MenuAction(CMainWindow::Command_OpenService)->trigger();
        // The question comes first; what the service-order wizard itself says on a Yes follows.
        ASSERT_LE(1u, services.messageBoxes.GetShown().size());
        if (answer == IDNO) {
            EXPECT_EQ(1u, services.messageBoxes.GetShown().size());
        }
        EXPECT_EQ(UINT(MB_YESNO), services.messageBoxes.GetShown()[0].type);
        EXPECT_EQ(L"信息", services.messageBoxes.GetShown()[0].caption);
        const std::wstring question = services.messageBoxes.GetShown()[0].text;
        EXPECT_EQ(0u, question.find(L"通过Brisq专家服务,您只需提交企业基本信息\n 由Brisq支付专家为您代理办理"
                                    L"支付中心开通与搭建,\n 免去复杂的申请配置工作,省心省力到手即用!\n "
                                    L"您也可以致电400-800-6688通过人工方式开通.\n "
                                    L"您现在要开始办理Brisq支付商户开通吗?\n "))
            << WideToUtf8(question);
        // Makes sure the posted look has run before this round ends, since it writes to a variable
        // of this round.
        UIWaitUntil([] { return false; }, 20);
        // Only a Yes opens a window, and only the hub's own service-order wizard.
        if (answer == IDNO || hub->GetServiceOrderWindow() == nullptr)
            EXPECT_TRUE(opened.empty()) << WideToUtf8(opened);
        else
            // The wizard opens, or (this test's console has no cloud session) says its orders
            // could not be read: either way it was the service-order wizard that answered.
            EXPECT_TRUE(!opened.empty() || services.messageBoxes.LastText() == L"同步订单任务信息失败!")
                << WideToUtf8(services.messageBoxes.LastText());
    }
}

TEST_F(MainWindowTest, FirstRunOpensTheWizardBesideTheShownMainWindow) {
    auto* wizard = static_cast<CWizardWindow*>(main->GetOwnedWindow(CMainWindow::kWizardWindow));
    ASSERT_NE(nullptr, wizard);
    for (int firstRun : {0, 1}) {
        SCOPED_TRACE(firstRun);
        // Config.ini made by this start marks the first run; one found already, a later start.
        const std::filesystem::path file = WideToUtf8(configFile.GetFilePath());
        // The file must be closed before it is removed, and Open then makes a new one, which is
        // how a first run is recognised. Without the removal, Open finds the file from the
        // fixture's start and the run counts as a later one.
        configFile.Close();
        if (firstRun)
            std::filesystem::remove(file);
        ASSERT_EQ(1, configFile.Open(env.GetDataPath(), env.GetUserDataPath()));
        ASSERT_EQ(firstRun, configFile.IsFirstRun());
        int wizardShown = 0;
        UITestWhenShown(main->GetWindow(), [&] {
            // On a first run this ends as soon as the wizard appears. On a later run nothing
            // should appear, so 200 ms are allowed for a wrong showing before the state is read.
            UIWaitUntil([&] { return wizard->GetWindow()->GetState().visible == 1; }, firstRun ? 5000 : 200);
            wizardShown = wizard->GetWindow()->GetState().visible;
            UITestCloseWindow(main->GetWindow());
        });
        EXPECT_EQ(1, main->Show());
        EXPECT_EQ(firstRun, wizardShown);
        // The wizard stands beside the main window and has to be closed separately before the next
        // round.
        UITestCloseWindow(wizard->GetWindow());
        main->Uninit();
        ASSERT_EQ(1, main->Init());
        // Init has built the owned windows anew, so the pointer from the round before no longer
        // counts and is fetched again.
        wizard = static_cast<CWizardWindow*>(main->GetOwnedWindow(CMainWindow::kWizardWindow));
    }
}

} // namespace
