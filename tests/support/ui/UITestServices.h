#pragma once

#include "ui/UIServices.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Scripted and recording stand-ins for the toolkit's services, and one scope that installs them
// all for a test and puts the real ones back.

// How a test names a box's text: the whole text, or its beginning.
enum class UITextMatch { Exact, Prefix };

// Records every box and answers it: an answer the test gave for that text (Expect, or
// UITestAnswerMessageBox while it waits), else the next queued answer, else, while holding is on,
// the box stays open (its caller waits, events and queued calls are served) until a test step
// answers it, else the default answer. A held box that no step answers within the hold limit gets
// the default answer and fails the running test. Boxes are asked on the user-interface thread.
class CScriptedMessageBoxes : public IUIMessageBoxService {
public:
    struct Shown {
        HWND owner;
        std::wstring text;
        std::wstring caption;
        UINT type;
    };
    int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
    void QueueAnswer(int answer);
    void SetDefaultAnswer(int answer);
    // The next box with that text gets this answer (before any queued answer).
    void Expect(const std::wstring& text, int answer, UITextMatch match = UITextMatch::Exact);
    // On: a box with no answer waits for a test step to answer it, at most limitMs.
    void SetHold(int on, int limitMs = 10000);
    std::vector<Shown> GetShown();
    std::wstring LastText();
    // Forgets the boxes shown, the queued answers and the expected texts.
    void Clear();

    // For the waits of the test kit (UITestWaitForMessageBox, UITestAnswerMessageBox).
    // Takes the first box shown with that text that no wait has taken yet; 1 when there was one.
    int TakeShown(const std::wstring& text, UITextMatch match);
    // Answers a held box with that text that is open now; 1 when there was one.
    int AnswerOpen(const std::wstring& text, UITextMatch match, int answer);
    // 1 while the expectation of that number has not been used by a box; Cancel drops it.
    int ExpectWithId(const std::wstring& text, int answer, UITextMatch match);
    int IsExpectationPending(int id);
    void CancelExpectation(int id);

private:
    struct Expectation {
        int id;
        std::wstring text;
        UITextMatch match;
        int answer;
    };
    struct Open {
        int serial;
        std::wstring text;
        int answer; // 0 while unanswered
    };
    std::mutex m_Lock;
    std::deque<int> m_Answers;
    int m_nDefault = IDOK;
    std::vector<Shown> m_Shown;
    std::vector<bool> m_Taken;
    std::deque<Expectation> m_Expected;
    int m_nLastExpectation = 0;
    std::vector<Open> m_Open;
    int m_nLastOpen = 0;
    int m_bHold = 0;
    int m_nHoldLimitMs = 10000;
};

// Answers file and folder pickers from a queue of paths; an empty path answers "cancelled".
class CScriptedFileDialogs : public IUIFileDialogService {
public:
    struct Asked {
        std::wstring kind; // "folder", "open" or "save"
        std::wstring title;
        std::wstring initialFolder;
        std::wstring filter;
    };
    int BrowseForFolder(HWND owner, const std::wstring& title, std::wstring& path) override;
    int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                       const std::wstring& filter, std::wstring& path) override;
    int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                       const std::wstring& filter, std::wstring& path) override;
    void QueuePath(const std::wstring& path);
    std::vector<Asked> GetAsked();

private:
    int Answer(const Asked& asked, std::wstring& path);
    std::mutex m_Lock;
    std::deque<std::wstring> m_Paths;
    std::vector<Asked> m_Asked;
};

// Records every address handed to the desktop; answers 1.
class CRecordingShell : public IUIShellService {
public:
    int OpenUrl(const std::wstring& url) override;
    std::vector<std::wstring> GetOpened();

private:
    std::mutex m_Lock;
    std::vector<std::wstring> m_Opened;
};

// A tray backend that records the requests ("add", "modify", "delete" with the tip) and can be
// told to refuse them and to report clicks.
class CRecordingTrayBackend : public IUITrayBackend {
public:
    struct Call {
        std::wstring request;
        std::wstring tip;
        qint64 iconKey;
    };
    int Add(const HICON& icon, const std::wstring& tip) override;
    int Modify(const HICON& icon, const std::wstring& tip) override;
    int Delete() override;
    void SetClickHandler(std::function<void(UINT)> handler) override;

    // Sends a click as the desktop would (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK).
    void Click(UINT mouseMessage);
    void SetRefuse(int refuse) { m_bRefuse = refuse; }
    std::vector<Call> GetCalls() const { return m_Calls; }
    int IsShown() const { return m_bShown; }

private:
    std::vector<Call> m_Calls;
    std::function<void(UINT)> m_Handler;
    int m_bRefuse = 0;
    int m_bShown = 0;
};

// A clock moved by hand: timers fire only inside Advance, in time order.
class CManualClock : public IUIClock {
public:
    int StartTimer(unsigned intervalMs, std::function<void()> callback) override;
    int StopTimer(int timerId) override;
    int64_t NowMs() override;
    // Moves the time on and fires every timer that falls due, as often as it falls due.
    void Advance(int64_t milliseconds);
    int GetTimerCount();

private:
    struct Timer {
        unsigned interval;
        int64_t due;
        std::function<void()> callback;
    };
    std::recursive_mutex m_Lock;
    int64_t m_Now = 1000000;
    int m_nLastId = 0;
    std::map<int, Timer> m_Timers;
};

// Installs all the stand-ins for one test; the trays made meanwhile are kept here (the toolkit's
// tray icon owns and deletes its backend, so only observe them while their icon lives).
class CUITestServices {
public:
    CUITestServices();
    ~CUITestServices();
    CUITestServices(const CUITestServices&) = delete;
    CUITestServices& operator=(const CUITestServices&) = delete;

    CScriptedMessageBoxes messageBoxes;
    CScriptedFileDialogs fileDialogs;
    CRecordingShell shell;
    CManualClock clock;
    // The tray backends made since the scope began, in order.
    std::vector<CRecordingTrayBackend*> trays;

private:
    IUIMessageBoxService* m_pPreviousBoxes;
    IUIFileDialogService* m_pPreviousDialogs;
    IUIShellService* m_pPreviousShell;
    IUIClock* m_pPreviousClock;
    UITrayBackendFactory m_PreviousTrayFactory;
};
