/*
 * Answers the toolkit's requests for message boxes, file pickers, the shell, the tray and timers
 * from what a test has prepared. Box, picker, shell and tray requests are recorded before the
 * answer is chosen, so cancelled and refused ones show up too. State is guarded by a lock in each
 * class except the tray backend. The message boxes and the clock let go of that lock while they
 * wait or call back, because the code that runs then may use the same object.
 */
#include "tests/support/ui/UITestServices.h"

#include "ui/UIThread.h"

#include <gtest/gtest.h>

#include <QString>

#include <QIcon>

namespace {

// A text shorter than the prefix does not match, since compare then sees fewer characters than
// wanted has. An empty prefix matches every text.
bool TextMatches(const std::wstring& wanted, UITextMatch match, const std::wstring& text) {
    return match == UITextMatch::Prefix ? text.compare(0, wanted.size(), wanted) == 0 : text == wanted;
}

} // namespace

int CScriptedMessageBoxes::MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                                      UINT type) {
    int serial = 0;
    int limitMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Both lists grow together: m_Taken[i] tells whether a wait has already claimed
        // m_Shown[i]. TakeShown relies on equal lengths.
        m_Shown.push_back({owner, text, caption, type});
        m_Taken.push_back(false);
        // The earliest matching expectation wins, even over a more exact later one, and is used
        // up. With prefix "Save" answering 6 given before exact "Save file?" answering 7, the box
        // "Save file?" gets 6 and the second entry stays pending.
        for (auto it = m_Expected.begin(); it != m_Expected.end(); ++it) {
            if (TextMatches(it->text, it->match, text)) {
                const int answer = it->answer;
                m_Expected.erase(it);
                return answer;
            }
        }
        if (!m_Answers.empty()) {
            const int answer = m_Answers.front();
            m_Answers.pop_front();
            return answer;
        }
        if (!m_bHold)
            return m_nDefault;
        // The serial finds this box again after the wait. Other boxes may open and close
        // meanwhile, shifting positions in m_Open, and two boxes can have the same text.
        serial = ++m_nLastOpen;
        m_Open.push_back({serial, text, 0});
        limitMs = m_nHoldLimitMs;
    }
    // Held open like the system's box: the caller waits while the events (and the test's steps) run.
    int answer = 0;
    // Locks for each check only. Holding the lock across the wait would block AnswerOpen, which a
    // test step calls from inside that wait.
    auto answered = [&] {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const Open& open : m_Open)
            if (open.serial == serial)
                answer = open.answer;
        return answer != 0;
    };
    UIWaitUntil(answered, DWORD(limitMs));
    std::lock_guard<std::mutex> lock(m_Lock);
    // The entry goes whether or not an answer came, so a later AnswerOpen cannot pick a box whose
    // caller has already gone on.
    for (auto it = m_Open.begin(); it != m_Open.end(); ++it) {
        if (it->serial == serial) {
            answer = it->answer;
            m_Open.erase(it);
            break;
        }
    }
    if (answer != 0)
        return answer;
    ADD_FAILURE() << "a message box stayed unanswered: " << QString::fromStdWString(text).toStdString();
    return m_nDefault;
}

void CScriptedMessageBoxes::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answers.push_back(answer);
}

void CScriptedMessageBoxes::SetDefaultAnswer(int answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nDefault = answer;
}

void CScriptedMessageBoxes::Expect(const std::wstring& text, int answer, UITextMatch match) {
    ExpectWithId(text, answer, match);
}

int CScriptedMessageBoxes::ExpectWithId(const std::wstring& text, int answer, UITextMatch match) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Numbers start at 1, and Clear does not restart them, so an old number cannot come to mean a
    // newer expectation.
    const int id = ++m_nLastExpectation;
    m_Expected.push_back({id, text, match, answer});
    return id;
}

// A 0 does not tell how the expectation went: used by a box, cancelled and cleared all look the
// same.
int CScriptedMessageBoxes::IsExpectationPending(int id) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const Expectation& expected : m_Expected)
        if (expected.id == id)
            return 1;
    return 0;
}

void CScriptedMessageBoxes::CancelExpectation(int id) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto it = m_Expected.begin(); it != m_Expected.end(); ++it) {
        if (it->id == id) {
            m_Expected.erase(it);
            return;
        }
    }
}

void CScriptedMessageBoxes::SetHold(int on, int limitMs) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_bHold = on;
    m_nHoldLimitMs = limitMs;
}

std::vector<CScriptedMessageBoxes::Shown> CScriptedMessageBoxes::GetShown() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown;
}

std::wstring CScriptedMessageBoxes::LastText() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown.empty() ? std::wstring() : m_Shown.back().text;
}

// Leaves the default answer, the hold setting and boxes now held open as they are.
void CScriptedMessageBoxes::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Shown.clear();
    m_Taken.clear();
    m_Answers.clear();
    m_Expected.clear();
}

int CScriptedMessageBoxes::TakeShown(const std::wstring& text, UITextMatch match) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        if (!m_Taken[i] && TextMatches(text, match, m_Shown[i].text)) {
            m_Taken[i] = true;
            return 1;
        }
    }
    return 0;
}

int CScriptedMessageBoxes::AnswerOpen(const std::wstring& text, UITextMatch match, int answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (Open& open : m_Open) {
        // An answered box stays listed until its own MessageBox call wakes, so it is skipped here;
        // with two equal boxes open, two calls answer the older, then the newer. The answer must
        // not be 0, which marks a box as still unanswered.
        if (open.answer == 0 && TextMatches(text, match, open.text)) {
            open.answer = answer;
            return 1;
        }
    }
    return 0;
}

// An empty queue counts as cancelled, just like a queued empty path, and path is then left
// untouched. With "" and "a" queued, the first request returns 0 and the second gives "a".
int CScriptedFileDialogs::Answer(const Asked& asked, std::wstring& path) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Asked.push_back(asked);
    if (m_Paths.empty())
        return 0;
    const std::wstring chosen = m_Paths.front();
    m_Paths.pop_front();
    if (chosen.empty())
        return 0;
    path = chosen;
    return 1;
}

int CScriptedFileDialogs::BrowseForFolder(HWND, const std::wstring& title, std::wstring& path) {
    return Answer({L"folder", title, L"", L""}, path);
}

int CScriptedFileDialogs::SelectOpenFile(HWND, const std::wstring& title, const std::wstring& initialFolder,
                                         const std::wstring& filter, std::wstring& path) {
    return Answer({L"open", title, initialFolder, filter}, path);
}

int CScriptedFileDialogs::SelectSaveFile(HWND, const std::wstring& title, const std::wstring& initialFolder,
                                         const std::wstring& filter, std::wstring& path) {
    return Answer({L"save", title, initialFolder, filter}, path);
}

void CScriptedFileDialogs::QueuePath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Paths.push_back(path);
}

std::vector<CScriptedFileDialogs::Asked> CScriptedFileDialogs::GetAsked() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Asked;
}

int CRecordingShell::OpenUrl(const std::wstring& url) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Opened.push_back(url);
    return 1;
}

std::vector<std::wstring> CRecordingShell::GetOpened() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Opened;
}

int CRecordingTrayBackend::Add(const HICON& icon, const std::wstring& tip) {
    m_Calls.push_back({L"add", tip, icon.cacheKey()});
    // A refused request leaves m_bShown at its earlier value, here and in Delete.
    if (m_bRefuse)
        return 0;
    m_bShown = 1;
    return 1;
}

int CRecordingTrayBackend::Modify(const HICON& icon, const std::wstring& tip) {
    m_Calls.push_back({L"modify", tip, icon.cacheKey()});
    return m_bRefuse ? 0 : 1;
}

int CRecordingTrayBackend::Delete() {
    m_Calls.push_back({L"delete", L"", 0});
    if (m_bRefuse)
        return 0;
    m_bShown = 0;
    return 1;
}

void CRecordingTrayBackend::SetClickHandler(std::function<void(UINT)> handler) {
    m_Handler = std::move(handler);
}

void CRecordingTrayBackend::Click(UINT mouseMessage) {
    if (m_Handler)
        m_Handler(mouseMessage);
}

int CManualClock::StartTimer(unsigned intervalMs, std::function<void()> callback) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A zero interval would never move past the target in Advance, which would then loop without
    // end. Since 0 reports failure, valid timer numbers start at 1.
    if (intervalMs == 0 || !callback)
        return 0;
    const int id = ++m_nLastId;
    m_Timers[id] = Timer{intervalMs, m_Now + intervalMs, std::move(callback)};
    return id;
}

int CManualClock::StopTimer(int timerId) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Timers.erase(timerId) ? 1 : 0;
}

int64_t CManualClock::NowMs() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Now;
}

// Jumps from one due time to the next instead of moving in steps. From 1000000 with a 300 ms timer
// started there, Advance(1000) fires it at 1000300, 1000600 and 1000900, then stops at 1001000
// with the next firing due at 1001200. Timers are searched afresh each round, so one started or
// stopped by a callback counts at once.
void CManualClock::Advance(int64_t milliseconds) {
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    const int64_t target = m_Now + milliseconds;
    for (;;) {
        int dueId = 0;
        int64_t dueAt = target + 1;
        for (auto& [id, timer] : m_Timers) {
            // The strict comparison over a map ordered by number lets the timer started first win
            // when two fall due together.
            if (timer.due <= target && timer.due < dueAt) {
                dueAt = timer.due;
                dueId = id;
            }
        }
        if (dueId == 0)
            break;
        // Set before the callback runs, so NowMs inside it gives the due time, not the end of the
        // whole advance.
        m_Now = dueAt;
        Timer& timer = m_Timers[dueId];
        // The next due time is set and the callback copied before the call, because the callback
        // may stop its own timer and so destroy this entry. The timer reference must not be used
        // after the unlock.
        timer.due += timer.interval;
        std::function<void()> callback = timer.callback;
        lock.unlock();
        callback();
        lock.lock();
    }
    m_Now = target;
}

int CManualClock::GetTimerCount() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return int(m_Timers.size());
}

CUITestServices::CUITestServices() {
    m_pPreviousBoxes = UIInstallMessageBoxService(&messageBoxes);
    m_pPreviousDialogs = UIInstallFileDialogService(&fileDialogs);
    m_pPreviousShell = UIInstallShellService(&shell);
    m_pPreviousClock = UIInstallClock(&clock);
    // The factory captures this object, so it must stay installed no longer than the object lives.
    m_PreviousTrayFactory = UIInstallTrayBackendFactory([this]() -> IUITrayBackend* {
        auto* backend = new CRecordingTrayBackend();
        trays.push_back(backend);
        return backend;
    });
}

// Runs before the members are destroyed, so the toolkit is not left pointing at them. Each scope
// restores what it found, so nested scopes must end in reverse order.
CUITestServices::~CUITestServices() {
    UIInstallMessageBoxService(m_pPreviousBoxes);
    UIInstallFileDialogService(m_pPreviousDialogs);
    UIInstallShellService(m_pPreviousShell);
    UIInstallClock(m_pPreviousClock);
    UIInstallTrayBackendFactory(m_PreviousTrayFactory);
}
