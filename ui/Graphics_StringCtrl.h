#pragma once

#include "ui/GDIPlusHelpers.h"
#include "ui/WindowsUITypes.h"

#include <string>
#include <vector>

class CGDIPlus_FontCtrl;

// The text format every drawn text uses: alignment, format flags and trimming.
struct GRAPHICS_STRINGFORMAT {
    int horizontal = 0; // 0 near, 1 centre, 2 far
    int vertical = 0;   // 0 near, 1 centre, 2 far
    int flags = 0;      // system flag bits: 0x0001 right to left, 0x0800 measure trailing spaces,
                        // 0x1000 no wrap, 0x2000 line limit, 0x4000 no clipping
    int trimming = 0;   // 0 none, 1 character, 2 word, 3 ellipsis character, 4 ellipsis word, 5 ellipsis path
};

// A text drawer of the drawing layer: a font, a colour and a format.
class CGraphics_StringCtrl {
public:
    virtual ~CGraphics_StringCtrl() = default;

    virtual int Init(void* ignored, CGDIPlus_FontCtrl* font, ARGB colour, void* ignored2) = 0;
    virtual int Release() = 0;
    virtual int SetTrimming(int trimming) = 0;
    // 0x01 near, 0x02 centre, 0x04 far (horizontal); 0x08 near, 0x10 centre, 0x20 far (vertical).
    virtual int SetAlignment(int bits) = 0;
    // 0x1 line limit, 0x2 right to left, 0x4 no clipping; replaces the kept flags.
    virtual int SetFormatFlags(int bits) = 0;
    virtual int DrawString(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                           const WINDOWSUI_SKINRECT& rect) = 0;
    virtual GRAPHICS_STRINGFORMAT* GetFormat() = 0;
    virtual int SetColor(ARGB colour) = 0;
    virtual int SetFont(CGDIPlus_FontCtrl* font) = 0;
    virtual int MeasureString(GDIPLUS_GRAPHICS* graphics, const std::wstring& text, int* width,
                              int* height) = 0;
    virtual int MeasureByMetrics(HDC dc, const std::wstring& text, int* width, int* height) = 0;
    virtual int MeasureInRect(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                              const WINDOWSUI_SKINRECT& rect, WINDOWSUI_SKINRECT* out, int* linesFilled,
                              int* charactersFitted) = 0;
    virtual int MeasureCharacterRange(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                                      const WINDOWSUI_SKINRECT& rect, int first, int length,
                                      std::vector<WINDOWSUI_SKINRECT>* out, int* count) = 0;
    virtual int Reserved14() { return 0; }
    virtual int Reserved15() { return 1; }
    virtual int Reserved16() { return 1; }
    virtual CGDIPlus_FontCtrl* GetFont() = 0;
};
