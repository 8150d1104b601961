/*
 * Runs a toolkit window as a pair of Qt widgets: an outer frame, and inside it a client widget
 * that serves as the window's HWND. FrameWidget turns Qt events into WM_ messages for WindowProc,
 * which finds the object from the client widget and updates the state, routes to a child or calls
 * a callback. m_State holds outer sizes: ApplyOuterSize turns them into the frame widget's size,
 * OnSizeMessage turns them back, and ComputeFrameLayout derives the skin rectangles from them.
 * Create comes first; Destroy zeroes a shared alive flag that Show and Close test after running
 * callbacks.
 */
#include "ui/WindowsUI_Window.h"

#include "foundation/MutexCtrl.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/GDIPlus_StringCtrl.h"
#include "ui/UIMutexLock.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_FontType.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Create and SetCaption cut a longer caption to this length; they do not refuse it.
const size_t kMaxCaption = 254;

// The system frame of a window with the system's caption, as the console's window heights count
// it (outer sizes): a caption bar of 22 pixels (17 for a tool window) and a sizing border of 8
// above it and 8 at the bottom; a menu bar takes 20 more. The console lays its windows out on their whole
// outer width, so the side borders are not taken from the client area.
constexpr int kSystemBorder = 8;
constexpr int kSystemCaption = 22;
constexpr int kSystemToolCaption = 17;
constexpr int kSystemMenuBar = 20;
const size_t kMaxClassName = 99;
const COLORREF kInitialBackColor(0x00D8E9EC);

// The window classes: the background colour belongs to the class and every window of it.
struct WindowClass {
    COLORREF backColor;
    std::set<CWindowsUI_Window*> windows;
};
// The static map is built at first use, however early the first window is made. An entry lives
// from the first Create with its name to the Destroy of the last window in it.
std::map<std::wstring, WindowClass>& WindowClasses() {
    static std::map<std::wstring, WindowClass> classes;
    return classes;
}

// The right and bottom edges lie outside: a box with x 10 and width 20 takes 10 to 29. Two buttons
// that touch therefore never both match a point, and a box of zero width matches nothing.
bool InBox(const WINDOWSUI_SKINRECT& box, int x, int y) {
    return box.x <= x && x < box.x + box.width && box.y <= y && y < box.y + box.height;
}

// A COLORREF keeps red in its lowest byte, so 0x00D8E9EC becomes QColor(236, 233, 216).
QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The WM_SIZE type of a frame's window state.
int SizeType(Qt::WindowStates states) {
    // Qt can report minimised and maximised together, for a window minimised while maximised. The
    // minimised test comes first so that such a window counts as minimised.
    return (states & Qt::WindowMinimized)   ? SIZE_MINIMIZED
           : (states & Qt::WindowMaximized) ? SIZE_MAXIMIZED
                                            : SIZE_RESTORED;
}

// The caption button under a point in window coordinates, as its state in the window state: the
// minimise button when it is shown, the close button, the maximise button when shown and not
// maximised, the restore button when maximised; null for none.
int WINDOWSUI_WINDOW_STATE::*HitCaptionButton(const WINDOWSUI_WINDOW_STATE& state,
                                              const WINDOWSUI_WINDOW_FRAMELAYOUT& layout, int x, int y) {
    if (state.minimizeBox == 1 && InBox(layout.minButton, x, y))
        return &WINDOWSUI_WINDOW_STATE::minButton;
    if (InBox(layout.closeButton, x, y))
        return &WINDOWSUI_WINDOW_STATE::closeButton;
    // The maximise and restore buttons share one rectangle (ComputeFrameLayout copies it), so
    // sizeState alone decides which of the two a point means.
    if (state.sizeState != 1 && state.maximizeBox == 1 && InBox(layout.maxButton, x, y))
        return &WINDOWSUI_WINDOW_STATE::maxButton;
    if (state.sizeState == 1 && InBox(layout.resetButton, x, y))
        return &WINDOWSUI_WINDOW_STATE::resetButton;
    return nullptr;
}

// Stores a callback and its context; 1.
template <class Proc> int StoreCallback(Proc& slot, void*& slotContext, Proc fn, void* context) {
    // The new pair replaces the old one. A null function turns the callback off, because the
    // pointer is tested before each call; the context is only handed back and stays the caller's.
    slot = fn;
    slotContext = context;
    return 1;
}

bool IsEditBox(QWidget* widget) {
    const std::wstring name = UIGetWindowClass(widget);
    return name == L"Edit";
}

// Visibility is asked relative to the window, so a control on a window not yet shown still counts,
// while one inside a hidden group does not.
bool IsTabStop(QWidget* widget) {
    return widget && widget->isVisibleTo(widget->window()) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

// The top-level widget of a toolkit window: turns Qt's events into the window procedure's messages
// and draws the skinned frame.
class CWindowsUI_Window::FrameWidget : public QWidget {
public:
    explicit FrameWidget(CWindowsUI_Window* owner) : QWidget(nullptr, Qt::Window), m_pOwner(owner) {
        // Without tracking, Qt reports moves only while a mouse button is held, and the caption
        // buttons would not light up under the pointer.
        setMouseTracking(true);
    }
    // Destroy calls this before it hides the frame. The widget lives on until its deferred
    // deletion, and the handlers below test m_pOwner before they use the window.
    void Forget() { m_pOwner = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Qt hides a window whose close event is accepted. Ignoring the event leaves the decision
        // to Close, where the close callback can refuse.
        event->ignore();
        if (m_pOwner && m_pOwner->m_hWnd)
            WindowProc(m_pOwner->m_hWnd, WM_CLOSE, 0, 0);
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        // m_hWnd is null until Create has bound the client widget, so events from the building of
        // the frame are dropped.
        if (m_pOwner && m_pOwner->m_hWnd)
            WindowProc(m_pOwner->m_hWnd, WM_MOVE, 0, 0);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!m_pOwner || !m_pOwner->m_hWnd)
            return;
        // The message carries only the size type; OnSizeMessage reads the new size from the frame
        // widget.
        WindowProc(m_pOwner->m_hWnd, WM_SIZE, WPARAM(SizeType(windowState())), 0);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Minimising need not change the size, so a state change sends WM_SIZE by itself. One
        // maximise can therefore arrive twice, from here and from resizeEvent.
        if (event->type() != QEvent::WindowStateChange || !m_pOwner || !m_pOwner->m_hWnd)
            return;
        WindowProc(m_pOwner->m_hWnd, WM_SIZE, WPARAM(SizeType(windowState())), 0);
    }
    void paintEvent(QPaintEvent*) override {
        if (!m_pOwner || !m_pOwner->m_pStyle)
            return;
        QPainter painter(this);
        m_pOwner->DrawFrame(&painter);
        // The buttons lie on the top piece of the frame, so they are drawn after it.
        m_pOwner->DrawCaptionButtons(&painter);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_pOwner && m_pOwner->m_pStyle) {
            const QPoint global = event->globalPosition().toPoint();
            m_pOwner->OnNcMouseMove(global.x(), global.y());
        }
        QWidget::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (m_pOwner && m_pOwner->m_pStyle && event->button() == Qt::LeftButton) {
            const QPoint global = event->globalPosition().toPoint();
            m_pOwner->OnNcLButtonDown(global.x(), global.y());
        }
        QWidget::mousePressEvent(event);
    }
    bool focusNextPrevChild(bool next) override {
        // Qt passes a Tab press in a child up to the window's focusNextPrevChild. Returning true
        // tells Qt that the focus is dealt with, even where HandleTabKey leaves it in place.
        if (m_pOwner && m_pOwner->m_State.shownModal && UIIsModalLoopRunning(m_pOwner)) {
            m_pOwner->HandleTabKey(focusWidget());
            return true;
        }
        return QWidget::focusNextPrevChild(next);
    }

private:
    CWindowsUI_Window* m_pOwner;
};

CWindowsUI_Window::CWindowsUI_Window() = default;

// Runs Destroy for a window that still has its frame, while the collection part of the object
// still exists for Uninit.
CWindowsUI_Window::~CWindowsUI_Window() {
    if (m_bCreated || m_pFrame)
        Destroy();
}

QWidget* CWindowsUI_Window::GetFrameWidget() const {
    return m_pFrame;
}

COLORREF CWindowsUI_Window::GetClassBackColor(const std::wstring& className) {
    auto& classes = WindowClasses();
    // The same default name that Create stores for an empty class name. A class without a window
    // has no entry and gives the initial colour.
    auto found = classes.find(className.empty() ? L"WindowsUI_Window" : className);
    return found == classes.end() ? kInitialBackColor : found->second.backColor;
}

int CWindowsUI_Window::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                              const std::wstring& className, const std::wstring& caption,
                              CWindowsUI_UIControl* owner, int x, int y, int width, int height,
                              WINDOWSUI_WINDOW_STYLE* style, CWindowsUICtrl* manager) {
    if (!UIIsUIThread())
        return UIInvoke([&] {
            return Create(id, kind, styleName, className, caption, owner, x, y, width, height, style,
                          manager);
        });
    // A second Create without a Destroy in between changes nothing.
    if (m_bCreated)
        return 0;
    m_nId = id;
    m_strKind = kind;
    m_strStyleName = styleName;
    m_pParent = owner;
    m_pManager = manager;
    m_pStyle = style;
    m_pWindowMutex = std::make_unique<CMutexCtrl>();
    m_pWindowMutex->Create(L"WindowsUI_Window", L"", FALSE, nullptr);
    Init(this);

    m_State = WINDOWSUI_WINDOW_STATE();
    m_State.caption = caption.substr(0, std::min(caption.size(), kMaxCaption));
    // The cut name is the key in the class map, so two names that agree in their first 99
    // characters share one class and one colour.
    m_State.className = className.empty() ? std::wstring(L"WindowsUI_Window")
                                          : className.substr(0, std::min(className.size(), kMaxClassName));
    m_State.x = x;
    m_State.y = y;
    m_State.width = width;
    m_State.height = height;
    m_Layout = WINDOWSUI_WINDOW_FRAMELAYOUT();
    // Reads the style, the mutex and the size in m_State, so it comes after all three are set.
    ComputeFrameLayout();

    // Register the class (an existing class, with its current colour, is used as it is).
    auto& classes = WindowClasses();
    auto registered = classes.find(m_State.className);
    if (registered == classes.end())
        registered = classes.emplace(m_State.className, WindowClass{m_State.backColor, {}}).first;
    registered->second.windows.insert(this);

    m_pFrame = new FrameWidget(this);
    m_pFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pFrame->setWindowTitle(QString::fromStdWString(m_State.caption));
    auto* client = new QWidget(m_pFrame);
    client->setAutoFillBackground(true);
    // The client, not the frame, becomes m_hWnd: GetHwnd gives the widget that children are placed
    // in, and window() on it leads to the frame.
    BindWidget(client, L"WindowsUI_Window");
    // Show and Close hold copies of this pointer across callbacks. The shared int outlives the
    // object's own pointer, so a copy can still be read after Destroy has zeroed it.
    m_pAlive = std::make_shared<int>(1);
    ApplyWindowFlags();
    m_pFrame->move(x, y);
    ApplyOuterSize();
    PlaceClient();
    ApplyBackground();
    m_pFrame->winId(); // the native window exists from now on, for the owner chain
    // Has an effect only now, because windowHandle() is null until winId() has made the native
    // window.
    ApplyTransientParent();

    m_bCreated = 1;
    if (m_pManager) {
        m_pFont = m_pManager->GetFontType(L"default");
        if (m_pFont) {
            m_pFrame->setFont(m_pFont->GetGdiFont());
        }
    }
    return 1;
}

// Derives the flags from the style and the state. A skinned window and kind 0 have no system
// frame, kind 2 is a tool window, and other kinds are ordinary ones. The box and system menu
// settings reach the flags only with a system frame; a skinned window draws its own buttons.
void CWindowsUI_Window::ApplyWindowFlags() {
    if (!m_pFrame)
        return;
    // setWindowFlags hides a visible widget, so the frame has to be shown again at the end.
    const bool wasVisible = m_pFrame->isVisible();
    Qt::WindowFlags flags;
    if (m_pStyle || m_State.windowKind == 0) {
        flags = Qt::Window | Qt::FramelessWindowHint;
    } else {
        flags =
            (m_State.windowKind == 2 ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_State.systemMenu == 1)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_State.minimizeBox == 1)
            flags |= Qt::WindowMinimizeButtonHint;
        if (m_State.maximizeBox == 1)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (m_pFrame->windowFlags() == flags)
        return;
    // The outer size stays; the frame widget takes what the new frame leaves of it.
    const int outerWidth = m_State.width;
    const int outerHeight = m_State.height;
    m_pFrame->setWindowFlags(flags);
    ApplyTransientParent();
    // A WM_SIZE sent during the change would add the new margins to the old widget size: from no
    // frame to a caption, a widget 300 high would be written back as 338.
    m_State.width = outerWidth;
    m_State.height = outerHeight;
    if (m_bCreated)
        ApplyOuterSize();
    if (wasVisible)
        m_pFrame->show();
}

// The order is left, top, right, bottom: an ordinary window gives 0, 30, 0, 8 and a tool window 0,
// 25, 0, 8. Without a system frame the margins are null, which callers test with isNull.
QMargins CWindowsUI_Window::SystemFrameMargins() const {
    if (m_pStyle || m_State.windowKind == 0)
        return {};
    const int caption = m_State.windowKind == 2 ? kSystemToolCaption : kSystemCaption;
    return {0, caption + kSystemBorder, 0, kSystemBorder};
}

void CWindowsUI_Window::ApplyOuterSize() {
    // The frame widget is what the system frame surrounds: the outer size less that frame.
    const QMargins frame = SystemFrameMargins();
    // An ordinary window of 400 by 300 gives a frame widget of 400 by 262. With a Qt menu bar 24
    // high the widget becomes 266 high, and PlaceClient leaves 242 for the client: the 262 less
    // the 20 that the system's bar is counted as.
    const int width = m_State.width - frame.left() - frame.right();
    int height = m_State.height - frame.top() - frame.bottom();
    // The menu bar lies inside the frame widget here; the client area below it keeps its size.
    if (m_pMenuBar && !frame.isNull())
        height += m_pMenuBar->sizeHint().height() - kSystemMenuBar;
    // An outer size smaller than the system frame would give zero or less, so 1 is the floor.
    const QSize size(std::max(width, 1), std::max(height, 1));
    // An unchanged size returns before PlaceClient, so Create and SetMenu call that themselves.
    if (m_pFrame->size() == size)
        return;
    // A fixed size is an equal minimum and maximum, and resize cannot leave those limits. The
    // limits themselves have to move to the new size.
    if (m_State.fixedSize == 1 && m_bCreated)
        m_pFrame->setFixedSize(size);
    else
        m_pFrame->resize(size);
    // A hidden frame gets its resize event only when shown: place the client area now.
    PlaceClient();
}

// The owner may be a control inside a window; window() climbs from its widget to the top-level
// frame. Null without an owner or when the owner has no widget.
QWidget* CWindowsUI_Window::OwnerFrame() const {
    if (!m_pParent || !m_pParent->GetHwnd())
        return nullptr;
    return m_pParent->GetHwnd()->window();
}

void CWindowsUI_Window::ApplyTransientParent() {
    if (!m_pFrame || !m_pFrame->windowHandle())
        return;
    QWidget* ownerFrame = OwnerFrame();
    QWindow* ownerWindow = nullptr;
    // An owner inside this same window would make the window its own transient parent. ownerWindow
    // then stays null, which also clears an earlier link.
    if (ownerFrame && ownerFrame != m_pFrame) {
        ownerFrame->winId();
        ownerWindow = ownerFrame->windowHandle();
    }
    m_pFrame->windowHandle()->setTransientParent(ownerWindow);
}

// The colour comes from the class and not from m_State.backColor, so a window that joins an
// existing class takes the colour its other windows have.
void CWindowsUI_Window::ApplyBackground() {
    if (!m_hWnd)
        return;
    QPalette palette = m_hWnd->palette();
    palette.setColor(QPalette::Window, ToQColor(GetClassBackColor(m_State.className)));
    m_hWnd->setPalette(palette);
    m_hWnd->update();
}

void CWindowsUI_Window::PlaceClient() {
    if (!m_pFrame || !m_hWnd)
        return;
    const int width = m_pFrame->width();
    const int height = m_pFrame->height();
    if (m_pStyle) {
        // The client rectangle: the window less the borders, the top and the bottom pieces.
        const int left = m_pStyle->LeftBorderSkinRect.width;
        const int top = m_pStyle->MiddleUpCornerSkinRect.height;
        const int right = m_pStyle->RightBorderSkinRect.width;
        const int bottom = m_pStyle->MiddleDownCornerSkinRect.height;
        // A window smaller than its skin pieces gets an empty client area instead of a negative
        // one.
        m_hWnd->setGeometry(left, top, std::max(0, width - left - right), std::max(0, height - top - bottom));
        return;
    }
    int top = 0;
    if (m_pMenuBar) {
        top = m_pMenuBar->sizeHint().height();
        m_pMenuBar->setGeometry(0, 0, width, top);
    }
    m_hWnd->setGeometry(0, top, width, std::max(0, height - top));
}

// A window stays top-level: unlike a control it is not placed in the owner's widget, only linked
// to the owner's frame.
int CWindowsUI_Window::Attach(CWindowsUI_UIControl* owner) {
    m_pParent = owner;
    ApplyTransientParent();
    return 1;
}

int CWindowsUI_Window::Detach() {
    m_pParent = nullptr;
    ApplyTransientParent();
    return 1;
}

// The order matters: the alive flag falls before the modal loop is told to end, the children go
// before the frame that holds their widgets, and the mutex is released and freed last.
int CWindowsUI_Window::Destroy() {
    if (!UIIsUIThread())
        return UIInvoke([&] { return Destroy(); });
    m_bCreated = 0;
    const bool locked = m_pWindowMutex && m_pWindowMutex->Lock(INFINITE) == 0;
    if (m_pWindowMutex && !locked)
        return 1;
    if (m_pAlive) {
        *m_pAlive = 0;
        m_pAlive.reset();
    }
    // A loop of this window that still runs ends; its Show returns without touching the object.
    if (UIIsModalLoopRunning(this)) {
        CUIQuitTargetScope scope(this);
        UIPostQuitMessage(0);
    }
    auto& classes = WindowClasses();
    auto registered = classes.find(m_State.className);
    if (registered != classes.end()) {
        registered->second.windows.erase(this);
        // The entry goes with its last window, and with it a colour set by SetBackColor; the next
        // Create with this name registers the class anew.
        if (registered->second.windows.empty())
            classes.erase(registered);
    }
    CWindowsUI_UICollection::Uninit();
    if (m_pFrame) {
        // From here the client widget leads to no object, so WindowProc returns 0 for a message
        // that still arrives for it.
        UnbindWidget();
        m_pFrame->Forget();
        m_pFrame->hide();
        // Destroy may run inside one of the frame's own event handlers, for instance from the
        // close callback. deleteLater keeps the widget until control is back in an event loop.
        m_pFrame->deleteLater();
        m_pFrame = nullptr;
        // The bar is a child of the frame and is deleted with it.
        m_pMenuBar = nullptr;
        m_hWnd = nullptr;
    }
    m_pStyle = nullptr;
    m_pFont = nullptr;
    m_pManager = nullptr;
    if (locked)
        m_pWindowMutex->Unlock();
    m_pWindowMutex.reset();
    return 1;
}

LRESULT CWindowsUI_Window::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(window, message, wParam, lParam);
}

// The object is looked up from the widget at each call, so a message for an unbound widget, or for
// one that belongs to another kind of control, gives 0.
LRESULT CWindowsUI_Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = dynamic_cast<CWindowsUI_Window*>(UIControlFromHwnd(window));
    if (!self)
        return 0;
    // Messages from WM_USER up go to the user callback alone, and the answer is 0 whatever it
    // does.
    if (message >= WM_USER) {
        if (self->m_pfnOnUserMessage)
            self->m_pfnOnUserMessage(self, message, wParam, lParam, self->m_pOnUserMessageContext);
        return 0;
    }
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_TIMER:
        return 0;
    case WM_MOVE:
        if (self->m_pFrame) {
            // frameGeometry includes the system frame, so x and y are the outer corner and fit the
            // outer width and height.
            self->m_State.x = self->m_pFrame->frameGeometry().x();
            self->m_State.y = self->m_pFrame->frameGeometry().y();
        }
        return 0;
    case WM_SIZE:
        self->OnSizeMessage(int(wParam));
        return 0;
    case WM_CLOSE:
        self->Close();
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    default:
        // The control colour messages have consecutive numbers, so one range takes them all in.
        if (message == WM_COMMAND || message == WM_NOTIFY || message == WM_DRAWITEM ||
            (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)) {
            // A separate flag is needed because 0 is also a valid answer of a child. A handled
            // message ends here, so the command callback sees only commands that no child took.
            bool handled = false;
            const LRESULT answer = self->RouteToChild(message, wParam, lParam, handled);
            if (handled)
                return answer;
            // The high word of wParam is the notification code and the low word the id: a menu
            // item with id 105 arrives with code 0 and lParam 0.
            if (message == WM_COMMAND && self->m_pfnOnCommand &&
                self->m_pfnOnCommand(self, int(HIWORD(wParam)), wParam, lParam, self->m_pOnCommandContext) ==
                    1)
                return 0;
        }
        return 0;
    }
}

// Records sizeState as 1 maximised, 2 minimised or 3 restored and runs the matching callback
// before the size is updated, so a callback still finds the former width and height in the state.
// An ordinary resize also arrives as SIZE_RESTORED and runs the restore callback.
void CWindowsUI_Window::OnSizeMessage(int type) {
    if (type == SIZE_MAXIMIZED) {
        m_State.sizeState = 1;
        if (m_pfnOnMaximize)
            m_pfnOnMaximize(this, m_pOnMaximizeContext);
    } else if (type == SIZE_MINIMIZED) {
        m_State.sizeState = 2;
        if (m_pfnOnMinimize)
            m_pfnOnMinimize(this, m_pOnMinimizeContext);
    } else if (type == SIZE_RESTORED) {
        m_State.sizeState = 3;
        if (m_pfnOnRestore)
            m_pfnOnRestore(this, m_pOnRestoreContext);
    }
    // While minimised the last size is kept, so the state goes on describing the window as it will
    // be restored.
    if (m_pFrame && m_State.sizeState != 2) {
        const QMargins frame = SystemFrameMargins();
        m_State.width = m_pFrame->width() + frame.left() + frame.right();
        m_State.height = m_pFrame->height() + frame.top() + frame.bottom();
        // The reverse of ApplyOuterSize: a frame widget 266 high with a bar 24 high gives 266 + 38
        // - 4 = 300 again.
        if (m_pMenuBar && !frame.isNull())
            m_State.height -= m_pMenuBar->sizeHint().height() - kSystemMenuBar;
    }
    if (m_pStyle) {
        // Follows the size update, because the layout is computed from m_State.width and
        // m_State.height.
        ComputeFrameLayout();
        if (m_pFrame)
            m_pFrame->update();
    }
    PlaceClient();
}

int CWindowsUI_Window::Show(int modal) {
    if (!UIIsUIThread())
        return modal ? UIInvokeModal([&] { return Show(modal); }) : UIInvoke([&] { return Show(modal); });
    if (!m_bCreated || !m_pFrame)
        return 0;
    // The loop already running serves this window; a second Show only brings the window forward
    // and returns at once, even when called as modal.
    if (UIIsModalLoopRunning(this)) {
        BringToFront();
        return 1;
    }
    m_State.shownModal = modal;
    m_State.open = 1;
    // The show callback or the modal loop may destroy the window. This copy stays readable then,
    // and once it holds 0 no member may be touched.
    std::shared_ptr<int> alive = m_pAlive;
    if (m_pfnOnShow)
        m_pfnOnShow(this, m_pOnShowContext);
    if (!alive || !*alive)
        return 1;
    // Window modality blocks the owner chain and not the whole application, so it depends on the
    // transient parent set below.
    const Qt::WindowModality modality = modal ? Qt::WindowModal : Qt::NonModal;
    if (m_pFrame->windowModality() != modality) {
        // Qt applies a new modality only when the window is next shown, so a visible frame is
        // hidden first.
        if (m_pFrame->isVisible())
            m_pFrame->hide();
        m_pFrame->setWindowModality(modality);
    }
    ApplyTransientParent();
    // Set before show(), because DrawFrame and DrawCaptionButtons draw nothing while open or
    // visible is 0.
    m_State.visible = 1;
    m_pFrame->show();
    m_pFrame->raise();
    m_pFrame->activateWindow();
    if (!modal)
        return 1;
    UIRunModalLoop(this);
    if (!*alive)
        return 1;
    // Reached once the modal loop has ended. The owner's window comes forward, and the focus goes
    // to the owner's own widget, which may be a control inside that window.
    if (QWidget* ownerFrame = OwnerFrame()) {
        ownerFrame->raise();
        ownerFrame->activateWindow();
        if (m_pParent && m_pParent->GetHwnd())
            m_pParent->GetHwnd()->setFocus();
    }
    return 1;
}

// Asks the close callback first; its answer 0 leaves the window open, and Close returns 1 in that
// case too. The window is only hidden, not destroyed, so Show can open it again.
int CWindowsUI_Window::Close() {
    UI_MARSHAL(Close());
    if (!m_bCreated || !m_pFrame)
        return 0;
    if (m_pfnOnClose) {
        CUIQuitTargetScope scope(this);
        std::shared_ptr<int> alive = m_pAlive;
        const int allowed = m_pfnOnClose(this, m_pOnCloseContext);
        // The callback may have destroyed the window, so the local copy is read before any member.
        if (!*alive)
            return 1;
        if (allowed == 0)
            return 1;
    }
    m_State.open = 0;
    m_State.visible = 0;
    m_pFrame->hide();
    // A modeless window has no loop of its own, so the quit message is posted only for a modal
    // one. Show then continues after UIRunModalLoop.
    if (m_State.shownModal) {
        CUIQuitTargetScope scope(this);
        UIPostQuitMessage(0);
        if (QWidget* ownerFrame = OwnerFrame()) {
            ownerFrame->raise();
            ownerFrame->activateWindow();
        }
    }
    return 1;
}

// Centres the outer size: on a 1920 by 1080 screen a 400 by 300 window goes to 760, 390. The
// screen's own origin is added, since the primary screen need not begin at 0, 0.
int CWindowsUI_Window::CenterOnScreen() {
    UI_MARSHAL(CenterOnScreen());
    if (!m_bCreated || !m_pFrame)
        return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QRect area = screen->geometry();
    const int x = (area.width() - m_State.width) / 2;
    const int y = (area.height() - m_State.height) / 2;
    m_pFrame->move(area.x() + x, area.y() + y);
    m_pFrame->raise();
    // Written here because a hidden frame gets its move event only when it is shown.
    m_State.x = area.x() + x;
    m_State.y = area.y() + y;
    return 1;
}

int CWindowsUI_Window::SetCaption(const std::wstring& text) {
    UI_MARSHAL(SetCaption(text));
    if (!m_bCreated || !m_pFrame)
        return 0;
    m_State.caption = text.substr(0, std::min(text.size(), kMaxCaption));
    m_pFrame->setWindowTitle(QString::fromStdWString(m_State.caption));
    // DrawFrame draws the caption text of a skinned window, so the new text needs a repaint.
    if (m_pStyle)
        m_pFrame->update();
    return 1;
}

int CWindowsUI_Window::SetFixedSize(int fixed) {
    UI_MARSHAL(SetFixedSize(fixed));
    if (!m_bCreated || !m_pFrame)
        return 0;
    // Only 1 pins the present size; other values open the limits to Qt's full range.
    // ApplyOuterSize reads the stored value and pins again when the menu bar or the frame changes
    // the widget's size.
    if (fixed == 1) {
        m_pFrame->setFixedSize(m_pFrame->size());
    } else {
        m_pFrame->setMinimumSize(0, 0);
        m_pFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    m_State.fixedSize = fixed;
    return 1;
}

// The member pointer picks the field, so both box setters share this. Values other than 1 turn the
// button off. The flags of a skinned window do not depend on the boxes, so its new look comes from
// the repaint here.
int CWindowsUI_Window::SetCaptionBox(int WINDOWSUI_WINDOW_STATE::*box, int on) {
    if (!m_bCreated)
        return 0;
    m_State.*box = on == 1 ? 1 : 0;
    ApplyWindowFlags();
    if (m_pStyle && m_pFrame)
        m_pFrame->update();
    return 1;
}

int CWindowsUI_Window::SetMaximizeBox(int on) {
    UI_MARSHAL(SetMaximizeBox(on));
    return SetCaptionBox(&WINDOWSUI_WINDOW_STATE::maximizeBox, on);
}

int CWindowsUI_Window::SetMinimizeBox(int on) {
    UI_MARSHAL(SetMinimizeBox(on));
    return SetCaptionBox(&WINDOWSUI_WINDOW_STATE::minimizeBox, on);
}

int CWindowsUI_Window::SetSystemMenu(int on) {
    UI_MARSHAL(SetSystemMenu(on));
    if (!m_bCreated)
        return 0;
    m_State.systemMenu = on == 1 ? 1 : 0;
    ApplyWindowFlags();
    return 1;
}

// The outer size stays when the kind changes: going from 1 to 2 shrinks the top margin from 30 to
// 25, so in a window 300 high without a menu the frame widget grows from 262 to 267.
int CWindowsUI_Window::SetWindowKind(int kind) {
    UI_MARSHAL(SetWindowKind(kind));
    if (!m_bCreated)
        return 0;
    m_State.windowKind = kind;
    if (kind >= 0 && kind <= 2)
        ApplyWindowFlags();
    return 1;
}

// Changes the colour of the whole class, so the other windows registered under the same class name
// are recoloured too.
int CWindowsUI_Window::SetBackColor(COLORREF colour) {
    UI_MARSHAL(SetBackColor(colour));
    if (!m_bCreated)
        return 0;
    m_State.backColor = colour;
    auto& classes = WindowClasses();
    auto registered = classes.find(m_State.className);
    if (registered == classes.end())
        return 1;
    registered->second.backColor = colour;
    for (CWindowsUI_Window* window : registered->second.windows)
        window->ApplyBackground();
    return 1;
}

// Shows or hides without asking the close callback, changing the open state or posting a quit
// message; Close does those.
int CWindowsUI_Window::SetVisible(int visible) {
    UI_MARSHAL(SetVisible(visible));
    if (!m_bCreated || !m_pFrame)
        return 0;
    m_State.visible = visible;
    if (visible == 1) {
        m_pFrame->show();
        BringToFront();
    } else {
        m_pFrame->hide();
    }
    return 1;
}

int CWindowsUI_Window::BringToFront() {
    UI_MARSHAL(BringToFront());
    if (!m_bCreated || !m_pFrame)
        return 0;
    m_pFrame->raise();
    m_pFrame->activateWindow();
    return 1;
}

int CWindowsUI_Window::SetMenu(HMENU menu) {
    UI_MARSHAL(SetMenu(menu));
    if (!m_bCreated || !m_pFrame)
        return 0;
    // Deleting the bar also ends the connections made with it as context. The actions belong to
    // their menu and stay.
    if (m_pMenuBar) {
        delete m_pMenuBar;
        m_pMenuBar = nullptr;
    }
    if (menu) {
        // A menu turns the system menu on; taking the menu away later does not turn it off.
        m_State.systemMenu = 1;
        ApplyWindowFlags();
        auto* bar = new QMenuBar(m_pFrame);
        HWND client = m_hWnd;
        // Every command item, in sub-menus too, reports its id (its data) as WM_COMMAND.
        std::function<void(QMenu*)> connectItems = [&](QMenu* source) {
            for (QAction* action : source->actions()) {
                if (action->menu()) {
                    connectItems(action->menu());
                    continue;
                }
                if (action->isSeparator())
                    continue;
                // The message goes through the client widget and not the object, so WindowProc
                // looks the window up when the item is chosen. The id travels in the low word,
                // which holds 16 bits: 70000 would arrive as 4464.
                QObject::connect(action, &QAction::triggered, bar, [client, action] {
                    WindowProc(client, WM_COMMAND, MAKEWPARAM(unsigned(action->data().toInt()), 0), 0);
                });
            }
        };
        for (QAction* action : menu->actions())
            bar->addAction(action);
        connectItems(menu);
        bar->show();
        m_pMenuBar = bar;
    }
    ApplyOuterSize();
    PlaceClient();
    return 1;
}

int CWindowsUI_Window::SetIcon(const HICON& icon) {
    UI_MARSHAL(SetIcon(icon));
    if (!m_pFrame)
        return 0;
    m_pFrame->setWindowIcon(icon);
    return 1;
}

int CWindowsUI_Window::SetOwner(CWindowsUI_UIControl* owner) {
    UI_MARSHAL(SetOwner(owner));
    return Attach(owner);
}

// The SetOn setters need no created window, so callbacks can be set before Create; Create and
// Destroy leave them as they are. A close callback that returns 0 keeps the window open.
int CWindowsUI_Window::SetOnClose(WINDOWSUI_WINDOW_CLOSEPROC fn, void* context) {
    return StoreCallback(m_pfnOnClose, m_pOnCloseContext, fn, context);
}

int CWindowsUI_Window::SetOnShow(WINDOWSUI_WINDOW_EVENTPROC fn, void* context) {
    return StoreCallback(m_pfnOnShow, m_pOnShowContext, fn, context);
}

int CWindowsUI_Window::SetOnMinimize(WINDOWSUI_WINDOW_EVENTPROC fn, void* context) {
    return StoreCallback(m_pfnOnMinimize, m_pOnMinimizeContext, fn, context);
}

int CWindowsUI_Window::SetOnMaximize(WINDOWSUI_WINDOW_EVENTPROC fn, void* context) {
    return StoreCallback(m_pfnOnMaximize, m_pOnMaximizeContext, fn, context);
}

int CWindowsUI_Window::SetOnRestore(WINDOWSUI_WINDOW_EVENTPROC fn, void* context) {
    return StoreCallback(m_pfnOnRestore, m_pOnRestoreContext, fn, context);
}

int CWindowsUI_Window::SetOnCommand(WINDOWSUI_WINDOW_COMMANDPROC fn, void* context) {
    return StoreCallback(m_pfnOnCommand, m_pOnCommandContext, fn, context);
}

int CWindowsUI_Window::SetOnUserMessage(WINDOWSUI_WINDOW_USERMESSAGEPROC fn, void* context) {
    return StoreCallback(m_pfnOnUserMessage, m_pOnUserMessageContext, fn, context);
}

// Computes where each skin piece goes, in window coordinates, from the outer size and the pieces'
// own sizes. Drawing and hit testing both use the result, so it has to be computed again after
// each change of size. Without a style it returns 0 and leaves the layout alone.
int CWindowsUI_Window::ComputeFrameLayout() {
    if (!m_pStyle)
        return 0;
    CUIMutexLock lock(m_pWindowMutex.get());
    if (m_pWindowMutex && !lock.locked())
        return 0;
    const WINDOWSUI_WINDOW_STYLE& s = *m_pStyle;
    const int W = m_State.width;
    const int H = m_State.height;
    const bool minimised = m_State.sizeState == 2;
    WINDOWSUI_WINDOW_FRAMELAYOUT& l = m_Layout;
    const WINDOWSUI_SKINRECT& LU = s.LeftUpCornerSkinRect;
    const WINDOWSUI_SKINRECT& MU = s.MiddleUpCornerSkinRect;
    const WINDOWSUI_SKINRECT& RU = s.RightUpCornerSkinRect;
    const WINDOWSUI_SKINRECT& LD = s.LeftDownCornerSkinRect;
    const WINDOWSUI_SKINRECT& MD = s.MiddleDownCornerSkinRect;
    const WINDOWSUI_SKINRECT& RD = s.RightDownCornerSkinRect;
    const WINDOWSUI_SKINRECT& LB = s.LeftBorderSkinRect;
    const WINDOWSUI_SKINRECT& RB = s.RightBorderSkinRect;
    const WINDOWSUI_SKINRECT& Close = s.CloseButton.NormalSkinRect;
    const WINDOWSUI_SKINRECT& Max = s.MaxButton.NormalSkinRect;
    const WINDOWSUI_SKINRECT& Min = s.MinButton.NormalSkinRect;
    const WINDOWSUI_SKINRECT& Icon = s.ICOImageSkinRect;
    l.leftUp = {0, 0, LU.width, LU.height};
    // The corners keep their own size and the pieces between them take the rest: 400 wide with
    // corners of 40 and 100 leaves 260.
    l.middleUp = {LU.width, 0, W - LU.width - RU.width, MU.height};
    l.rightUp = {W - RU.width, 0, RU.width, RU.height};
    // A minimised window keeps the earlier rectangles of these pieces; DrawFrame skips the borders
    // and lower pieces in that state.
    if (!minimised) {
        l.leftBorder = {0, LU.height, LB.width, H - LD.height - LU.height};
        l.rightBorder = {W - RB.width, RU.height, RB.width, H - RD.height - RU.height};
        l.leftDown = {0, H - LD.height, LD.width, LD.height};
        l.middleDown = {LD.width, H - MD.height, W - RD.width - LD.width, MD.height};
        l.rightDown = {W - RD.width, H - RD.height, RD.width, RD.height};
        // The buttons are set from the right edge, 5 pixels in, and centred on the height of the
        // corner. With W 400 and widths of 30, 25 and 25 for close, maximise and minimise, they
        // start at 365, 340 and 315.
        l.closeButton = {W - Close.width - 5, (RU.height - Close.height) / 2, Close.width, Close.height};
        l.maxButton = {W - Close.width - Max.width - 5, (RU.height - Max.height) / 2, Max.width, Max.height};
        l.resetButton = l.maxButton;
        l.minButton = {W - Close.width - Max.width - Min.width - 5, (RU.height - Min.height) / 2, Min.width,
                       Min.height};
    }
    l.icon = {5, (LU.height - Icon.height) / 2, Icon.width, Icon.height};
    const int captionWidth =
        minimised ? W - Icon.width - 5 : W - Icon.width - Close.width - Min.width - Max.width - 30;
    // Begins 10 past the icon's width. With an icon 16 wide and the buttons above, the text runs
    // from 26 for 274 pixels and ends at 300, 15 before the minimise button.
    l.captionText = {Icon.width + 10, 0, captionWidth, LU.height};
    return 1;
}

// Copies the pieces from the skin image to the places in m_Layout, holding the window mutex so
// that the layout does not change meanwhile. Returns 0 and draws nothing when the window is not
// open and visible or there is no skin image.
int CWindowsUI_Window::DrawFrame(HDC dc) {
    if (!m_pStyle || !m_pManager || !m_State.open || !m_State.visible || !dc)
        return 0;
    CUIMutexLock lock(m_pWindowMutex.get());
    if (!lock.locked())
        return 0;
    CGDIPlus_ImageCtrl* atlas = m_pManager->GetSkinImage();
    if (!atlas)
        return 0;
    const WINDOWSUI_WINDOW_STYLE& s = *m_pStyle;
    const WINDOWSUI_WINDOW_FRAMELAYOUT& l = m_Layout;
    atlas->DrawToDC(dc, 0, l.leftUp, s.LeftUpCornerSkinRect);
    atlas->DrawToDC(dc, 1, l.middleUp, s.MiddleUpCornerSkinRect);
    atlas->DrawToDC(dc, 0, l.rightUp, s.RightUpCornerSkinRect);
    if (m_State.sizeState != 2) {
        atlas->DrawToDC(dc, 1, l.leftBorder, s.LeftBorderSkinRect);
        atlas->DrawToDC(dc, 1, l.rightBorder, s.RightBorderSkinRect);
        atlas->DrawToDC(dc, 0, l.leftDown, s.LeftDownCornerSkinRect);
        atlas->DrawToDC(dc, 1, l.middleDown, s.MiddleDownCornerSkinRect);
        atlas->DrawToDC(dc, 0, l.rightDown, s.RightDownCornerSkinRect);
    }
    atlas->DrawToDC(dc, 1, l.icon, s.ICOImageSkinRect);
    // Without a font or its text drawer only the caption text is left out; the frame is still
    // drawn and the result is 1.
    if (m_pFont && m_pFont->GetTextDrawer()) {
        CGDIPlus_StringCtrl caption;
        caption.Init(nullptr, m_pFont->GetGdiPlusFont(), m_State.captionColor, nullptr);
        caption.SetAlignment(0x01 | 0x10);
        caption.SetTrimming(1);
        caption.GetFormat()->flags |= 0x1000 | 0x0800;
        GDIPLUS_GRAPHICS graphics;
        graphics.pGraphics = dc;
        caption.DrawString(&graphics, m_State.caption, l.captionText);
    }
    return 1;
}

int CWindowsUI_Window::DrawCaptionButtons(HDC dc) {
    if (!m_pStyle || !m_pManager || !m_State.open || !m_State.visible || !dc)
        return 0;
    CUIMutexLock lock(m_pWindowMutex.get());
    if (!lock.locked())
        return 0;
    CGDIPlus_ImageCtrl* atlas = m_pManager->GetSkinImage();
    if (!atlas)
        return 0;
    const WINDOWSUI_WINDOW_STYLE& s = *m_pStyle;
    // State 4 is the idle look; the hot state 1 and the pressed state 3 share the active picture.
    auto pick = [](const WINDOWSUI_BUTTONSTATES& states, int state) {
        return state == 4 ? states.NormalSkinRect : states.ActiveSkinRect;
    };
    if (m_State.minimizeBox == 1)
        atlas->DrawToDC(dc, 1, m_Layout.minButton, pick(s.MinButton, m_State.minButton));
    // A maximised window shows the restore button in place of the maximise button, whatever
    // maximizeBox says. HitCaptionButton follows the same rule, and the two have to stay in step.
    if (m_State.sizeState != 1) {
        if (m_State.maximizeBox == 1)
            atlas->DrawToDC(dc, 1, m_Layout.maxButton, pick(s.MaxButton, m_State.maxButton));
    } else {
        atlas->DrawToDC(dc, 1, m_Layout.resetButton, pick(s.ResetButton, m_State.resetButton));
    }
    atlas->DrawToDC(dc, 1, m_Layout.closeButton, pick(s.CloseButton, m_State.closeButton));
    return 1;
}

int CWindowsUI_Window::OnNcMouseMove(int screenX, int screenY) {
    if (!m_pStyle || !m_State.open || !m_State.visible)
        return 0;
    // All four go back to idle first, so at most one button is lit and it goes out when the
    // pointer leaves it.
    m_State.minButton = m_State.closeButton = m_State.maxButton = m_State.resetButton = 4;
    if (auto hot = HitCaptionButton(m_State, m_Layout, screenX - m_State.x, screenY - m_State.y))
        m_State.*hot = 1;
    if (m_pFrame)
        m_pFrame->update();
    return 1;
}

int CWindowsUI_Window::OnNcLButtonDown(int screenX, int screenY) {
    if (!m_pStyle || !m_State.open || !m_State.visible || !m_pFrame)
        return 0;
    // Screen to window coordinates: with the window at 200, 100 a press at 570, 110 becomes 370,
    // 10, which falls on a close button covering x 365 to 394 and y 5 to 24.
    const auto pressed = HitCaptionButton(m_State, m_Layout, screenX - m_State.x, screenY - m_State.y);
    if (!pressed)
        return 1;
    m_State.*pressed = 3;
    // Closing is posted and not called directly, so the close callback runs after this mouse event
    // has ended; it may destroy the window.
    if (pressed == &WINDOWSUI_WINDOW_STATE::minButton)
        m_pFrame->showMinimized();
    else if (pressed == &WINDOWSUI_WINDOW_STATE::closeButton)
        UIPostMessage(m_hWnd, WM_CLOSE, 0, 0);
    else if (pressed == &WINDOWSUI_WINDOW_STATE::maxButton)
        m_pFrame->showMaximized();
    else
        m_pFrame->showNormal();
    return 1;
}

// Moves the focus only to an edit box: to the next tab stop if it is one, else to the previous tab
// stop if that is one, else nowhere. Returns 0 when the focused widget has no parent or is not
// among the siblings.
int CWindowsUI_Window::HandleTabKey(QWidget* focused) {
    if (!focused)
        return 0;
    QWidget* parent = focused->parentWidget();
    if (!parent)
        return 0;
    // The siblings in tab order: a toolkit collection's list order, else the widget order.
    std::vector<QWidget*> siblings;
    if (auto* collection = dynamic_cast<CWindowsUI_UICollection*>(UIControlFromHwnd(parent))) {
        for (int i = 0; i < collection->GetControlCount(); ++i) {
            CWindowsUI_UIControl* child = collection->GetControlAt(i);
            if (child && child->GetHwnd())
                siblings.push_back(child->GetHwnd());
        }
    }
    if (siblings.empty()) {
        for (QObject* object : parent->children())
            if (auto* widget = qobject_cast<QWidget*>(object))
                siblings.push_back(widget);
    }
    // The focus may sit in an inner widget of a control (a combo's editor): find the sibling.
    QWidget* current = focused;
    while (current && current->parentWidget() != parent)
        current = current->parentWidget();
    auto position = std::find(siblings.begin(), siblings.end(), current);
    if (position == siblings.end())
        return 0;
    const size_t index = size_t(position - siblings.begin());
    const size_t count = siblings.size();
    // Looks at each other sibling once, wrapping round at the ends, and never returns the current
    // one; null when no other is a tab stop.
    auto step = [&](int direction) -> QWidget* {
        for (size_t n = 1; n < count; ++n) {
            // For direction -1 the product wraps as an unsigned number, and adding index + count
            // brings it back: index 0 of 4 with n 1 gives 3, the last sibling.
            const size_t i = (index + count + size_t(direction) * n) % count;
            if (IsTabStop(siblings[i]))
                return siblings[i];
        }
        return nullptr;
    };
    QWidget* next = step(1);
    if (next && IsEditBox(next)) {
        next->setFocus(Qt::TabFocusReason);
        return 1;
    }
    // With an edit, a button and an edit as siblings and the focus on the first, the next stop is
    // the button. The step back wraps from 0 to 2, and the last edit gets the focus.
    QWidget* previous = step(-1);
    if (previous && IsEditBox(previous)) {
        previous->setFocus(Qt::BacktabFocusReason);
        return 1;
    }
    return 1;
}
