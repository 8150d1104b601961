#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CMerchantInfo;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Progress;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;
class IServiceLog;

// Where the merchant starts the local payment service for one of his merchants and stops it
// again: the merchant, the service's state and its start time, and the start and the stop, each
// on a worker thread of its own while a progress bar with step texts stands in place of the
// buttons. The run state is saved in the settings for the next run of the console, and each
// successful start or stop adds a line to the service log.
class CTessmorServiceWindow {
public:
    // The pause after each progress step.
    static constexpr int kStepPauseMs = 1000;
    using SleepFunction = std::function<void(int milliseconds)>;

    CTessmorServiceWindow();
    virtual ~CTessmorServiceWindow();
    CTessmorServiceWindow(const CTessmorServiceWindow&) = delete;
    CTessmorServiceWindow& operator=(const CTessmorServiceWindow&) = delete;

    // Keeps the owner and the log the start and stop lines go to (may be null) and builds the
    // window; 1 when built.
    int Init(IMainWindowInterface* owner, IServiceLog* log = nullptr);
    // Fills the merchants, shows the state and runs the window modally; 1 once it has closed, 0
    // when not built. A window already showing is raised.
    int Show();
    // Waits for a running start or stop to end, then destroys the window. 1.
    int Uninit();
    // The state, start time, merchant and buttons as the controller reports them. 1.
    int RefreshState();

    static int OnClose(CWindowsUI_Window* window, void* context);
    static int OnStartClick(CWindowsUI_Button* button, void* context);
    static int OnStopClick(CWindowsUI_Button* button, void* context);

    // The pause of the progress steps (tests make it short).
    void SetSleepFunction(SleepFunction sleep);
    // 1 while a start or stop worker runs.
    int IsWorkerRunning() const { return m_bWorkerRunning.load(); }

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CWindowsUI_ComboBox* GetMerchantCombo() const { return m_pMerchantCombo; }
    CWindowsUI_TextEdit* GetStateEdit() const { return m_pStateEdit; }
    CWindowsUI_TextEdit* GetTimeEdit() const { return m_pTimeEdit; }
    CWindowsUI_Button* GetStartButton() const { return m_pStartButton; }
    CWindowsUI_Button* GetStopButton() const { return m_pStopButton; }
    CWindowsUI_Progress* GetProgress() const { return m_pProgress; }
    CWindowsUI_Label* GetStepLabel() const { return m_pStepLabel; }

private:
    int CreateControls();
    int DestroyWindow();
    // What a start or stop needs of the chosen merchant, copied before its worker starts: the worker
    // never reads the merchant record, which a delete in another window frees meanwhile.
    struct WorkerMerchant {
        std::wstring merchantID;
        std::wstring merchantName;
    };

    int CheckIntranet();
    void StartWorker(void (CTessmorServiceWindow::*proc)(const WorkerMerchant&), WorkerMerchant merchant);
    void JoinWorker();
    void StartThreadProc(const WorkerMerchant& merchant);
    void StopThreadProc(const WorkerMerchant& merchant);
    // One progress step: the text, then the position, then the pause.
    void Step(const wchar_t* text, int position);
    // Shows the progress in place of the buttons (1) or hides it again (0).
    void ShowProgress(int show);
    // The merchant of the combo selection (user-interface thread only).
    CMerchantInfo* SelectedMerchant();
    void Pause(int milliseconds);
    void AddLog(const std::wstring& text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    IServiceLog* m_pLog = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pStateLabel = nullptr;
    CWindowsUI_TextEdit* m_pStateEdit = nullptr;
    CWindowsUI_Label* m_pTimeLabel = nullptr;
    CWindowsUI_TextEdit* m_pTimeEdit = nullptr;
    CWindowsUI_Progress* m_pProgress = nullptr;
    CWindowsUI_Label* m_pStepLabel = nullptr;
    CWindowsUI_Button* m_pStartButton = nullptr;
    CWindowsUI_Button* m_pStopButton = nullptr;
    // 1 after the first start click that reached the intranet check: the warning is shown once.
    int m_bIntranetWarned = 0;

    std::mutex m_SleepLock;
    SleepFunction m_Sleep;
    std::thread m_Worker;
    std::atomic<int> m_bWorkerRunning{0};
};
