/*
 * Tests the transfer task window and its task dialog against a running payment service whose
 * answers are scripted per account. Tasks enter the list by file import, by AddTaskRow or through
 * the dialog; a pass then submits and confirms them one after another on a worker thread, while
 * the test's steps run in the window's loop. Outcomes are read from the list cells, the recorded
 * message boxes and the service's month table, which shows how many transfers were really made.
 * The service has to be started before a pass, and expected questions queued before the click that
 * raises them. The dialog fixture builds on the window fixture and adds the input checks and the
 * reset of submitted tasks.
 */
#include "database/TransferInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferTaskDlg.h"
#include "windows/trade/TransferWindow.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// These texts are matched against the window's boxes and cells. kPassDone is also the signal by
// which the tests learn that a pass has ended.
const std::wstring kStartQuestion = L"确定要开始处理转账任务吗?";
const std::wstring kPassDone = L"转账任务操作完毕,转账信息已保存,请检查处理结果.";
const std::wstring kUnconfirmed = L"已提交但结果未确认,请先在转账记录中核实,勿直接重置";

// Columns of the task list.
enum { kNo = 1, kMerchant = 2, kPay = 3, kAmount = 4, kAccount = 7, kName = 8, kState = 9, kToken = 10 };

// Runs the window with its pauses replaced by a recorder, so passes take no real waiting time and
// the length of each pause can be checked afterwards. The worker writes the recorded pauses and
// the test thread reads them, hence the lock.
class TransferWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1, runner.Init());
        objects.m_pTessmorService = &runner.service;
        merchantID = SeedMerchant(L"示例商户");
        // A second merchant without pay channels. Its tasks can be imported, but they make
        // CheckStart refuse while the service runs for the first merchant.
        otherID = SeedMerchant(L"其他商户");
        SeedChannel(merchantID, 1, 1);
        SeedChannel(merchantID, 2, 1);
        // Comes after the seeding, since a list loaded earlier could not contain these merchants.
        ASSERT_EQ(1, manage.LoadMerchantList());
        ASSERT_EQ(1, window.Init(&mainWindow));
        // Called on the worker's thread for each pause of a pass. It returns at once unless a test
        // sets pauseHook.
        window.SetSleepFunction([this](int ms) {
            {
                // The lock is released before the hook runs, because a hook may block until the
                // pass is stopped and Pauses() must not wait for that.
                std::lock_guard<std::mutex> guard(m_lock);
                m_pauses.push_back(ms);
            }
            if (pauseHook)
                pauseHook(ms);
        });
    }

    // The window goes before the runner, so a pass still under way is ended while the service it
    // talks to exists.
    void TearDown() override {
        window.Uninit();
        runner.Uninit();
        CWindowFixture::TearDown();
    }

    // Method 1 is Alipay and 2 is WeChat; status 1 enables the channel and 0 disables it. Seeding
    // the same merchant and method again changes the status, as the start checks test does.
    void SeedChannel(const std::wstring& merchant, int method, int status) {
        int code = 0;
        EXPECT_EQ(1, seed.SetPayChannel(kAccount, kSession, kType, merchant, method, L"APP", L"K1", L"P1",
                                        L"P2", L"P3", L"", 0, 0, 0, status, code))
            << code;
    }

    // Starts the payment service for the merchant with the transfer scripts; the service writes
    // its transfers into the console's database.
    void StartService(const std::vector<std::string>& scripts) {
        // The control lines are written before the service starts, so the scripts are in place for
        // the first transfer. The trade-db line makes it write to the database that TransfersTo
        // reads.
        std::vector<std::string> lines{"trade-db=" + runner.DataBaseFile().string()};
        for (const std::string& script : scripts)
            lines.push_back("transfer-script=" + script);
        runner.WriteControl(lines);
        std::wstring error;
        ASSERT_EQ(1, runner.StartFor(merchantID, error)) << WideToUtf8(error);
    }

    // A code page 936 import file of the lines (each a wide text, or raw bytes when given so).
    std::wstring ImportFile(const std::vector<std::string>& lines) {
        // The counter gives each file its own name, so a test can prepare two imports before it
        // runs the first.
        const std::filesystem::path path = runner.Root() / ("import" + std::to_string(++m_files) + ".txt");
        // Binary mode keeps the written line ends as they are and lets a test put raw bytes into a
        // line that are not valid in the code page.
        std::ofstream file(path, std::ios::binary);
        for (const std::string& line : lines)
            file << line << "\r\n";
        return Utf8ToWide(path.string());
    }
    static std::string Line(const std::wstring& text) { return WideToNarrow(text); }

    // Runs the window; steps run inside its loop, then the window is closed.
    void RunShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(1, window.Show());
    }

    CWindowsUI_UIControl* Control(int offset) {
        return UITestFindControl(window.GetWindow(), CTransferWindow::kBaseId + offset);
    }
    CWindowsUI_ListView* List() { return dynamic_cast<CWindowsUI_ListView*>(Control(3)); }
    // The path is queued first because the file dialog takes it during the click. Returns the
    // result of the click, not the number of tasks imported.
    int Import(const std::wstring& path) {
        services.fileDialogs.QueuePath(path);
        return UITestClick(Control(8));
    }
    // Starts a pass (answering its question) and waits for its final box.
    void RunPass() {
        // The Yes is queued before the click that raises the question. The final box is awaited
        // with a time limit, so a pass that hangs fails the test, and by then the pass must no
        // longer count as active.
        services.messageBoxes.Expect(kStartQuestion, IDYES);
        ASSERT_EQ(1, UITestClick(Control(9)));
        ASSERT_EQ(1, UITestWaitForMessageBox(services.messageBoxes, kPassDone, UITextMatch::Exact, 20000));
        ASSERT_EQ(0, window.IsPassActive());
    }
    std::wstring Cell(int row, int column) { return UITestGetCell(List(), row, column); }

    // Transfers the service made to an account, from the month table.
    int TransfersTo(const std::wstring& account) {
        // The service files its transfers under the current month, so the table name is built from
        // the present time, and the wide date range keeps the count from depending on the clock.
        // Returns -1 if the table cannot be opened.
        SYSTEMTIME now{};
        GetNowTime(now);
        std::wstring table, sub;
        CTransferInfoTable_X::MakeTableName(merchantID, now.wYear, now.wMonth, table, sub);
        CTransferInfoTable_X month;
        if (!month.Open(runner.engine.GetDataBaseCtrl(), table, sub))
            return -1;
        // Starts at -1 so that a count which was not written cannot pass for "no transfers".
        int count = -1;
        month.CountByAccount(merchantID, L"2000-01-01 00:00:00", L"2999-12-31 23:59:59", account, &count);
        month.Close();
        return count;
    }
    std::vector<int> Pauses() {
        // Returns a copy made under the lock, so the caller can compare it while the worker goes
        // on recording.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pauses;
    }
    std::vector<std::wstring> Shown() {
        std::vector<std::wstring> texts;
        for (const auto& shown : services.messageBoxes.GetShown())
            texts.push_back(shown.text);
        return texts;
    }

    CPaymentServiceRunner runner;
    CTransferWindow window;
    std::wstring merchantID;
    std::wstring otherID;
    // Read on the worker's thread without the lock. Tests therefore set it before a pass starts
    // and clear it after the window's loop has returned.
    std::function<void(int)> pauseHook;

private:
    // Guards m_pauses.
    std::mutex m_lock;
    std::vector<int> m_pauses;
    int m_files = 0;
};

// Line numbers in the report count from 1 and include comments and blank lines, though these are
// not counted as skipped. The fourteen lines are therefore one comment, one blank, three good and
// nine skipped.
TEST_F(TransferWindowTest, ImportTakesTheGoodLinesAndNamesTheSkippedOnes) {
    const std::wstring path = ImportFile({
        Line(L"# 商户|支付|金额|方式|账户|姓名|描述"),                                   // 1 comment
        Line(L"示例商户|支付宝账户余额|12.50|账户登录名称转账|receiver001|张三|服务费"), // 2 good
        Line(L"示例商户|微信账户余额|8|账户唯一标识转账|oABC|NULL|报销"),                // 3 good, no name
        Line(L"示例商户|支付宝账户余额|12.50|账户登录名称转账|receiver001|张三"),        // 4 six fields
        Line(L"示例商户|支付宝账户余额|1|账户登录名称转账|r|张三|服务费|多余"),          // 5 eight fields
        Line(L"示例商户 | 支付宝账户余额|1|账户登录名称转账|r|张三|服务费"),             // 6 space by "|"
        Line(L"示例商户|支付宝账户余额|0.5|账户登录名称转账|r|张三|服务费"),             // 7 below 1 yuan
        Line(L"无此商户|支付宝账户余额|5|账户登录名称转账|r|张三|服务费"),               // 8 unknown merchant
        Line(L"示例商户|支付宝账户余额|5|账户登录名称转账|r||服务费"),                   // 9 empty name
        Line(L"示例商户|微信账户余额|5|账户登录名称转账|r|张三|服务费"),                 // 10 WeChat by login
        Line(L"示例商户|支付宝账户余额|5|账户唯一标识转账|r|") + "\xFF\xFE" + "|x", // 11 not code page 936
        "",                                                                         // 12 blank
        Line(L"  其他商户|支付宝账户余额|1.5|账户唯一标识转账|2088|李四|货款  "),   // 13 good, trimmed
        // 14: longer than a line is read at once (1023 bytes): refused whole; its end, which would
        // read as a task of its own, is no line
        Line(L"示例商户|支付宝账户余额|5|账户唯一标识转账|r|NULL|x" + std::wstring(486, L'货') +
             L"示例商户|支付宝账户余额|5|账户唯一标识转账|r|NULL|尾"),
    });
    RunShown([&] {
        ASSERT_EQ(1, Import(path));
        ASSERT_EQ(3, List()->GetCount());
        EXPECT_EQ(L"导入 3 条, 跳过 9 条\n跳过的行: 4, 5, 6, 7, 8, 9, 10, 11, 14",
                  services.messageBoxes.LastText());
        const std::vector<std::vector<std::wstring>> rows = UITestGetRows(List());
        // Amounts are shown with two decimals, and a task not yet submitted has dashes for its
        // number and an empty token.
        EXPECT_EQ((std::vector<std::wstring>{L"1", L"----------", L"示例商户", L"支付宝", L"12.50", L"服务费",
                                             L"账号登录名称转账", L"receiver001", L"张三", L"未提交", L""}),
                  rows[0]);
        EXPECT_EQ(L"", Cell(1, kName)) << "NULL imports without name verification";
        EXPECT_EQ(L"微信", Cell(1, kPay));
        EXPECT_EQ(L"其他商户", Cell(2, kMerchant));
        EXPECT_EQ(L"货款", Cell(2, 5));
    });
    // Closing discards every task: the next showing starts empty.
    RunShown([&] { EXPECT_EQ(0, List()->GetCount()); });
}

TEST_F(TransferWindowTest, PassSubmitsConfirmsAndNeverSubmitsTwice) {
    // A script reads account, answer, states, description. A1 is accepted, reported as 51 at the
    // first query and as 53 at the next. The last state repeats, so A5 stays at 51 however often
    // it is asked. A2 is refused with a description, and A3 takes the transfer but gives no usable
    // answer.
    StartService(
        {"A1|accept|51;53|", "A2|refuse:13||收款账户不存在", "A3|broken", "A5|accept|51|", "A6|accept|50|"});
    const std::wstring first = ImportFile({
        Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|A1|NULL|货款"),
        Line(L"示例商户|支付宝账户余额|11|账户唯一标识转账|A2|NULL|货款"),
        Line(L"示例商户|微信账户余额|12|账户唯一标识转账|A3|NULL|货款"),
        Line(L"示例商户|支付宝账户余额|13|账户唯一标识转账|A5|NULL|货款"),
        Line(L"示例商户|支付宝账户余额|14|账户唯一标识转账|A6|NULL|货款"),
    });
    // Pays A1 again with another amount, as a separate task, so two transfers to that account are
    // correct at the end.
    const std::wstring second =
        ImportFile({Line(L"示例商户|支付宝账户余额|14|账户唯一标识转账|A1|NULL|货款")});
    std::vector<int> progress;
    RunShown([&] {
        ASSERT_EQ(1, Import(first));
        RunPass();
        // Accepted, then confirmed as done.
        EXPECT_EQ(L"成功转账", Cell(0, kState));
        // The number must begin with TF; the rest is assigned by the service and not known here.
        EXPECT_EQ(0, Cell(0, kNo).rfind(L"TF", 0)) << WideToUtf8(Cell(0, kNo));
        EXPECT_FALSE(Cell(0, kToken).empty());
        // Refused: failed, with the service's description.
        EXPECT_EQ(L"失败转账", Cell(1, kState));
        // For a refused task the number column carries the reason instead of a transfer number.
        EXPECT_EQ(L"收款账户不存在", Cell(1, kNo));
        EXPECT_EQ(L"", Cell(1, kToken));
        // Taken but not answered: not failed; the merchant is told to check the records.
        EXPECT_EQ(L"其他", Cell(2, kState));
        EXPECT_EQ(kUnconfirmed, Cell(2, kNo));
        // Still waiting after the last query.
        EXPECT_EQ(L"等待转账", Cell(3, kState));
        // A submitted transfer reported as "to be submitted" is not offered for another submission.
        EXPECT_EQ(L"其他", Cell(4, kState));
        EXPECT_EQ(1, Control(9)->GetHwnd()->isVisible() ? 1 : 0) << "the start button is back";
        EXPECT_FALSE(Control(10)->GetHwnd()->isVisible());
        EXPECT_FALSE(Control(12)->GetHwnd()->isVisible());

        // A second pass takes up only the new task.
        ASSERT_EQ(1, Import(second));
        RunPass();
        EXPECT_EQ(L"成功转账", Cell(5, kState));
        EXPECT_EQ(L"其他", Cell(2, kState));
        EXPECT_EQ(L"其他", Cell(4, kState));
        EXPECT_EQ(L"等待转账", Cell(3, kState));
    });
    // Counted in the service's table, not in the list, as that alone shows whether a task was sent
    // twice. A1 has one transfer from each pass; A3, A5 and A6 were not final after the first pass
    // and still have just one.
    EXPECT_EQ(2, TransfersTo(L"A1"));
    EXPECT_EQ(0, TransfersTo(L"A2"));
    EXPECT_EQ(1, TransfersTo(L"A3")) << "the unanswered transfer was made once and not submitted again";
    EXPECT_EQ(1, TransfersTo(L"A5"));
    EXPECT_EQ(1, TransfersTo(L"A6"));
    // Per task: a pause before the submission and one before the confirmation; the waiting one is
    // asked again ten times, ten seconds apart.
    std::vector<int> expected{1000, 1000, 10000, 1000, 1000, 1000, 1000, 1000, 1000};
    expected.insert(expected.end(), 10, 10000);
    expected.insert(expected.end(), {1000, 1000, 1000, 1000, 10000});
    EXPECT_EQ(expected, Pauses());
}

// The hook holds the worker in the pause ahead of the submission, so the steps act at a known
// point of the pass. It returns when the stop makes IsRunning() false, and the worker must then
// leave without sending.
TEST_F(TransferWindowTest, StopDuringAPauseLeavesTheTaskNewAndCloseIsRefusedMeanwhile) {
    StartService({});
    // Set on the worker's thread and polled by the steps, hence atomic.
    std::atomic<int> inPause{0};
    pauseHook = [&](int) {
        inPause = 1;
        while (window.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const std::wstring file = ImportFile({Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|B1|NULL|货款")});
    RunShown([&] {
        ASSERT_EQ(1, Import(file));
        services.messageBoxes.Expect(kStartQuestion, IDYES);
        ASSERT_EQ(1, UITestClick(Control(9)));
        ASSERT_TRUE(UITestWaitFor([&] { return inPause.load() == 1; }));
        // The window cannot be closed, nor the tasks changed, while the pass runs.
        UITestCloseWindow(window.GetWindow());
        EXPECT_EQ(L"转账任务正在进行中...,请先停止!", services.messageBoxes.LastText());
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
        EXPECT_FALSE(Control(4)->GetHwnd()->isVisible()) << "add is hidden during a pass";
        ASSERT_EQ(1, UITestClick(Control(10)));
        ASSERT_EQ(1, UITestWaitForMessageBox(services.messageBoxes, kPassDone));
        // The stopped task looks like a freshly imported one, so a later pass can take it up.
        EXPECT_EQ(L"未提交", Cell(0, kState));
        EXPECT_EQ(L"----------", Cell(0, kNo));
    });
    pauseHook = nullptr;
    EXPECT_EQ(0, TransfersTo(L"B1"));
}

TEST_F(TransferWindowTest, TheWindowsOwnPauseEndsAtTheStop) {
    StartService({});
    // Removing the recorder puts the window's own pause back, the one under test here.
    window.SetSleepFunction(nullptr);
    const std::wstring file = ImportFile({Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|E1|NULL|货款")});
    RunShown([&] {
        ASSERT_EQ(1, Import(file));
        services.messageBoxes.Expect(kStartQuestion, IDYES);
        // Taken before the start, so the measured time covers the whole pass. The pause before the
        // submission alone lasts 1000 ms; staying under 900 shows that the stop interrupted it.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(1, UITestClick(Control(9)));
        ASSERT_EQ(1, UITestClick(Control(10)));
        ASSERT_EQ(1, UITestWaitForMessageBox(services.messageBoxes, kPassDone));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900))
            << "the one-second pause before the submission was cut short";
        EXPECT_EQ(L"未提交", Cell(0, kState));
    });
    EXPECT_EQ(0, TransfersTo(L"E1"));
}

// The hook keeps the pass alive until Uninit stops it. Uninit has to wait for the worker, or that
// thread would go on using a window that is gone.
TEST_F(TransferWindowTest, ShutdownDuringAPassStopsAndJoinsTheWorker) {
    StartService({});
    std::atomic<int> inPause{0};
    pauseHook = [&](int) {
        inPause = 1;
        while (window.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const std::wstring file = ImportFile({Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|D1|NULL|货款")});
    // RunShown does not fit here: it closes the window after the steps, and Uninit has already
    // removed it.
    UITestWhenShown(window.GetWindow(), [&] {
        ASSERT_EQ(1, Import(file));
        services.messageBoxes.Expect(kStartQuestion, IDYES);
        ASSERT_EQ(1, UITestClick(Control(9)));
        ASSERT_TRUE(UITestWaitFor([&] { return inPause.load() == 1; }));
        // The console goes while the window is open and a pass runs.
        EXPECT_EQ(1, window.Uninit());
    });
    // Show must still return normally although its window was taken away inside its loop.
    EXPECT_EQ(1, window.Show());
    EXPECT_EQ(nullptr, window.GetWindow());
    EXPECT_EQ(0, window.IsRunning());
    pauseHook = nullptr;
    EXPECT_EQ(0, TransfersTo(L"D1"));
}

// The worker hands its row and progress changes over without waiting for the window: a pass goes on
// while the user-interface thread is busy, and every change is on show when the pass is reported done.
TEST_F(TransferWindowTest, APassDoesNotWaitForTheWindow) {
    // Tasks run one after another, so F2 is sent only after F1 has been accepted, queried twice
    // and shown as done. A worker that waited for the window at one of those changes would not get
    // as far as F2.
    StartService({"F1|accept|51;53|", "F2|accept|53|", "F3|refuse:13||收款账户不存在"});
    const std::wstring file = ImportFile({
        Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|F1|NULL|货款"),
        Line(L"示例商户|支付宝账户余额|11|账户唯一标识转账|F2|NULL|货款"),
        Line(L"示例商户|支付宝账户余额|12|账户唯一标识转账|F3|NULL|货款"),
    });
    RunShown([&] {
        ASSERT_EQ(1, Import(file));
        services.messageBoxes.Expect(kStartQuestion, IDYES);
        ASSERT_EQ(1, UITestClick(Control(9)));
        // The user-interface thread is held up (no events, no queued calls) until the service has
        // taken both transfers it accepts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Sleeps without handling events, which is what keeps the thread busy. The loop goes on
        // until both counts are 1 or the deadline passes; the checks after it tell the two apart.
        while ((TransfersTo(L"F1") != 1 || TransfersTo(L"F2") != 1) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(1, TransfersTo(L"F1"));
        EXPECT_EQ(1, TransfersTo(L"F2"));
        ASSERT_EQ(1, UITestWaitForMessageBox(services.messageBoxes, kPassDone, UITextMatch::Exact, 20000));
        EXPECT_EQ(L"成功转账", Cell(0, kState));
        EXPECT_EQ(0, Cell(0, kNo).rfind(L"TF", 0)) << WideToUtf8(Cell(0, kNo));
        EXPECT_EQ(L"成功转账", Cell(1, kState));
        EXPECT_EQ(L"失败转账", Cell(2, kState));
        EXPECT_EQ(L"收款账户不存在", Cell(2, kNo));
        // The last progress changes must have arrived as well: 100 percent, and the text for the
        // third task, which is announced as being confirmed although it was refused.
        EXPECT_EQ(100, dynamic_cast<CWindowsUI_Progress*>(Control(12))->GetPos());
        EXPECT_EQ(L"正在确认第(3)个转账任务,请耐心等待!", UITestGetText(Control(11)));
    });
}

TEST_F(TransferWindowTest, ServiceThatCannotBeReachedFailsTheTaskAsNotSent) {
    StartService({});
    runner.WriteControl({"closed=1"});
    // The running service takes up the control line in its own time, so the test waits until the
    // port stops accepting; otherwise the pass might still connect.
    ASSERT_TRUE(WaitUntil([&] { return !PortAccepts(runner.Port()); }));
    const std::wstring file = ImportFile({Line(L"示例商户|支付宝账户余额|10|账户唯一标识转账|C1|NULL|货款")});
    RunShown([&] {
        ASSERT_EQ(1, Import(file));
        RunPass();
        EXPECT_EQ(L"失败转账", Cell(0, kState));
        // Unlike the unanswered A3 task, this one may be marked as failed, because without a
        // connection no transfer can have been made.
        EXPECT_EQ(L"未提交", Cell(0, kNo)) << "nothing reached the service";
    });
}

// Calls CheckStart directly, without showing the window. Each step removes the cause of the last
// refusal and so uncovers the next check: empty list, service not started, nothing to submit,
// foreign merchant, disabled channel.
TEST_F(TransferWindowTest, StartChecksRefuseWithTheirMessages) {
    // Builds a task and hands it to the window's list with AddTaskRow. It is not freed here;
    // ReleaseTasks empties the list.
    auto add = [&](const std::wstring& merchant, int method, int status) {
        TransferTask* task = NewTransferTask();
        SetTransferText(task->MerchantID, merchant);
        task->TransferPayMethod = method;
        task->TransferType = 1;
        task->TransferAmount = 5;
        task->TransferStatus = status;
        SetTransferText(task->TransferAccount, L"X");
        SetTransferText(task->TransferDesc, L"D");
        return window.AddTaskRow(task);
    };
    // Disables the WeChat channel that SetUp enabled, which the last check needs. It is done
    // before the service starts.
    SeedChannel(merchantID, 2, 0);
    EXPECT_EQ(0, window.CheckStart());
    EXPECT_EQ(L"没有需要处理的转账任务!", services.messageBoxes.LastText());
    // 53 is a finished transfer: enough to get past the empty list, but nothing to submit. The
    // task with status 50 further down is what lets the start succeed.
    ASSERT_EQ(1, add(merchantID, 1, 53));
    EXPECT_EQ(0, window.CheckStart());
    EXPECT_EQ(L"Brisq支付服务未启动!请先启动服务", services.messageBoxes.LastText());

    StartService({});
    const std::wstring prefix = L"当前启动的支付服务商户为:示例商户\n";
    EXPECT_EQ(0, window.CheckStart());
    EXPECT_EQ(
        L"转账任务列表中没有需要提交转账的任务!\n请确认转账任务状态后重试!可通过修改转账任务进行状态重置!",
        services.messageBoxes.LastText());
    ASSERT_EQ(1, add(merchantID, 1, 50));
    EXPECT_EQ(1, window.CheckStart());
    // A task of another merchant refuses the start, even one already done.
    ASSERT_EQ(1, add(otherID, 1, 53));
    EXPECT_EQ(0, window.CheckStart());
    EXPECT_EQ(prefix + L"转账任务的来源商户必须与此商户一致!", services.messageBoxes.LastText());
    // The foreign task would be refused first, so the list is emptied before the channel check can
    // be reached.
    window.ReleaseTasks();
    ASSERT_EQ(1, add(merchantID, 2, 50));
    EXPECT_EQ(0, window.CheckStart());
    EXPECT_EQ(prefix + L"因微信支付通道未启用,所以无法处理微信转账任务!", services.messageBoxes.LastText());
}

} // namespace

namespace {

const std::wstring kDialogCaption = L"转账任务参数设置";
// kResetQuestion comes with every reset here; kResetRisk follows it for states in which money may
// already have moved.
const std::wstring kResetQuestion = L"重置后该转账任务将会被重新提交.\n确定要重置该转账任务状态吗?";
const std::wstring kResetRisk = L"警告:该转账任务可能已经转账成功,重置后再次提交可能导致重复付款!\n"
                                L"请先在转账记录中核实该笔转账.\n确定仍要重置该转账任务吗?";

// Adds the task dialog to the running window fixture. RunDialog shows it for a task that the test
// owns, so what the dialog wrote can be read from the task afterwards.
class TransferTaskDlgTest : public TransferWindowTest {
protected:
    void SetUp() override {
        TransferWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(1, dialog.Init(&window));
    }
    void TearDown() override {
        // The dialog was initialised with the window, so it goes before the window does.
        dialog.Uninit();
        TransferWindowTest::TearDown();
    }
    CWindowsUI_UIControl* Field(int offset) {
        return UITestFindControl(dialog.GetWindow(), CTransferTaskDlg::kBaseId + offset);
    }
    // Runs the dialog for the task; steps run inside its loop, which they end themselves or which
    // is closed after them.
    int RunDialog(int mode, TransferTask* task, const std::function<void()>& steps) {
        // Show is expected to set this to 0 or 1; -1 remains visible as "not set" in the
        // comparisons.
        int accepted = -1;
        UITestWhenShown(dialog.GetWindow(), [&] {
            steps();
            // An accepted save closes the dialog by itself, while a refused one leaves it open and
            // would keep Show from returning.
            if (dialog.GetWindow()->GetFrameWidget()->isVisible())
                UITestCloseWindow(dialog.GetWindow());
        });
        EXPECT_EQ(1, dialog.Show(mode, task, accepted));
        return accepted;
    }

    CTransferTaskDlg dialog;
};

// Window and dialog have id blocks a hundred apart. In both, the first control is one above the
// block's own id and nothing sits one below.
TEST_F(TransferTaskDlgTest, TheWindowIs35001TheDialog35101AndTheirControlsFollow) {
    EXPECT_EQ(35001, window.GetWindow()->GetId());
    EXPECT_NE(nullptr, UITestFindControl(window.GetWindow(), 35002));
    EXPECT_EQ(nullptr, UITestFindControl(window.GetWindow(), 35000));
    EXPECT_EQ(35101, dialog.GetWindow()->GetId());
    EXPECT_NE(nullptr, UITestFindControl(dialog.GetWindow(), 35102));
    EXPECT_EQ(nullptr, UITestFindControl(dialog.GetWindow(), 35100));
}

// One filling of the dialog and its expected outcome. Merchant, method and type are item indexes,
// and -1 leaves that box untouched.
struct InputCase {
    int merchant; // item index, -1 none
    int method;
    const wchar_t* amount;
    int type;
    const wchar_t* account;
    int verify;
    const wchar_t* name;
    const wchar_t* desc;
    const wchar_t* message; // null: accepted
};

TEST_F(TransferTaskDlgTest, ChecksRunInOrderWithTheirMessages) {
    // Rows follow the order of the checks. The amounts 0.99, 1. and .5 share one message: the
    // first is below the minimum of 1, the others are not accepted as numbers. WeChat, method 1,
    // is refused with type 1 but accepted with type 0. An account containing an emoji is answered
    // like an empty one.
    const InputCase cases[] = {
        {-1, 0, L"5", 0, L"a", 0, L"", L"d", L"请选择要转账的来源商户!"},
        {0, -1, L"5", 0, L"a", 0, L"", L"d", L"请选择转账的支付方式!"},
        {0, 0, L"", 0, L"a", 0, L"", L"d", L"请输入转账的金额!"},
        {0, 0, L"0.99", 0, L"a", 0, L"", L"d",
         L"请输入正确转账的金额,转账金额必须是数字,以元为单位,最小转账为1元!"},
        {0, 0, L"1.", 0, L"a", 0, L"", L"d",
         L"请输入正确转账的金额,转账金额必须是数字,以元为单位,最小转账为1元!"},
        {0, 0, L".5", 0, L"a", 0, L"", L"d",
         L"请输入正确转账的金额,转账金额必须是数字,以元为单位,最小转账为1元!"},
        {0, 0, L"5", -1, L"a", 0, L"", L"d", L"请选择转账的收款方式!"},
        {0, 1, L"5", 1, L"a", 0, L"", L"d", L"微信仅支持通过账户唯一标识进行转账!"},
        {0, 0, L"5", 1, L"", 0, L"", L"d", L"请输入转账的收款账户!"},
        {0, 0, L"5", 1, L"a\U0001F600", 0, L"", L"d", L"请输入转账的收款账户!"},
        {0, 0, L"5", 1, L"a", 1, L"", L"d", L"请输入转账的收款真实姓名!"},
        {0, 0, L"5", 1, L"a", 0, L"", L"", L"请输入转账的收款描述信息!"},
        {0, 1, L"1", 0, L"oX", 0, L"", L"d", nullptr},
        {0, 0, L"1.5", 1, L"a", 0, L"王五", L"d", nullptr},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.amount) + "/" + WideToUtf8(c.account) + "/" +
                     (c.message ? WideToUtf8(c.message) : "accepted"));
        TransferTask* task = NewTransferTask();
        services.messageBoxes.Clear();
        const int accepted = RunDialog(CTransferTaskDlg::kModeAdd, task, [&] {
            if (c.merchant >= 0) {
                EXPECT_EQ(1, UITestPickItem(Field(2), c.merchant));
            }
            if (c.method >= 0) {
                EXPECT_EQ(1, UITestPickItem(Field(4), c.method));
            }
            UITestType(Field(6), c.amount);
            if (c.type >= 0) {
                EXPECT_EQ(1, UITestPickItem(Field(8), c.type));
            }
            UITestType(Field(10), c.account);
            // In the last case a name is typed while the box stays clear, and it must not reach
            // the task.
            UITestType(Field(12), c.name);
            UITestSetCheck(Field(13), c.verify);
            UITestType(Field(15), c.desc);
            EXPECT_EQ(1, UITestClick(Field(20)));
            if (c.message != nullptr) {
                EXPECT_EQ(c.message, services.messageBoxes.LastText());
            }
        });
        EXPECT_EQ(c.message == nullptr ? 1 : 0, accepted);
        if (c.message == nullptr) {
            EXPECT_TRUE(services.messageBoxes.GetShown().empty());
            // A new task starts in state 50, the one a pass submits; expiry and bank type are
            // filled in by the dialog, not entered.
            EXPECT_EQ(50, task->TransferStatus);
            EXPECT_EQ(10, task->TransferExpire);
            EXPECT_EQ(0, task->TransferBankType);
            EXPECT_EQ(L"", std::wstring(task->TransferRealName)) << "a name without verification is not kept";
            EXPECT_FALSE(std::wstring(task->MerchantID).empty());
        }
        // The dialog fills the task without taking it over, so the test releases it after each
        // case.
        free(task);
    }
}

// State 54, a failure, can be reset after one question. The states 51, 53 and 55 need a second
// Yes, since submitting again could pay twice.
TEST_F(TransferTaskDlgTest, ModifyOnlyNewTasksAndResetAsksTwiceWhenItMayHavePaid) {
    TransferTask* task = NewTransferTask();
    SetTransferText(task->MerchantID, merchantID);
    task->TransferPayMethod = 1;
    task->TransferType = 2;
    task->TransferAmount = 1;
    SetTransferText(task->TransferAccount, L"acc");
    SetTransferText(task->TransferRealName, L"张三");
    SetTransferText(task->TransferDesc, L"货款");
    SetTransferText(task->TransferNo, L"余额不足");
    task->TransferStatus = 54;

    // A failed task: loaded as it is, not editable, reset after one question, then editable.
    int accepted = RunDialog(CTransferTaskDlg::kModeModify, task, [&] {
        EXPECT_EQ(L"示例商户", UITestGetText(Field(2)));
        EXPECT_EQ(L"1.00", UITestGetText(Field(6)));
        // The stored real name is what makes the verification box come up checked.
        EXPECT_EQ(1, UITestGetCheck(Field(13)));
        EXPECT_EQ(L"张三", UITestGetText(Field(12)));
        EXPECT_EQ(L"失败转账", UITestGetText(Field(17)));
        EXPECT_FALSE(Field(20)->GetHwnd()->isVisible());
        // This text stays in the field when the change is refused, and is saved by the second
        // click, after the reset has made the task editable.
        UITestType(Field(10), L"changed");
        EXPECT_EQ(1, UITestClick(Field(21)));
        EXPECT_EQ(L"该转账任务已经提交,不能修改!\n如需重新转账,请先点击<重新转账>重置任务状态.",
                  services.messageBoxes.LastText());
        services.messageBoxes.Expect(kResetQuestion, IDYES);
        EXPECT_EQ(1, UITestClick(Field(18)));
        EXPECT_EQ(L"未提交", UITestGetText(Field(17)));
        UITestSetCheck(Field(13), 0);
        EXPECT_EQ(1, UITestClick(Field(21)));
    });
    EXPECT_EQ(1, accepted);
    EXPECT_EQ(50, task->TransferStatus);
    // The reset also removes the old failure text from the number.
    EXPECT_EQ(L"", std::wstring(task->TransferNo));
    EXPECT_EQ(L"changed", std::wstring(task->TransferAccount));
    EXPECT_EQ(L"", std::wstring(task->TransferRealName)) << "clearing the box removes the name";

    // A task that may have paid: a No to the second question keeps it.
    for (int state : {51, 53, 55}) {
        SCOPED_TRACE(state);
        // Every round restores state, number and token, so a reset wrongly carried out in one
        // round does not alter the next.
        task->TransferStatus = state;
        SetTransferText(task->TransferNo, L"TF0001");
        SetTransferText(task->TransferToken, L"TOKEN");
        services.messageBoxes.Clear();
        RunDialog(CTransferTaskDlg::kModeModify, task, [&] {
            // The answers are queued in the order of the questions: Yes to the reset, No to the
            // warning. The task must then be unchanged, and exactly two boxes must have been
            // shown.
            services.messageBoxes.Expect(kResetQuestion, IDYES);
            services.messageBoxes.Expect(kResetRisk, IDNO);
            EXPECT_EQ(1, UITestClick(Field(18)));
        });
        EXPECT_EQ(state, task->TransferStatus);
        EXPECT_EQ(L"TF0001", std::wstring(task->TransferNo));
        EXPECT_EQ(2u, services.messageBoxes.GetShown().size());
    }
    free(task);
}

TEST_F(TransferTaskDlgTest, TheWindowShowsAResetRowAlsoWhenTheDialogIsClosedWithoutSaving) {
    TransferTask* task = NewTransferTask();
    SetTransferText(task->MerchantID, merchantID);
    task->TransferPayMethod = 1;
    task->TransferType = 1;
    task->TransferAmount = 3;
    SetTransferText(task->TransferAccount, L"acc");
    SetTransferText(task->TransferDesc, L"货款");
    SetTransferText(task->TransferNo, L"TF0009");
    task->TransferStatus = 53;
    RunShown([&] {
        ASSERT_EQ(1, window.AddTaskRow(task));
        // The row is selected before the modify button is clicked, which opens the dialog for it.
        // That is the window's own dialog, found by its caption, not the fixture's member.
        ASSERT_EQ(1, UITestPickItem(List(), 0));
        UITestWhenModalWindow(kDialogCaption, [&](CWindowsUI_Window* shown) {
            services.messageBoxes.Expect(kResetQuestion, IDYES);
            services.messageBoxes.Expect(kResetRisk, IDYES);
            EXPECT_EQ(1, UITestClick(UITestFindControl(shown, L"重新转账")));
            // Leaves without saving. The reset was already applied to the task when the button was
            // clicked, so the window has to refresh the row even though nothing was accepted.
            UITestCloseWindow(shown);
        });
        ASSERT_EQ(1, UITestClick(Control(5)));
        EXPECT_EQ(L"未提交", Cell(0, kState));
        EXPECT_EQ(L"未提交", Cell(0, kNo));
    });
}

} // namespace
