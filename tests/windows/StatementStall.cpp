/*
 * Holds the database lock on a second thread while a click runs, and samples the wait cursor 50 ms
 * and 450 ms after the start and once at the end.
 */
#include "tests/windows/StatementStall.h"

#include "database/DataBaseCtrl.h"
#include "ui/UIThread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QCursor>
#include <QGuiApplication>

int WaitCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor ? 1 : 0;
}

StatementStallLooks RunWithStalledStatement(CDataBaseCtrl* db, int holdMs,
                                            const std::function<void()>& click) {
    using Clock = std::chrono::steady_clock;
    StatementStallLooks looks;
    std::atomic<int> held{0}, probed{0};
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> guard(db->GetLock());
        held = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    });
    // The click must not start before the lock is taken, or it would meet no stall.
    while (!held.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Clock::time_point start = Clock::now();
    std::thread prober([&] {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
        looks.early = UIInvoke([] { return WaitCursorShown(); });
        std::this_thread::sleep_until(start + std::chrono::milliseconds(450));
        looks.late = UIInvoke([] { return WaitCursorShown(); });
        probed = 1;
    });
    click();
    // The prober needs the UI thread to answer its calls, so joining it straight after a short
    // click would block both threads.
    UIWaitUntil([&] { return probed.load() == 1; }, 10000);
    prober.join();
    holder.join();
    looks.after = WaitCursorShown();
    return looks;
}
