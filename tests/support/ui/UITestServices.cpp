#include "tests/support/ui/UITestServices.h"

#include <QIcon>

int CScriptedMessageBoxes::MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                                      UINT type) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Shown.push_back({owner, text, caption, type});
    if (m_Answers.empty())
        return m_nDefault;
    const int answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
}

void CScriptedMessageBoxes::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answers.push_back(answer);
}

void CScriptedMessageBoxes::SetDefaultAnswer(int answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_nDefault = answer;
}

std::vector<CScriptedMessageBoxes::Shown> CScriptedMessageBoxes::GetShown() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown;
}

std::wstring CScriptedMessageBoxes::LastText() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Shown.empty() ? std::wstring() : m_Shown.back().text;
}

void CScriptedMessageBoxes::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Shown.clear();
    m_Answers.clear();
}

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

void CManualClock::Advance(int64_t milliseconds) {
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    const int64_t target = m_Now + milliseconds;
    for (;;) {
        int dueId = 0;
        int64_t dueAt = target + 1;
        for (auto& [id, timer] : m_Timers) {
            if (timer.due <= target && timer.due < dueAt) {
                dueAt = timer.due;
                dueId = id;
            }
        }
        if (dueId == 0)
            break;
        m_Now = dueAt;
        Timer& timer = m_Timers[dueId];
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
    m_PreviousTrayFactory = UIInstallTrayBackendFactory([this]() -> IUITrayBackend* {
        auto* backend = new CRecordingTrayBackend();
        trays.push_back(backend);
        return backend;
    });
}

CUITestServices::~CUITestServices() {
    UIInstallMessageBoxService(m_pPreviousBoxes);
    UIInstallFileDialogService(m_pPreviousDialogs);
    UIInstallShellService(m_pPreviousShell);
    UIInstallClock(m_pPreviousClock);
    UIInstallTrayBackendFactory(m_PreviousTrayFactory);
}
