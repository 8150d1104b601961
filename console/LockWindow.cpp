/*
 * Asks for the lock password in a modal window and hands the console back to its owner when the
 * password is right. OnUnlock checks the entry against the configuration; a wrong one starts a
 * rest during which the button is disabled, and a right one tells the owner and closes the window
 * through OnClose. OnClose decides whether a close is allowed and ends the loop that Show runs.
 * The rest is a timer on the user-interface clock, and a nonzero m_nRestTimer is what marks it as
 * running.
 */
#include "console/LockWindow.h"

#include "console/core/LockOwner.h"
#include "console/core/WindowControls.h"
#include "model/SystemConfig.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <algorithm>

#include <QWidget>

namespace {

// The lock window's texts.
const wchar_t* const kCaption = L"系统锁定";
const wchar_t* const kTitle = L"请输入密码解锁系统";
const wchar_t* const kPrompt = L"输入解锁密码:";
const wchar_t* const kUnlock = L"解锁";
const wchar_t* const kWrongPassword = L"系统解锁密码输入错误!";
const wchar_t* const kMessageCaption = L"信息";

// Control identifiers, the window first.
constexpr int kWindowId = 5201;

constexpr int kWidth = 350;
constexpr int kHeight = 250;
constexpr unsigned kBannerPicture = 140;
constexpr int kBannerWidth = 500;
constexpr int kPasswordChars = 20;
constexpr int kFieldLeft = 40;
constexpr int kFieldRowCentre = 125;
constexpr int kFieldWidth = 180;
constexpr int kFieldHeight = 26;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 30;

} // namespace

CLockWindow::CLockWindow() = default;

CLockWindow::~CLockWindow() {
    Uninit();
}

// Refuses a second build and null arguments before storing anything. The owner, configuration and
// manager are kept as plain pointers and not deleted here, so they must outlive the window or its
// Uninit.
int CLockWindow::Init(ILockOwner* owner, CSystemConfig* config, CWindowsUICtrl* manager, const HICON& icon) {
    if (m_bCreated || !owner || !config || !manager)
        return 0;
    m_pOwner = owner;
    m_pConfig = config;
    m_pManager = manager;
    m_Icon = icon;
    if (!CreateControls()) {
        DestroyWindow();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CLockWindow::CreateControls() {
    // Made with the skin manager and icon the caller gives (the main window gives the installed
    // ones), so the frame and the banner are made here rather than by the console's window steps.
    m_pWindow =
        m_pManager->CreateWindow(kWindowId, L"", L"", kCaption, m_pOwner->GetWindow(), 0, 0, kWidth, kHeight);
    // A window object can come back without its native window; both cases count as failure, and
    // Init then destroys whatever was made.
    if (!m_pWindow || !m_pWindow->IsCreated())
        return 0;
    m_pWindow->SetIcon(m_Icon);
    m_pWindow->SetMinimizeBox(0);
    m_pWindow->SetMaximizeBox(0);
    m_pWindow->SetOnClose(OnClose, this);

    // Identifiers run on from the window's 5201: picture 5202, title 5203, prompt 5204, password
    // field 5205, button 5206.
    int id = kWindowId + 1;
    // The banner is wider than the window, which cuts it off at the right.
    m_pPicture =
        m_pManager->CreateImage(m_pWindow, id++, L"VistaImage", 1, 0, 0, kBannerWidth, kWindowBannerHeight);
    if (!m_pPicture)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->SetBorder(0);
    m_pPicture->LoadFromResource(GetProgramInstance(), kBannerPicture);

    m_pTitleLabel = m_pManager->CreateLabel(m_pWindow, id++, L"VistaLabel", kTitle, 20, 0, 300, 30);
    if (!m_pTitleLabel)
        return 0;
    m_pWindow->AddControl(m_pTitleLabel);
    m_pTitleLabel->SetFont(m_pManager->GetFontType(L"宋体24B"));
    m_pTitleLabel->SetTextColor(kWindowWhite);
    m_pTitleLabel->SetAlign(0);
    m_pTitleLabel->SetTransparent(1);
    m_pTitleLabel->FitToText();
    CentreOnRow(m_pTitleLabel->GetHwnd(), kWindowBannerHeight / 2);

    m_pPromptLabel = m_pManager->CreateLabel(m_pWindow, id++, L"VistaLabel", kPrompt, kFieldLeft, 0, 100, 20);
    if (!m_pPromptLabel)
        return 0;
    m_pWindow->AddControl(m_pPromptLabel);
    m_pPromptLabel->SetAlign(0);
    m_pPromptLabel->SetTransparent(1);
    m_pPromptLabel->FitToText();
    CentreOnRow(m_pPromptLabel->GetHwnd(), kFieldRowCentre);

    // The field starts 6 to the right of the prompt's measured edge, so the prompt must be fitted
    // to its text first. With a centre of 125 and a height of 26 the field's top is 112, and the
    // button below starts at 112 + 26 + 14 = 152.
    const int fieldX = RightOf(m_pPromptLabel->GetHwnd()) + 6;
    const int fieldY = kFieldRowCentre - kFieldHeight / 2;
    m_pPasswordEdit = m_pManager->CreateTextEdit(m_pWindow, id++, L"VistaTextEdit", L"", fieldX, fieldY,
                                                 kFieldWidth, kFieldHeight);
    if (!m_pPasswordEdit)
        return 0;
    m_pWindow->AddControl(m_pPasswordEdit);
    m_pPasswordEdit->SetBorder(1);
    m_pPasswordEdit->SetFont(m_pManager->GetFontType(L"宋体16"));
    m_pPasswordEdit->SetMaxLength(kPasswordChars);
    m_pPasswordEdit->SetPassword(1);

    m_pUnlockButton = m_pManager->CreateButton(m_pWindow, id++, L"BlueButton", kUnlock, fieldX,
                                               fieldY + kFieldHeight + 14, kButtonWidth, kButtonHeight);
    if (!m_pUnlockButton)
        return 0;
    m_pWindow->AddControl(m_pUnlockButton);
    m_pUnlockButton->SetOnClick(OnUnlock, this);
    RaiseBannerTitle(m_pTitleLabel);
    return 1;
}

// The rest timer is stopped first because its callback holds this object and enables the button
// that is about to go.
int CLockWindow::DestroyWindow() {
    StopRestTimer();
    if (m_pWindow && m_pManager)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitleLabel = nullptr;
    m_pPromptLabel = nullptr;
    m_pPasswordEdit = nullptr;
    m_pUnlockButton = nullptr;
    return 1;
}

// The manager pointer is cleared only after DestroyWindow, which needs it to destroy the window.
// The count of wrong attempts is left alone; only a right password resets it.
int CLockWindow::Uninit() {
    DestroyWindow();
    m_bCreated = 0;
    m_pOwner = nullptr;
    m_pConfig = nullptr;
    m_pManager = nullptr;
    return 1;
}

int CLockWindow::Show() {
    return m_bCreated ? ShowConsoleWindow(m_pWindow) : 0;
}

HWND CLockWindow::GetHwnd() {
    return m_bCreated ? m_pWindow->GetHwnd() : nullptr;
}

// The resting test backs up the disabled button: a click that still arrives during a rest is
// dropped before the password is read.
int CLockWindow::OnUnlock(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CLockWindow*>(context);
    if (!self->m_bCreated || self->IsResting())
        return 1;
    const std::wstring entered = self->m_pPasswordEdit->GetText();
    // Read at each attempt: a password changed while the console is locked counts at once.
    if (!self->m_pConfig->CheckTessmorLockPassword(entered)) {
        // Started before the message box, which blocks until dismissed, so the button is already
        // disabled while the message is up.
        self->StartRest();
        UIMessageBox(self->m_pWindow->GetHwnd(), kWrongPassword, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    self->m_nWrongAttempts = 0;
    self->m_pOwner->Unlock();
    // The flag lets OnClose accept this close even with no notification-area icon. It covers just
    // the Close call, so it relies on OnClose running before Close returns.
    self->m_bUnlocking = 1;
    self->m_pWindow->Close();
    self->m_bUnlocking = 0;
    return 1;
}

int CLockWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CLockWindow*>(context);
    // Closed without the password the console stays locked with its main window hidden: only a
    // notification-area icon can bring the lock window back then.
    if (!self->m_bUnlocking && !self->m_pOwner->IsTrayIconShown())
        return 0;
    // Emptied on every accepted close, so the next Show does not start with an old password in the
    // field. A close without the password does not call the owner's Unlock.
    self->m_pPasswordEdit->SetText(L"");
    UIPostQuitMessage(0);
    return 1;
}

int CLockWindow::IsResting() {
    return m_nRestTimer != 0;
}

// The delay doubles per wrong attempt: 1000 ms, 2000, 4000, 8000, 16000, then 32000 cut to 30000
// from the sixth on. Capping the doublings at 15 keeps the shift in range however large the count
// grows; 1000 << 15 is 32768000, which fits easily.
void CLockWindow::StartRest() {
    ++m_nWrongAttempts;
    const int doublings = std::min(m_nWrongAttempts - 1, 15);
    const int64_t delay = std::min(kFirstRetryDelayMs << doublings, kMostRetryDelayMs);
    // Has to come before the clock is fetched, because StopRestTimer also nulls m_pRestClock.
    StopRestTimer();
    m_pRestClock = UIGetClock();
    m_nRestTimer = m_pRestClock->StartTimer(unsigned(delay), [this] { OnRestTimer(); });
    // Without a timer the button could not come back: no rest then.
    m_pUnlockButton->SetEnabled(m_nRestTimer == 0 ? 1 : 0);
}

// The rest is over when its timer first fires.
void CLockWindow::OnRestTimer() {
    // Clears the timer number as well, so IsResting is already false when the button can be
    // pressed again.
    StopRestTimer();
    if (m_pUnlockButton)
        m_pUnlockButton->SetEnabled(1);
}

// Stops the timer on the clock that started it rather than asking for the current one. With no
// rest running it only resets the two fields.
void CLockWindow::StopRestTimer() {
    if (m_nRestTimer != 0 && m_pRestClock)
        m_pRestClock->StopTimer(m_nRestTimer);
    m_nRestTimer = 0;
    m_pRestClock = nullptr;
}
