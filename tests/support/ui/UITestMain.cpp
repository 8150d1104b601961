/*
 * Sets up a Qt application with fixed display settings, runs the GoogleTest suite inside it, and
 * gives tests clicks, queued calls and waits that go through its event loop. The order in
 * RunUITests matters: environment, application, look, tests, then release of the skin manager
 * while the application still exists. One skin manager serves the whole process; it is made on
 * first request.
 */
#include "tests/support/ui/UITestMain.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
std::unique_ptr<CWindowsUICtrl> g_pManager;
// Set at the first attempt and not reset on release, so after a failed load or a release
// UITestSkinManager returns null rather than loading again.
bool g_bManagerTried = false;
} // namespace

void UITestPrepareEnvironment() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
    // QtWebEngine (the browser host) shares its OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void UITestConfigureApplication() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 9));
}

void UITestReleaseSkinManager() {
    if (g_pManager) {
        g_pManager->Uninit();
        g_pManager.reset();
    }
    // processEvents leaves deferred deletions alone, so they are sent explicitly. The second round
    // catches objects that handlers run by processEvents have just marked for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int RunUITests(int argc, char** argv) {
    UITestPrepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        UITestConfigureApplication();
        result = RUN_ALL_TESTS();
        UITestReleaseSkinManager();
    }
    return result;
}

void UITestClick(QWidget* widget, QPoint position) {
    if (!widget)
        return;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPoint inWindow = widget->mapTo(top, position);
    // Until the native window has been created there is no handle: no click is sent, but pending
    // events are still served.
    if (window)
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow);
    QCoreApplication::processEvents();
}

void UITestClick(QWidget* widget) {
    if (widget)
        UITestClick(widget, widget->rect().center());
}

void UITestLater(std::function<void()> fn, int delayMs) {
    QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(fn));
}

bool UITestWaitFor(std::function<bool()> done, int timeoutMs) {
    return UIWaitUntil(std::move(done), DWORD(timeoutMs)) == 1;
}

CWindowsUICtrl* UITestSkinManager() {
    if (!g_bManagerTried) {
        g_bManagerTried = true;
        auto manager = std::make_unique<CWindowsUICtrl>();
        // A manager whose Init fails is not kept; it is destroyed when this block ends.
        if (manager->Init(GetProgramInstance(), L"130", 1))
            g_pManager = std::move(manager);
    }
    return g_pManager.get();
}
