/*
 * Keeps equally sized pictures in memory and hands them out as icons, with no widget behind them.
 * Create fixes the cell size and has to succeed before AddBitmap accepts anything. AddBitmap cuts
 * a bitmap into cells and appends them, and GetIcon turns one stored cell into an icon on each
 * call.
 */
#include "ui/WindowsUI_ImageList.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"

#include <QPixmap>
#include <QString>

CWindowsUI_ImageList::CWindowsUI_ImageList() = default;

CWindowsUI_ImageList::~CWindowsUI_ImageList() {
    Destroy();
}

int CWindowsUI_ImageList::Create(int id, const std::wstring& kind, const std::wstring& styleName, int cx,
                                 int cy, int initial, int, WINDOWSUI_IMAGELIST_STYLE*,
                                 CWindowsUICtrl* manager) {
    m_pManager = manager;
    SetIdentity(id, kind, styleName);
    // The identity is already set here, but m_bCreated stays as it was, so a new list with a bad
    // size keeps refusing bitmaps.
    if (cx <= 0 || cy <= 0) {
        return 0;
    }
    m_nWidth = cx;
    m_nHeight = cy;
    m_Images.clear();
    m_Images.reserve(size_t(initial > 0 ? initial : 0));
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_ImageList::Attach(CWindowsUI_UIControl* parent) {
    m_pParent = parent;
    return 1;
}

int CWindowsUI_ImageList::Detach() {
    m_pParent = nullptr;
    return 1;
}

int CWindowsUI_ImageList::Destroy() {
    m_bCreated = 0;
    m_Images.clear();
    m_pManager = nullptr;
    return 1;
}

LRESULT CWindowsUI_ImageList::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

int CWindowsUI_ImageList::AddBitmap(const HBITMAP& bitmap, int* index) {
    UI_MARSHAL(AddBitmap(bitmap, index));
    if (!m_bCreated || bitmap.isNull()) {
        return 0;
    }
    const int first = int(m_Images.size());
    // Only whole cells count: with 16-pixel cells a 70-pixel bitmap gives 4 pictures and its last
    // 6 columns are dropped. A bitmap narrower than one cell still gives one picture.
    const int count = bitmap.width() >= m_nWidth ? bitmap.width() / m_nWidth : 1;
    for (int i = 0; i < count; ++i) {
        // The copy has the full cell size even where the bitmap is smaller; QImage fills the part
        // outside it with zero pixels.
        QImage part = bitmap.copy(i * m_nWidth, 0, m_nWidth, m_nHeight);
        m_Images.push_back(part.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    if (index) {
        *index = first;
    }
    return 1;
}

QIcon CWindowsUI_ImageList::GetIcon(int index) const {
    if (index < 0 || size_t(index) >= m_Images.size()) {
        return QIcon();
    }
    return QIcon(QPixmap::fromImage(m_Images[size_t(index)]));
}

HBITMAP LoadBitmapResource(HINSTANCE module, unsigned id) {
    std::wstring path;
    if (!UIFindResource(module, id, L"BITMAP", path)) {
        return HBITMAP();
    }
    return QImage(QString::fromStdWString(path));
}

CWindowsUI_ImageList* CWindowsUICtrl::CreateImageList(int id, const std::wstring& styleName, int cx, int cy,
                                                      int initialCount, int growCount) {
    return MakeControl<CWindowsUI_ImageList>(
        nullptr, L"ImageList", styleName,
        [&](CWindowsUI_ImageList* list, HWND, const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
            list->Create(id, L"ImageList", name, cx, cy, initialCount, growCount,
                         static_cast<WINDOWSUI_IMAGELIST_STYLE*>(style), this);
        });
}
