// The shipped atlas shows every state it names: a control's state pictures must differ where the
// user looks, and a progress bar's filled part must show its position.

#include "tests/support/ui/UITestMain.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_Window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace {

// The returned reference points at the image the shared skin manager holds, so nothing is copied
// and each skin rectangle is read as an offset into this one picture. The skin must be loaded
// before a test calls this.
const QImage& Atlas() {
    return *UITestSkinManager()->GetSkinImage()->GetImage();
}

// The largest difference in a single channel counts, not the sum. Alpha takes part too, so a clear
// and an opaque pixel of one colour are far apart. For (10,20,30,255) and (10,60,25,255) the
// differences are 0, 40, 5 and 0, which gives 40.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The share of pixels (0..1) in which two atlas pieces of one size differ visibly.
double DifferingShare(const WINDOWSUI_SKINRECT& a, const WINDOWSUI_SKINRECT& b) {
    // These are expectations because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    const QImage& atlas = Atlas();
    int differing = 0;
    // The comparison yields 0 or 1, which is added up. In a piece of 10 by 10 pixels, 60 pixels
    // with a distance above 24 give a share of 0.6.
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += Distance(atlas.pixel(a.x + x, a.y + y), atlas.pixel(b.x + x, b.y + y)) > 24;
    // An empty piece gives 0.0 instead of a division by zero, so the EXPECT_GT of each caller then
    // fails.
    return a.width > 0 && a.height > 0 ? double(differing) / (a.width * a.height) : 0.0;
}

std::string Name(const wchar_t* style) {
    return QString::fromWCharArray(style).toStdString();
}

TEST(SkinPictures, ProgressSurfaceStandsApartFromItsBackground) {
    auto* style =
        static_cast<WINDOWSUI_PROGRESS_STYLE*>(UITestSkinManager()->FindStyle(L"Progress", L"BlueProgress"));
    ASSERT_NE(style, nullptr);
    EXPECT_GT(DifferingShare(style->BackGroundSkinRect, style->SurfaceSkinRect), 0.8);
}

TEST(SkinPictures, SelectedOptionsAndTabsLookSelected) {
    for (const wchar_t* name : {L"BlueTabPageButton", L"BlueTabPage2Button", L"PageOptionButton",
                                L"ZFBButton", L"WXButton", L"PPPButton"}) {
        auto* style =
            static_cast<WINDOWSUI_OPTIONBUTTON_STYLE*>(UITestSkinManager()->FindStyle(L"OptionButton", name));
        // A missing style ends the whole test here, because the next line dereferences it. A
        // picture that differs too little is only recorded, and the loop goes on to the next name.
        ASSERT_NE(style, nullptr) << Name(name);
        EXPECT_GT(DifferingShare(style->NoSelectSkinRect, style->SelectSkinRect), 0.5) << Name(name);
    }
}

TEST(SkinPictures, ButtonsChangeOnHoverAndPress) {
    // Every button lights up under the mouse; those with a picture of their own for the press
    // show it distinctly from both other looks.
    const struct {
        const wchar_t* name;
        // When false, the pressed picture is left out of the checks altogether.
        bool ownPressed;
    } buttons[] = {{L"ButtonStyle1", true},      {L"BlueButton", true},        {L"BlueResetButton", false},
                   {L"BlueBeforButton", false},  {L"BlueAfterButton", false},  {L"SuggestButton", true},
                   {L"SystemSetButton", true},   {L"MerchantMgrButton", true}, {L"ProductMgrButton", true},
                   {L"ServiceMgrButton", true},  {L"ActiveMgrButton", true},   {L"PayChannelButton", true},
                   {L"TradeRecordButton", true}, {L"TradeChartButton", true}};
    for (const auto& button : buttons) {
        auto* style =
            static_cast<WINDOWSUI_BUTTON_STYLE*>(UITestSkinManager()->FindStyle(L"Button", button.name));
        ASSERT_NE(style, nullptr) << Name(button.name);
        EXPECT_GT(DifferingShare(style->NormalSkinRect, style->ActiveSkinRect), 0.5) << Name(button.name);
        if (!button.ownPressed)
            continue;
        // Both comparisons are needed: a press that reuses the hover picture would still pass
        // against the normal one.
        EXPECT_GT(DifferingShare(style->NormalSkinRect, style->PressdSkinRect), 0.5) << Name(button.name);
        EXPECT_GT(DifferingShare(style->ActiveSkinRect, style->PressdSkinRect), 0.5) << Name(button.name);
    }
}

TEST(SkinPictures, ProgressBarAtAFifthIsFilledToAFifth) {
    CWindowsUICtrl* manager = UITestSkinManager();
    CWindowsUI_Window* window = manager->CreateWindow(4100, L"", L"", L"进度", nullptr, 0, 0, 300, 100);
    window->Show(0);
    // The range is 100 and the position 20, on a bar 250 pixels wide, so 250 * 20 / 100 = 50
    // columns should be filled.
    auto* bar = manager->CreateProgress(window, 4101, L"BlueProgress", 100, 20, 20, 40, 250, 14);
    window->AddControl(bar);
    const QImage shown = bar->GetHwnd()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    auto* style = static_cast<WINDOWSUI_PROGRESS_STYLE*>(manager->FindStyle(L"Progress", L"BlueProgress"));
    ASSERT_NE(style, nullptr);
    // Along the middle row, each column is told filled or empty by the nearer of the two pieces' colours.
    const QRgb surface = Atlas().pixel(style->SurfaceSkinRect.x + style->SurfaceSkinRect.width / 2,
                                       style->SurfaceSkinRect.y + style->SurfaceSkinRect.height / 2);
    const QRgb background = Atlas().pixel(style->BackGroundSkinRect.x + style->BackGroundSkinRect.width / 2,
                                          style->BackGroundSkinRect.y + style->BackGroundSkinRect.height / 2);
    const int row = shown.height() / 2;
    // Starting at -1 lets column 0 begin the run. The run grows only while filled columns follow
    // each other, so a filled column after a gap is not counted.
    int filledEnd = -1;
    for (int x = 0; x < shown.width(); ++x) {
        const bool filled =
            Distance(shown.pixel(x, row), surface) < Distance(shown.pixel(x, row), background);
        if (filled && filledEnd == x - 1)
            filledEnd = x;
    }
    // The last filled index plus one is the number of filled columns; 47 to 53 pass.
    EXPECT_NEAR(filledEnd + 1, 50, 3);
    int emptyColumns = 0;
    for (int x = filledEnd + 1; x < shown.width(); ++x)
        emptyColumns += Distance(shown.pixel(x, row), background) < Distance(shown.pixel(x, row), surface);
    // If the fill ends at column 49, 200 columns remain and at least 197 of them must look empty.
    // This catches stray filled pixels behind the gap that the first loop ignores.
    EXPECT_GE(emptyColumns, shown.width() - filledEnd - 1 - 3);
    manager->DestroyControl(window);
}

} // namespace
