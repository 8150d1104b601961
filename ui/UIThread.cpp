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

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

struct PendingCall {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
    // The call runs a loop of its own or a window's handlers: a painted wait leaves it queued.
    bool modal = false;
    std::thread::id caller;
};

// Guards the queue and the done flags; g_Changed wakes waiters on a new call and on a finished one.
std::mutex g_Lock;
std::condition_variable g_Changed;
std::deque<std::shared_ptr<PendingCall>> g_Queue;
// The jobs of the blocking waits running now, innermost last. Guarded by g_Lock; changed on the
// user-interface thread only.
struct RunningJob {
    std::thread::id thread;
    bool painted;
};
std::vector<RunningJob> g_Jobs;

// Whether call may run now (g_Lock held): inside a painted wait a modal call waits for its end,
// unless a running wait's own job asked for it (that job would otherwise never return).
bool MayServe(const PendingCall& call) {
    if (!call.modal)
        return true;
    bool painted = false;
    for (const RunningJob& job : g_Jobs) {
        if (job.thread == call.caller)
            return true;
        painted = painted || job.painted;
    }
    return !painted;
}

bool HasServableCall() {
    return std::any_of(g_Queue.begin(), g_Queue.end(),
                       [](const std::shared_ptr<PendingCall>& call) { return MayServe(*call); });
}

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
    g_Changed.wait_for(lock, limit, [&] { return HasServableCall() || (done && done()); });
}

void PostServeCalls() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { UIServeCalls(); }, Qt::QueuedConnection);
}

void QueueAndWait(std::function<void()> fn, bool modal) {
    auto call = std::make_shared<PendingCall>();
    call->fn = std::move(fn);
    call->modal = modal;
    call->caller = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        g_Queue.push_back(call);
    }
    g_Changed.notify_all();
    PostServeCalls();
    {
        std::unique_lock<std::mutex> lock(g_Lock);
        g_Changed.wait(lock, [&] { return call->done; });
    }
    if (call->error)
        std::rethrow_exception(call->error);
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
    QueueAndWait(std::move(fn), false);
}

void UIInvokeModalVoid(std::function<void()> fn) {
    if (UIIsUIThread()) {
        fn();
        return;
    }
    QueueAndWait(std::move(fn), true);
}

int UIServeCalls() {
    if (!UIIsUIThread())
        return 0;
    int count = 0;
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(g_Lock);
            auto found = std::find_if(g_Queue.begin(), g_Queue.end(),
                                      [](const std::shared_ptr<PendingCall>& c) { return MayServe(*c); });
            if (found == g_Queue.end())
                break;
            call = *found;
            g_Queue.erase(found);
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

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Input that reached the program during a painted wait is delivered after it. A control greyed
// while the wait ran and enabled again afterwards never gets that input: the gate drops the input
// meant for the controls that were disabled when the wait ended, until the event loop has run the
// few passes that deliver everything queued by then (the posted events of the time in the first,
// the window system's queue and what the platform read meanwhile in the following ones).
class CInputGate : public QObject {
public:
    static void Close(std::vector<QPointer<QWidget>> greyed) {
        if (greyed.empty())
            return;
        static CInputGate* gate = nullptr;
        if (gate == nullptr) {
            gate = new CInputGate();
            QCoreApplication::instance()->installEventFilter(gate);
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { gate = nullptr; });
            gate->setParent(QCoreApplication::instance());
        }
        gate->m_Greyed.insert(gate->m_Greyed.end(), greyed.begin(), greyed.end());
        gate->m_bOpen = false;
        gate->m_nPassesLeft = kPasses;
        const unsigned generation = ++gate->m_nGeneration;
        gate->Pass(generation);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (m_bOpen || !target->isWidgetType() || !IsUserInput(event->type()))
            return false;
        for (const QPointer<QWidget>& widget : m_Greyed)
            if (widget.data() == target)
                return true;
        return false;
    }

private:
    static constexpr int kPasses = 3;

    // One pass of the event loop: the next one is posted behind everything queued now.
    void Pass(unsigned generation) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_nGeneration)
                    return;
                if (--m_nPassesLeft > 0) {
                    Pass(generation);
                    return;
                }
                m_bOpen = true;
                m_Greyed.clear();
            },
            Qt::QueuedConnection);
    }

    std::vector<QPointer<QWidget>> m_Greyed;
    bool m_bOpen = true;
    int m_nPassesLeft = 0;
    unsigned m_nGeneration = 0;
};

// The shown controls that take no input now.
std::vector<QPointer<QWidget>> GreyedWidgets() {
    std::vector<QPointer<QWidget>> greyed;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return greyed;
    for (QWidget* widget : QApplication::allWidgets())
        if (!widget->isEnabled() && widget->isVisible())
            greyed.emplace_back(widget);
    return greyed;
}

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
    const std::thread::id helperId = helper.get_id();
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        g_Jobs.push_back({helperId, painting});
    }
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
        const auto ready = [&] { return finished || HasServableCall(); };
        if (painting)
            g_Changed.wait_for(lock, paintEvery, ready);
        else
            g_Changed.wait(lock, ready);
        if (finished && !HasServableCall()) {
            g_Jobs.erase(std::find_if(g_Jobs.begin(), g_Jobs.end(),
                                      [&](const RunningJob& running) { return running.thread == helperId; }));
            break;
        }
    }
    helper.join();
    if (painting) {
        CInputGate::Close(GreyedWidgets());
        // The calls left for the end of the wait are served as soon as the event loop runs again.
        bool left = false;
        {
            std::lock_guard<std::mutex> lock(g_Lock);
            left = !g_Queue.empty();
        }
        if (left)
            PostServeCalls();
    }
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

void UIRunBlockingBusy(std::function<void()> job) {
    bool busy = false;
    struct CursorRestore {
        bool& busy;
        ~CursorRestore() {
            if (busy)
                QGuiApplication::restoreOverrideCursor();
        }
    } restore{busy};
    UIRunBlockingPainted(
        std::move(job),
        [&] {
            if (!busy) {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                busy = true;
            }
        },
        kUIBusyAfterMs);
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
    return UIInvokeModal([&] { return DispatchToControl(window, message, wParam, lParam); });
}
