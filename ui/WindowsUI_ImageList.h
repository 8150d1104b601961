#pragma once

#include "ui/WindowsUI_UIControl.h"

#include <string>
#include <vector>

#include <QIcon>
#include <QImage>

class CWindowsUICtrl;
struct WINDOWSUI_IMAGELIST_STYLE;

// A list of equally sized pictures for list and tree views. It has no widget of its own.
class CWindowsUI_ImageList : public CWindowsUI_UIControl {
public:
    CWindowsUI_ImageList();
    ~CWindowsUI_ImageList() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, int cx, int cy, int initial,
               int grow, WINDOWSUI_IMAGELIST_STYLE* style, CWindowsUICtrl* manager);
    // Keeps the parent.
    int Attach(CWindowsUI_UIControl* parent) override;
    int Detach() override;
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Adds the bitmap's pictures at the end (a bitmap wider than one picture holds several, side by
    // side); index: the first one's. 0 for a null bitmap.
    int AddBitmap(const HBITMAP& bitmap, int* index);
    int AddBitmap(const HBITMAP& bitmap, int& index) { return AddBitmap(bitmap, &index); }

    int IsCreated() const { return m_bCreated; }
    int GetImageCount() const { return int(m_Images.size()); }
    // The picture at index; a null icon outside the list.
    QIcon GetIcon(int index) const;
    int GetImageWidth() const { return m_nWidth; }
    int GetImageHeight() const { return m_nHeight; }

private:
    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<QImage> m_Images;
};

// A bitmap resource of the module (null module: the program's); a null bitmap when there is none.
HBITMAP LoadBitmapResource(HINSTANCE module, unsigned id);
