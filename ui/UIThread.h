#pragma once

#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"

#include <functional>
#include <type_traits>
#include <utility>

class CMutexCtrl;
class CThreadCtrl;

// The user-interface thread and the toolkit's cross-thread calls, modal loops and quit request.
//
// Every widget belongs to the user-interface thread (the thread of the QApplication). A toolkit
// operation called on another thread is queued on the toolkit's own call queue and the caller
// waits until the user-interface thread has run it (the system's cross-thread message sending).
// The user-interface thread serves that queue from its event loops and from every wait it makes
// through UIWaitForMutex, UIRunBlocking, UIRunBlockingPainted or UIStopThread; a plain blocking
// wait on the user-interface thread while a worker calls the toolkit would dead-lock. A call that
// runs a loop of its own or a window's handlers (UIInvokeModal) is not served inside a painted wait:
// it waits for the wait's end, so a worker must not hold what the wait's job needs (the database
// connection) while it makes one.

// 1 on the user-interface thread, or when no QApplication exists (then every call runs in place).
int UIIsUIThread();

// Runs fn on the user-interface thread and waits for it. An exception thrown by fn reaches the
// caller.
void UIInvokeVoid(std::function<void()> fn);

template <class F> auto UIInvoke(F&& fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (UIIsUIThread())
        return fn();
    if constexpr (std::is_void_v<R>) {
        UIInvokeVoid(std::function<void()>(std::forward<F>(fn)));
    } else {
        R result{};
        UIInvokeVoid([&] { result = fn(); });
        return result;
    }
}

// As UIInvoke, for a call that runs an event loop of its own or a window's handlers: a message box,
// a file dialog, a menu, a modal window, a window procedure. Inside a painted wait it is served only
// once the wait has ended (unless the wait's own job makes it); the caller waits that much longer.
void UIInvokeModalVoid(std::function<void()> fn);

template <class F> auto UIInvokeModal(F&& fn) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (UIIsUIThread())
        return fn();
    if constexpr (std::is_void_v<R>) {
        UIInvokeModalVoid(std::function<void()>(std::forward<F>(fn)));
    } else {
        R result{};
        UIInvokeModalVoid([&] { result = fn(); });
        return result;
    }
}

// First statement of a toolkit operation that may be called from any thread: off the
// user-interface thread the same call is run there and its result returned.
#define UI_MARSHAL(call)                                                                                     \
    do {                                                                                                     \
        if (!UIIsUIThread())                                                                                 \
            return UIInvoke([&] { return this->call; });                                                     \
    } while (0)

// Runs the queued cross-thread calls (user-interface thread only); the number run.
int UIServeCalls();

// Waits for a mutex as CMutexCtrl::Lock does (0 acquired, 2 time-out, 3 no mutex); on the
// user-interface thread the queue is served while waiting. Off it this is a plain Lock.
int UIWaitForMutex(CMutexCtrl& mutex, DWORD timeoutMs);
// Runs a blocking job (joining a worker, waiting for a process) on a helper thread while the
// user-interface thread keeps serving the queue; returns when the job has returned. Off the
// user-interface thread the job runs in place.
void UIRunBlocking(std::function<void()> job);
// As UIRunBlocking, and the windows keep painting meanwhile: their pending repaints are drawn, and
// tick (may be empty) runs about every tickMs so that a window can show that it is working. Only
// repaints and the queued cross-thread calls that open no loop are served: modal calls
// (UIInvokeModal, message boxes among them), user input, timers and other posted events wait until
// the job has returned, so no handler of any window runs inside the wait. Input meant for a control
// that was disabled when the wait ended is dropped, not delivered once it is enabled again. The
// job must not wait for a thread that may be making a modal call.
void UIRunBlockingPainted(std::function<void()> job, const std::function<void()>& tick, DWORD tickMs);
// A statement a click asked for: as UIRunBlockingPainted, and a job that runs longer than
// kUIBusyAfterMs shows the wait cursor until it returns.
constexpr DWORD kUIBusyAfterMs = 300;
void UIRunBlockingBusy(std::function<void()> job);
// CThreadCtrl::Stop through UIRunBlocking.
int UIStopThread(CThreadCtrl& thread);
// Serves the queue and the Qt events until done() holds or the time is up; 1 when done() held.
int UIWaitUntil(std::function<bool()> done, DWORD timeoutMs);

// Modal loops. UIRunModalLoop runs one nested event loop on the user-interface thread until a
// quit request ends it. UIPostQuitMessage ends the innermost running modal loop once it has
// finished the event it is in; a second request before that loop has returned ends the same loop
// again (the system keeps one pending quit), so two quits end one loop. With no modal loop
// running the request is dropped.
// owner names the window the loop belongs to (may be null).
int UIRunModalLoop(const void* owner);
void UIPostQuitMessage(int exitCode);
// While one lives, a quit request ends the innermost loop of that owner (a window's close handler
// posts the quit for its own window even when a loop of another window runs inside it); when the
// owner runs no loop, the request is dropped.
class CUIQuitTargetScope {
public:
    explicit CUIQuitTargetScope(const void* owner);
    ~CUIQuitTargetScope();
    CUIQuitTargetScope(const CUIQuitTargetScope&) = delete;
    CUIQuitTargetScope& operator=(const CUIQuitTargetScope&) = delete;

private:
    const void* m_pPrevious;
};
// 1 while owner runs a modal loop.
int UIIsModalLoopRunning(const void* owner);
// Number of modal loops running now.
int UIGetModalDepth();

// Messages to a toolkit window or control (its OnReflectedMessage, which for a window is its
// window procedure). Post returns at once (1 when the target exists; the message is dropped when
// the window is gone before it is handled); Send waits for the answer and may be called from any
// thread.
int UIPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UISendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
