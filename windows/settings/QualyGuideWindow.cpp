/*
 * Pages through a fixed list of steps, showing one picture resource and one text for each. The
 * constructor only stores the table and the identifiers; CreateControls builds the window and sets
 * the step counters. The three button handlers change m_nCurrentStep within its bounds and pass it
 * to ShowStep, which draws it. Show rewinds to the first step before a new showing.
 */
#include "windows/settings/QualyGuideWindow.h"

#include "windows/settings/QualyApplyWindow.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"

#include <QWidget>

namespace {

const wchar_t* const kPrevious = L"上一页";
const wchar_t* const kReset = L"重置 ";
const wchar_t* const kNext = L"下一页";

constexpr int kWidth = 600;
constexpr int kHeight = 550;
constexpr int kPictureWidth = 570;
constexpr int kPictureHeight = 400;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;

} // namespace

CQualyGuideWindow::CQualyGuideWindow(const wchar_t* caption, int baseId, int firstPicture,
                                     const wchar_t* const* stepTexts, int stepCount)
    : m_Caption(caption), m_nBaseId(baseId), m_nFirstPicture(firstPicture), m_StepTexts(stepTexts),
      m_nStepTotal(stepCount) {}

int CQualyGuideWindow::Init(CQualyApplyWindow* owner) {
    return InitWindow(owner != nullptr ? owner->GetWindow() : nullptr);
}

int CQualyGuideWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = m_nBaseId + 1;
    if (!CreateFrame(id++, m_Caption, kWidth, kHeight, OnClose))
        return 0;
    // The picture is centred: (600 - 570) / 2 leaves 15 on either side, and the text label uses
    // the same left edge.
    const int left = (kWidth - kPictureWidth) / 2;
    m_pPicture = skin->CreateImage(m_pWindow, id++, L"VistaImage", 1, left, 8, kPictureWidth, kPictureHeight);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pTextLabel = skin->CreateLabel(m_pWindow, id++, L"VistaLabel", L"", left, 8 + kPictureHeight + 6,
                                     kPictureWidth, 50);
    if (m_pTextLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pTextLabel);
    m_pTextLabel->SetAlign(0);
    m_pTextLabel->SetTransparent(1);
    m_pTextLabel->SetBorder(1);

    const struct {
        const wchar_t* caption;
        const wchar_t* style;
        WINDOWSUI_BUTTON_CLICKPROC handler;
        CWindowsUI_Button** button;
    } buttons[] = {
        {kPrevious, L"BlueBeforButton", OnPreviousClick, &m_pPreviousButton},
        {kReset, L"BlueResetButton", OnResetClick, &m_pResetButton},
        {kNext, L"BlueAfterButton", OnNextClick, &m_pNextButton},
    };
    // The button row follows from the heights above it: 8 + 400 + 6 + 50 + 14 gives y 478. The
    // three buttons with gaps of 30 take 300 of the 600 width, so they start at x 150, 260 and
    // 370.
    const int rowY = 8 + kPictureHeight + 6 + 50 + 14;
    int x = (kWidth - 3 * kButtonWidth - 2 * 30) / 2;
    for (const auto& entry : buttons) {
        if (!(*entry.button = AddStyledButton(m_pWindow, id++, entry.style, entry.caption, x, rowY,
                                              kButtonWidth, kButtonHeight, entry.handler, this)))
            return 0;
        x += kButtonWidth + 30;
    }
    // Set once all controls exist, so GetStepCount gives 0 for a guide that has never been built.
    m_nStepCount = m_nStepTotal;
    m_nCurrentStep = 0;
    return 1;
}

void CQualyGuideWindow::ForgetControls() {
    m_pPicture = nullptr;
    m_pTextLabel = nullptr;
    m_pPreviousButton = m_pResetButton = m_pNextButton = nullptr;
}

// Does no range check: callers must pass a step from 0 to m_nStepTotal - 1. It also uses both
// controls, so the window must be built. With a first picture of 100, step 2 loads resource 102
// and shows the third text.
void CQualyGuideWindow::ShowStep(int step) {
    m_pPicture->LoadFromResource(GetProgramInstance(), unsigned(m_nFirstPicture + step));
    m_pTextLabel->SetText(m_StepTexts[step]);
}

int CQualyGuideWindow::Show() {
    // A guide that shows already is only raised; otherwise it starts again at step 0.
    if (m_bCreated && !UIIsModalLoopRunning(m_pWindow))
        OnResetClick(nullptr, this);
    return CSettingsWindow::Show();
}

int CQualyGuideWindow::OnPreviousClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyGuideWindow*>(context);
    // On the first step the click is ignored; the pages do not wrap around.
    if (self->m_nCurrentStep <= 0)
        return 1;
    --self->m_nCurrentStep;
    self->ShowStep(self->m_nCurrentStep);
    return 1;
}

// Serves both the button and Show. It needs at least one entry in the step table.
int CQualyGuideWindow::OnResetClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyGuideWindow*>(context);
    self->m_nCurrentStep = 0;
    self->ShowStep(0);
    return 1;
}

int CQualyGuideWindow::OnNextClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyGuideWindow*>(context);
    // With five steps the last index is 4, so a click at step 4 changes nothing.
    if (self->m_nCurrentStep >= self->m_nStepCount - 1)
        return 1;
    ++self->m_nCurrentStep;
    self->ShowStep(self->m_nCurrentStep);
    return 1;
}

int CQualyGuideWindow::OnClose(CWindowsUI_Window*, void*) {
    // Posts the quit message for the loop that Show runs.
    UIPostQuitMessage(0);
    return 1;
}
