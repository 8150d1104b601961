#pragma once

#include "tests/support/ui/UITestServices.h"

#include <functional>
#include <string>
#include <vector>

#include <QImage>

class QWidget;

class CWindowsUI_UICollection;
class CWindowsUI_UIControl;
class CWindowsUI_Window;

// The window test kit: finds the controls of a toolkit window and works them as a user does,
// through the window's QWindow (mouse and keys), so a window blocked by a modal one gets nothing
// and the window's own callbacks run. Everything here runs on the user-interface thread.

// --- Finding controls (searched in the window's list order, group boxes included) ---

// The control with that id; null when there is none.
CWindowsUI_UIControl* UITestFindControl(CWindowsUI_UICollection* window, int id);
// The first control whose name is that text: its caption (button, check box, option button,
// label, group box) or its widget's object name; null when there is none.
CWindowsUI_UIControl* UITestFindControl(CWindowsUI_UICollection* window, const std::wstring& name);
// The same, as a control class (null when the control found is of another class).
template <class T> T* UITestFind(CWindowsUI_UICollection* window, int id) {
    return dynamic_cast<T*>(UITestFindControl(window, id));
}
template <class T> T* UITestFind(CWindowsUI_UICollection* window, const std::wstring& name) {
    return dynamic_cast<T*>(UITestFindControl(window, name));
}

// --- Working controls ---

// A left click in the middle of the control; 1 when the control got it (0 when it is hidden or its
// window is blocked by a modal window).
int UITestClick(CWindowsUI_UIControl* control);
// Clicks into an edit box or text area and types text: with replace 1 it selects what is there
// first, so the text replaces it; with 0 it types at the end. "\n" (or "\r\n") presses Return.
// Limits and read-only hold as for a user. 0 when the field did not take the click and the focus
// (hidden, disabled, blocked by a modal window).
int UITestType(CWindowsUI_UIControl* field, const std::wstring& text, int replace = 1);
// Picks an item of a combo box (opens its list and clicks the item), a list box or a list view
// (clicks the row), by index or by its text (a list view's first column). 0 when the item does not
// exist or the control did not take the click.
int UITestPickItem(CWindowsUI_UIControl* control, int index);
int UITestPickItem(CWindowsUI_UIControl* control, const std::wstring& text);
// Double-clicks a row of a list view or list box as a user does (the first press selects it).
int UITestDoubleClickItem(CWindowsUI_UIControl* control, int index);
// Clicks a check box or option button when it is not in that state yet (1 checked, 0 not). An
// option button cannot be unchecked by a click: 0.
int UITestSetCheck(CWindowsUI_UIControl* control, int checked);
// Closes the window as its caption's close box does (its close handler decides).
void UITestCloseWindow(CWindowsUI_Window* window);

// --- Reading controls ---

// The caption of a button, check box, option button, label or group box, the text of an edit box,
// text area or combo box, the selected item of a list box or list view, the caption of a window.
std::wstring UITestGetText(CWindowsUI_UIControl* control);
// 1 checked, 0 not, -1 not a check box or option button.
int UITestGetCheck(CWindowsUI_UIControl* control);
// The rows of a list view (every column), list box or combo box (one column each).
std::vector<std::vector<std::wstring>> UITestGetRows(CWindowsUI_UIControl* control);
// One cell of a list view (a list box's or combo's item for column 0); "" outside.
std::wstring UITestGetCell(CWindowsUI_UIControl* control, int row, int column);

// --- Windows ---

// The innermost modal toolkit window open now (the one whose Show is running its loop and was
// shown last); null when none is.
CWindowsUI_Window* UITestModalWindow();
// A shown toolkit window with that caption; null when there is none.
CWindowsUI_Window* UITestFindWindow(const std::wstring& caption, UITextMatch match = UITextMatch::Exact);
// Serves events until the window is shown; 0 after the time-out. A window shown modally meanwhile
// runs its loop above this wait, which sees it only once it has closed: drive modal windows with
// the two calls below.
int UITestWaitForWindow(CWindowsUI_Window* window, int timeoutMs = 5000);
// Runs fn from the event loop once the window is shown; for a modal window that is inside its own
// loop, where the steps that drive it must run. Call it before the action that shows the window.
// Fails the running test when the window is not shown within the time-out.
void UITestWhenShown(CWindowsUI_Window* window, std::function<void()> fn, int timeoutMs = 5000);
// The same for the innermost modal window having that caption (a window the test has no pointer
// to, opened by the window under test); fn gets that window.
void UITestWhenModalWindow(const std::wstring& caption, std::function<void(CWindowsUI_Window*)> fn,
                           UITextMatch match = UITextMatch::Exact, int timeoutMs = 5000);

// --- Message boxes (asked through CScriptedMessageBoxes) ---

// Serves events until a box with that text has been shown and takes it (each box is taken once,
// so two equal boxes need two waits); 0 after the time-out.
int UITestWaitForMessageBox(CScriptedMessageBoxes& boxes, const std::wstring& text,
                            UITextMatch match = UITextMatch::Exact, int timeoutMs = 5000);
// Answers the box with that text: a held box open now (this step runs inside the box's wait), or
// the next one to appear while this waits (from a click queued with UITestLater, a timer, a
// worker; events and queued calls are served meanwhile, inside or outside modal loops). A box that
// a call of the test itself raised before this wait was answered already: give such answers ahead
// (Expect, QueueAnswer), or hold boxes and answer from a step queued before the call. 0 after the
// time-out (the answer is then withdrawn).
int UITestAnswerMessageBox(CScriptedMessageBoxes& boxes, const std::wstring& text, int answer,
                           UITextMatch match = UITextMatch::Exact, int timeoutMs = 5000);

// --- Pictures ---

// The whole window as drawn: a skinned window with its frame; a plain window under a plain
// stand-in of the desktop's caption bar (icon, caption, close box), which the offscreen platform
// does not draw. A null image when the window is not shown.
QImage UITestGrabWindowImage(CWindowsUI_Window* window);
// Another shown top-level window (the system's message box) under the same caption bar.
QImage UITestGrabTopLevelImage(QWidget* window);
// The toolkit window's picture into a PNG file; 1 when it was written.
int UITestGrabWindow(CWindowsUI_Window* window, const std::wstring& pngPath);
