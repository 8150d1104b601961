/*
 * Drives the date and time picker through its real controls and checks its layout, the time it
 * hands back and the calls it refuses. PickDateTime does not return until the window is confirmed
 * or closed, so each test first queues a callback with UITestLater, which works the controls while
 * the pick is running. The callback has to end the pick itself, by a click on the confirm button
 * or by closing the window. The result, the window's visibility and the modal depth are checked
 * once the call is back.
 */
#include "console/core/DateTimeWindow.h"

#include "foundation/DateTimeHelpers.h"
#include "tests/console/WindowShots.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace {

class DateTimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
        caller = manager->CreateWindow(100, L"", L"", L"调用窗口", nullptr, 0, 0, 400, 300);
        ASSERT_NE(caller, nullptr);
        caller->Show(0);
        ASSERT_EQ(picker.Init(manager, UILoadIconResource(GetProgramInstance(), 107)), 1);
    }
    // The picker goes before the window that served as its caller. Deferred deletions are then
    // delivered by hand, because no event loop runs between tests to do it.
    void TearDown() override {
        picker.Uninit();
        manager->DestroyControl(caller);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Finds a control by its position in the window; one of another type gives a null pointer. The
    // accessors below therefore depend on the order in which the picker creates its controls.
    template <class T> T* Control(int index) {
        return dynamic_cast<T*>(picker.GetWindow()->GetControlAt(index));
    }
    CWindowsUI_Calendar* Calendar() { return Control<CWindowsUI_Calendar>(0); }
    CWindowsUI_Label* TimeLabel() { return Control<CWindowsUI_Label>(1); }
    // which is 0 for hours, 1 for minutes and 2 for seconds, giving the positions 2 to 4 between
    // the label and the button.
    CWindowsUI_ComboBox* Box(int which) { return Control<CWindowsUI_ComboBox>(2 + which); }
    CWindowsUI_Button* ConfirmButton() { return Control<CWindowsUI_Button>(5); }

    // Declared first, so the services are constructed before the picker and destroyed after it.
    CUITestServices services;
    CWindowsUICtrl* manager = nullptr;
    CWindowsUI_Window* caller = nullptr;
    CDateTimeWindow picker;
};

// One number lets times be compared across a carry: 10:00:59 is before 10:01:00, though its
// seconds field is larger.
int64_t Seconds(const SYSTEMTIME& time) {
    int64_t seconds = 0;
    SystemTimeToUnixTime(time, seconds);
    return seconds;
}

} // namespace

TEST_F(DateTimeWindowTest, ControlsAreTheWindowsOwn) {
    CWindowsUI_Window* window = picker.GetWindow();
    EXPECT_EQ(window->GetState().caption, L"设置日期时间");
    EXPECT_EQ(window->GetState().width, 300);
    EXPECT_EQ(window->GetState().height, 260);
    EXPECT_EQ(window->GetState().windowKind, 2);
    ASSERT_EQ(window->GetControlCount(), 6);
    EXPECT_EQ(Calendar()->GetStyleName(), L"VistaCalendar");
    EXPECT_EQ(TimeLabel()->GetText(), L"时间:");
    EXPECT_EQ(ConfirmButton()->GetText(), L"确定");
    EXPECT_EQ(ConfirmButton()->GetStyleName(), L"BlueButton");

    struct Expected {
        int count;
        std::wstring first;
        std::wstring tenth;
        std::wstring last;
    };
    const Expected boxes[] = {
        {24, L"0时", L"9时", L"23时"}, {60, L"0分", L"9分", L"59分"}, {60, L"0秒", L"9秒", L"59秒"}};
    // In each box the row number, the item's data and the number in its text agree, without a
    // leading zero: row 9 of the hours reads 9时 and carries 9. The other tests rely on this when
    // they use a selection as the value itself.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        CWindowsUI_ComboBox* box = Box(which);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetDropHeight(), 100);
        ASSERT_EQ(box->GetCount(), boxes[which].count);
        std::wstring text;
        // Starts at -1 so that a GetItem that left it alone could not pass for the expected 0.
        intptr_t data = -1;
        box->GetItem(0, text, data);
        EXPECT_EQ(text, boxes[which].first);
        EXPECT_EQ(data, 0);
        box->GetItem(9, text, data);
        EXPECT_EQ(text, boxes[which].tenth);
        EXPECT_EQ(data, 9);
        box->GetItem(boxes[which].count - 1, text, data);
        EXPECT_EQ(text, boxes[which].last);
        EXPECT_EQ(data, boxes[which].count - 1);
    }
}

TEST_F(DateTimeWindowTest, ConfirmGivesTheChosenDateWithTheTimeOnlyWhenAsked) {
    struct Case {
        int withTime;
        uint16_t hour, minute, second;
    };
    // The same picker serves both rounds, so the second also shows that it can be opened again.
    // There the boxes are still set to 13, 14 and 15, yet the time must come back as 0:00:00.
    for (const Case& c : {Case{1, 13, 14, 15}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.withTime);
        // Starts as the opposite of what is expected, so the check below fails if the callback
        // never ran.
        bool timeRowShown = !c.withTime;
        UITestLater([&] {
            timeRowShown = TimeLabel()->GetHwnd()->isVisible() && Box(0)->GetHwnd()->isVisible() &&
                           Box(1)->GetHwnd()->isVisible() && Box(2)->GetHwnd()->isVisible();
            Calendar()->SetDate(2021, 2, 3);
            Box(0)->SetSelection(13);
            Box(1)->SetSelection(14);
            Box(2)->SetSelection(15);
            SaveWindowShot(picker.GetWindow(),
                           c.withTime ? "DateTimeWindow-withTime" : "DateTimeWindow-date");
            // The click comes last because it ends the pick; the picture has to be taken while the
            // window is still open.
            UITestClick(ConfirmButton()->GetHwnd());
        });
        SYSTEMTIME out{};
        ASSERT_EQ(picker.PickDateTime(caller, c.withTime, out), 1);
        EXPECT_EQ(timeRowShown, c.withTime == 1);
        EXPECT_EQ(out.wYear, 2021);
        EXPECT_EQ(out.wMonth, 2);
        EXPECT_EQ(out.wDay, 3);
        EXPECT_EQ(out.wDayOfWeek, 3); // a Wednesday
        EXPECT_EQ(out.wHour, c.hour);
        EXPECT_EQ(out.wMinute, c.minute);
        EXPECT_EQ(out.wSecond, c.second);
        EXPECT_EQ(out.wMilliseconds, 0);
        // The window is hidden rather than destroyed, and the modal level it opened is gone again.
        EXPECT_FALSE(picker.GetWindow()->GetFrameWidget()->isVisible());
        EXPECT_EQ(UIGetModalDepth(), 0);
    }
}

TEST_F(DateTimeWindowTest, OpensOnNowAndTheCloseBoxGivesAZeroTime) {
    SYSTEMTIME before{};
    GetNowTime(before);
    SYSTEMTIME shown{};
    UITestLater([&] {
        int year = 0, month = 0, day = 0;
        Calendar()->GetDate(&year, &month, &day);
        shown.wYear = uint16_t(year);
        shown.wMonth = uint16_t(month);
        shown.wDay = uint16_t(day);
        shown.wHour = uint16_t(Box(0)->GetSelection());
        shown.wMinute = uint16_t(Box(1)->GetSelection());
        shown.wSecond = uint16_t(Box(2)->GetSelection());
        picker.GetWindow()->GetFrameWidget()->close(); // the close box
    });
    // The caller's field holds an earlier pick: the picker opens on now all the same.
    SYSTEMTIME out;
    // Filled with non-zero bytes, so the comparison with a zero time proves that the picker
    // cleared the whole structure.
    std::memset(&out, 0x5A, sizeof(out));
    EXPECT_EQ(picker.PickDateTime(caller, 1, out), 0);
    SYSTEMTIME after{};
    GetNowTime(after);
    const SYSTEMTIME zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof(out)), 0);
    // The clock may tick while the window opens, so the time shown is held between readings taken
    // before and after the pick instead of being compared with one of them.
    EXPECT_GE(Seconds(shown), Seconds(before));
    EXPECT_LE(Seconds(shown), Seconds(after));
    EXPECT_EQ(UIGetModalDepth(), 0);
}

TEST_F(DateTimeWindowTest, APickIsRefusedWhenNotBuiltOrWhileAnotherRuns) {
    // Init is not called on this one, so it has no window to show; the call must return 0 at once
    // and still clear the filled-in time.
    CDateTimeWindow unbuilt;
    SYSTEMTIME out;
    std::memset(&out, 0x5A, sizeof(out));
    EXPECT_EQ(unbuilt.PickDateTime(caller, 1, out), 0);
    EXPECT_EQ(out.wYear, 0);

    int nested = -1;
    int depthInside = -1;
    UITestLater([&] {
        SYSTEMTIME inner{};
        // Runs inside the outer pick, on the same picker. A depth of 1 right after it shows that
        // the refused call left no modal level behind.
        nested = picker.PickDateTime(caller, 0, inner);
        depthInside = UIGetModalDepth();
        Calendar()->SetDate(2020, 12, 31);
        UITestClick(ConfirmButton()->GetHwnd());
    });
    // The outer pick must be undisturbed by the refusal and still deliver the date chosen after
    // it.
    ASSERT_EQ(picker.PickDateTime(caller, 0, out), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(out.wYear, 2020);
    EXPECT_EQ(out.wMonth, 12);
    EXPECT_EQ(out.wDay, 31);
}
