#pragma once

#include "ui/WindowsUITypes.h"
#include "windows/trade/TransferTask.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTessmorService;
class CThreadCtrl;
class CTransferTaskDlg;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_Progress;
class CWindowsUI_Window;
class IMainWindowInterface;
class QTimer;

// The balance-transfer window: the merchant collects transfer tasks (added one by one or imported
// from a text file) in an in-memory list, then a pass on a worker thread has the local payment
// service submit each new task and confirm its outcome. Nothing is written to disk; closing the
// window discards the tasks. A transfer is never submitted twice by the window itself: a pass
// takes up new tasks only, and a task whose submission got no answer is marked for the merchant
// to check, not for a retry.
class CTransferWindow {
public:
    // The window's identifier; its controls count up from the next one.
    static constexpr int kBaseId = 35001;
    static constexpr int kPauseMs = 1000;
    static constexpr int kConfirmPauseMs = 10000;
    static constexpr int kConfirmRepeats = 10;

    // Waits of the worker in milliseconds; tests install short ones. The default wait ends early
    // when the pass is stopped.
    using SleepFunction = std::function<void(int milliseconds)>;

    CTransferWindow();
    virtual ~CTransferWindow();
    CTransferWindow(const CTransferWindow&) = delete;
    CTransferWindow& operator=(const CTransferWindow&) = delete;

    int Init(IMainWindowInterface* mainWindow);
    // Runs the window modally with an empty list; 1 when it has been closed, 0 when not created.
    int Show();
    // Stops and joins a pass still running, frees every task and destroys the window. 1.
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    void SetSleepFunction(SleepFunction sleep);

    int AddTaskRow(TransferTask* task);
    int UpdateTaskRow(int row);
    int ReleaseTasks();
    int CheckStart();
    // 1 while a pass runs and has not been told to stop.
    int IsRunning() const { return m_running.load(); }
    // 1 from the start of a pass until the window has taken its end.
    int IsPassActive() const { return m_bPassActive; }

    static int TransferWorker(void* window);

    static int OnAddTask(CWindowsUI_Button* button, void* context);
    static int OnModifyTask(CWindowsUI_Button* button, void* context);
    static int OnRemoveTask(CWindowsUI_Button* button, void* context);
    static int OnClearTasks(CWindowsUI_Button* button, void* context);
    static int OnImportTasks(CWindowsUI_Button* button, void* context);
    static int OnStartTasks(CWindowsUI_Button* button, void* context);
    static int OnStopTasks(CWindowsUI_Button* button, void* context);
    static int OnTaskDoubleClick(CWindowsUI_ListView* list, int selected, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    // A task of the pass: the row and its task (owned by the row), and the worker's own copy.
    struct PassTask {
        int row;
        TransferTask* target;
        TransferTask work;
    };

    int CreateControls();
    int DestroyWindow();
    TransferTask* TaskAt(int row);
    void WriteRow(int row, const TransferTask* task, int appended);
    int Message(const std::wstring& text, unsigned type);
    // 1 (after its box) when a pass forbids changing the tasks now.
    int RefusedDuringPass();
    void ShowPassControls(int running);

    // Import: reads the file and appends the good lines; the summary names the skipped lines.
    int ImportFile(const std::wstring& path);

    // The worker's side (worker thread only).
    void RunPass();
    int ConfirmTransfer(TransferTask& task, std::wstring& errorText);
    void Pause(int milliseconds);
    // The worker's changes to the window, handed over without waiting for the user-interface
    // thread, which applies what has gathered at its next turn (worker thread).
    void Publish(const PassTask& task);
    void PublishProgressText(const std::wstring& text);
    void PublishProgress(int position);
    // Asks the user-interface thread to apply the changes unless it has been asked already; called
    // with m_updateLock held.
    void RequestApplyLocked();
    // The worker has published changes: they are applied now, or with the next batch when the last
    // one was applied only a moment ago (user-interface thread).
    void OnPassUpdate();
    // Copies the published tasks into the rows' tasks in the order published, rewrites their rows
    // and shows the latest progress (user-interface thread).
    void ApplyPassUpdates();
    static void OnUserMessage(CWindowsUI_Window* window, unsigned message, WPARAM wParam, LPARAM lParam,
                              void* context);
    void OnPassEnd();

    int m_bCreated = 0;
    IMainWindowInterface* m_pMainWindow = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_ListView* m_pTaskList = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    CWindowsUI_Button* m_pRemoveButton = nullptr;
    CWindowsUI_Button* m_pClearButton = nullptr;
    CWindowsUI_Button* m_pImportButton = nullptr;
    CWindowsUI_Button* m_pStartButton = nullptr;
    CWindowsUI_Button* m_pStopButton = nullptr;
    CWindowsUI_Label* m_pProgressText = nullptr;
    CWindowsUI_Progress* m_pProgress = nullptr;
    std::unique_ptr<CTransferTaskDlg> m_pTaskDlg;
    std::unique_ptr<CThreadCtrl> m_pThread;

    // Set on the user-interface thread before the worker starts; cleared by the stop button and by
    // the end of the pass. The worker reads it before each row, after each pause and before each
    // confirmation query.
    std::atomic<int> m_running{0};
    // User-interface thread only: a pass was started and its end not yet taken.
    int m_bPassActive = 0;
    int m_bClosing = 0;
    // What the worker of a pass reads: written before its start, not changed while it runs.
    std::vector<PassTask> m_passTasks;
    CTessmorService* m_pService = nullptr;

    // A row's task as the worker last published it.
    struct PassUpdate {
        int row;
        TransferTask* target;
        TransferTask values;
    };
    // What the worker has published and the window not yet applied.
    std::mutex m_updateLock;
    std::vector<PassUpdate> m_updates;
    std::wstring m_progressText;
    int m_bProgressTextChanged = 0;
    int m_nProgress = -1;
    int m_bApplyRequested = 0;
    // User-interface thread only: when the changes were last applied, and the timer that applies
    // the next batch.
    std::chrono::steady_clock::time_point m_lastApply;
    std::unique_ptr<QTimer> m_pApplyTimer;

    SleepFunction m_sleep;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
};
