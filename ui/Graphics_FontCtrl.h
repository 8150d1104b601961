#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

// A font of the drawing layer.
class CGraphics_FontCtrl {
public:
    virtual ~CGraphics_FontCtrl() = default;

    // The font of a GDI font (a default-constructed QFont stands for "none": the painter's font).
    virtual int CreateFromHFONT(const HFONT* font) = 0;
    // style bits: 1 bold, 2 italic, 4 underline, 8 strike-out; size in points.
    virtual int Create(const std::wstring& family, int style, float size) = 0;
    virtual int Release() = 0;
    virtual int GetTextMetrics(HDC dc, int* averageWidth, int* maximumWidth, int* lineHeight) = 0;
    virtual QFont* GetFont() = 0;
    virtual int GetLogFont(HDC dc, LOGFONTW* out) = 0;
};
