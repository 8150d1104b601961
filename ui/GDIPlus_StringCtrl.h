#pragma once

#include "ui/Graphics_StringCtrl.h"

// The text drawer over QPainter text drawing: captions of skinned controls and windows, captcha
// characters.
class CGDIPlus_StringCtrl : public CGraphics_StringCtrl {
public:
    CGDIPlus_StringCtrl();
    ~CGDIPlus_StringCtrl() override;

    // Once only: near and vertically centred, line limit and no clipping, no trimming.
    int Init(void* ignored, CGDIPlus_FontCtrl* font, ARGB colour, void* ignored2) override;
    int Release() override;
    int SetTrimming(int trimming) override;
    int SetAlignment(int bits) override;
    int SetFormatFlags(int bits) override;
    int DrawString(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                   const WINDOWSUI_SKINRECT& rect) override;
    GRAPHICS_STRINGFORMAT* GetFormat() override;
    int SetColor(ARGB colour) override;
    int SetFont(CGDIPlus_FontCtrl* font) override;
    // Width and height of the text's bounding box, truncated; a bold font adds one pixel per
    // character to the width.
    int MeasureString(GDIPLUS_GRAPHICS* graphics, const std::wstring& text, int* width, int* height) override;
    // ASCII characters x average width + others x maximum width + 2; line height + 2.
    int MeasureByMetrics(HDC dc, const std::wstring& text, int* width, int* height) override;
    int MeasureInRect(GDIPLUS_GRAPHICS* graphics, const std::wstring& text, const WINDOWSUI_SKINRECT& rect,
                      WINDOWSUI_SKINRECT* out, int* linesFilled, int* charactersFitted) override;
    int MeasureCharacterRange(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                              const WINDOWSUI_SKINRECT& rect, int first, int length,
                              std::vector<WINDOWSUI_SKINRECT>* out, int* count) override;
    CGDIPlus_FontCtrl* GetFont() override;

    int IsCreated() const { return m_bCreated; }
    ARGB GetColor() const { return m_Colour; }

private:
    CGDIPlus_FontCtrl* m_pFont = nullptr;
    GRAPHICS_STRINGFORMAT m_Format;
    int m_nFlags = 0;
    int m_bCreated = 0;
    ARGB m_Colour = 0xFF000000;
};
