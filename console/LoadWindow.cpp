/*
 * Runs one job at a time on a worker thread while a modal window shows the job's title, current
 * step and progress. RunJob, on the user-interface thread, claims the busy flag, starts the
 * worker, stays in the window's loop and joins the worker before it returns. From the job's side,
 * SetStep and SetProgress store the latest values under m_StateLock, tell the observers and update
 * the controls, while EndJob hands the closing of the window to the user-interface thread. RunJob
 * refuses work until Init has succeeded.
 */
#include "console/LoadWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

// The loading window's texts.
const wchar_t* const kCaption = L"LOADING";
const wchar_t* const kTitle = L"正在加载";
const wchar_t* const kFirstStep = L"准备";

// Control identifiers, the window first.
constexpr int kWindowId = 5301;

constexpr int kWidth = 400;
constexpr int kHeight = 250;
// The banner is wider than the window, which cuts it off at the right.
constexpr int kBannerWidth = 500;
constexpr int kMargin = 30;
// The bar fills rows 110 to 130; the step text starts 15 below it at 145 and ends at 205, inside
// the height of 250.
constexpr int kProgressTop = 110;
constexpr int kProgressHeight = 20;
constexpr int kStepTop = 145;
constexpr int kStepHeight = 60;

} // namespace

CLoadWindow::CLoadWindow() = default;

CLoadWindow::~CLoadWindow() {
    Uninit();
}

int CLoadWindow::Init() {
    if (m_bCreated)
        return 0;
    m_pManager = GetApplicationObjects().m_pSkinManager;
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        return 0;
    }
    // The thread object is made only once every control exists, so the failure path above has just
    // the window to take down.
    m_pThread = new CThreadCtrl();
    m_pThread->Init(nullptr, this);
    m_bCreated = 1;
    return 1;
}

int CLoadWindow::CreateControls() {
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, nullptr, kWidth, kHeight, 1);
    if (!m_pWindow)
        return 0;
    m_pWindow->SetSystemMenu(0);
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kBannerWidth, kTitle, &m_pPicture, &m_pTitleLabel))
        return 0;

    m_pProgress = m_pManager->CreateProgress(m_pWindow, id++, L"BlueProgress", 100, 0, kMargin, kProgressTop,
                                             kWidth - 2 * kMargin, kProgressHeight);
    if (!m_pProgress)
        return 0;
    m_pWindow->AddControl(m_pProgress);

    m_pStepLabel = m_pManager->CreateLabel(m_pWindow, id++, L"VistaLabel", kFirstStep, kMargin, kStepTop,
                                           kWidth - 2 * kMargin, kStepHeight);
    if (!m_pStepLabel)
        return 0;
    m_pWindow->AddControl(m_pStepLabel);
    m_pStepLabel->SetTransparent(1);
    m_pStepLabel->SetAlign(0);
    m_pStepLabel->SetTextColor(kStepColour);
    m_StepText = kFirstStep;
    RaiseBannerTitle(m_pTitleLabel);
    return 1;
}

// Also clears up after a CreateControls that stopped half way. The pointers are nulled because
// SetStep, SetProgress and EndJob test them, and so that a second call finds nothing to destroy.
int CLoadWindow::DestroyWindow() {
    if (m_pWindow && m_pManager)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitleLabel = nullptr;
    m_pStepLabel = nullptr;
    m_pProgress = nullptr;
    return 1;
}

// The worker is joined before the window goes, since a running job may still be using the step
// label and the progress bar.
int CLoadWindow::Uninit() {
    if (m_pThread != nullptr) {
        UIStopThread(*m_pThread);
        m_pThread->Uninit();
        delete m_pThread;
        m_pThread = nullptr;
    }
    DestroyWindow();
    m_bCreated = 0;
    m_bBusy = 0;
    return 1;
}

HWND CLoadWindow::GetHwnd() {
    return m_bCreated && m_pWindow ? m_pWindow->GetHwnd() : nullptr;
}

int CLoadWindow::JobThreadProc(void* parameter) {
    auto* self = static_cast<CLoadWindow*>(parameter);
    if (self->m_JobRoutine != nullptr)
        self->m_JobRoutine(self->m_pJobContext);
    // The job runs once; the thread ends after it.
    return 0;
}

int CLoadWindow::RunJob(const std::wstring& title, CWindowsUI_UIControl* owner, THREADCTRL_ROUTINE routine,
                        void* context) {
    if (!m_bCreated || !UIIsUIThread())
        return 0;
    int idle = 0;
    // Swaps 0 for 1 in one step. A call made while a job runs, even one from inside this window's
    // own modal loop, finds 1 and leaves without touching the running job's fields.
    if (!m_bBusy.compare_exchange_strong(idle, 1))
        return 0;
    m_pTitleLabel->SetText(title);
    m_pTitleLabel->FitToText();
    m_JobRoutine = routine;
    m_pJobContext = context;
    // Must be cleared before Start: a short job can call EndJob at once, and a later reset would
    // lose that and show a window that nothing closes.
    m_bJobEnded = 0;
    // A thread left from an earlier job has ended; it is joined before the next one starts.
    UIStopThread(*m_pThread);
    m_pThread->SetRoutine(JobThreadProc, this);
    if (!m_pThread->Start()) {
        m_bBusy = 0;
        return 0;
    }
    m_pWindow->SetOwner(owner);
    m_pWindow->CenterOnScreen();
    // The worker reaches this thread only through the toolkit's call queue, which is served from
    // the window's loop: an EndJob that came before the loop ran has already been seen here.
    if (!m_bJobEnded)
        m_pWindow->Show(1);
    // The routine has returned once its thread has ended; the caller reads its result afterwards.
    UIStopThread(*m_pThread);
    m_pWindow->SetOwner(nullptr);
    // Released only after the join, so the next RunJob cannot replace the routine and context
    // while the old worker still reads them.
    m_bBusy = 0;
    return 1;
}

// The observer is copied under the lock but called outside it, so it may call GetStepText or
// SetStepObserver without deadlocking on the non-recursive mutex. Without a label the text and
// colour are still stored.
int CLoadWindow::SetStep(const std::wstring& text, ARGB colour) {
    StepObserver observer;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m_StepText = text;
        m_StepColour = colour;
        observer = m_StepObserver;
    }
    if (observer)
        observer(text, colour);
    if (m_pStepLabel) {
        m_pStepLabel->SetTextColor(colour);
        m_pStepLabel->SetText(text);
    }
    return 1;
}

// Follows the same pattern as SetStep; the value is stored and passed on as given, with no
// clamping here.
int CLoadWindow::SetProgress(int percent) {
    ProgressObserver observer;
    {
        std::lock_guard<std::mutex> lock(m_StateLock);
        m_Progress = percent;
        observer = m_ProgressObserver;
    }
    if (observer)
        observer(percent);
    if (m_pProgress)
        m_pProgress->SetPos(percent);
    return 1;
}

// The flag and the close go together on the user-interface thread, where RunJob reads the flag
// before deciding to show the window.
int CLoadWindow::EndJob() {
    UIInvoke([this] {
        m_bJobEnded = 1;
        if (m_pWindow)
            m_pWindow->Close();
    });
    return 1;
}

std::wstring CLoadWindow::GetStepText() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_StepText;
}

ARGB CLoadWindow::GetStepColour() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_StepColour;
}

int CLoadWindow::GetProgress() {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_Progress;
}

// Empty functions switch the reporting off. A report already under way finishes with the copy it
// took.
void CLoadWindow::SetStepObserver(StepObserver observer, ProgressObserver progress) {
    std::lock_guard<std::mutex> lock(m_StateLock);
    m_StepObserver = std::move(observer);
    m_ProgressObserver = std::move(progress);
}

// Ends the modal loop that RunJob waits in; RunJob then goes on to join the worker.
int CLoadWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
