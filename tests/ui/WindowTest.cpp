/*
 * Exercises the toolkit's windows on a live Qt event loop: modal loops and their quits, closing,
 * blocking of owners, calls from worker threads, callbacks, and frame geometry. Show(1) blocks
 * until the window's modal loop ends, so a test first queues its steps with UITestLater and then
 * shows the window; the steps run inside that loop and one of them must lead to a close. Results
 * are gathered in locals and mostly checked after Show returns. Windows are recorded in the
 * fixture, whose TearDown destroys them after the test body.
 */
#include "foundation/MutexCtrl.h"
#include "foundation/ThreadCtrl.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/ui/TestControls.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// A console-style window: close handler that posts the quit itself and answers as told.
struct WindowFixture {
    CWindowsUI_Window* window = nullptr;
    // Zero makes OnClose refuse; a test can change it between two closes of the same window.
    int allowClose = 1;
    // Counts refused closes as well as accepted ones.
    int closeCalls = 0;
    std::vector<std::string>* log = nullptr;
    std::string name;
};

// The refusal returns before the quit is posted, so a refused close leaves the modal loop
// untouched. An accepted one posts quit code 0 and answers 1.
int OnClose(CWindowsUI_Window*, void* context) {
    auto* f = static_cast<WindowFixture*>(context);
    ++f->closeCalls;
    if (!f->allowClose)
        return 0;
    UIPostQuitMessage(0);
    return 1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        for (CWindowsUI_Window* w : made)
            manager->DestroyControl(w);
        // Deletions that Qt has deferred are carried out here, so widgets of one test do not live
        // on into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window is given the address of f as its close context, so f must outlive any close that
    // can still reach OnClose. The outer size is 400 by 300, which the frame tests below rely on.
    CWindowsUI_Window* Make(WindowFixture& f, CWindowsUI_UIControl* owner,
                            const std::wstring& caption = L"窗口", const std::wstring& style = L"") {
        f.window = manager->CreateWindow(1000, style, L"", caption, owner, 0, 0, 400, 300);
        made.push_back(f.window);
        f.window->SetOnClose(OnClose, &f);
        return f.window;
    }
    // The button is created under the window's client widget first and then registered with
    // AddControl; both steps are needed for the window to know the control.
    CTestButton* AddButton(CWindowsUI_Window* window, int id) {
        auto* button = new CTestButton();
        button->Create(id, window->GetHwnd(), L"按钮", 20, 20, 120, 30);
        window->AddControl(button);
        return button;
    }
    CWindowsUICtrl* manager = nullptr;
    // Windows a test creates directly through the manager are added by hand, otherwise TearDown
    // would not destroy them.
    std::vector<CWindowsUI_Window*> made;
};

} // namespace

TEST_F(WindowTest, NestedModalLoopsEndOneAtATimeAndTwoQuitsEndOnlyOne) {
    WindowFixture a, b;
    Make(a, nullptr, L"外层");
    Make(b, a.window, L"内层");
    std::vector<std::string> steps;
    // Queued before Show because Show(1) does not return while the loop runs; the step is carried
    // out by a's loop at depth 1.
    UITestLater([&] {
        steps.push_back("a running depth " + std::to_string(UIGetModalDepth()));
        UITestLater([&] {
            steps.push_back("b running depth " + std::to_string(UIGetModalDepth()));
            // The close handler posts a quit and Close posts another: b's loop alone ends.
            b.window->Close();
            UIPostQuitMessage(0);
        });
        // Starts a second loop inside a's callback, so the depth is 2 until b closes and the next
        // line runs only then, back at depth 1.
        b.window->Show(1);
        steps.push_back("b returned depth " + std::to_string(UIGetModalDepth()));
        // Queued in a's loop after b has returned: had one of the surplus quits ended a as well,
        // this step would not add its line before Show(1) returns and the list would be short.
        UITestLater([&] {
            steps.push_back("a still running depth " + std::to_string(UIGetModalDepth()));
            EXPECT_TRUE(a.window->GetFrameWidget()->isVisible());
            a.window->Close();
        });
    });
    EXPECT_EQ(a.window->Show(1), 1);
    const std::vector<std::string> expected = {"a running depth 1", "b running depth 2", "b returned depth 1",
                                               "a still running depth 1"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(UIGetModalDepth(), 0);
    EXPECT_FALSE(b.window->GetFrameWidget()->isVisible());
    // Closing hides the frame and clears the open state; the window object itself is still there
    // to be asked.
    EXPECT_EQ(b.window->GetState().open, 0);
}

TEST_F(WindowTest, ClosingAWindowWhoseLoopHasEndedLeavesTheOwnersLoopRunning) {
    WindowFixture a, b;
    Make(a, nullptr, L"外层");
    Make(b, a.window, L"内层");
    bool checked = false;
    bool outerStillRunning = false;
    UITestLater([&] {
        // This close ends b's own loop and lets the Show below return; it is the first of the two
        // counted in closeCalls.
        UITestLater([&] { b.window->Close(); });
        b.window->Show(1);
        // Closed a second time after its loop ended (a worker and the close box at the same moment).
        b.window->Close();
        // The check is put off by another turn of the loop so that a quit wrongly left for a's
        // loop would have had its chance to end it.
        UITestLater([&] {
            checked = true;
            outerStillRunning = UIIsModalLoopRunning(a.window) == 1;
            a.window->Close();
        });
    });
    EXPECT_EQ(a.window->Show(1), 1);
    // Should the outer loop have ended early, let the check run while the windows still live.
    EXPECT_TRUE(checked || UITestWaitFor([&] { return checked; }));
    EXPECT_TRUE(outerStillRunning);
    // The second close still reached the handler, which posted its quit, and a's loop survived
    // that too.
    EXPECT_EQ(b.closeCalls, 2);
    EXPECT_EQ(UIGetModalDepth(), 0);
}

TEST_F(WindowTest, RefusedCloseKeepsTheLoopRunningAndTheCloseBoxOnlyHides) {
    WindowFixture a;
    Make(a, nullptr);
    CTestButton* button = AddButton(a.window, 1001);
    a.allowClose = 0;
    // Starts at a depth that cannot occur, so a callback that did not run fails the check for 1
    // below.
    int depthAfterRefusal = -1;
    UITestLater([&] {
        a.window->GetFrameWidget()->close(); // the caption's close box
        // Read straight after the refused close: depth 1 means the loop is still running, and only
        // the second close, with allowClose set, ends it.
        depthAfterRefusal = UIGetModalDepth();
        EXPECT_TRUE(a.window->GetFrameWidget()->isVisible());
        a.allowClose = 1;
        UITestLater([&] { a.window->GetFrameWidget()->close(); }, 10);
    });
    EXPECT_EQ(a.window->Show(1), 1);
    EXPECT_EQ(depthAfterRefusal, 1);
    EXPECT_EQ(a.closeCalls, 2);
    // Hidden, not destroyed: it shows again with its control.
    EXPECT_TRUE(a.window->IsCreated());
    EXPECT_FALSE(a.window->GetFrameWidget()->isVisible());
    // Show(0) returns without running a modal loop, so the control can be checked right away.
    EXPECT_EQ(a.window->Show(0), 1);
    EXPECT_TRUE(button->GetHwnd()->isVisible());
    EXPECT_EQ(button->GetText(), L"按钮");
    // The handler is taken off first, as OnClose would post a quit while no modal loop is running.
    a.window->SetOnClose(nullptr, nullptr);
    a.window->Close();
}

TEST_F(WindowTest, OwnerAndItsOtherWindowsStayBlockedWhileTheModalWindowRuns) {
    WindowFixture owner, modal, sibling;
    Make(owner, nullptr, L"主窗口");
    Make(sibling, owner.window, L"向导");
    Make(modal, owner.window, L"对话框");
    CTestButton* ownerButton = AddButton(owner.window, 2001);
    CTestButton* siblingButton = AddButton(sibling.window, 2002);
    owner.window->Show(0);
    sibling.window->Show(0);
    // A simulated click needs a window that is really on screen, so the test waits for it before
    // taking its baseline.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.window->GetFrameWidget()));
    UITestClick(ownerButton->GetHwnd());
    ASSERT_EQ(ownerButton->clicks, 1); // clicks reach the owner while nothing is modal

    int ownerClicksWhileModal = -1;
    int siblingClicksWhileModal = -1;
    UITestLater([&] {
        // Both clicks are sent while the modal loop runs. The owner's count stays at the 1 from
        // before and the sibling's, not clicked so far, at 0.
        UITestClick(ownerButton->GetHwnd());
        UITestClick(siblingButton->GetHwnd());
        ownerClicksWhileModal = ownerButton->clicks;
        siblingClicksWhileModal = siblingButton->clicks;
        modal.window->Close();
    });
    modal.window->Show(1);
    EXPECT_EQ(ownerClicksWhileModal, 1);
    EXPECT_EQ(siblingClicksWhileModal, 0);
    // The same click counts again once the modal window has closed, giving 2, so the block on the
    // owner was lifted.
    UITestClick(ownerButton->GetHwnd());
    EXPECT_EQ(ownerButton->clicks, 2);
    owner.window->SetOnClose(nullptr, nullptr);
    sibling.window->SetOnClose(nullptr, nullptr);
    owner.window->Close();
    sibling.window->Close();
}

TEST_F(WindowTest, ShowingAWindowWhoseLoopRunsRaisesItInstead) {
    WindowFixture a;
    Make(a, nullptr);
    int shows = 0;
    // The counter travels as the callback's context, since a lambda with captures would not
    // convert to a plain function pointer.
    a.window->SetOnShow([](CWindowsUI_Window*, void* c) { ++*static_cast<int*>(c); }, &shows);
    int again = -1;
    int depth = -1;
    UITestLater([&] {
        // This must return at once. A nested loop would block here, before the Close two lines
        // down, and the depth would be 2 instead of 1.
        again = a.window->Show(1);
        depth = UIGetModalDepth();
        a.window->Close();
    });
    a.window->Show(1);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(depth, 1);
    // Raising the window is not a new show, so the show callback ran for the first call only.
    EXPECT_EQ(shows, 1);
}

TEST_F(WindowTest, WorkerThreadChangesAControlAndClosesTheModalWindow) {
    WindowFixture a;
    Make(a, nullptr);
    CTestButton* label = AddButton(a.window, 3001);
    std::atomic<bool> done{false};
    std::thread worker;
    UITestLater([&] {
        // The worker is started from inside the modal loop, so the loop is there to serve its
        // calls and to be ended by its Close.
        worker = std::thread([&] {
            label->SetText(L"正在加载数据");
            // The text can be read back at once on the worker, so SetText has taken effect by the
            // time it returns.
            EXPECT_EQ(label->GetText(), L"正在加载数据");
            a.window->Close();
            done = true;
        });
    });
    a.window->Show(1);
    // Show can return before the worker has got past its Close, so the join must come before done
    // is checked.
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(label->GetText(), L"正在加载数据");
    EXPECT_FALSE(a.window->GetFrameWidget()->isVisible());
}

TEST_F(WindowTest, WorkerHoldingALockWhileUpdatingTheWindowDoesNotDeadlockTheWaitingUIThread) {
    WindowFixture a;
    Make(a, nullptr);
    CTestButton* label = AddButton(a.window, 4001);
    a.window->Show(0);
    CMutexCtrl mutex;
    ASSERT_EQ(mutex.Create(L"MainMutex", L"", FALSE, nullptr), 1);
    std::atomic<bool> holding{false};
    std::thread worker([&] {
        mutex.Lock(INFINITE);
        holding = true;
        // Gives the UI thread time to enter its wait for the mutex before the worker asks it to
        // change the label.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        label->SetText(L"服务已启动"); // runs on the UI thread while this thread holds the lock
        mutex.Unlock();
    });
    // Makes sure the worker owns the mutex first; otherwise the UI thread might take it straight
    // away and the contested case would not be tested.
    while (!holding)
        std::this_thread::yield();
    // The worker cannot unlock until its SetText has run on this thread, so the wait must keep
    // serving such calls; a plain blocking wait would leave both threads stuck. The result 0 means
    // the mutex was taken, hence the Unlock further down.
    EXPECT_EQ(UIWaitForMutex(mutex, 10000), 0);
    EXPECT_EQ(label->GetText(), L"服务已启动");
    mutex.Unlock();
    worker.join();

    // Stopping a worker thread whose routine updates the window.
    struct Job {
        CTestButton* label;
        std::atomic<int> turns{0};
    } job{label, {}};
    CThreadCtrl thread;
    thread.Init(
        [](void* p) -> int {
            // One call is one turn: the counter goes up and the label shows the new number.
            // Returning 1 gets the routine called again, which the wait for three turns depends
            // on.
            auto* j = static_cast<Job*>(p);
            j->label->SetText(L"第" + std::to_wstring(++j->turns) + L"次");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 1;
        },
        &job);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(UITestWaitFor([&] { return job.turns >= 3; }));
    // The routine may be inside SetText, needing this thread, at the moment of the stop. Matching
    // text and counter afterwards show that the last turn was completed, not cut off half way.
    EXPECT_EQ(UIStopThread(thread), 1);
    EXPECT_EQ(label->GetText(), L"第" + std::to_wstring(job.turns.load()) + L"次");
    thread.Uninit();
    a.window->SetOnClose(nullptr, nullptr);
    a.window->Close();
}

TEST_F(WindowTest, UserMessagesFromWorkersAndMenuCommandsReachTheCallbacks) {
    WindowFixture a;
    Make(a, nullptr);
    struct Seen {
        std::vector<UINT> messages;
        std::vector<int> commands;
    } seen;
    a.window->SetOnUserMessage([](CWindowsUI_Window*, UINT m, WPARAM, LPARAM,
                                  void* c) { static_cast<Seen*>(c)->messages.push_back(m); },
                               &seen);
    a.window->SetOnCommand(
        [](CWindowsUI_Window*, int, WPARAM w, LPARAM, void* c) {
            // LOWORD is unsigned, which matters for the id used here: 32823 is above 32767 and
            // would turn into -32713 as a signed 16-bit value.
            static_cast<Seen*>(c)->commands.push_back(int(LOWORD(w)));
            return 1;
        },
        &seen);
    HWND client = a.window->GetHwnd();
    std::thread worker([client] { UIPostMessage(client, 6000, 0, 0); });
    // Joining first guarantees that 6000 is posted before the message that must be filtered out.
    worker.join();
    UIPostMessage(client, 0x200, 0, 0); // below WM_USER: no user message
    ASSERT_TRUE(UITestWaitFor([&] { return !seen.messages.empty(); }));
    EXPECT_EQ(seen.messages, std::vector<UINT>{6000});

    QMenu file(QStringLiteral("文件"));
    QAction* exit = file.addAction(QStringLiteral("退出"));
    // The action's data carries the command id that the window passes on to the command callback.
    exit->setData(32823);
    QMenu bar;
    bar.addMenu(&file);
    EXPECT_EQ(a.window->SetMenu(&bar), 1);
    // The trigger is handled synchronously, so the command can be checked without waiting.
    exit->trigger();
    EXPECT_EQ(seen.commands, std::vector<int>{32823});
    // A click on a toolkit control goes to the control, not to the command callback.
    CTestButton* button = AddButton(a.window, 5001);
    a.window->Show(0);
    UITestClick(button->GetHwnd());
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(seen.commands.size(), 1u);
    // The menu bar is a local that ends with this function while the window lives until TearDown,
    // so it is detached first.
    a.window->SetMenu(nullptr);
    a.window->SetOnClose(nullptr, nullptr);
    a.window->Close();
}

TEST_F(WindowTest, BackgroundColourBelongsToTheWindowClass) {
    WindowFixture a, b, c;
    Make(a, nullptr);
    Make(b, nullptr);
    // Names a different window class from a and b, to show that their colour change does not reach
    // it.
    c.window = manager->CreateWindow(1, L"", L"BrisqPayClient", L"主窗口", nullptr, 0, 0, 300, 200);
    made.push_back(c.window);
    // Must be checked before SetBackColor changes the class. A COLORREF holds blue, green, red
    // from the high byte down, so this is red 236, green 233, blue 216.
    EXPECT_EQ(CWindowsUI_Window::GetClassBackColor(L"WindowsUI_Window"), COLORREF(0x00D8E9EC));
    EXPECT_EQ(a.window->SetBackColor(RGB(255, 255, 255)), 1);
    const QColor white(255, 255, 255);
    // Only a was asked to change, yet b follows because they share a class; the window made later
    // below starts with the new colour too.
    EXPECT_EQ(b.window->GetHwnd()->palette().color(QPalette::Window), white);
    EXPECT_NE(c.window->GetHwnd()->palette().color(QPalette::Window), white);
    WindowFixture later;
    Make(later, nullptr);
    EXPECT_EQ(later.window->GetHwnd()->palette().color(QPalette::Window), white);
}

TEST_F(WindowTest, CentringCaptionAndSizeRules) {
    WindowFixture a;
    a.window = manager->CreateWindow(1, L"", L"", L"窗口", nullptr, 0, 0, 700, 500);
    made.push_back(a.window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(a.window->CenterOnScreen(), 1);
    // Half of the space left over on each axis: on a 1920 by 1080 screen at the origin, 700 by 500
    // gives (610, 290).
    EXPECT_EQ(a.window->GetFrameWidget()->pos(),
              QPoint(screen.x() + (screen.width() - 700) / 2, screen.y() + (screen.height() - 500) / 2));
    // The longest caption kept is 254 characters. With one more the call still succeeds and the
    // last character is dropped.
    const std::wstring caption(254, L'字');
    EXPECT_EQ(a.window->SetCaption(caption + L"多"), 1);
    EXPECT_EQ(a.window->GetFrameWidget()->windowTitle().toStdWString(), caption);
    EXPECT_EQ(a.window->SetFixedSize(1), 1);
    // A fixed size is expressed as equal minimum and maximum; switching it off puts the maximum
    // back to Qt's value for no limit.
    EXPECT_EQ(a.window->GetFrameWidget()->minimumSize(), a.window->GetFrameWidget()->maximumSize());
    EXPECT_EQ(a.window->SetFixedSize(0), 1);
    EXPECT_EQ(a.window->GetFrameWidget()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(a.window->SetMinimizeBox(0), 1);
    EXPECT_EQ(a.window->SetMaximizeBox(0), 1);
    EXPECT_FALSE(a.window->GetFrameWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Constructed but not created, so each call answers 0 instead of acting on a missing frame.
    CWindowsUI_Window never;
    EXPECT_EQ(never.Show(1), 0);
    EXPECT_EQ(never.Close(), 0);
    EXPECT_EQ(never.SetCaption(L"x"), 0);
}

TEST_F(WindowTest, TheSizeGivenIsTheOuterSizeWithTheSystemCaptionFrameAndMenu) {
    // The console's windows are laid out for what the system's frame leaves of the outer size:
    // the main window's status bar (670 + 40) ends at the bottom of its client area.
    WindowFixture main, tool, popup;
    main.window = manager->CreateWindow(1, L"", L"BrisqPayClient", L"主窗口", nullptr, 0, 0, 1110, 768);
    made.push_back(main.window);
    // Only the height shrinks: the caption and frame take 38, which leaves 730 of 768, and the
    // full width remains.
    EXPECT_EQ(main.window->GetHwnd()->size(), QSize(1110, 768 - 38));
    QMenu file(QStringLiteral("系统"));
    file.addAction(QStringLiteral("退出"))->setData(32823);
    QMenu bar;
    bar.addMenu(&file);
    ASSERT_EQ(main.window->SetMenu(&bar), 1);
    // The menu takes another 20 from the client area, 730 to 710, while the outer size reported
    // below stays 1110 by 768.
    EXPECT_EQ(main.window->GetHwnd()->size(), QSize(1110, 710));
    EXPECT_EQ(main.window->GetState().height, 768);
    EXPECT_EQ(main.window->GetState().width, 1110);
    main.window->SetMenu(nullptr);
    EXPECT_EQ(main.window->GetHwnd()->size(), QSize(1110, 730));

    // A tool window has the small caption; a pop-up window has no frame at all.
    Make(tool, nullptr);
    tool.window->SetWindowKind(2);
    // From the 300 given by Make the small caption and frame take 33, leaving 267.
    EXPECT_EQ(tool.window->GetHwnd()->height(), 300 - 33);
    Make(popup, nullptr);
    popup.window->SetWindowKind(0);
    EXPECT_EQ(popup.window->GetHwnd()->size(), QSize(400, 300));
    EXPECT_EQ(popup.window->GetState().height, 300);
}

TEST_F(WindowTest, TabInAModalWindowMovesOnlyBetweenEditBoxes) {
    WindowFixture a;
    Make(a, nullptr);
    // The edits are created before the button, which gives the tab order first, second, button.
    auto* first = new CTestEdit();
    first->CreateEdit(1, a.window->GetHwnd(), 10, 10, 100, 24);
    a.window->AddControl(first);
    auto* second = new CTestEdit();
    second->CreateEdit(2, a.window->GetHwnd(), 10, 40, 100, 24);
    a.window->AddControl(second);
    CTestButton* button = AddButton(a.window, 3);
    (void)button;
    QWidget* afterFirst = nullptr;
    QWidget* afterSecond = nullptr;
    UITestLater([&] {
        QWidget* frame = a.window->GetFrameWidget();
        // Keyboard focus needs an active window, so activation is waited for before the focus is
        // set and Tab is sent.
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        first->GetHwnd()->setFocus();
        // The key goes to the native window and not to a widget, so it takes the normal route
        // through Qt to whatever has the focus.
        QTest::keyClick(a.window->GetFrameWidget()->windowHandle(), Qt::Key_Tab);
        afterFirst = frame->focusWidget();
        // From the second edit the next tab stop is the button: the focus goes back to the first.
        QTest::keyClick(a.window->GetFrameWidget()->windowHandle(), Qt::Key_Tab);
        afterSecond = frame->focusWidget();
        a.window->Close();
    });
    a.window->Show(1);
    // Closing only hides the window, so the recorded widgets can still be compared with the edits
    // here.
    EXPECT_EQ(afterFirst, second->GetHwnd());
    EXPECT_EQ(afterSecond, first->GetHwnd());
}

TEST_F(WindowTest, SkinnedWindowDrawsItsFrameAndActsOnCaptionButtonPresses) {
    WindowFixture a;
    Make(a, nullptr, L"皮肤窗口", L"MainWindow");
    // The style is dereferenced for the measurements below, so a missing skin has to stop the test
    // here.
    ASSERT_NE(a.window->GetWindowStyle(), nullptr);
    const WINDOWSUI_WINDOW_STYLE* style = a.window->GetWindowStyle();
    a.window->Show(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.window->GetFrameWidget()));
    const WINDOWSUI_WINDOW_FRAMELAYOUT& layout = a.window->GetFrameLayout();
    const int W = a.window->GetState().width;
    EXPECT_EQ(layout.rightUp.x, W - style->RightUpCornerSkinRect.width);
    // The close button keeps 5 pixels from the right edge: in a 400 wide window a button 30 wide
    // would start at 365.
    EXPECT_EQ(layout.closeButton.x, W - style->CloseButton.NormalSkinRect.width - 5);
    // The client area begins right of the left border and below the top edge of the skin.
    EXPECT_EQ(a.window->GetHwnd()->geometry().topLeft(),
              QPoint(style->LeftBorderSkinRect.width, style->MiddleUpCornerSkinRect.height));
    // With the maximise box off a press there does nothing; with it on the window maximises.
    a.window->SetMaximizeBox(0);
    // OnNcLButtonDown takes screen positions while the layout is relative to the frame, so the
    // frame's origin is added to each point.
    const QPoint origin = a.window->GetFrameWidget()->frameGeometry().topLeft();
    const QPoint maxCentre(layout.maxButton.x + layout.maxButton.width / 2,
                           layout.maxButton.y + layout.maxButton.height / 2);
    a.window->OnNcLButtonDown(origin.x() + maxCentre.x(), origin.y() + maxCentre.y());
    EXPECT_FALSE(a.window->GetFrameWidget()->isMaximized());
    a.window->SetMaximizeBox(1);
    a.window->OnNcLButtonDown(origin.x() + maxCentre.x(), origin.y() + maxCentre.y());
    // Waits because the new state may arrive from the window system only after the press has
    // returned.
    EXPECT_TRUE(UITestWaitFor([&] { return a.window->GetState().sizeState == 1; }, 2000));
    // The close box closes through WM_CLOSE.
    const WINDOWSUI_WINDOW_FRAMELAYOUT& after = a.window->GetFrameLayout();
    // Maximising moved the frame and its right-hand buttons, so both the origin and the layout are
    // read afresh before the close box is pressed.
    const QPoint now = a.window->GetFrameWidget()->frameGeometry().topLeft();
    a.window->OnNcLButtonDown(now.x() + after.closeButton.x + 2, now.y() + after.closeButton.y + 2);
    EXPECT_TRUE(UITestWaitFor([&] { return a.closeCalls == 1; }, 2000));
    EXPECT_FALSE(a.window->GetFrameWidget()->isVisible());
}
