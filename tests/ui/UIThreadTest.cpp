#include "ui/UIThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A window that counts its paints.
class CCountingWidget : public QWidget {
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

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
