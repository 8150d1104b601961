/*
 * Shows a titled frame and acts as the collection of the controls placed inside it. Messages that
 * arrive here are offered to those controls first through RouteToChild, and the box adds no
 * reaction of its own. Create leaves the frame hidden, and Attach and Detach then join it to a
 * parent or take it out. Destroy takes the contents down before the widget that holds them.
 */
#include "ui/WindowsUI_GroupBox.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_FontType.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QRegion>

namespace {

// The system's group frame: a thin line with its caption at the top left; the inside is not
// painted, so the window's background shows through as it does around the box.
class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // The top line runs through the middle of the caption's height. The last pixel is left off
        // at the right and bottom because a one-pixel outline is drawn that much beyond its
        // rectangle. With a font height of 16, a box of 200 by 100 gives a frame at y 8, 199 wide
        // and 91 high.
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        QRect caption;
        if (!title().isEmpty()) {
            caption = QRect(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
            // Cutting the caption out of the clip region leaves a gap in the line without painting
            // over the background.
            painter.setClipRegion(QRegion(rect()).subtracted(caption));
        }
        painter.setPen(isEnabled() ? QColor(0xd5, 0xdf, 0xe5) : QColor(0xdc, 0xdc, 0xdc));
        painter.drawRoundedRect(frame, 3, 3);
        if (!caption.isNull()) {
            // The clip excludes exactly the caption's area, so the text would not appear with it
            // still on.
            painter.setClipping(false);
            painter.setPen(
                palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
            painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
        }
    }
};

} // namespace

CWindowsUI_GroupBox::CWindowsUI_GroupBox() = default;

CWindowsUI_GroupBox::~CWindowsUI_GroupBox() {
    Destroy();
}

int CWindowsUI_GroupBox::Create(int id, const std::wstring& kind, const std::wstring& styleName,
                                const std::wstring& text, HWND parent, int x, int y, int width, int height,
                                WINDOWSUI_GROUPBOX_STYLE*, CWindowsUICtrl* manager) {
    // The unnamed style parameter is not used, so nullptr goes on in its place.
    UI_MARSHAL(Create(id, kind, styleName, text, parent, x, y, width, height, nullptr, manager));
    m_strCaption = CutText(text, 254);
    m_bVisible = 0;
    m_bEnabled = 1;
    m_pManager = manager;
    // The name is kept, but no skin style applies to group boxes.
    SetIdentity(id, kind, styleName);
    Init(this);

    auto* box = new GroupFrame(ToQString(m_strCaption), parent);
    // An explicit hide keeps the frame from appearing together with its parent.
    box->hide();
    box->setGeometry(x, y, width, height);
    m_widget = box;
    BindWidget(box, L"Button");
    m_pFont = GetDefaultFont(manager);
    ApplyFont(box, m_pFont);
    // Set last, so the methods that test IsCreated refuse to work on a half-built box.
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_GroupBox::Attach(CWindowsUI_UIControl* parent) {
    UI_MARSHAL(Attach(parent));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = 1;
    AttachWidgetTo(m_widget, parent);
    return 1;
}

int CWindowsUI_GroupBox::Detach() {
    UI_MARSHAL(Detach());
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = 0;
    DetachWidgetFromParent(m_widget);
    return 1;
}

int CWindowsUI_GroupBox::Destroy() {
    UI_MARSHAL(Destroy());
    const int wasCreated = m_bCreated;
    // Cleared before the teardown, so calls that come back to this box meanwhile find it not
    // created. The old value is kept because Uninit must run just once for each Create, though the
    // destructor calls Destroy again.
    m_bCreated = 0;
    // The children first: their widgets live inside the group box's widget.
    if (wasCreated) {
        Uninit();
    }
    DestroyWidget(m_widget);
    m_pFont = nullptr;
    m_pManager = nullptr;
    return 1;
}

LRESULT CWindowsUI_GroupBox::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsCreated()) {
        return 0;
    }
    bool handled = false;
    // Comes before the window test, since messages of the inner controls carry their windows and
    // not this one.
    LRESULT result = RouteToChild(message, wParam, lParam, handled);
    if (handled || window != m_hWnd) {
        return result;
    }
    return 0;
}

int CWindowsUI_GroupBox::SetVisible(int visible) {
    UI_MARSHAL(SetVisible(visible));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = visible;
    // Any non-zero value shows the frame, while m_bVisible keeps the value as given.
    m_widget->setVisible(visible != 0);
    return 1;
}

int CWindowsUI_GroupBox::SetFont(CWindowsUI_FontType* font) {
    UI_MARSHAL(SetFont(font));
    if (!IsCreated()) {
        return 0;
    }
    // The font object is borrowed: Destroy drops the pointer without deleting it.
    m_pFont = font;
    ApplyFont(m_widget, font);
    return 1;
}

CWindowsUI_GroupBox* CWindowsUICtrl::CreateGroupBox(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, const std::wstring& text,
                                                    int x, int y, int width, int height) {
    return MakeControl<CWindowsUI_GroupBox>(
        parent, L"GroupBox", styleName,
        [&](CWindowsUI_GroupBox* box, HWND parentWindow, const std::wstring& name,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            // The style is cast just to fit the signature, as Create ignores it.
            box->Create(id, L"GroupBox", name, text, parentWindow, x, y, width, height,
                        static_cast<WINDOWSUI_GROUPBOX_STYLE*>(style), this);
        });
}
