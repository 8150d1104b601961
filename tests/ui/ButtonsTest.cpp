/*
 * Drives push buttons, option buttons, check boxes and group boxes in a real window and checks
 * what they report and draw. The fixture takes a skin manager from the test support and makes and
 * shows one window per test; a test then creates controls through the manager and adds them to the
 * window or to a group box. Clicks come back through two static callbacks whose context is the
 * fixture, and these append to its two vectors. Tests about looks grab the widget into an image
 * and compare pixels instead.
 */
#include "foundation/TextHelpers.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_Window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

class ButtonsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use manager and window
    // without checking them again.
    void SetUp() override {
        manager = UITestSkinManager();
        ASSERT_NE(manager, nullptr);
        window = manager->CreateWindow(2000, L"", L"", L"按钮测试", nullptr, 0, 0, 500, 400);
        ASSERT_NE(window, nullptr);
        window->Show(0);
    }
    void TearDown() override {
        manager->DestroyControl(window);
        // Widgets queued with deleteLater are normally deleted by a running event loop, and none
        // runs between tests. Flushing the queue here ends them before the next test makes its own
        // window 2000.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Makes an option button ready for clicking: group and callback are set before it is added. A
    // null parent means the window itself.
    CWindowsUI_OptionButton* AddOption(const std::wstring& style, int id, int group, int y,
                                       CWindowsUI_UIControl* parent = nullptr) {
        CWindowsUI_UIControl* holder = parent ? parent : window;
        auto* option = manager->CreateOptionButton(holder, id, style, L"选项", 10, y, 120, 24);
        option->SetGroup(group);
        option->SetOnClick(OnOption, this);
        // The cast is unchecked, so a parent passed in must really be a collection, as the window
        // and the group box are.
        static_cast<CWindowsUI_UICollection*>(holder)->AddControl(option);
        return option;
    }
    // Appends in order of arrival, so back() is the latest report. The context must be the fixture
    // pointer given to SetOnClick.
    static void OnOption(CWindowsUI_OptionButton* button, int checked, void* context) {
        static_cast<ButtonsTest*>(context)->optionClicks.push_back({button, checked});
    }
    static int OnClick(CWindowsUI_Button* button, void* context) {
        static_cast<ButtonsTest*>(context)->clicked.push_back(button);
        return 0;
    }

    CWindowsUICtrl* manager = nullptr;
    CWindowsUI_Window* window = nullptr;
    std::vector<CWindowsUI_Button*> clicked;
    std::vector<std::pair<CWindowsUI_OptionButton*, int>> optionClicks;
};

} // namespace

TEST_F(ButtonsTest, ButtonReportsItsClickOnReleaseThroughItsWindow) {
    auto* button = manager->CreateButton(window, 2001, L"BlueButton", L"确定", 10, 10, 80, 30);
    ASSERT_EQ(button->GetStyleName(), L"BlueButton");
    EXPECT_FALSE(button->GetHwnd()->isVisible()) << "hidden until added";
    ASSERT_EQ(button->SetOnClick(OnClick, this), 1);
    window->AddControl(button);
    EXPECT_TRUE(button->GetHwnd()->isVisible());

    // The mouse events go to the native window, not to the button's widget, so Qt has to find the
    // button under the point itself. This needs a window that has been shown, and a position in
    // the top-level window's coordinates.
    QWindow* handle = window->GetHwnd()->window()->windowHandle();
    const QPoint centre =
        button->GetHwnd()->mapTo(window->GetHwnd()->window(), button->GetHwnd()->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, centre);
    // Lets anything the press has posted run first, so that a click reported too early would be
    // seen by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(clicked.empty()) << "a press alone is no click";
    // Read while the mouse button is still down; the release follows only afterwards.
    EXPECT_EQ(button->GetDrawState(), 2);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], button);

    // A disabled button takes no click; a skinned button fits its normal piece.
    button->SetEnabled(0);
    // The count has to stay at the 1 left by the earlier click.
    UITestClick(button->GetHwnd());
    EXPECT_EQ(clicked.size(), 1u);
    EXPECT_EQ(button->FitToSkin(), 1);
    EXPECT_GT(button->GetHwnd()->width(), 0);

    // An unknown style still gives a working button. FitToSkin answers 1 for it as well, but has
    // no piece to fit and leaves the size at 80 x 30.
    auto* plain = manager->CreateButton(window, 2002, L"NoSuchStyle", L"普通", 10, 50, 80, 30);
    EXPECT_EQ(plain->GetStyleName(), L"");
    window->AddControl(plain);
    EXPECT_EQ(plain->FitToSkin(), 1);
    EXPECT_EQ(plain->GetHwnd()->size(), QSize(80, 30));
}

// A skinned button whose picture holds an icon draws it beside the caption: the icon's white and
// the caption's black never share a column, and the icon comes first.
TEST_F(ButtonsTest, IconButtonsDrawTheirIconBesideTheCaption) {
    int id = 2010;
    int y = 10;
    for (const wchar_t* style : {L"BlueResetButton", L"BlueBeforButton", L"BlueAfterButton"}) {
        SCOPED_TRACE(WideToUtf8(style));
        auto* button = manager->CreateButton(window, id++, style, L"上一步", 10, y, 100, 30);
        y += 40;
        window->AddControl(button);
        const QImage shown = button->GetHwnd()->grab().toImage();
        // Each range starts inside out, first at the width and last at -1, so the first matching
        // pixel replaces both. A last that is still -1 means the colour was not found.
        int iconFirst = shown.width(), iconLast = -1, textFirst = shown.width(), textLast = -1;
        for (int x = 0; x < shown.width(); x++) {
            // This y belongs to the pixel scan and hides the outer y, which keeps the position of
            // the next button.
            for (int y = 0; y < shown.height(); y++) {
                const QColor c = shown.pixelColor(x, y);
                // Only near-white and near-black pixels count. The blue of the picture and the
                // blended edges of the letters fall between the limits and belong to neither
                // range.
                if (c.red() > 230 && c.green() > 230 && c.blue() > 230) {
                    iconFirst = std::min(iconFirst, x);
                    iconLast = std::max(iconLast, x);
                } else if (c.red() < 60 && c.green() < 60 && c.blue() < 60) {
                    textFirst = std::min(textFirst, x);
                    textLast = std::max(textLast, x);
                }
            }
        }
        ASSERT_GE(iconLast, 0) << "the icon is drawn";
        ASSERT_GE(textLast, 0) << "the caption is drawn";
        // Strictly less, so the two share no column. The check below compares the outer margins:
        // in a 100 pixel wide button with the icon starting at 20 and the caption ending at 82,
        // the right margin is 100 - 1 - 82 = 17 and the difference of 3 passes.
        EXPECT_LT(iconLast, textFirst);
        // The two stay centred together.
        EXPECT_LT(std::abs(iconFirst - (shown.width() - 1 - textLast)), 12);
    }
}

// A skin without a disabled picture for the style draws the normal one faded, never the bare
// caption on the window's background.
TEST_F(ButtonsTest, DisabledButtonWithoutADisabledPictureDrawsItsNormalOneFaded) {
    auto* button = manager->CreateButton(window, 2020, L"BlueButton", L"解锁", 10, 10, 60, 30);
    window->AddControl(button);
    // Taken before the button is disabled, as the reference for the normal look.
    const QImage enabled = button->GetHwnd()->grab().toImage();
    ASSERT_EQ(button->SetEnabled(0), 1);
    const QImage disabled = button->GetHwnd()->grab().toImage();
    // The button starts at (10, 10), so (5, 5) in the window shows bare background.
    const QColor background = window->GetHwnd()->grab().toImage().pixelColor(5, 5);
    // Close to the button's corner, where the picture shows rather than the caption.
    const QPoint corner(4, 4);
    EXPECT_NE(disabled.pixelColor(corner), background) << "the button's picture is drawn";
    EXPECT_NE(disabled.pixelColor(corner), enabled.pixelColor(corner)) << "and looks disabled";
}

// A button wider or lower than its picture keeps the picture's ends: the dark border line stays one
// line wide at each side instead of growing with the stretch, and at its own size the button shows
// the picture unchanged.
TEST_F(ButtonsTest, WideAndLowButtonsKeepTheEndsOfTheirPicture) {
    auto* style = static_cast<WINDOWSUI_BUTTON_STYLE*>(manager->FindStyle(L"Button", L"BlueButton"));
    ASSERT_NE(style, nullptr);
    const WINDOWSUI_SKINRECT& piece = style->NormalSkinRect;
    // Cuts the style's normal piece out of the skin picture. Both this and the grabbed buttons are
    // converted to ARGB32, so their pixels can be compared as plain numbers.
    const QImage picture = manager->GetSkinImage()
                               ->GetImage()
                               ->copy(piece.x, piece.y, piece.width, piece.height)
                               .convertToFormat(QImage::Format_ARGB32);
    // Border pixels along the middle row (from the left or the right) or column (from the top or
    // the bottom): those darker than halfway between the border line and the inside.
    const auto ends = [](const QImage& image) {
        const int row = image.height() / 2;
        const int column = image.width() / 2;
        const int border = qGray(image.pixel(0, row));
        const int inside = qGray(image.pixel(column, row));
        // With a border grey of 40 and an inside grey of 200 the limit is 120, and darker pixels
        // count as border. If both greys are equal nothing is dark and all four widths are 0.
        const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < (border + inside) / 2; };
        std::vector<int> widths(4, 0);
        // The widths are stored as left, right, top, bottom. The range test comes before dark(),
        // so no pixel outside the image is read.
        for (int x = 0; x < image.width() && dark(x, row); ++x)
            ++widths[0];
        for (int x = image.width() - 1; x >= 0 && dark(x, row); --x)
            ++widths[1];
        for (int y = 0; y < image.height() && dark(column, y); ++y)
            ++widths[2];
        for (int y = image.height() - 1; y >= 0 && dark(column, y); --y)
            ++widths[3];
        return widths;
    };
    const std::vector<int> own = ends(picture);
    // Without a border found in the picture itself, the comparisons below could pass by matching
    // zeros.
    ASSERT_GT(own[0], 0);
    int id = 2030;
    int y = 10;
    for (const QSize size :
         {QSize(piece.width, piece.height), QSize(180, piece.height), QSize(150, 25), QSize(170, 40)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        auto* button =
            manager->CreateButton(window, id++, L"BlueButton", L"", 10, y, size.width(), size.height());
        // Leaves a gap of 4 pixels, so no button covers the one before it.
        y += size.height() + 4;
        window->AddControl(button);
        const QImage shown = button->GetHwnd()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // A grab is measured in device pixels, so this also fails on a scaled display, where the
        // pixel comparisons would not line up.
        ASSERT_EQ(shown.size(), size);
        EXPECT_EQ(ends(shown), own);
        if (size == picture.size()) {
            for (int py = 0; py < picture.height(); ++py) {
                for (int px = 0; px < picture.width(); ++px) {
                    // Pixels that are partly transparent are blended with what lies behind the
                    // button, so only opaque ones must match exactly.
                    if (qAlpha(picture.pixel(px, py)) == 255) {
                        // ASSERT stops at the first wrong pixel instead of reporting each one.
                        ASSERT_EQ(shown.pixel(px, py), picture.pixel(px, py)) << px << "," << py;
                    }
                }
            }
        }
    }
}

// A caption changed after creation is the one drawn.
TEST_F(ButtonsTest, ChangedCaptionIsDrawn) {
    // Both buttons have the same style and size, so once the captions agree their images must be
    // equal pixel by pixel. Remains of the old caption would show up as a difference.
    auto* changed = manager->CreateButton(window, 2021, L"BlueButton", L"开始统计数据", 10, 10, 180, 40);
    auto* made = manager->CreateButton(window, 2022, L"BlueButton", L"正在统计数据", 10, 60, 180, 40);
    window->AddControl(changed);
    window->AddControl(made);
    const QImage before = changed->GetHwnd()->grab().toImage();
    ASSERT_EQ(changed->SetText(L"正在统计数据"), 1);
    EXPECT_EQ(L"正在统计数据", changed->GetText());
    const QImage after = changed->GetHwnd()->grab().toImage();
    EXPECT_NE(before, after);
    EXPECT_EQ(made->GetHwnd()->grab().toImage(), after);
}

TEST_F(ButtonsTest, ControlsThatWereNotCreatedAnswerZero) {
    CWindowsUI_Button button;
    EXPECT_EQ(button.SetEnabled(1), 0);
    // A push button refuses a callback before creation, so SetOnClick has to come after
    // CreateButton.
    EXPECT_EQ(button.SetOnClick(OnClick, this), 0);
    EXPECT_EQ(button.GetText(), L"");
    CWindowsUI_OptionButton option;
    // The refused check is not remembered either: GetCheck still gives 0.
    EXPECT_EQ(option.SetCheck(1), 0);
    EXPECT_EQ(option.GetCheck(), 0);
    // The two operations that work before creation.
    EXPECT_EQ(option.SetTabStyle(1), 1);
    // Unlike the push button, the option button accepts its callback this early.
    EXPECT_EQ(option.SetOnClick(OnOption, this), 1);
}

TEST_F(ButtonsTest, SkinnedOptionButtonsSelectWithinTheirGroupOnly) {
    auto* a0 = AddOption(L"BlueOptionButton", 2101, 0, 10);
    auto* b0 = AddOption(L"BlueOptionButton", 2102, 0, 40);
    auto* a1 = AddOption(L"BlueOptionButton", 2103, 1, 70);
    auto* b1 = AddOption(L"BlueOptionButton", 2104, 1, 100);
    // Checked from code as the witness for group 1: the clicks in group 0 that follow must leave
    // it alone.
    a1->SetCheck(1);
    EXPECT_EQ(b1->GetCheck(), 0);

    UITestClick(a0->GetHwnd());
    EXPECT_EQ(a0->GetCheck(), 1);
    UITestClick(b0->GetHwnd());
    EXPECT_EQ(a0->GetCheck(), 0);
    EXPECT_EQ(b0->GetCheck(), 1);
    EXPECT_EQ(a1->GetCheck(), 1) << "group 1 untouched";

    // Clicking the selected one keeps it selected and still reports 1.
    optionClicks.clear();
    // The list was emptied just before, so entry 0 can only come from this click.
    UITestClick(b0->GetHwnd());
    EXPECT_EQ(b0->GetCheck(), 1);
    ASSERT_EQ(optionClicks.size(), 1u);
    EXPECT_EQ(optionClicks[0].first, b0);
    EXPECT_EQ(optionClicks[0].second, 1);

    UITestClick(b1->GetHwnd());
    EXPECT_EQ(a1->GetCheck(), 0);
    EXPECT_EQ(b1->GetCheck(), 1);
    EXPECT_EQ(b0->GetCheck(), 1);

    // SetCheck touches no other button; 2 clears.
    a0->SetCheck(1);
    // Both buttons of group 0 are now checked. A click clears the others in the group, while
    // SetCheck does not, so code that calls it has to clear them itself.
    EXPECT_EQ(b0->GetCheck(), 1);
    a0->SetCheck(2);
    EXPECT_EQ(a0->GetCheck(), 0);
}

TEST_F(ButtonsTest, OptionButtonsInAGroupBoxAndPlainOnesAreGroupedByTheirParent) {
    auto* box = manager->CreateGroupBox(window, 2200, L"", L"", 200, 10, 250, 200);
    window->AddControl(box);
    auto* inBox = AddOption(L"BlueOptionButton", 2201, 0, 20, box);
    // Has the same group number 0 as the button in the box, so only the parent can keep the two
    // apart.
    auto* inWindow = AddOption(L"BlueOptionButton", 2202, 0, 10);
    inWindow->SetCheck(1);
    UITestClick(inBox->GetHwnd());
    EXPECT_EQ(inBox->GetCheck(), 1);
    EXPECT_EQ(inWindow->GetCheck(), 1) << "another collection";
    // Just the click is recorded: the SetCheck(1) before it did not call the callback.
    ASSERT_EQ(optionClicks.size(), 1u);

    auto* plainA = AddOption(L"", 2203, 0, 60, box);
    auto* plainB = AddOption(L"", 2204, 0, 90, box);
    UITestClick(plainA->GetHwnd());
    UITestClick(plainB->GetHwnd());
    EXPECT_EQ(plainA->GetCheck(), 0);
    EXPECT_EQ(plainB->GetCheck(), 1);
    // The latest report is that of the clicked button, so plainA losing its check adds none after
    // it.
    EXPECT_EQ(optionClicks.back().first, plainB);
    EXPECT_EQ(optionClicks.back().second, 1);
}

TEST_F(ButtonsTest, GroupBoxPassesAButtonClickToTheButton) {
    auto* box = manager->CreateGroupBox(window, 2300, L"", L"分组", 10, 10, 300, 200);
    window->AddControl(box);
    auto* button = manager->CreateButton(box, 2301, L"BlueButton", L"组内", 20, 30, 80, 30);
    button->SetOnClick(OnClick, this);
    // The button is created in the box and also added to the box, not to the window; its click
    // must still arrive at its own callback.
    box->AddControl(button);
    UITestClick(button->GetHwnd());
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], button);
}

TEST_F(ButtonsTest, CheckBoxTogglesWhenThePressEndsAndReportsNothing) {
    // Both passes use the id 2400 and the same place, which is why each one has to clear up its
    // box at the end.
    for (const wchar_t* style : {L"BlueCheckBox", L""}) {
        auto* box = manager->CreateCheckBox(window, 2400, style, L"记住密码", 10, 10, 150, 24);
        window->AddControl(box);
        EXPECT_EQ(box->GetCheck(), 0);
        UITestClick(box->GetHwnd());
        EXPECT_EQ(box->GetCheck(), 1) << style;
        UITestClick(box->GetHwnd());
        EXPECT_EQ(box->GetCheck(), 0) << style;
        box->SetCheck(1);
        EXPECT_EQ(box->GetCheck(), 1);
        // As with option buttons, 2 clears the check and reads back as 0.
        box->SetCheck(2);
        EXPECT_EQ(box->GetCheck(), 0);
        // Taken out of the window first, so that the window no longer holds the box when it is
        // destroyed.
        window->RemoveControl(box);
        manager->DestroyControl(box);
    }
}
