#pragma once

#include "foundation/ThreadCtrl.h"
#include "ui/WindowsUITypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class CWindowsUICtrl;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Progress;
class CWindowsUI_UIControl;
class CWindowsUI_Window;

// The loading window: runs one job on its worker thread while it shows the job's title, its steps
// and its progress modally. The job reports through SetStep, SetProgress and EndJob from its thread;
// RunJob returns on the user-interface thread once the window's loop has ended and the worker has
// finished, so that the caller acts on the job's result there.
class CLoadWindow {
public:
    static constexpr ARGB kStepColour = 0xFF000000;
    static constexpr ARGB kFailureColour = 0xFFFF0000;

    // Sees every step (text, colour) and every progress value as the job sets them, on the job's
    // thread. For tests.
    using StepObserver = std::function<void(const std::wstring& step, ARGB colour)>;
    using ProgressObserver = std::function<void(int percent)>;

    CLoadWindow();
    virtual ~CLoadWindow();
    CLoadWindow(const CLoadWindow&) = delete;
    CLoadWindow& operator=(const CLoadWindow&) = delete;

    // Builds the window with the application's skin manager and icon, and the worker thread object
    // without a routine. 1, or 0 when the window cannot be built.
    int Init();
    // Stops a worker still running (waiting for it), destroys the window. 1.
    int Uninit();

    // 0 when not built or while a job runs. Else starts the routine on the worker with the context,
    // shows the window modally (owned by owner, which may be null) and returns 1 once the loop has
    // ended and the routine has returned.
    int RunJob(const std::wstring& title, CWindowsUI_UIControl* owner, THREADCTRL_ROUTINE routine,
               void* context);
    // From any thread. 1.
    int SetStep(const std::wstring& text, ARGB colour);
    int SetProgress(int percent);
    // Ends the running job's window (its loop ends). From any thread. 1.
    int EndJob();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    HWND GetHwnd();
    int IsBusy() const { return m_bBusy.load(); }
    std::wstring GetStepText();
    ARGB GetStepColour();
    int GetProgress();
    CWindowsUI_Label* GetTitleLabel() const { return m_pTitleLabel; }

    void SetStepObserver(StepObserver observer, ProgressObserver progress);

    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    // The routine given to the thread: the job's routine once, then the end of the thread.
    static int JobThreadProc(void* parameter);

    int m_bCreated = 0;
    std::atomic<int> m_bBusy{0};
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CThreadCtrl* m_pThread = nullptr;
    CWindowsUI_Label* m_pStepLabel = nullptr;
    CWindowsUI_Progress* m_pProgress = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;

    // The job of the running RunJob; set on the user-interface thread before the worker starts.
    THREADCTRL_ROUTINE m_JobRoutine = nullptr;
    void* m_pJobContext = nullptr;
    // Set by EndJob on the user-interface thread; a job that ends before its window is shown then
    // shows no window.
    int m_bJobEnded = 0;

    std::mutex m_StateLock;
    std::wstring m_StepText;
    ARGB m_StepColour = kStepColour;
    int m_Progress = 0;
    StepObserver m_StepObserver;
    ProgressObserver m_ProgressObserver;
};
