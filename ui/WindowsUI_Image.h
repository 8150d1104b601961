#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <memory>
#include <mutex>
#include <string>

#include <QPointer>

class CGDIPlus_ImageCtrl;
class CWindowsUICtrl;
class CWindowsUI_Image;
struct WINDOWSUI_IMAGE_STYLE;

// Called when the picture is clicked (a quick second click is a double click and is not
// reported); the result is not used.
using WINDOWSUI_IMAGE_CLICKPROC = int (*)(CWindowsUI_Image* image, void* context);

// A picture: a part of the skin atlas, a picture resource or a picture file, drawn stretched over
// the control or 1:1, with an optional one-pixel frame.
class CWindowsUI_Image : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_Image();
    ~CWindowsUI_Image() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, int stretch, HWND parent,
               int x, int y, int width, int height, WINDOWSUI_IMAGE_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows that part of the skin atlas; 1.
    int SetSkinRect(const WINDOWSUI_SKINRECT& rect);
    int SetSkinRect(int x, int y, int width, int height) {
        return SetSkinRect(WINDOWSUI_SKINRECT(x, y, width, height));
    }
    // 1 when the picture was loaded; on failure nothing is shown.
    int LoadFromResource(HINSTANCE module, unsigned id);
    int LoadFromFile(const std::wstring& path);
    // Shows nothing more (the atlas stays the manager's); 1.
    int Clear();
    int FitToImage();
    int GetSize(int* width, int* height);
    using CWindowsUI_WidgetControl::SetEnabled;
    int SetBorder(int on);
    int SetBorderColor(ARGB colour);
    // Works also before creation.
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnClick(WINDOWSUI_IMAGE_CLICKPROC fn, void* context);

    // 0 none, 1 file, 2 skin atlas, 5 resource.
    int GetSource() const { return m_nSource; }
    void Paint(QPainter* painter, const QRect& rect);
    void OnClicked();

private:
    void ReleasePicture();
    // Replaces the picture with one of its own that load(CGDIPlus_ImageCtrl*) reads, recording
    // source when it succeeds; repaints; 1 when loaded.
    template <class Load> int LoadOwnPicture(int source, Load load);

    WINDOWSUI_SKINRECT m_SourceRect;
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    ARGB m_BorderColour = 0;
    int m_bStretch = 1;
    int m_nSource = 0;
    int m_bBorder = 1;
    WINDOWSUI_IMAGE_STYLE* m_pStyle = nullptr;
    std::recursive_mutex m_PictureLock;
    CGDIPlus_ImageCtrl* m_pCurrent = nullptr;
    std::unique_ptr<CGDIPlus_ImageCtrl> m_pOwnPicture;
    WINDOWSUI_IMAGE_CLICKPROC m_pOnClick = nullptr;
    void* m_pOnClickContext = nullptr;
};
