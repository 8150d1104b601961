#include "ui/UIThread.h"

#include "foundation/MutexCtrl.h"
#include "foundation/ThreadCtrl.h"
#include "ui/WindowsUI_UIControl.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

struct PendingCall {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
};

// Guards the queue and the done flags; g_Changed wakes waiters on a new call and on a finished one.
std::mutex g_Lock;
std::condition_variable g_Changed;
std::deque<std::shared_ptr<PendingCall>> g_Queue;

struct ModalLoop {
    QEventLoop* loop;
    const void* owner;
};
// User-interface thread only.
std::vector<ModalLoop> g_ModalLoops;
const void* g_pQuitTarget = nullptr;

using Clock = std::chrono::steady_clock;

bool TimeIsUp(Clock::time_point deadline, DWORD timeoutMs) {
    return timeoutMs != INFINITE && Clock::now() >= deadline;
}

// Waits briefly for a new queued call (or for done to turn true).
void WaitForWork(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(g_Lock);
    g_Changed.wait_for(lock, limit, [&] { return !g_Queue.empty() || (done && done()); });
}

} // namespace

int UIIsUIThread() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 1;
    return QThread::currentThread() == app->thread() ? 1 : 0;
}

void UIInvokeVoid(std::function<void()> fn) {
    if (UIIsUIThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<PendingCall>();
    call->fn = std::move(fn);
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        g_Queue.push_back(call);
    }
    g_Changed.notify_all();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { UIServeCalls(); }, Qt::QueuedConnection);
    {
        std::unique_lock<std::mutex> lock(g_Lock);
        g_Changed.wait(lock, [&] { return call->done; });
    }
    if (call->error)
        std::rethrow_exception(call->error);
}

int UIServeCalls() {
    if (!UIIsUIThread())
        return 0;
    int count = 0;
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(g_Lock);
            if (g_Queue.empty())
                break;
            call = g_Queue.front();
            g_Queue.pop_front();
        }
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(g_Lock);
            call->done = true;
        }
        g_Changed.notify_all();
        ++count;
    }
    return count;
}

int UIWaitForMutex(CMutexCtrl& mutex, DWORD timeoutMs) {
    if (!UIIsUIThread())
        return mutex.Lock(timeoutMs);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    for (;;) {
        const int result = mutex.Lock(0);
        if (result != 2)
            return result;
        UIServeCalls();
        if (TimeIsUp(deadline, timeoutMs))
            return 2;
        WaitForWork(std::chrono::milliseconds(2), nullptr);
    }
}

namespace {

// Runs job on a helper thread while the user-interface thread serves the queue and, with painting,
// the repaint requests and the tick; returns when the job has returned.
void RunBlockingOnHelper(std::function<void()> job, bool painting, const std::function<void()>& tick,
                         DWORD tickMs) {
    bool finished = false;
    std::exception_ptr error;
    std::thread helper([&] {
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(g_Lock);
            finished = true;
        }
        g_Changed.notify_all();
    });
    // Repaints are looked at a few times a frame; the tick no more often than asked.
    const std::chrono::milliseconds paintEvery(15);
    const std::chrono::milliseconds tickEvery(std::max<DWORD>(tickMs, 1));
    Clock::time_point nextTick = Clock::now() + tickEvery;
    for (;;) {
        UIServeCalls();
        if (painting) {
            if (tick && Clock::now() >= nextTick) {
                tick();
                nextTick = Clock::now() + tickEvery;
            }
            // Only the repaint requests of the widgets: nothing else that is posted is delivered here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        std::unique_lock<std::mutex> lock(g_Lock);
        const auto ready = [&] { return finished || !g_Queue.empty(); };
        if (painting)
            g_Changed.wait_for(lock, paintEvery, ready);
        else
            g_Changed.wait(lock, ready);
        if (finished && g_Queue.empty())
            break;
    }
    helper.join();
    if (error)
        std::rethrow_exception(error);
}

} // namespace

void UIRunBlocking(std::function<void()> job) {
    if (!UIIsUIThread()) {
        job();
        return;
    }
    RunBlockingOnHelper(std::move(job), false, {}, 0);
}

void UIRunBlockingPainted(std::function<void()> job, const std::function<void()>& tick, DWORD tickMs) {
    if (!UIIsUIThread()) {
        job();
        return;
    }
    RunBlockingOnHelper(std::move(job), true, tick, tickMs);
}

int UIStopThread(CThreadCtrl& thread) {
    int result = 0;
    UIRunBlocking([&] { result = thread.Stop(); });
    return result;
}

int UIWaitUntil(std::function<bool()> done, DWORD timeoutMs) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    for (;;) {
        if (done())
            return 1;
        if (UIIsUIThread()) {
            UIServeCalls();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (done())
            return 1;
        if (TimeIsUp(deadline, timeoutMs))
            return 0;
        WaitForWork(std::chrono::milliseconds(1), nullptr);
    }
}

int UIRunModalLoop(const void* owner) {
    QEventLoop loop;
    g_ModalLoops.push_back({&loop, owner});
    // Calls queued before the loop started are served inside it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { UIServeCalls(); }, Qt::QueuedConnection);
    const int result = loop.exec();
    for (auto it = g_ModalLoops.begin(); it != g_ModalLoops.end(); ++it) {
        if (it->loop == &loop) {
            g_ModalLoops.erase(it);
            break;
        }
    }
    return result;
}

void UIPostQuitMessage(int exitCode) {
    if (!UIIsUIThread()) {
        UIInvoke([exitCode] { UIPostQuitMessage(exitCode); });
        return;
    }
    if (g_ModalLoops.empty())
        return;
    if (g_pQuitTarget) {
        for (auto it = g_ModalLoops.rbegin(); it != g_ModalLoops.rend(); ++it) {
            if (it->owner == g_pQuitTarget) {
                it->loop->exit(exitCode);
                return;
            }
        }
        // The window runs no loop (closed already, or shown modeless): the loop of another window
        // is not its to end.
        return;
    }
    g_ModalLoops.back().loop->exit(exitCode);
}

int UIGetModalDepth() {
    return int(g_ModalLoops.size());
}

int UIIsModalLoopRunning(const void* owner) {
    for (const ModalLoop& entry : g_ModalLoops)
        if (entry.owner == owner)
            return 1;
    return 0;
}

CUIQuitTargetScope::CUIQuitTargetScope(const void* owner) : m_pPrevious(g_pQuitTarget) {
    g_pQuitTarget = owner;
}

CUIQuitTargetScope::~CUIQuitTargetScope() {
    g_pQuitTarget = m_pPrevious;
}

namespace {
LRESULT DispatchToControl(QWidget* window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowsUI_UIControl* control = UIControlFromHwnd(window);
    if (!control)
        return 0;
    return control->OnReflectedMessage(window, message, wParam, lParam);
}
} // namespace

int UIPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !QCoreApplication::instance())
        return 0;
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, message, wParam, lParam] {
            if (target)
                DispatchToControl(target.data(), message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return 1;
}

LRESULT UISendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    return UIInvoke([&] { return DispatchToControl(window, message, wParam, lParam); });
}
