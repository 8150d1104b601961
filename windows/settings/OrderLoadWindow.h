#pragma once

#include "foundation/ThreadCtrl.h"
#include "ui/WindowsUITypes.h"

#include <atomic>
#include <memory>
#include <string>

class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Progress;
class CWindowsUI_Window;

// The loading window of the service order's submission: it shows the job's title, its step text and
// progress modally over its owner while a worker thread runs the job. The job reports its steps
// from the worker (the calls are marshalled to the user-interface thread); the user-interface thread
// ends the job with EndJob once the job's result has been acted on. The window cannot be closed by
// the user while a job runs.
class COrderLoadWindow {
public:
    static constexpr ARGB kStepColour = 0xFF000000;
    static constexpr ARGB kFailureColour = 0xFFFF0000;

    COrderLoadWindow();
    virtual ~COrderLoadWindow();
    COrderLoadWindow(const COrderLoadWindow&) = delete;
    COrderLoadWindow& operator=(const COrderLoadWindow&) = delete;

    int Init();
    // Waits for a running worker, then destroys the window. 1.
    int Uninit();
    // 0 when not built or a job runs already. Otherwise starts the worker with the routine (called
    // until it returns 0), shows the window modally over the owner and returns 1 once it has been
    // closed by EndJob; the worker has ended by then.
    int RunJob(const std::wstring& title, CWindowsUI_Window* owner, THREADCTRL_ROUTINE routine,
               void* context);
    // From the worker (or the user-interface thread).
    int SetStep(const std::wstring& text, ARGB colour);
    int SetProgress(int percent);
    // Closes the window, which lets RunJob return. 1.
    int EndJob();
    int IsBusy() const { return m_bBusy.load(); }
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();

    int m_bCreated = 0;
    std::atomic<int> m_bBusy{0};
    int m_bEnding = 0;
    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    std::unique_ptr<CThreadCtrl> m_pThread;
    CWindowsUI_Label* m_pStep = nullptr;
    CWindowsUI_Progress* m_pProgress = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
};
