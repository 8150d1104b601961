/*
 * Collects the shot functions and carries out their captures. Static initialisers add entries to
 * one shared list before main runs, and the program later takes a sorted copy of it. During a
 * shot, a capture stores its image and the controls that are cut off in the CUIShot, from which
 * the caller reads them after the shot function returns. Windows handed over to the shot live
 * until its destructor.
 */
#include "tests/shots/ShotRegistry.h"

#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <algorithm>

#include <QWidget>

namespace {

std::vector<UIShotEntry>& Shots() {
    // A local static is built on first use, so registration works whichever source file's static
    // initialisers happen to run first.
    static std::vector<UIShotEntry> shots;
    return shots;
}

} // namespace

CUIShot::~CUIShot() {
    // The skin manager releases these windows, so it must outlive the shot.
    for (CWindowsUI_Window* window : m_Owned)
        manager->DestroyControl(window);
}

int CUIShot::Capture(CWindowsUI_Window* window) {
    QImage taken = UITestGrabWindowImage(window);
    if (taken.isNull())
        return 0;
    // Reached only with a valid image: a failed grab leaves the previous picture and its list of
    // controls untouched.
    image = taken;
    outside.clear();
    const QWidget* client = window->GetHwnd();
    const QRect area(QPoint(0, 0), client->size());
    for (const QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible() || control->isWindow())
            continue;
        // The console lays windows out on their whole width (a banner may be wider on purpose);
        // what matters is what the client area's height cuts off.
        if (control->geometry().bottom() > area.bottom() || control->geometry().top() < area.top()) {
            const QRect g = control->geometry();
            outside.push_back(control->metaObject()->className() + std::string(" ") +
                              control->objectName().toStdString() + " at " + std::to_string(g.x()) + "," +
                              std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
                              std::to_string(g.height()) + " in " + std::to_string(area.width()) + "x" +
                              std::to_string(area.height()));
        }
    }
    return 1;
}

int CUIShot::Capture(QWidget* topLevel) {
    QImage taken = UITestGrabTopLevelImage(topLevel);
    if (taken.isNull())
        return 0;
    image = taken;
    return 1;
}

CWindowsUI_Window* CUIShot::Own(CWindowsUI_Window* window) {
    if (window)
        m_Owned.push_back(window);
    return window;
}

void CUIShot::CaptureWhenShown(CWindowsUI_Window* window, std::function<void()> steps) {
    // The steps are moved into the callback because it runs after this function has returned. The
    // shot and the window are held as plain pointers and must live until then.
    UITestWhenShown(window, [this, window, steps = std::move(steps)] {
        if (steps)
            steps();
        Capture(window);
        UITestCloseWindow(window);
    });
}

int UIRegisterShot(const char* name, UIShotFunction function) {
    Shots().push_back({name, function});
    return 1;
}

std::vector<UIShotEntry> UIGetShots() {
    std::vector<UIShotEntry> shots = Shots();
    std::sort(shots.begin(), shots.end(),
              [](const UIShotEntry& a, const UIShotEntry& b) { return a.name < b.name; });
    return shots;
}
