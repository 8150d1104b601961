/*
 * Runs a replaceable routine in a loop on one worker thread. Init must come before Start, which
 * creates the thread; ThreadProc then copies routine and parameter under m_StateLock and calls the
 * routine outside it. Stop, Resume and SetRoutine change shared state under that lock, then signal
 * m_Wake so a waiting worker looks again. Where both locks are held, m_Guard is taken first.
 */
#include "foundation/ThreadCtrl.h"

#include <system_error>

CThreadCtrl::CThreadCtrl() = default;

CThreadCtrl::~CThreadCtrl() {
    std::lock_guard<std::mutex> guard(m_Guard);
    {
        // The worker tests m_Running under this lock before it sleeps; without the lock the change
        // and its signal could fall between test and sleep, and join would wait forever.
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Running.store(0);
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) {
        if (OnWorker()) {
            m_Thread.detach();
        } else {
            m_Thread.join();
        }
    }
}

int CThreadCtrl::Init(THREADCTRL_ROUTINE routine, void* parameter) {
    std::lock_guard<std::mutex> guard(m_Guard);
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Routine = routine;
        m_Parameter = parameter;
    }
    m_Wake.notify_all();
    m_Busy.store(0);
    m_Initialized.store(1);
    return 1;
}

int CThreadCtrl::SetRoutine(THREADCTRL_ROUTINE routine, void* parameter) {
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Routine = routine;
        m_Parameter = parameter;
    }
    m_Wake.notify_all();
    return 1;
}

int CThreadCtrl::Start() {
    if (!m_Initialized.load()) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    if (m_Running.load() == 1) {
        return 1;
    }
    if (m_Thread.joinable()) {
        // The routine ended the previous thread by returning 0, or it was told to stop from
        // inside; that thread is leaving and is collected here.
        if (OnWorker()) {
            return 0;
        }
        // Assigning to a std::thread that is still joinable terminates the program, so the old
        // thread is joined first.
        m_Thread.join();
    }
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        // A stop during a pause leaves the count above 0, which would pause the new thread.
        // m_Running must be 1 before the thread exists, or ThreadProc could leave at once.
        m_SuspendCount = 0;
        m_Running.store(1);
    }
    try {
        m_Thread = std::thread(&CThreadCtrl::ThreadProc, this);
    } catch (const std::system_error&) {
        m_Running.store(0);
        return 0;
    }
    m_ThreadId.store(m_Thread.get_id());
    return 1;
}

void CThreadCtrl::ThreadProc() {
    // Set here as well as in Start so that a routine that calls Stop at once is known as the worker.
    m_ThreadId.store(std::this_thread::get_id());
    for (;;) {
        THREADCTRL_ROUTINE routine = nullptr;
        void* parameter = nullptr;
        {
            std::unique_lock<std::mutex> state(m_StateLock);
            // After two Suspends the count is 2: one Resume leaves 1 and the worker still waits,
            // the second lets it go on. A stop ends the wait even when paused or without a
            // routine.
            m_Wake.wait(state, [this] {
                return m_Running.load() != 1 || (m_Routine != nullptr && m_SuspendCount == 0);
            });
            if (m_Running.load() != 1) {
                return;
            }
            routine = m_Routine;
            parameter = m_Parameter;
            m_Busy.store(1);
        }
        int result = routine(parameter);
        m_Busy.store(0);
        if (result == 0) {
            m_Running.store(0);
            return;
        }
    }
}

int CThreadCtrl::Stop() {
    if (!m_Initialized.load()) {
        return 0;
    }
    // Tested before m_Guard is taken: another thread in Stop holds m_Guard while joining this
    // worker, so waiting for it here would deadlock.
    if (OnWorker()) {
        {
            std::lock_guard<std::mutex> state(m_StateLock);
            m_Running.store(0);
        }
        m_Wake.notify_all();
        return 1;
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Running.store(0);
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
    // The system may reuse an ended thread's id, and OnWorker would then take a stranger for the
    // worker.
    m_ThreadId.store(std::thread::id());
    return 1;
}

int CThreadCtrl::Suspend() {
    std::lock_guard<std::mutex> guard(m_Guard);
    std::lock_guard<std::mutex> state(m_StateLock);
    if (m_Running.load() != 1) {
        return 0;
    }
    ++m_SuspendCount;
    return 1;
}

int CThreadCtrl::Resume() {
    std::lock_guard<std::mutex> guard(m_Guard);
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        if (m_Running.load() != 1) {
            return 0;
        }
        // Extra Resumes are not saved up, so the next Suspend still pauses.
        if (m_SuspendCount > 0) {
            --m_SuspendCount;
        }
    }
    m_Wake.notify_all();
    return 1;
}

int CThreadCtrl::IsBusy() {
    return m_Busy.load();
}

int CThreadCtrl::Uninit() {
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Initialized.store(0);
    std::lock_guard<std::mutex> state(m_StateLock);
    m_Routine = nullptr;
    m_Parameter = nullptr;
    return 1;
}
