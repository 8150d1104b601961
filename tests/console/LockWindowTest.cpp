/*
 * Drives the console's lock window against a fresh SQLite settings database, with a hand-moved
 * clock, recorded message boxes and a small owner object in place of the main window. The fixture
 * opens the database, loads the settings, stores a password and builds the window; teardown takes
 * this down in reverse. Showing the window runs a modal loop that returns only once the window is
 * closed, so a test queues its typing and clicks beforehand and compares the collected results
 * after the loop has ended.
 */
#include "console/LockWindow.h"

#include "console/core/LockOwner.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "tests/console/WindowShots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace {

const wchar_t* const kWrongPassword = L"系统解锁密码输入错误!";

// Made at the first call and shared by the whole process, so databases in it are told apart by
// file name.
CTempFolder& TestRoot() {
    static CTempFolder folder("brisq-consoletest");
    return folder;
}

// Ends in a slash because callers append file and folder names directly.
std::wstring ProgramPath() {
    return Utf8ToWide((std::filesystem::path(BRISQ_BINARY_DIR) / "bin").string()) + L"/";
}

// The console's settings in a fresh SQLite file through the real driver.
int OpenSettings(CDataBaseEngine& engine, const std::string& stem) {
    // The driver is registered once per process and the outcome is remembered: if it fails, later
    // calls return 0 as well.
    static const bool listed = [] {
        const std::filesystem::path folder = TestRoot().Path() / "odbc";
        std::filesystem::create_directories(folder);
        // Another suite of this program may have chosen the list already: then that one is used.
        SetODBCDriverListFolder(Utf8ToWide(folder.string()));
        PrepareODBCDriverList();
        return RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, ProgramPath() + L"sqlite3odbc.so") == 1;
    }();
    if (!listed || !engine.Init(ProgramPath(), ProgramPath() + L"Resource/"))
        return 0;
    const std::filesystem::path file = TestRoot().Path() / (stem + ".sqlite");
    // A file left under this name would bring its old password and settings along; removing a file
    // that does not exist is no error.
    std::filesystem::remove(file);
    std::wstring error;
    return engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                       Utf8ToWide(file.string()), 4242, &error);
}

// The main window as the lock window sees it.
class CTestLockOwner : public ILockOwner {
public:
    CWindowsUI_Window* GetWindow() override { return window; }
    int IsTrayIconShown() override { return trayIconShown; }
    int Unlock() override {
        ++unlocks;
        return 1;
    }
    // Not owned here: SetUp creates it before the lock window is built, and TearDown destroys it.
    CWindowsUI_Window* window = nullptr;
    // At 0 the lock window refuses its close box, at 1 it lets itself be closed; tests change it
    // while the loop runs.
    int trayIconShown = 0;
    // Tells an unlock from a mere close, since Show returns 1 after both.
    int unlocks = 0;
};

class LockWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
        // The test's name becomes the file name, so two tests of this suite never share a
        // database.
        ASSERT_EQ(OpenSettings(engine, ::testing::UnitTest::GetInstance()->current_test_info()->name()), 1);
        config.Init(&engine);
        ASSERT_EQ(config.LoadSystemConfig(), 1);
        ASSERT_EQ(config.SetTessmorLockPassword(L"Lock-Pass9"), 1);
        // The main window is hidden while the console is locked.
        owner.window = manager->CreateWindow(100, L"", L"BrisqPayClient", L"主窗口", nullptr, 0, 0, 600, 400);
        ASSERT_NE(owner.window, nullptr);
        // The owner's window must exist by now, because the lock window takes it as its parent.
        ASSERT_EQ(lock.Init(&owner, &config, manager, UILoadIconResource(GetProgramInstance(), 107)), 1);
    }
    void TearDown() override {
        // The lock window goes first: its parent is the owner's window and it reads the password
        // from the settings, which must both outlive it.
        lock.Uninit();
        manager->DestroyControl(owner.window);
        config.Uninit();
        engine.Uninit();
        // Widgets released with deleteLater are destroyed only when this event is delivered; with
        // no loop running they would otherwise linger into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The index is the control's place in the window: 0 picture, 1 title, 2 prompt, 3 password
    // field, 4 unlock button. A control of another type gives null.
    template <class T> T* Control(int index) {
        return dynamic_cast<T*>(lock.GetWindow()->GetControlAt(index));
    }
    CWindowsUI_TextEdit* Field() { return Control<CWindowsUI_TextEdit>(3); }
    CWindowsUI_Button* UnlockButton() { return Control<CWindowsUI_Button>(4); }
    bool ButtonEnabled() { return UnlockButton()->GetHwnd()->isEnabled(); }
    // Clicks the real widget, so a resting button ignores the attempt just as it would for a user.
    void TryPassword(const std::wstring& password) {
        Field()->SetText(password);
        UITestClick(UnlockButton()->GetHwnd());
    }
    bool Shown() { return lock.GetWindow()->GetFrameWidget()->isVisible(); }
    // Ends a loop that a failed step left running, so that a failure cannot hang the test.
    void EndIfStillShown() {
        if (!Shown())
            return;
        ADD_FAILURE() << "the lock window is still shown";
        // Must come before the close, which is refused while no tray icon is shown.
        owner.trayIconShown = 1;
        lock.GetWindow()->GetFrameWidget()->close();
    }

    // Members are destroyed in reverse order, so the lock window goes before the owner and
    // settings it was given, and the services go last.
    CUITestServices services;
    CWindowsUICtrl* manager = nullptr;
    CDataBaseEngine engine;
    CSystemConfig config;
    CTestLockOwner owner;
    CLockWindow lock;
};

} // namespace

TEST_F(LockWindowTest, ControlsAreTheWindowsOwn) {
    CWindowsUI_Window* window = lock.GetWindow();
    EXPECT_EQ(window->GetState().caption, L"系统锁定");
    EXPECT_EQ(window->GetState().width, 350);
    EXPECT_EQ(window->GetState().height, 250);
    EXPECT_EQ(window->GetState().minimizeBox, 0);
    EXPECT_EQ(window->GetState().maximizeBox, 0);
    EXPECT_EQ(window->GetParent(), owner.window);
    EXPECT_EQ(lock.GetHwnd(), window->GetHwnd());
    ASSERT_EQ(window->GetControlCount(), 5);
    EXPECT_EQ(Control<CWindowsUI_Image>(0)->GetSource(), 5); // the banner picture of the program
    auto* title = Control<CWindowsUI_Label>(1);
    EXPECT_EQ(title->GetText(), L"请输入密码解锁系统");
    EXPECT_EQ(title->GetTextColor().value, 0xFFFFFFFFu);
    // It lies on the picture and is not hidden by it.
    const QWidget* titleWidget = title->GetHwnd();
    EXPECT_LT(titleWidget->geometry().bottom(), 80);
    // childAt gives the topmost child at that point, so a picture lying above the label would be
    // returned instead.
    EXPECT_EQ(window->GetHwnd()->childAt(titleWidget->geometry().center()), titleWidget);
    EXPECT_EQ(Control<CWindowsUI_Label>(2)->GetText(), L"输入解锁密码:");
    int password = 0;
    Field()->GetPassword(password);
    EXPECT_EQ(password, 1);
    EXPECT_EQ(Field()->GetMaxLength(), 20);
    EXPECT_EQ(UnlockButton()->GetText(), L"解锁");

    // Without Init there is no window to show, so Show returns 0 at once instead of entering a
    // loop.
    CLockWindow unbuilt;
    EXPECT_EQ(unbuilt.Show(), 0);
    EXPECT_EQ(unbuilt.GetHwnd(), nullptr);
}

// Wrong passwords are refused with the message and rest the button longer each time; the
// password is read at each attempt, and the right one unlocks and closes.
TEST_F(LockWindowTest, WrongPasswordsRestLongerEachTimeAndTheRightOneUnlocks) {
    // The password tried and the rest of the unlock button after it, in milliseconds.
    struct Attempt {
        const wchar_t* password;
        int64_t rest;
    };
    // The rest doubles from 1000 to 16000 and is then capped: the sixth wrong password gives
    // 30000, not 32000, and the seventh 30000 again. "Neu-Pass" and "Neu-Pass77" are one character
    // shorter and longer than the valid password, so a comparison of beginnings would be caught.
    const Attempt attempts[] = {
        {L"lock-pass9", 1000}, // letter case counts
        {L"Lock-Pass9", 2000}, // changed meanwhile: the old one no longer opens
        {L"", 4000},           {L"Neu-Pass", 8000}, {L"Neu-Pass77", 16000}, {L"x", 30000}, {L"y", 30000},
    };
    // Per attempt: whether the button was usable just before and at the end of its rest.
    std::vector<std::pair<bool, bool>> restEnds;
    // Starts at a value no count can have, so the check fails if the queued steps never ran.
    int boxesAfterRestingClick = -1;
    bool shownAfterWrong = false;
    std::wstring fieldAfterWrong;
    // Queued before Show, which blocks until the window closes; the steps run inside its loop and
    // write to the locals by reference.
    UITestLater([&] {
        SaveWindowShot(lock.GetWindow(), "LockWindow");
        for (const Attempt& attempt : attempts) {
            // The password changes while the window is open, so the second attempt fails only if
            // the settings are read anew.
            if (&attempt == &attempts[1]) {
                EXPECT_EQ(config.SetTessmorLockPassword(L"Neu-Pass7"), 1);
            }
            TryPassword(attempt.password);
            if (&attempt == &attempts[0]) {
                shownAfterWrong = Shown();
                fieldAfterWrong = Field()->GetText();
                UITestClick(UnlockButton()->GetHwnd()); // resting: not even checked
                boxesAfterRestingClick = int(services.messageBoxes.GetShown().size());
            }
            // Stops one millisecond short, then adds it: after the first attempt the button must
            // still rest at 999 and be usable at 1000.
            services.clock.Advance(attempt.rest - 1);
            const bool before = ButtonEnabled();
            services.clock.Advance(1);
            restEnds.emplace_back(before, ButtonEnabled());
        }
        TryPassword(L"Neu-Pass7");
        EndIfStillShown();
    });
    EXPECT_EQ(lock.Show(), 1);
    EXPECT_TRUE(shownAfterWrong);
    EXPECT_EQ(fieldAfterWrong, L"lock-pass9");
    EXPECT_EQ(boxesAfterRestingClick, 1);
    EXPECT_EQ(restEnds, (std::vector<std::pair<bool, bool>>(std::size(attempts), {false, true})));
    const auto shown = services.messageBoxes.GetShown();
    // One box per wrong password: neither the click on the resting button nor the right password
    // adds one.
    ASSERT_EQ(shown.size(), std::size(attempts));
    for (const auto& box : shown) {
        EXPECT_EQ(box.text, kWrongPassword);
        EXPECT_EQ(box.caption, L"信息");
        EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(box.owner, lock.GetHwnd());
    }
    EXPECT_EQ(owner.unlocks, 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Field()->GetText(), L"");
    EXPECT_EQ(UIGetModalDepth(), 0);

    // Locked again: the field is empty and the rest starts from the shortest once more.
    std::wstring fieldOnOpen = L"?";
    std::vector<bool> again;
    UITestLater([&] {
        fieldOnOpen = Field()->GetText();
        TryPassword(L"falsch");
        // A rest of 1000 again, although the previous one before the unlock was 30000.
        services.clock.Advance(999);
        again.push_back(ButtonEnabled());
        services.clock.Advance(1);
        again.push_back(ButtonEnabled());
        TryPassword(L"Neu-Pass7");
        EndIfStillShown();
    });
    EXPECT_EQ(lock.Show(), 1);
    EXPECT_EQ(fieldOnOpen, L"");
    EXPECT_EQ(again, (std::vector<bool>{false, true}));
    EXPECT_EQ(owner.unlocks, 2);
}

TEST_F(LockWindowTest, TheCloseBoxWorksOnlyWhileATrayIconCanBringTheWindowBack) {
    bool shownAfterRefusal = false;
    UITestLater([&] {
        Field()->SetText(L"halb");
        lock.GetWindow()->GetFrameWidget()->close();
        // A refused close must leave both the window visible and its modal loop running.
        shownAfterRefusal = Shown() && UIGetModalDepth() == 1;
        owner.trayIconShown = 1;
        lock.GetWindow()->GetFrameWidget()->close();
        EndIfStillShown();
    });
    EXPECT_EQ(lock.Show(), 1);
    EXPECT_TRUE(shownAfterRefusal);
    EXPECT_FALSE(Shown());
    // The loop ended through the close box, so the owner was never told to unlock.
    EXPECT_EQ(owner.unlocks, 0);
    EXPECT_EQ(Field()->GetText(), L"");
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
}
