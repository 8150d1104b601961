#pragma once

#include "ui/WindowsUITypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <QByteArray>

class QPainter;

// The drawing layer's shared record and free functions over QPainter and QImage.

// A drawing surface as every drawing operation takes it: the painter and the status of the last
// failed call (0 ok).
struct GDIPLUS_GRAPHICS {
    QPainter* pGraphics = nullptr;
    int nStatus = 0;
};

enum : int {
    GDIPLUS_OK = 0,
    GDIPLUS_GENERICERROR = 1,
    GDIPLUS_INVALIDPARAMETER = 2,
    GDIPLUS_WRONGSTATE = 8,
    GDIPLUS_FILENOTFOUND = 10,
    GDIPLUS_UNKNOWNIMAGEFORMAT = 13,
};

// Image format codes.
enum : int {
    IMAGEFORMAT_UNKNOWN = 0,
    IMAGEFORMAT_MEMORYBMP = 1,
    IMAGEFORMAT_EMF = 2,
    IMAGEFORMAT_WMF = 3,
    IMAGEFORMAT_EXIF = 4,
    IMAGEFORMAT_ICON = 5,
    IMAGEFORMAT_BMP = 6,
    IMAGEFORMAT_JPEG = 7,
    IMAGEFORMAT_GIF = 8,
    IMAGEFORMAT_TIFF = 9,
    IMAGEFORMAT_PNG = 10,
};

// Starts the drawing layer; a token (never 0 here, nothing needs starting).
uintptr_t GdiplusStart();
void GdiplusShutdown(uintptr_t token);
// The encoder of a MIME type: the Qt image format name ("PNG", "BMP", ...); 0 when no encoder
// writes that type.
int GetEncoderClsid(const std::wstring& mimeType, QByteArray* encoder);
// A copy of the bytes (the movable memory block of the system the console was designed for).
QByteArray CopyToHGlobal(size_t length, const void* bytes);
// A 32-bit picture of that size (premultiplied ARGB, transparent); bits and stride of its pixels.
HBITMAP CreateDIB32(int width, HDC dc, int height, void** bits, int* stride);
// Puts a part of a bitmap on a painter: alphaMode 1 blends with the constant alpha and the
// per-pixel alpha; else colourKeyMode 1 leaves out the pixels of the key colour; else copies.
int BlitBitmap(HDC dc, const HBITMAP& bitmap, int stretch, const WINDOWSUI_SKINRECT& destination,
               const WINDOWSUI_SKINRECT& source, int alphaMode, int alpha, int colourKeyMode,
               COLORREF colourKey);
// Turns the painter's world about the centre by degrees (clockwise on screen for positive angles).
int RotateDC(HDC dc, float centreX, float centreY, float degrees);
