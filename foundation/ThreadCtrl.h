#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The routine of a worker thread: called again and again with its parameter while it returns
// nonzero; 0 ends the thread.
typedef int (*THREADCTRL_ROUTINE)(void* parameter);

// The worker thread of the system: one thread that calls one routine until the routine returns 0
// or the owner stops it. Start, Stop, Suspend and Resume may be called from any thread but the
// worker itself.
class CThreadCtrl {
public:
    CThreadCtrl();
    // Stops a thread the owner left running (waiting for the routine's current call) so that it
    // never outlives the object.
    virtual ~CThreadCtrl();

    CThreadCtrl(const CThreadCtrl&) = delete;
    CThreadCtrl& operator=(const CThreadCtrl&) = delete;

    int Init(THREADCTRL_ROUTINE routine, void* parameter);
    // Replaces the routine and its parameter; the worker picks them up before its next call. 1.
    int SetRoutine(THREADCTRL_ROUTINE routine, void* parameter);
    // 1 started or running already; 0 not initialised, the thread could not be created, or called
    // from the worker itself after it was told to stop.
    virtual int Start();
    // Tells the thread to stop and waits until the routine's current call has returned and the
    // thread has ended. From the routine itself it only tells the thread to end after the current
    // call. 1; 0 when not initialised.
    virtual int Stop();
    // Pauses a running thread between two calls of the routine: the current call finishes, then
    // the thread waits until Resume or Stop. Pauses nest like the platform's thread suspension:
    // each Suspend needs its Resume. 1 done; 0 when not running.
    virtual int Suspend();
    // Undoes one Suspend. 1 done (also when not paused); 0 when not running.
    virtual int Resume();
    // 1 while the routine is executing.
    virtual int IsBusy();
    // Forgets the routine and the parameter and clears the initialised flag; does not stop the
    // thread (a running thread waits for a routine or Stop). 1.
    int Uninit();

private:
    void ThreadProc();
    bool OnWorker() const { return m_ThreadId.load() == std::this_thread::get_id(); }

    // Serialises Start, Stop, Suspend, Resume and Uninit.
    std::mutex m_Guard;
    std::atomic<int> m_Initialized{0};
    std::thread m_Thread;
    std::atomic<std::thread::id> m_ThreadId{};
    std::atomic<int> m_Running{0};
    std::atomic<int> m_Busy{0};

    // Guards the routine, the parameter and the pause count; the worker waits on m_Wake.
    std::mutex m_StateLock;
    std::condition_variable m_Wake;
    THREADCTRL_ROUTINE m_Routine = nullptr;
    void* m_Parameter = nullptr;
    int m_SuspendCount = 0;
};
