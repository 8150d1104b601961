#pragma once

#include "ui/GDIPlusHelpers.h"
#include "ui/WindowsUITypes.h"

#include <cstddef>
#include <string>

// A picture of the drawing layer: made empty, loaded from a bitmap, bytes, a file or a resource,
// drawn with alpha, colour key and rotation, saved in a format.
class CGraphics_ImageCtrl {
public:
    virtual ~CGraphics_ImageCtrl() = default;

    // pixelFormat: 0 RGB555, 1 RGB565, 2 RGB888, 3 RGB32, 4 ARGB1555, 5 ARGB32.
    virtual int Create(int pixelFormat, int width, int height) = 0;
    virtual int ResetDrawSettings() = 0;
    virtual int LoadFromHBITMAP(void* ignored, const HBITMAP& bitmap) = 0;
    virtual int LoadFromMemory(const void* bytes, size_t length) = 0;
    virtual int LoadFromFile(const std::wstring& path) = 0;
    // name: the resource's decimal identifier; its type is found by walking the module's types.
    virtual int LoadFromResource(HINSTANCE module, const std::wstring& name) = 0;
    virtual int LoadFromResourceOfType(HINSTANCE module, const std::wstring& type,
                                       const std::wstring& name) = 0;
    virtual int Unload() = 0;
    virtual int GetSize(int* width, int* height) = 0;
    virtual int GetFormat(int* code) = 0;
    // Takes ownership of the picture.
    virtual int SetImage(QImage* image) = 0;
    virtual QImage* GetImage() = 0;
    virtual int Reserved13() { return 0; }
    virtual int SaveToFile(const std::wstring& path, int formatCode, int quality) = 0;
    virtual int Draw(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& destination,
                     const WINDOWSUI_SKINRECT& source, int stretch) = 0;
    virtual int FillRect(int x, int y, int width, int height, ARGB colour) = 0;
    virtual int Reserved17() { return 1; }
    // A painter on the picture itself; release it with ReleaseDC before the picture is drawn.
    virtual int GetDC(HDC* dc, GDIPLUS_GRAPHICS** graphics) = 0;
    virtual int ReleaseDC(HDC dc, GDIPLUS_GRAPHICS** graphics) = 0;
    virtual int SetRotation(int on, float centreX, float centreY, float degrees) = 0;
    virtual int SetAlpha(int mode, int alpha) = 0;
    virtual int SetColorKey(int mode, ARGB colour) = 0;
    virtual int Reserved23() { return 1; }
    virtual int Reserved24() { return 1; }
    virtual int LockBits(int left, int top, int right, int bottom, void** scan0, int* stride) = 0;
    virtual int UnlockBits() = 0;

    // MIME type text to image format code (0 for an unknown text) and back.
    static int MimeToFormat(const std::wstring& mimeType);
    static std::wstring FormatToMime(int formatCode);
};
