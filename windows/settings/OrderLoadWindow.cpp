/*
 * Shows a progress window while a job runs on a thread of its own. Init builds the window and the
 * thread object once; each RunJob then resets the display, starts the job and stays in the modal
 * run until the job calls EndJob. The job reports through SetStep and SetProgress, which pass
 * their work to the UI thread. The busy and ending flags let OnClose tell the job's own end from a
 * user's attempt to close.
 */
#include "windows/settings/OrderLoadWindow.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"LOADING";
const wchar_t* const kLoading = L"正在加载";
const wchar_t* const kPrepare = L"准备";

constexpr int kBaseId = 37400;
constexpr int kWidth = 400;
constexpr int kHeight = 250;

} // namespace

COrderLoadWindow::COrderLoadWindow() = default;

COrderLoadWindow::~COrderLoadWindow() {
    Uninit();
}

int COrderLoadWindow::Init() {
    if (m_bCreated)
        return 1;
    // Uninit copes with a half-built window, so a failed Init can be tried again.
    if (!CreateControls()) {
        Uninit();
        return 0;
    }
    m_pThread = std::make_unique<CThreadCtrl>();
    // No routine yet; RunJob sets one for each job.
    m_pThread->Init(nullptr, this);
    m_bCreated = 1;
    return 1;
}

int COrderLoadWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return 0;
    int id = kBaseId + 1;
    m_pWindow = CreateConsoleWindow(id++, kCaption, nullptr, kWidth, kHeight, 1);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetSystemMenu(0);
    m_pWindow->SetOnClose(OnClose, this);
    if (!AddWindowBanner(m_pWindow, id, kSettingsBannerWidth, kLoading, &m_pBanner, &m_pTitle))
        return 0;
    m_pProgress = skin->CreateProgress(m_pWindow, id++, L"BlueProgress", 100, 0, 30, 120, kWidth - 60, 20);
    if (m_pProgress == nullptr)
        return 0;
    m_pWindow->AddControl(m_pProgress);
    m_pStep = skin->CreateLabel(m_pWindow, id++, L"VistaLabel", kPrepare, 30, 155, kWidth - 60, 24);
    if (m_pStep == nullptr)
        return 0;
    m_pWindow->AddControl(m_pStep);
    m_pStep->SetTransparent(1);
    m_pStep->SetAlign(0);
    // Written on the banner, which the window stacks above the later controls.
    RaiseBannerTitle(m_pTitle);
    return 1;
}

int COrderLoadWindow::Uninit() {
    // The thread goes first, because a running job still uses the controls destroyed below.
    if (m_pThread) {
        UIStopThread(*m_pThread);
        m_pThread->Uninit();
        m_pThread.reset();
    }
    CWindowsUICtrl* skin = ConsoleSkin();
    if (m_pWindow != nullptr && skin != nullptr)
        skin->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pBanner = nullptr;
    m_pTitle = m_pStep = nullptr;
    m_pProgress = nullptr;
    m_bBusy = 0;
    m_bCreated = 0;
    return 1;
}

int COrderLoadWindow::RunJob(const std::wstring& title, CWindowsUI_Window* owner, THREADCTRL_ROUTINE routine,
                             void* context) {
    // One job at a time: a second call while one runs is refused.
    if (!m_bCreated || m_bBusy.load())
        return 0;
    m_bBusy = 1;
    // Both flags are set before Start, since the job may report its end as soon as its thread
    // runs.
    m_bEnding = 0;
    m_pTitle->SetText(title);
    m_pTitle->FitToText();
    // Fitting changes the label's width, so it is centred anew for each title.
    CentreOnRow(m_pTitle->GetHwnd(), 40);
    m_pStep->SetText(kPrepare);
    m_pStep->SetTextColor(kStepColour);
    m_pProgress->SetPos(0);
    m_pThread->SetRoutine(routine, context);
    if (!m_pThread->Start()) {
        // Otherwise every later job would be refused as busy.
        m_bBusy = 0;
        return 0;
    }
    m_pWindow->SetOwner(owner);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    // The job has reported its end before EndJob; its thread ends right after.
    UIStopThread(*m_pThread);
    // Drops the routine and its context, which may not outlive this call.
    m_pThread->SetRoutine(nullptr, this);
    m_bBusy = 0;
    return 1;
}

int COrderLoadWindow::SetStep(const std::wstring& text, ARGB colour) {
    if (m_pStep == nullptr)
        return 0;
    // The lambda captures by reference, so it must have run before this method returns. Colour and
    // text change in one call.
    UIInvoke([&] {
        m_pStep->SetTextColor(colour);
        m_pStep->SetText(text);
    });
    return 1;
}

int COrderLoadWindow::SetProgress(int percent) {
    if (m_pProgress == nullptr)
        return 0;
    UIInvoke([&] { m_pProgress->SetPos(percent); });
    return 1;
}

int COrderLoadWindow::EndJob() {
    if (m_pWindow == nullptr)
        return 0;
    UIInvoke([this] {
        // Set just before Close, on the same thread, because OnClose refuses a busy window without
        // it.
        m_bEnding = 1;
        m_pWindow->Close();
    });
    return 1;
}

// Busy without ending gives 0 and keeps the window; busy with ending, or not busy, lets it close.
int COrderLoadWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<COrderLoadWindow*>(context);
    // While the job runs only the job ends the window.
    if (self->m_bBusy.load() && !self->m_bEnding)
        return 0;
    UIPostQuitMessage(0);
    return 1;
}
