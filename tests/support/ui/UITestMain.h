#pragma once

#include <functional>

#include <QPoint>

class QWidget;
class CWindowsUICtrl;

// The main of a Qt test suite: the offscreen platform at 96 dpi, the QApplication (Fusion style,
// not quitting when the last window closes), the toolkit's fixed CJK face, then every test. Widgets
// left for deferred deletion are deleted before the application goes.
int RunUITests(int argc, char** argv);
// The same set-up for a program that makes its own QApplication (the screenshot program): the
// platform settings before the application, the look after it; the shared skin manager is
// released before the application goes.
void UITestPrepareEnvironment();
void UITestConfigureApplication();
void UITestReleaseSkinManager();

// A left click at a point of a widget, sent through its top-level QWindow the way the desktop
// sends it (so a window blocked by a modal window does not get it).
void UITestClick(QWidget* widget, QPoint position);
void UITestClick(QWidget* widget);
// Runs fn once the next event loop (a modal window's) has started; for driving modal windows.
void UITestLater(std::function<void()> fn, int delayMs = 0);
// Serves events until done() holds; false after the time-out (seconds, bounded).
bool UITestWaitFor(std::function<bool()> done, int timeoutMs = 5000);
// A skin manager loaded with the program's skin, shared by a test program; null when loading failed.
CWindowsUICtrl* UITestSkinManager();
