/*
 * Tests a recursive, owner-bound mutex and a thread that calls a routine again and again until it
 * returns 0 or is stopped. Lock gives 0 when the mutex was taken, 1 when it was taken over from an
 * ended thread and 2 on timeout; most other calls give 1 for success and 0 for refusal. Ownership
 * goes by thread, so the mutex tests use short helper threads to look at a lock from outside.
 * Promises and the polling helper WaitFor put the threads in order.
 */
#include "foundation/MutexCtrl.h"
#include "foundation/ThreadCtrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Waits up to two seconds for a condition; the tests never wait unbounded.
template <class Condition> bool WaitFor(Condition condition) {
    // The steady clock is not affected by changes to the system time. The condition is called
    // about once per millisecond, so it may run many times before it holds.
    auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(MutexCtrl, LockIsRecursiveForItsOwnerAndCounted) {
    CMutexCtrl mutex;
    EXPECT_EQ(mutex.GetName(), L"");
    EXPECT_NE(mutex.Lock(0), 0) << "no mutex created yet";
    EXPECT_EQ(mutex.Unlock(), 0);
    ASSERT_EQ(mutex.Create(L"MerchantInfo", L"", FALSE, nullptr), 1);
    EXPECT_EQ(mutex.GetName(), L"MerchantInfo");
    EXPECT_EQ(mutex.Lock(INFINITE), 0);
    EXPECT_EQ(mutex.Lock(0), 0);
    // Each successful Lock by the owner adds one, and as many Unlock calls are needed before the
    // mutex is free.
    EXPECT_EQ(mutex.GetLockCount(), 2);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.Unlock(), 0) << "releasing a mutex this thread does not hold fails";
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.Close(), 1);
    EXPECT_EQ(mutex.GetName(), L"");
}

TEST(MutexCtrl, LockHeldByAnotherThreadTimesOutAndLeavesCount) {
    CMutexCtrl mutex;
    ASSERT_EQ(mutex.Create(L"MainMutex", L"", FALSE, nullptr), 1);
    // The first promise tells this thread that the lock is held, the second tells the holder to
    // let go.
    std::promise<void> locked, release;
    std::thread holder([&] {
        EXPECT_EQ(mutex.Lock(INFINITE), 0);
        locked.set_value();
        release.get_future().wait();
        EXPECT_EQ(mutex.Unlock(), 1);
    });
    locked.get_future().wait();
    EXPECT_EQ(mutex.Lock(0), 2);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex.Lock(50), 2);
    // Allows 5 ms less than the requested 50 for differences between timers.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 45ms);
    EXPECT_EQ(mutex.GetLockCount(), 1) << "only the holder's lock is counted";
    EXPECT_EQ(mutex.Unlock(), 0) << "another thread cannot release it";
    // Has to come before the join, as the holder waits for it before it unlocks and ends.
    release.set_value();
    holder.join();
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.Lock(0), 0);
    EXPECT_EQ(mutex.Unlock(), 1);
}

TEST(MutexCtrl, SameLabelGivesTwoMutexesAndObjectNamesAreShared) {
    CMutexCtrl first, second;
    first.Create(L"TradeInfoTable", L"", FALSE, nullptr);
    second.Create(L"TradeInfoTable", L"", FALSE, nullptr);
    ASSERT_EQ(first.Lock(INFINITE), 0);
    // A helper thread is needed: this thread could lock a shared mutex again as its owner, and the
    // test could not tell one mutex from two.
    std::thread([&] {
        EXPECT_EQ(second.Lock(0), 0) << "an unnamed mutex is private to its object";
        EXPECT_EQ(second.Unlock(), 1);
    }).join();
    first.Unlock();

    CMutexCtrl named1, named2;
    named1.Create(L"a", L"BrisqPayTestMutex", TRUE, nullptr);
    // The name exists already, so this opens the same mutex, and its TRUE adds no second hold: the
    // single Unlock below is enough to free it.
    named2.Create(L"b", L"BrisqPayTestMutex", TRUE, nullptr);
    std::thread([&] { EXPECT_EQ(named2.Lock(0), 2) << "the creator holds the named mutex"; }).join();
    EXPECT_EQ(named1.Unlock(), 1);
    std::thread([&] {
        EXPECT_EQ(named2.Lock(0), 0);
        EXPECT_EQ(named2.Unlock(), 1);
    }).join();
}

TEST(MutexCtrl, AMutexLeftHeldByAnEndedThreadIsTakenOverAsAbandoned) {
    CMutexCtrl mutex;
    ASSERT_EQ(mutex.Create(L"MerchantInfoManage", L"", FALSE, nullptr), 1);
    std::thread([&] {
        EXPECT_EQ(mutex.Lock(INFINITE), 0);
        EXPECT_EQ(mutex.Lock(INFINITE), 0); // held twice, released never
    }).join();
    // The count still shows the two locks of the ended thread, as nobody released them.
    EXPECT_EQ(mutex.GetLockCount(), 2);
    EXPECT_EQ(mutex.Lock(INFINITE), 1) << "abandoned";
    EXPECT_EQ(mutex.GetLockCount(), 2) << "taking over is not counted";
    std::thread([&] { EXPECT_EQ(mutex.Lock(0), 2) << "the taker owns it"; }).join();
    // The ended thread's two levels do not pass to the taker. It has one hold from the takeover
    // and one from this call, so two releases succeed and the third fails.
    EXPECT_EQ(mutex.Lock(0), 0) << "and may lock it again";
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 0) << "one release ends the taken-over hold";
    std::thread([&] {
        EXPECT_EQ(mutex.Lock(0), 0) << "free again, and no longer abandoned";
        EXPECT_EQ(mutex.Unlock(), 1);
    }).join();

    // A waiter blocked on the holder wakes with 1 when the holder ends.
    std::promise<void> locked;
    std::promise<void> end;
    std::thread holder([&] {
        EXPECT_EQ(mutex.Lock(INFINITE), 0);
        locked.set_value();
        end.get_future().wait();
    });
    locked.get_future().wait();
    // launch::async gives the waiter its own thread. It must also unlock there, since only the
    // owner can release the mutex.
    auto waiter = std::async(std::launch::async, [&] {
        int result = mutex.Lock(INFINITE);
        EXPECT_EQ(mutex.Unlock(), 1);
        return result;
    });
    // Still waiting after 20 ms, because the holder is alive and keeps the lock.
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);
    end.set_value();
    holder.join();
    // The wait is checked first so that get cannot block the test if the waiter never wakes.
    ASSERT_EQ(waiter.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(waiter.get(), 1);
    EXPECT_EQ(mutex.Lock(0), 0);
    EXPECT_EQ(mutex.Unlock(), 1);
}

TEST(MutexCtrl, ANamedMutexIsAbandonedForEveryObjectOfThatName) {
    CMutexCtrl first;
    CMutexCtrl second;
    ASSERT_EQ(first.Create(L"a", L"Global\\Brisq-abandon-test", FALSE, nullptr), 1);
    ASSERT_EQ(second.Create(L"b", L"Global\\Brisq-abandon-test", FALSE, nullptr), 1);
    std::thread([&] { EXPECT_EQ(first.Lock(INFINITE), 0); }).join();
    EXPECT_EQ(second.Lock(100), 1);
    // The count belongs to the object, not to the name: the lock went through the first object,
    // and the takeover through this one is not counted.
    EXPECT_EQ(second.GetLockCount(), 0);
    EXPECT_EQ(second.Unlock(), 1);
}

TEST(MutexCtrl, ClosingAHeldMutexReleasesIt) {
    CMutexCtrl mutex;
    mutex.Create(L"x", L"", FALSE, nullptr);
    mutex.Lock(INFINITE);
    mutex.Lock(INFINITE);
    EXPECT_EQ(mutex.Close(), 1);
    // The two holds do not keep Close from succeeding. Afterwards Lock fails as it does before
    // Create.
    EXPECT_NE(mutex.Lock(0), 0);
}

namespace {

// Shared between a test and its routine's thread, hence the atomics. callTime is a plain value and
// is set before Start. With stopAfter at -1 the routine never asks to end, as calls only counts up
// from 0.
struct Counter {
    std::atomic<int> calls{0};
    std::atomic<int> stopAfter{-1};
    std::atomic<bool> finished{false};
    std::chrono::milliseconds callTime{0};
};

int CountingRoutine(void* parameter) {
    auto* counter = static_cast<Counter*>(parameter);
    // The sleep comes first, so a change in calls shows that a call is nearly over, and finished
    // is set only after it.
    std::this_thread::sleep_for(counter->callTime);
    int calls = ++counter->calls;
    counter->finished = true;
    return calls == counter->stopAfter ? 0 : 1;
}

int OtherRoutine(void* parameter) {
    // Steps of 100 tell this routine's calls apart from those of CountingRoutine. Returning 0 ends
    // the thread after one call per Start.
    static_cast<Counter*>(parameter)->calls += 100;
    return 0;
}

struct SelfStopper {
    CThreadCtrl* thread = nullptr;
    std::atomic<int> calls{0};
};

int StopFromInside(void* parameter) {
    auto* stopper = static_cast<SelfStopper*>(parameter);
    // Stop on the routine's own thread cannot wait for that thread, so it returns at once and the
    // call goes on. The routine then returns 1, asking for another call, which the stop request
    // must override.
    EXPECT_EQ(stopper->thread->Stop(), 1);
    std::this_thread::sleep_for(20ms);
    ++stopper->calls;
    return 1;
}

} // namespace

TEST(ThreadCtrl, RoutineReturningZeroEndsTheThreadAndStartRunsItAgain) {
    Counter counter;
    counter.stopAfter = 1;
    CThreadCtrl thread;
    EXPECT_EQ(thread.Start(), 0) << "not initialised";
    EXPECT_EQ(thread.Stop(), 0);
    ASSERT_EQ(thread.Init(CountingRoutine, &counter), 1);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return counter.calls == 1; }));
    // Suspend gives 0 when no thread is running, so polling it shows that the thread itself has
    // ended, not just its call.
    EXPECT_TRUE(WaitFor([&] { return thread.Suspend() == 0; })) << "the thread has ended";
    EXPECT_EQ(thread.IsBusy(), 0);
    EXPECT_EQ(thread.Stop(), 1);

    // The counter goes on from 1, so the limit is raised to let the new run make exactly one call.
    counter.stopAfter = 2;
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return counter.calls == 2; }));
    EXPECT_EQ(thread.Stop(), 1);

    // The routine ended the thread; Start without Stop in between collects the old thread.
    ASSERT_EQ(thread.SetRoutine(OtherRoutine, &counter), 1);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return counter.calls == 102; }));
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return counter.calls == 202; }));
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_EQ(thread.Uninit(), 1);
    EXPECT_EQ(thread.Start(), 0);
}

TEST(ThreadCtrl, StartTwiceRunsOneThreadAndStopWaitsForTheCurrentCall) {
    Counter counter;
    counter.callTime = 150ms;
    CThreadCtrl thread;
    thread.Init(CountingRoutine, &counter);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return thread.IsBusy() == 1; }));
    // Cleared while a call is in its 150 ms sleep, so it can be true after Stop only if that call
    // ran to its end.
    counter.finished = false;
    int callsBefore = counter.calls;
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_TRUE(counter.finished) << "Stop returned before the routine's call ended";
    EXPECT_EQ(thread.IsBusy(), 0);
    EXPECT_EQ(counter.calls, callsBefore + 1) << "one thread, one call in flight";
    // Longer than one 150 ms call, so a second thread or a late call would show in the counter.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(counter.calls, callsBefore + 1) << "nothing runs after Stop";
    EXPECT_EQ(thread.Suspend(), 0);
    EXPECT_EQ(thread.Resume(), 0);
    thread.Uninit();
}

TEST(ThreadCtrl, SuspendPausesBetweenCallsUntilResumeOrStop) {
    Counter counter;
    counter.callTime = 2ms;
    CThreadCtrl thread;
    thread.Init(CountingRoutine, &counter);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return counter.calls >= 2; }));
    ASSERT_EQ(thread.Suspend(), 1);
    ASSERT_EQ(thread.Suspend(), 1);
    // Suspend does not interrupt a call in progress. The count is read only once the thread is
    // idle, or that last call could still change it.
    ASSERT_TRUE(WaitFor([&] { return thread.IsBusy() == 0; }));
    int paused = counter.calls;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(counter.calls, paused);
    ASSERT_EQ(thread.Resume(), 1);
    // Time for about 15 calls of 2 ms, enough to notice a thread that resumed too early.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(counter.calls, paused) << "two pauses need two resumes";
    ASSERT_EQ(thread.Resume(), 1);
    EXPECT_TRUE(WaitFor([&] { return counter.calls > paused + 2; }));

    // Stop ends a paused thread too.
    ASSERT_EQ(thread.Suspend(), 1);
    EXPECT_EQ(thread.Stop(), 1);
    thread.Uninit();
}

TEST(ThreadCtrl, NoRoutineWaitsAndStopFromTheRoutineEndsAfterTheCall) {
    CThreadCtrl thread;
    // A thread without a routine may be started; it idles and picks up the routine that SetRoutine
    // gives it later, with no new Start.
    thread.Init(nullptr, nullptr);
    ASSERT_EQ(thread.Start(), 1);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(thread.IsBusy(), 0);
    Counter counter;
    counter.stopAfter = 3;
    thread.SetRoutine(CountingRoutine, &counter);
    ASSERT_TRUE(WaitFor([&] { return counter.calls == 3; }));
    EXPECT_EQ(thread.Stop(), 1);

    SelfStopper stopper;
    stopper.thread = &thread;
    thread.SetRoutine(StopFromInside, &stopper);
    ASSERT_EQ(thread.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return stopper.calls == 1; }));
    // Needed while stopper still exists: it is declared after the thread and so destroyed before
    // it.
    EXPECT_EQ(thread.Stop(), 1);
    EXPECT_EQ(stopper.calls, 1) << "the call that asked to stop was the last";
    thread.Uninit();
}

TEST(ThreadCtrl, DestroyingARunningThreadStopsIt) {
    // Declared outside the block so that it outlives the thread, whose routine writes to it until
    // the destructor has stopped it.
    Counter counter;
    counter.callTime = 5ms;
    {
        CThreadCtrl thread;
        thread.Init(CountingRoutine, &counter);
        ASSERT_EQ(thread.Start(), 1);
        ASSERT_TRUE(WaitFor([&] { return counter.calls >= 1; }));
    }
    int calls = counter.calls;
    // Time for about four more calls if the thread were still running.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(counter.calls, calls);
}
