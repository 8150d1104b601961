/*
 * Drives toolkit windows in tests as a user would and reads back what they show. Input goes as Qt
 * mouse and key events to the top-level window, so a blocked window refuses it, and most actions
 * then check the effect before they answer 1. The finders walk the control tree; the wait
 * functions run the event loop until a condition holds, while the "when" functions leave a timer
 * behind that also fires inside a modal loop. The grab functions turn a shown window into an
 * image.
 */
#include "tests/support/ui/UITestKit.h"

#include "tests/support/ui/UITestMain.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_UICollection.h"
#include "ui/WindowsUI_Window.h"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// With Prefix, "Pay" matches "Payment" but "Payment" does not match "Pay", since compare then sees
// just the shorter text. An empty prefix matches every text.
bool Matches(const std::wstring& wanted, UITextMatch match, const std::wstring& text) {
    return match == UITextMatch::Prefix ? text.compare(0, wanted.size(), wanted) == 0 : text == wanted;
}

// Lists the controls depth first, a group before its contents, and leaves out the collection it
// starts from. The two finders return the first match in this order.
void CollectControls(CWindowsUI_UICollection* collection, std::vector<CWindowsUI_UIControl*>& out) {
    if (!collection)
        return;
    for (int i = 0; i < collection->GetControlCount(); ++i) {
        CWindowsUI_UIControl* child = collection->GetControlAt(i);
        if (!child)
            continue;
        out.push_back(child);
        if (auto* group = dynamic_cast<CWindowsUI_UICollection*>(child))
            CollectControls(group, out);
    }
}

// The caption a user reads on a control that has one ("" for fields and lists).
std::wstring CaptionOf(CWindowsUI_UIControl* control) {
    // The toolkit classes are asked first; the Qt widget is the fallback for controls of other
    // classes. The control must not be null, but its widget may be: the casts then fail and the
    // caption is empty.
    if (auto* button = dynamic_cast<CWindowsUI_Button*>(control))
        return button->GetText();
    if (auto* check = dynamic_cast<CWindowsUI_CheckBox*>(control))
        return check->GetText();
    if (auto* option = dynamic_cast<CWindowsUI_OptionButton*>(control))
        return option->GetText();
    if (auto* label = dynamic_cast<CWindowsUI_Label*>(control))
        return label->GetText();
    QWidget* widget = control->GetHwnd();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title().toStdWString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().toStdWString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text().toStdWString();
    return std::wstring();
}

// The toolkit window whose top-level widget this is.
CWindowsUI_Window* ToolkitWindowOf(QWidget* top) {
    if (!top)
        return nullptr;
    // The toolkit control belongs to a child of the frame, not to the frame itself, so the direct
    // children are looked up.
    for (QObject* child : top->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        auto* window = dynamic_cast<CWindowsUI_Window*>(UIControlFromHwnd(widget));
        // The frame comparison makes sure that the window found is the one this top-level widget
        // frames.
        if (window && window->GetFrameWidget() == top)
            return window;
    }
    return nullptr;
}

std::vector<CWindowsUI_Window*> ShownToolkitWindows() {
    std::vector<CWindowsUI_Window*> windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // Visible top-level widgets without a toolkit window, such as the popup list of a combo
        // box, are passed over.
        if (CWindowsUI_Window* window = ToolkitWindowOf(top))
            windows.push_back(window);
    }
    return windows;
}

// Climbs the chain of owners from window. It starts at the parent, so a window is not its own
// ancestor, and a null handle on either side gives false.
bool IsTransientAncestor(QWindow* ancestor, QWindow* window) {
    for (QWindow* up = window ? window->transientParent() : nullptr; up; up = up->transientParent())
        if (up == ancestor)
            return true;
    return false;
}

// Counts the mouse presses that reach a widget or its inner widgets (a blocked window gets none).
class PressProbe : public QObject {
public:
    explicit PressProbe(QWidget* widget) {
        m_Watched.push_back(widget);
        // A click on a compound widget may land on an inner one, such as the viewport of a text
        // area, so these are watched as well. Widgets created after this point are not.
        for (QWidget* inner : widget->findChildren<QWidget*>())
            m_Watched.push_back(inner);
        for (QWidget* watched : m_Watched)
            watched->installEventFilter(this);
    }
    ~PressProbe() override {
        // The click may have destroyed some of the widgets; the QPointers show which ones are
        // left.
        for (const QPointer<QWidget>& watched : m_Watched)
            if (watched)
                watched->removeEventFilter(this);
    }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt delivers the second press of a quick pair as a double-click event, so both kinds
        // count as a press.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        // Returning false passes the event on, so the widget still reacts to the click.
        return false;
    }

private:
    std::vector<QPointer<QWidget>> m_Watched;
};

// A left click in the middle of the widget through its window; 1 when the widget got it.
int ClickReached(QWidget* widget) {
    // The probe has to be in place before the click, since it counts presses as they arrive.
    PressProbe probe(widget);
    UITestClick(widget);
    return probe.presses > 0 ? 1 : 0;
}

void LeftClickAt(QWidget* widget, QPoint position) {
    QWidget* top = widget->window();
    // The click is sent to the native window in the top-level widget's coordinates, so Qt itself
    // finds the target and applies modal blocking. A widget that has no window handle yet gets no
    // click.
    if (QWindow* window = top->windowHandle())
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, position));
    QCoreApplication::processEvents();
}

// The model row of an item view that shows that text in its first column; -1 for none.
int RowOfText(QAbstractItemView* view, const std::wstring& text) {
    // The first row with the text wins when several rows show it. The -1 for "none" is turned down
    // by RowBox, so callers can pass it on unchecked.
    QAbstractItemModel* model = view->model();
    if (!model)
        return -1;
    const QString wanted = QString::fromStdWString(text);
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        if (model->index(row, 0, view->rootIndex()).data(Qt::DisplayRole).toString() == wanted)
            return row;
    return -1;
}

// Tells the selected row whatever the kind of list, with -1 for no selection or for a control that
// has none. The pick functions compare it with the wanted row to see whether their click worked.
// The control must not be null.
int SelectionOf(CWindowsUI_UIControl* control) {
    if (auto* list = dynamic_cast<CWindowsUI_ListBox*>(control))
        return list->GetSelection();
    if (auto* list = dynamic_cast<CWindowsUI_ListView*>(control))
        return list->GetSelection();
    if (auto* combo = dynamic_cast<CWindowsUI_ComboBox*>(control))
        return combo->GetSelection();
    if (auto* combo = qobject_cast<QComboBox*>(control->GetHwnd()))
        return combo->currentIndex();
    if (auto* view = qobject_cast<QAbstractItemView*>(control->GetHwnd()))
        return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    return -1;
}

// Where a row of an item view is, in its viewport; an empty box when it does not exist.
QRect RowBox(QAbstractItemView* view, int row) {
    QAbstractItemModel* model = view->model();
    if (!model || row < 0 || row >= model->rowCount(view->rootIndex()))
        return QRect();
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    // Scroll first, then measure: the box of a row outside the viewport would lie outside it too,
    // and a click there would miss.
    view->scrollTo(index);
    QCoreApplication::processEvents();
    return view->visualRect(index);
}

// Opens the list with a real click, clicks the item and compares the selection. A combo that is
// hidden or disabled, or an index outside 0 to count - 1, gives 0 before anything is clicked.
int PickComboItem(CWindowsUI_UIControl* control, QComboBox* combo, int index) {
    if (index < 0 || index >= combo->count() || !combo->isVisible() || !combo->isEnabled())
        return 0;
    if (!ClickReached(combo)) // the click opens the list
        return 0;
    QAbstractItemView* view = combo->view();
    if (!view || !view->isVisible())
        return 0;
    // The index is built from the combo's own column and root, because the list may show something
    // other than column 0 of the whole model.
    const QModelIndex item = combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex());
    view->scrollTo(item);
    QCoreApplication::processEvents();
    LeftClickAt(view->viewport(), view->visualRect(item).center());
    // A list that is still open did not take the click. It is closed so that it cannot catch the
    // clicks of later steps.
    if (view->isVisible()) {
        combo->hidePopup();
        return 0;
    }
    return SelectionOf(control) == index ? 1 : 0;
}

void TypeCharacter(QWindow* window, const QString& text) {
    // The text must not be empty. Qt's letter keys have the codes of the capitals, so "a" is sent
    // as Key_A with the text "a"; the text, not a Shift modifier, carries the case. A character
    // that needs two QChars has no such key and goes as Key_unknown.
    const QChar first = text.at(0);
    const Qt::Key key = text.size() == 1 ? Qt::Key(first.toUpper().unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, window, key, text, Qt::NoModifier);
}

} // namespace

CWindowsUI_UIControl* UITestFindControl(CWindowsUI_UICollection* window, int id) {
    // The whole tree is searched, groups included; when an id occurs twice, the first in tree
    // order is returned.
    std::vector<CWindowsUI_UIControl*> controls;
    CollectControls(window, controls);
    for (CWindowsUI_UIControl* control : controls)
        if (control->GetId() == id)
            return control;
    return nullptr;
}

CWindowsUI_UIControl* UITestFindControl(CWindowsUI_UICollection* window, const std::wstring& name) {
    // Without this check an empty name would match the first control that has no caption.
    if (name.empty())
        return nullptr;
    std::vector<CWindowsUI_UIControl*> controls;
    CollectControls(window, controls);
    for (CWindowsUI_UIControl* control : controls) {
        QWidget* widget = control->GetHwnd();
        // A control is found by its caption or by its widget's object name, whichever fits, which
        // also makes fields and lists without a caption reachable.
        if (CaptionOf(control) == name || (widget && widget->objectName().toStdWString() == name))
            return control;
    }
    return nullptr;
}

int UITestClick(CWindowsUI_UIControl* control) {
    // A null control, one without a widget and a hidden one give 0 without a click.
    QWidget* widget = control ? control->GetHwnd() : nullptr;
    if (!widget || !widget->isVisible())
        return 0;
    return ClickReached(widget);
}

int UITestType(CWindowsUI_UIControl* field, const std::wstring& text, int replace) {
    QWidget* widget = field ? field->GetHwnd() : nullptr;
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return 0;
    // Other widgets are refused before the click, so a wrong control is not pressed by accident.
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget) &&
        !qobject_cast<QTextEdit*>(widget))
        return 0;
    QWidget* top = widget->window();
    // Keys go to the focused widget of the window: type only when the click reached the field and
    // put the focus there.
    if (!ClickReached(widget) || top->focusWidget() != widget || !top->windowHandle())
        return 0;
    QWindow* window = top->windowHandle();
    // The click left the cursor somewhere in the text. Ctrl+A selects everything, so the first
    // character typed replaces it; otherwise the cursor moves to the end. A field of several lines
    // needs Ctrl+End for that, as End alone stops at the end of the line.
    if (replace)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_A, QStringLiteral("a"), Qt::ControlModifier);
    else if (qobject_cast<QLineEdit*>(widget))
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_End, QString(), Qt::NoModifier);
    else
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_End, QString(), Qt::ControlModifier);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A line break pair counts once: "a\r\nb" sends a, Return, b. A "\r" or "\n" on its own is
        // a Return too.
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        if (c == L'\n' || c == L'\r') {
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
            continue;
        }
        TypeCharacter(window, QString::fromStdWString(std::wstring(1, c)));
    }
    QCoreApplication::processEvents();
    // The 1 says that the keys were sent; what the field made of them is for the caller to read
    // with UITestGetText.
    return 1;
}

int UITestPickItem(CWindowsUI_UIControl* control, int index) {
    QWidget* widget = control ? control->GetHwnd() : nullptr;
    if (!widget)
        return 0;
    // A combo shows its items in a popup that has to be opened first; other item views are clicked
    // directly.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return PickComboItem(control, combo, index);
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view || !view->isVisible())
        return 0;
    const QRect box = RowBox(view, index);
    // An index without a row has an empty box, so -1 from a failed search ends here.
    if (box.isEmpty())
        return 0;
    LeftClickAt(view->viewport(), box.center());
    return SelectionOf(control) == index ? 1 : 0;
}

int UITestPickItem(CWindowsUI_UIControl* control, const std::wstring& text) {
    QWidget* widget = control ? control->GetHwnd() : nullptr;
    // The text is turned into an index and the other overload does the clicking. A text that is
    // not found gives -1, which that overload answers with 0.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return UITestPickItem(control, combo->findText(QString::fromStdWString(text), Qt::MatchExactly));
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return UITestPickItem(control, RowOfText(view, text));
    return 0;
}

int UITestDoubleClickItem(CWindowsUI_UIControl* control, int index) {
    auto* view = qobject_cast<QAbstractItemView*>(control ? control->GetHwnd() : nullptr);
    if (!view || !view->isVisible())
        return 0;
    const QRect box = RowBox(view, index);
    if (box.isEmpty())
        return 0;
    QWidget* top = view->window();
    // Sent through the window as in LeftClickAt, so a modal window above blocks it.
    if (QWindow* window = top->windowHandle())
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier,
                           view->viewport()->mapTo(top, box.center()));
    QCoreApplication::processEvents();
    // The handler of the double click has run by now; if it changed the selection, the answer is
    // 0.
    return SelectionOf(control) == index ? 1 : 0;
}

int UITestSetCheck(CWindowsUI_UIControl* control, int checked) {
    const int now = UITestGetCheck(control);
    // A negative state means that the control cannot be checked at all.
    if (now < 0)
        return 0;
    // Already as wanted: a click here would turn a check box the wrong way.
    if ((now != 0) == (checked != 0))
        return 1;
    // Clicking a chosen option button does not clear it; that takes a click on another option.
    if (!checked && dynamic_cast<CWindowsUI_OptionButton*>(control))
        return 0;
    UITestClick(control);
    // The state is read again, because a click that was blocked changes nothing.
    return (UITestGetCheck(control) != 0) == (checked != 0) ? 1 : 0;
}

void UITestCloseWindow(CWindowsUI_Window* window) {
    // close() sends the usual close event, so the window's own handling runs and may refuse.
    if (window && window->GetFrameWidget())
        window->GetFrameWidget()->close();
    QCoreApplication::processEvents();
}

// Text means what a user would read: a window's caption, a field's contents, the first column of a
// list's selected row, and the caption for the rest. A list without a selection passes -1 to
// UITestGetCell and so gives an empty text.
std::wstring UITestGetText(CWindowsUI_UIControl* control) {
    if (!control)
        return std::wstring();
    if (auto* window = dynamic_cast<CWindowsUI_Window*>(control))
        return window->GetState().caption;
    if (auto* edit = dynamic_cast<CWindowsUI_TextEdit*>(control))
        return edit->GetText();
    if (auto* area = dynamic_cast<CWindowsUI_TextArea*>(control))
        return area->GetText();
    if (auto* combo = dynamic_cast<CWindowsUI_ComboBox*>(control))
        return combo->GetText();
    if (dynamic_cast<CWindowsUI_ListBox*>(control) || dynamic_cast<CWindowsUI_ListView*>(control))
        return UITestGetCell(control, SelectionOf(control), 0);
    QWidget* widget = control->GetHwnd();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text().toStdWString();
    return CaptionOf(control);
}

// The answer is 1 for checked, 0 for unchecked and -1 for a control without a check state, null
// included. UITestSetCheck relies on the -1 to tell "unchecked" from "cannot be checked".
int UITestGetCheck(CWindowsUI_UIControl* control) {
    if (auto* check = dynamic_cast<CWindowsUI_CheckBox*>(control))
        return check->GetCheck() ? 1 : 0;
    if (auto* option = dynamic_cast<CWindowsUI_OptionButton*>(control))
        return option->GetCheck() ? 1 : 0;
    auto* button = qobject_cast<QAbstractButton*>(control ? control->GetHwnd() : nullptr);
    if (button && button->isCheckable())
        return button->isChecked() ? 1 : 0;
    return -1;
}

std::vector<std::vector<std::wstring>> UITestGetRows(CWindowsUI_UIControl* control) {
    std::vector<std::vector<std::wstring>> rows;
    // A list view is read through the toolkit with all its columns; other lists and combos give
    // one cell per row from their Qt model. A control that is neither gives no rows.
    if (auto* list = dynamic_cast<CWindowsUI_ListView*>(control)) {
        for (int row = 0; row < list->GetCount(); ++row) {
            std::vector<std::wstring> cells;
            for (int column = 0; column < list->GetColumnCount(); ++column)
                cells.push_back(list->GetItemText(row, column));
            rows.push_back(cells);
        }
        return rows;
    }
    QWidget* widget = control ? control->GetHwnd() : nullptr;
    QAbstractItemModel* model = nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        model = combo->model();
    else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        model = view->model();
    if (!model)
        return rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back({model->index(row, 0).data(Qt::DisplayRole).toString().toStdWString()});
    return rows;
}

std::wstring UITestGetCell(CWindowsUI_UIControl* control, int row, int column) {
    // Besides answering "no selection", this guards the casts to size_t below, where -1 would
    // become a huge number.
    if (row < 0 || column < 0)
        return std::wstring();
    if (auto* list = dynamic_cast<CWindowsUI_ListView*>(control))
        return column < list->GetColumnCount() ? list->GetItemText(row, column) : std::wstring();
    const std::vector<std::vector<std::wstring>> rows = UITestGetRows(control);
    if (size_t(row) >= rows.size() || size_t(column) >= rows[size_t(row)].size())
        return std::wstring();
    return rows[size_t(row)][size_t(column)];
}

CWindowsUI_Window* UITestModalWindow() {
    std::vector<CWindowsUI_Window*> running;
    // The modal flag alone is not enough: the window's loop must be running as well, so that the
    // caller gets a window that is really waiting for an answer.
    for (CWindowsUI_Window* window : ShownToolkitWindows())
        if (window->GetState().shownModal && UIIsModalLoopRunning(window))
            running.push_back(window);
    // The innermost: no other running window is owned by it; among unrelated ones, the last shown.
    std::vector<CWindowsUI_Window*> innermost;
    // A window is dropped when it owns another running one, directly or through windows between
    // them. If A has opened B and both run, A is dropped and B stays.
    for (CWindowsUI_Window* candidate : running) {
        QWindow* handle = candidate->GetFrameWidget()->windowHandle();
        bool owns = false;
        for (CWindowsUI_Window* other : running)
            if (other != candidate && IsTransientAncestor(handle, other->GetFrameWidget()->windowHandle()))
                owns = true;
        if (!owns)
            innermost.push_back(candidate);
    }
    if (innermost.empty())
        return nullptr;
    // Several can remain when they do not own each other. Qt's current modal window decides then;
    // if it is none of them, the last one collected is taken.
    QWindow* lastModal = QGuiApplication::modalWindow();
    for (CWindowsUI_Window* window : innermost)
        if (window->GetFrameWidget()->windowHandle() == lastModal)
            return window;
    return innermost.back();
}

CWindowsUI_Window* UITestFindWindow(const std::wstring& caption, UITextMatch match) {
    for (CWindowsUI_Window* window : ShownToolkitWindows())
        if (Matches(caption, match, window->GetState().caption))
            return window;
    return nullptr;
}

int UITestWaitForWindow(CWindowsUI_Window* window, int timeoutMs) {
    // The QPointer turns null if the window is destroyed during the wait, so the condition just
    // stays false. A null window also waits for the full time and gives 0.
    QPointer<QWidget> frame = window ? window->GetFrameWidget() : nullptr;
    return UITestWaitFor([frame] { return frame && frame->isVisible(); }, timeoutMs) ? 1 : 0;
}

namespace {

// Polls from the event loop (so inside whichever loop runs then) until ready() holds, then runs fn.
void RunWhen(std::function<bool()> ready, std::function<void()> fn, int timeoutMs, const std::string& what) {
    // The application owns the timer, so it outlives the function that set it up; the lambda
    // deletes it once it has run fn or given up.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    // The steady clock keeps the deadline right even when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, fn, deadline, what] {
        if (ready()) {
            // Stopped before fn runs: fn may start an event loop of its own, in which a live timer
            // would fire again and call fn twice. The timer is in its own signal here, hence
            // deleteLater and not delete.
            timer->stop();
            timer->deleteLater();
            fn();
        } else if (std::chrono::steady_clock::now() >= deadline) {
            // The condition is tested before the deadline, so a window that appears at the last
            // moment still counts. On a timeout fn is not called and the test fails.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << what << " was not shown in time";
        }
    });
    timer->start();
}

} // namespace

void UITestWhenShown(CWindowsUI_Window* window, std::function<void()> fn, int timeoutMs) {
    // Polled through its top-level widget only, so a window destroyed meanwhile is never touched.
    QPointer<QWidget> frame = window ? window->GetFrameWidget() : nullptr;
    RunWhen([frame] { return frame && frame->isVisible(); }, std::move(fn), timeoutMs, "a window");
}

void UITestWhenModalWindow(const std::wstring& caption, std::function<void(CWindowsUI_Window*)> fn,
                           UITextMatch match, int timeoutMs) {
    // The modal window is looked up anew on each poll, since it need not exist yet when this is
    // called. It is looked up again for fn right after the match, with no events handled in
    // between. Call this before the code that opens the window, which blocks in its modal loop.
    RunWhen(
        [caption, match] {
            CWindowsUI_Window* modal = UITestModalWindow();
            return modal && Matches(caption, match, modal->GetState().caption);
        },
        [fn] { fn(UITestModalWindow()); }, timeoutMs,
        "the modal window \"" + QString::fromStdWString(caption).toStdString() + "\"");
}

int UITestWaitForMessageBox(CScriptedMessageBoxes& boxes, const std::wstring& text, UITextMatch match,
                            int timeoutMs) {
    return UITestWaitFor([&] { return boxes.TakeShown(text, match) == 1; }, timeoutMs) ? 1 : 0;
}

int UITestAnswerMessageBox(CScriptedMessageBoxes& boxes, const std::wstring& text, int answer,
                           UITextMatch match, int timeoutMs) {
    // A box that is already open is answered at once. Otherwise an expectation is left for one
    // still to come, and the event loop runs until it has been used.
    if (boxes.AnswerOpen(text, match, answer)) {
        boxes.TakeShown(text, match);
        return 1;
    }
    // Boxes are asked on this thread: the expectation is used, or withdrawn below, never both.
    const int id = boxes.ExpectWithId(text, answer, match);
    if (UITestWaitFor([&] { return boxes.IsExpectationPending(id) == 0; }, timeoutMs)) {
        boxes.TakeShown(text, match);
        return 1;
    }
    // Withdrawn on a timeout, so that it does not answer a later box with the same text.
    boxes.CancelExpectation(id);
    return 0;
}

namespace {

// The body under a plain stand-in of the desktop's caption bar (icon, caption, caption boxes) in a
// one-pixel border.
QImage UnderCaptionBar(const QImage& body, const QString& caption, const QIcon& icon, bool maximizeBox,
                       bool minimizeBox) {
    const int bar = 28;
    const int border = 1;
    // One border pixel on the left, right and bottom, while the one on top is part of the bar's
    // 28: a body of 300 by 200 gives an image of 302 by 229.
    QImage image(body.width() + 2 * border, body.height() + bar + border, QImage::Format_ARGB32);
    // The whole image gets the border colour first; what the bar and the body leave uncovered is
    // the border.
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&image);
    painter.fillRect(border, border, body.width(), bar - border, QColor(0xF3, 0xF3, 0xF3));
    int textLeft = border + 8;
    if (!icon.isNull()) {
        // The icon is centred in the bar, at (28 - 16) / 2 = 6 from the top, and moves the
        // caption's start from 9 to 31.
        painter.drawPixmap(textLeft, (bar - 16) / 2, icon.pixmap(16, 16));
        textLeft += 22;
    }
    // Right to left: close, maximise, minimise.
    std::vector<QString> boxes = {QStringLiteral("\u2715")};
    if (maximizeBox)
        boxes.push_back(QStringLiteral("\u25A1"));
    if (minimizeBox)
        boxes.push_back(QStringLiteral("\u2013"));
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.setFont(QApplication::font());
    int right = image.width() - border;
    // Each box is 36 wide. In an image 302 wide, right starts at 301, so close takes 265 to 301
    // and the next box 229 to 265.
    for (const QString& box : boxes) {
        painter.drawText(QRect(right - 36, border, 36, bar - border), Qt::AlignCenter, box);
        right -= 36;
    }
    // Drawn after the boxes because right now marks where they begin: with three boxes in that
    // image it is 193, which leaves the caption 9 to 193 when there is no icon.
    painter.drawText(QRect(textLeft, border, right - textLeft, bar - border),
                     Qt::AlignVCenter | Qt::AlignLeft, caption);
    painter.drawImage(border, bar, body);
    painter.end();
    return image;
}

} // namespace

QImage UITestGrabWindowImage(CWindowsUI_Window* window) {
    QWidget* frame = window ? window->GetFrameWidget() : nullptr;
    if (!frame || !frame->isVisible())
        return QImage();
    // Pending layout and paint events are handled first, so the image shows the window's present
    // state.
    QCoreApplication::processEvents();
    // grab() renders the widget without the desktop's frame, which is why UnderCaptionBar adds
    // one.
    const QImage body = frame->grab().toImage();
    // A skinned window draws its own frame; a pop-up window has none.
    if (window->GetWindowStyle() || window->GetState().windowKind == 0)
        return body;
    const WINDOWSUI_WINDOW_STATE& state = window->GetState();
    return UnderCaptionBar(body, frame->windowTitle(), frame->windowIcon(), state.maximizeBox == 1,
                           state.minimizeBox == 1);
}

QImage UITestGrabTopLevelImage(QWidget* window) {
    if (!window || !window->isVisible())
        return QImage();
    QCoreApplication::processEvents();
    // A plain Qt widget has no toolkit state to ask for its caption boxes, so just the close box
    // is drawn.
    return UnderCaptionBar(window->grab().toImage(), window->windowTitle(), window->windowIcon(), false,
                           false);
}

int UITestGrabWindow(CWindowsUI_Window* window, const std::wstring& pngPath) {
    const QImage image = UITestGrabWindowImage(window);
    // A window that is null or hidden gives a null image; nothing is written then.
    if (image.isNull())
        return 0;
    // The format is fixed, so the file is a PNG whatever the extension in the path.
    return image.save(QString::fromStdWString(pngPath), "PNG") ? 1 : 0;
}
