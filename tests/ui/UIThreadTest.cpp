#include "ui/UIThread.h"

#include "ui/UIServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// A window that counts its paints.
class CCountingWidget : public QWidget {
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// A box that runs its own event loop for a moment, as a real message box does while it is open.
class CLoopingMessageBoxes : public IUIMessageBoxService {
public:
    std::function<void()> onOpen;
    int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override {
        if (onOpen)
            onOpen();
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        return IDOK;
    }
};

class CMessageBoxScope {
public:
    explicit CMessageBoxScope(IUIMessageBoxService* service)
        : m_pPrevious(UIInstallMessageBoxService(service)) {}
    ~CMessageBoxScope() { UIInstallMessageBoxService(m_pPrevious); }

private:
    IUIMessageBoxService* m_pPrevious;
};

// Runs the event loop until done holds or the time is up.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A left click at (5, 5) of the target; global is where that lies on the screen (read on the
// user-interface thread: the widget is not to be read from another).
void PostClick(QWidget* target, QPointF global) {
    const QPointF at(5, 5);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

QPointF ClickPoint(QWidget* target) {
    return target->mapToGlobal(QPointF(5, 5));
}

} // namespace

// While a blocking job runs, the windows repaint and the tick runs; a click on another window, a
// timer and a posted call wait until the job has returned, and then run.
TEST(UIThreadTest, ABlockingJobKeepsPaintingButHoldsInputAndTimersBack) {
    CCountingWidget busy;
    busy.resize(200, 100);
    busy.show();
    QPushButton other(QStringLiteral("其他"));
    other.resize(100, 40);
    other.show();
    QCoreApplication::processEvents();
    std::atomic<int> clicks{0}, timers{0}, posted{0}, ticks{0};
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    QTimer::singleShot(0, [&] { ++timers; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++posted; }, Qt::QueuedConnection);
    const QPointF at(10, 10);
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonPress, at, other.mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonRelease, at, other.mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));

    const int paintsBefore = busy.paints.load();
    int paintsDuring = 0;
    int othersDuring = -1;
    UIRunBlockingPainted(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            paintsDuring = busy.paints.load();
            othersDuring = clicks.load() + timers.load() + posted.load();
        },
        [&] {
            ++ticks;
            busy.update();
        },
        50);
    EXPECT_GT(ticks.load(), 0);
    EXPECT_GT(paintsDuring, paintsBefore) << "the window repainted during the job";
    EXPECT_EQ(0, othersDuring) << "no input, timer or posted call was handled during the job";
    for (int i = 0; i < 20 && clicks.load() + timers.load() + posted.load() < 3; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1, clicks.load());
    EXPECT_EQ(1, timers.load());
    EXPECT_EQ(1, posted.load());
}

// A worker's message box asked for during a painted wait opens only after the wait: its loop runs
// no timer and no posted call inside the wait. The worker's other toolkit calls are still served
// meanwhile, and the box is answered once the wait is over.
TEST(UIThreadTest, AWorkersMessageBoxWaitsForThePaintedWaitToEnd) {
    std::atomic<int> jobDone{0}, timers{0}, posted{0}, plainServed{0}, answered{0};
    int openedDuringJob = -1;
    CLoopingMessageBoxes boxes;
    boxes.onOpen = [&] { openedDuringJob = jobDone.load() ? 0 : 1; };
    CMessageBoxScope scope(&boxes);
    QTimer::singleShot(0, [&] { ++timers; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++posted; }, Qt::QueuedConnection);

    std::thread worker;
    int timersInside = -1, postedInside = -1, plainInside = -1;
    UIRunBlockingPainted(
        [&] {
            worker = std::thread([&] {
                UIInvoke([&] { ++plainServed; });
                UIMessageBox(nullptr, L"工作线程的消息");
                ++answered;
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!plainServed.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Time enough for the box to be opened and its loop to run, were it served here.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            plainInside = plainServed.load();
            timersInside = timers.load();
            postedInside = posted.load();
            jobDone = 1;
        },
        {}, 50);
    EXPECT_EQ(1, plainInside) << "a call that opens no loop is served inside the wait";
    EXPECT_EQ(0, timersInside);
    EXPECT_EQ(0, postedInside);
    EXPECT_EQ(0, answered.load());
    EXPECT_TRUE(
        RunEventsUntil([&] { return answered.load() == 1 && timers.load() == 1 && posted.load() == 1; }));
    worker.join();
    EXPECT_EQ(0, openedDuringJob) << "the box opened only after the wait";
}

// The wait's own job may ask for a box: it is served, not left for an end that would never come.
TEST(UIThreadTest, TheWaitsOwnJobGetsItsBoxAnswered) {
    CLoopingMessageBoxes boxes;
    CMessageBoxScope scope(&boxes);
    int answer = 0;
    UIRunBlockingPainted([&] { answer = UIMessageBox(nullptr, L"任务自己的消息"); }, {}, 50);
    EXPECT_EQ(IDOK, answer);
}

// A click on a control greyed for the wait does not reach it once it is enabled again; a click on
// another control is delivered after the wait.
TEST(UIThreadTest, AClickOnAControlGreyedDuringTheWaitIsDropped) {
    QWidget window;
    window.resize(300, 100);
    auto* greyed = new QPushButton(QStringLiteral("开始"), &window);
    greyed->setGeometry(10, 10, 100, 40);
    auto* other = new QPushButton(QStringLiteral("其他"), &window);
    other->setGeometry(150, 10, 100, 40);
    window.show();
    QCoreApplication::processEvents();
    std::atomic<int> greyedClicks{0}, otherClicks{0};
    QObject::connect(greyed, &QPushButton::clicked, [&] { ++greyedClicks; });
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });

    const QPointF greyedAt = ClickPoint(greyed), otherAt = ClickPoint(other);
    greyed->setEnabled(false);
    UIRunBlockingPainted(
        [&] {
            // The user clicks both while the job runs.
            PostClick(greyed, greyedAt);
            PostClick(other, otherAt);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        },
        {}, 50);
    greyed->setEnabled(true);
    EXPECT_TRUE(RunEventsUntil([&] { return otherClicks.load() == 1; }));
    RunEventsUntil([] { return false; }, 100);
    EXPECT_EQ(0, greyedClicks.load());
    // Input made after the wait reaches it again.
    PostClick(greyed, greyedAt);
    EXPECT_TRUE(RunEventsUntil([&] { return greyedClicks.load() == 1; }));
}
