#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QImage>

class CUITestServices;
class CWindowsUICtrl;
class CWindowsUI_Window;
class QWidget;

// One picture of brisq-shots: a window in one state, made with fixture data. The shot function
// builds the window, brings it into its state (driving a modal Show from a UITestLater step), and
// captures it; the program writes the picture as <name>.png.
class CUIShot {
public:
    CUIShot(CWindowsUICtrl* manager, CUITestServices* services) : manager(manager), services(services) {}
    ~CUIShot();
    CUIShot(const CUIShot&) = delete;
    CUIShot& operator=(const CUIShot&) = delete;

    // The program's skin manager, and the scripted services installed for this shot (message
    // boxes answer IDOK unless the shot says otherwise).
    CWindowsUICtrl* manager;
    CUITestServices* services;

    // Takes the picture of a shown toolkit window (the last capture counts); 1 when taken.
    int Capture(CWindowsUI_Window* window);
    // Takes the picture of another shown top-level window (the system's message box).
    int Capture(QWidget* topLevel);
    // A toolkit window that the shot destroys through the skin manager once it is done.
    CWindowsUI_Window* Own(CWindowsUI_Window* window);
    // Once the window is shown (inside the loop of the modal Show that follows this call): runs
    // the steps, takes the picture and closes the window.
    void CaptureWhenShown(CWindowsUI_Window* window, std::function<void()> steps = {});

    QImage image;
    // The controls of the captured window that reach below (or above) its client area, each as a
    // line naming the control and its place; --check refuses such a picture.
    std::vector<std::string> outside;

private:
    std::vector<CWindowsUI_Window*> m_Owned;
};

using UIShotFunction = void (*)(CUIShot& shot);

struct UIShotEntry {
    std::string name;
    UIShotFunction function;
};

// The picture of a modal window of that class: built with its owner, shown, pictured once the steps
// have brought it into its state, closed and released.
template <class Window, class Owner>
void ShootWindow(CUIShot& shot, Owner owner, const std::function<void(Window&)>& steps = {}) {
    Window window;
    window.Init(owner);
    shot.CaptureWhenShown(window.GetWindow(), [&] {
        if (steps)
            steps(window);
    });
    window.Show();
    window.Uninit();
}

// Adds a shot to the program's list; returns 1 (for a static initialiser).
int UIRegisterShot(const char* name, UIShotFunction function);
// Every registered shot, sorted by name.
std::vector<UIShotEntry> UIGetShots();

// Defines and registers a shot named Name (the picture is Name.png):
//   UI_SHOT(LoginWindow_Empty) { ... shot.Capture(window); }
#define UI_SHOT(Name)                                                                                        \
    static void UIShot_##Name(CUIShot& shot);                                                                \
    [[maybe_unused]] static const int g_UIShotRegistered_##Name = UIRegisterShot(#Name, UIShot_##Name);      \
    static void UIShot_##Name(CUIShot& shot)
