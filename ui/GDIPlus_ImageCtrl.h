#pragma once

#include "ui/Graphics_ImageCtrl.h"

#include <memory>

#include <QByteArray>
#include <QImage>

class QPainter;

// A picture over QImage: the skin atlas, pictures of the picture control, captcha and QR images.
class CGDIPlus_ImageCtrl : public CGraphics_ImageCtrl {
public:
    CGDIPlus_ImageCtrl();
    ~CGDIPlus_ImageCtrl() override;

    int Create(int pixelFormat, int width, int height) override;
    int ResetDrawSettings() override;
    int LoadFromHBITMAP(void* ignored, const HBITMAP& bitmap) override;
    int LoadFromMemory(const void* bytes, size_t length) override;
    // A picture already loaded stays (the file is not read again).
    int LoadFromFile(const std::wstring& path) override;
    int LoadFromResource(HINSTANCE module, const std::wstring& name) override;
    int LoadFromResourceOfType(HINSTANCE module, const std::wstring& type, const std::wstring& name) override;
    int Unload() override;
    int GetSize(int* width, int* height) override;
    int GetFormat(int* code) override;
    int SetImage(QImage* image) override;
    QImage* GetImage() override;
    int SaveToFile(const std::wstring& path, int formatCode, int quality) override;
    int Draw(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& destination,
             const WINDOWSUI_SKINRECT& source, int stretch) override;
    int FillRect(int x, int y, int width, int height, ARGB colour) override;
    int GetDC(HDC* dc, GDIPLUS_GRAPHICS** graphics) override;
    int ReleaseDC(HDC dc, GDIPLUS_GRAPHICS** graphics) override;
    int SetRotation(int on, float centreX, float centreY, float degrees) override;
    int SetAlpha(int mode, int alpha) override;
    int SetColorKey(int mode, ARGB colour) override;
    int LockBits(int left, int top, int right, int bottom, void** scan0, int* stride) override;
    int UnlockBits() override;

    // Draws a part of the picture onto a painter the way the window frame and the skinned
    // controls draw (through the cached 32-bit copy); 1 when drawn.
    int DrawToDC(HDC dc, int stretch, const WINDOWSUI_SKINRECT& destination,
                 const WINDOWSUI_SKINRECT& source);
    // A 32-bit premultiplied copy of the picture; a null picture when nothing is loaded.
    HBITMAP GetHBITMAP();

    int IsLoaded() const { return m_bLoaded; }
    float GetRotationAngle() const { return m_fRotationAngle; }
    int GetAlpha() const { return m_nAlpha; }

protected:
    int SetLoadedImage(QImage image, int formatCode);
    void FreeCachedBitmap();

    int m_bLoaded = 0;
    int m_bPixelAccess = 0;
    int m_bLocked = 0;
    std::unique_ptr<QImage> m_pImage;
    QByteArray m_Source;
    int m_nFormat = IMAGEFORMAT_UNKNOWN;
    HBITMAP m_CachedBitmap;
    int m_bRotation = 0;
    float m_fRotationCentreX = 0;
    float m_fRotationCentreY = 0;
    float m_fRotationAngle = 0;
    int m_nAlphaMode = 1;
    int m_nAlpha = 255;
    int m_nColorKeyMode = 0;
    ARGB m_ColorKey = 0xFFFF00FF;
    std::unique_ptr<QPainter> m_pPainter;
    std::unique_ptr<GDIPLUS_GRAPHICS> m_pGraphics;
};
