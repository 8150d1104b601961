/*
 * Displays a picture with an optional one-pixel border and reports clicks on it. The picture is
 * either a part of the manager's skin image, which is borrowed, or one loaded from a file or
 * resource, which this object owns; m_pCurrent points to whichever is drawn. Changing and painting
 * the picture both happen under m_PictureLock. A click goes from the widget through OnClicked to
 * the parent as STN_CLICKED, and OnReflectedMessage then calls the callback.
 */
#include "ui/WindowsUI_Image.h"

#include "ui/ControlHelpers.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

// Passes painting and clicks on to its owner. It keeps a plain pointer, so the owner must outlive
// it; the owner's Destroy removes the widget.
class ImageWidget : public QWidget {
public:
    ImageWidget(CWindowsUI_Image* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_pOwner->Paint(&painter, rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Each press overwrites the flag, so pressing the right button while the left is held
        // cancels the click.
        m_bPressed = event->button() == Qt::LeftButton;
        QWidget::mousePressEvent(event);
    }
    // The second press of a quick pair arrives here, not as a press: it is no click. (The base
    // would treat it as a press.)
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        m_bPressed = false;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click needs the press and the release of the left button on this widget. Dragging off
        // and letting go outside gives none.
        const bool click =
            m_bPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_bPressed = false;
        if (click) {
            m_pOwner->OnClicked();
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    CWindowsUI_Image* m_pOwner;
    bool m_bPressed = false;
};

} // namespace

CWindowsUI_Image::CWindowsUI_Image() = default;

CWindowsUI_Image::~CWindowsUI_Image() {
    Destroy();
}

int CWindowsUI_Image::Create(int id, const std::wstring& kind, const std::wstring& styleName, int stretch,
                             HWND parent, int x, int y, int width, int height, WINDOWSUI_IMAGE_STYLE* style,
                             CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, stretch, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    // A control can be created again, so the picture settings of an earlier life are reset here.
    // The click callback is not among them.
    m_SourceRect = WINDOWSUI_SKINRECT();
    m_BorderColour = 0;
    m_bStretch = stretch;
    m_nSource = 0;
    m_bBorder = 1;
    BeginCreate(id, kind, styleName, manager);

    auto* widget = new ImageWidget(this, parent);
    AdoptWidget(widget, x, y, width, height, L"Static");
    m_bCreated = 1;
    if (style) {
        // Comes after AdoptWidget so that there is a widget to repaint.
        SetSkinRect(style->SourceRect);
    }
    return 1;
}

int CWindowsUI_Image::Destroy() {
    UI_MARSHAL(Destroy());
    // Held while the picture goes, so that Paint cannot use m_pCurrent in the middle of its
    // release.
    std::lock_guard<std::recursive_mutex> lock(m_PictureLock);
    ReleasePicture();
    DestroyControlWidget();
    m_pStyle = nullptr;
    return 1;
}

LRESULT CWindowsUI_Image::OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (!IsCreated() || window != m_hWnd) {
        return 0;
    }
    if (message == WM_COMMAND && int(HIWORD(wParam)) == STN_CLICKED && m_pOnClick) {
        m_pOnClick(this, m_pOnClickContext);
        return 1;
    }
    return 0;
}

void CWindowsUI_Image::OnClicked() {
    // The callback is not called from here: the message takes the same way through the parent as
    // those of other controls.
    UINotifyParent(this, WM_COMMAND, MAKEWPARAM(unsigned(m_nId), unsigned(STN_CLICKED)),
                   reinterpret_cast<LPARAM>(m_widget.data()));
}

void CWindowsUI_Image::ReleasePicture() {
    // Callers hold m_PictureLock. This pointer goes first because it may refer to the own picture
    // deleted below; a skin image is merely forgotten, as it belongs to the manager.
    m_pCurrent = nullptr;
    if (m_pOwnPicture) {
        m_pOwnPicture->Unload();
        m_pOwnPicture.reset();
    }
    m_nPictureWidth = 0;
    m_nPictureHeight = 0;
}

int CWindowsUI_Image::SetSkinRect(const WINDOWSUI_SKINRECT& rect) {
    UI_MARSHAL(SetSkinRect(rect));
    {
        std::lock_guard<std::recursive_mutex> lock(m_PictureLock);
        ReleasePicture();
        m_pCurrent = m_pManager ? m_pManager->GetSkinImage() : nullptr;
        // Must follow ReleasePicture, which sets both sizes to 0. They hold the size of the part,
        // not of the whole skin image, so FitToImage fits the widget to the part.
        m_nPictureWidth = rect.width;
        m_nPictureHeight = rect.height;
        m_SourceRect = rect;
        m_nSource = 2;
    }
    if (m_widget) {
        // Paints at once through Paint. The block above has ended, so this function's hold on the
        // lock is already released.
        m_widget->repaint();
    }
    return 1;
}

template <class Load> int CWindowsUI_Image::LoadOwnPicture(int source, Load load) {
    int loaded = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_PictureLock);
        // The old picture goes before the new one is tried, so a failed load leaves the control
        // without a picture and with source 0.
        ReleasePicture();
        m_nSource = 0;
        // An empty rectangle makes Paint take the whole picture; a rectangle left from SetSkinRect
        // would cut a piece out of it.
        m_SourceRect = WINDOWSUI_SKINRECT();
        auto picture = std::make_unique<CGDIPlus_ImageCtrl>();
        if (load(picture.get())) {
            picture->GetSize(&m_nPictureWidth, &m_nPictureHeight);
            // Ownership moves first, then m_pCurrent is taken from the owner. A picture that fails
            // to load is deleted at the end of the block.
            m_pOwnPicture = std::move(picture);
            m_pCurrent = m_pOwnPicture.get();
            m_nSource = source;
            loaded = 1;
        }
    }
    if (m_widget) {
        m_widget->repaint();
    }
    return loaded;
}

int CWindowsUI_Image::LoadFromResource(HINSTANCE module, unsigned id) {
    UI_MARSHAL(LoadFromResource(module, id));
    return LoadOwnPicture(5, [&](CGDIPlus_ImageCtrl* picture) {
        // The number is passed as decimal text, so 101 becomes "101".
        return picture->LoadFromResource(module, std::to_wstring(id));
    });
}

int CWindowsUI_Image::LoadFromFile(const std::wstring& path) {
    UI_MARSHAL(LoadFromFile(path));
    return LoadOwnPicture(1, [&](CGDIPlus_ImageCtrl* picture) { return picture->LoadFromFile(path); });
}

int CWindowsUI_Image::Clear() {
    UI_MARSHAL(Clear());
    {
        std::lock_guard<std::recursive_mutex> lock(m_PictureLock);
        // The source rectangle may keep its old value, since Paint tests m_pCurrent before using
        // it.
        ReleasePicture();
        m_nSource = 0;
    }
    if (m_widget) {
        m_widget->repaint();
    }
    return 1;
}

int CWindowsUI_Image::FitToImage() {
    UI_MARSHAL(FitToImage());
    if (!IsCreated()) {
        return 0;
    }
    // Without a picture both sizes are 0, and the widget shrinks to nothing.
    m_widget->resize(m_nPictureWidth, m_nPictureHeight);
    return 1;
}

int CWindowsUI_Image::GetSize(int* width, int* height) {
    UI_MARSHAL(GetSize(width, height));
    if (!IsCreated()) {
        return 0;
    }
    // Gives the widget's size, not the picture's. Either pointer may be null when that side is not
    // wanted.
    if (width) {
        *width = m_widget->width();
    }
    if (height) {
        *height = m_widget->height();
    }
    return 1;
}

int CWindowsUI_Image::SetBorder(int on) {
    UI_MARSHAL(SetBorder(on));
    if (!IsCreated()) {
        return 0;
    }
    m_bBorder = on == 1 ? 1 : 0;
    m_widget->update();
    return 1;
}

int CWindowsUI_Image::SetBorderColor(ARGB colour) {
    UI_MARSHAL(SetBorderColor(colour));
    if (!IsCreated()) {
        return 0;
    }
    m_BorderColour = colour;
    m_widget->update();
    return 1;
}

int CWindowsUI_Image::SetOnClick(WINDOWSUI_IMAGE_CLICKPROC fn, void* context) {
    // Can be set before Create and stays through Destroy. It is stored on the calling thread
    // without a lock; a null function turns clicks off.
    m_pOnClick = fn;
    m_pOnClickContext = context;
    return 1;
}

void CWindowsUI_Image::Paint(QPainter* painter, const QRect& rect) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_PictureLock);
        if (m_pCurrent) {
            WINDOWSUI_SKINRECT source = m_SourceRect;
            if (source.width < 1 || source.height < 1) {
                // A skin rectangle without an area falls back to the stored picture size. When
                // that is empty too, the check below skips the drawing.
                source = WINDOWSUI_SKINRECT(0, 0, m_nPictureWidth, m_nPictureHeight);
            }
            if (source.width >= 1 && source.height >= 1) {
                m_pCurrent->DrawToDC(painter, m_bStretch,
                                     WINDOWSUI_SKINRECT(rect.x(), rect.y(), rect.width(), rect.height()),
                                     source);
            }
        }
    }
    // Drawn after the picture so that it lies on top, and also when there is no picture.
    if (m_bBorder == 1) {
        painter->setPen(ArgbToQColor(m_BorderColour));
        painter->setBrush(Qt::NoBrush);
        // The outline reaches one pixel beyond the given size, so 99 by 49 covers the edge of a
        // widget of 100 by 50.
        painter->drawRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1);
    }
}

CWindowsUI_Image* CWindowsUICtrl::CreateImage(CWindowsUI_UIControl* parent, int id,
                                              const std::wstring& styleName, int stretch, int x, int y,
                                              int width, int height) {
    return MakeControl<CWindowsUI_Image>(parent, L"Image", styleName,
                                         [&](CWindowsUI_Image* image, HWND parentWindow,
                                             const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                             // The lambda holds references to the arguments of
                                             // this function, so it must run before CreateImage
                                             // returns.
                                             image->Create(id, L"Image", name, stretch, parentWindow, x, y,
                                                           width, height,
                                                           static_cast<WINDOWSUI_IMAGE_STYLE*>(style), this);
                                         });
}
