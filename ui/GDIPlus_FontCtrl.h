#pragma once

#include "ui/Graphics_FontCtrl.h"

#include <memory>

#include <QFont>

// A font over QFont; families that are not installed fall back to the toolkit's CJK face.
class CGDIPlus_FontCtrl : public CGraphics_FontCtrl {
public:
    CGDIPlus_FontCtrl();
    ~CGDIPlus_FontCtrl() override;

    int CreateFromHFONT(const HFONT* font) override;
    int Create(const std::wstring& family, int style, float size) override;
    int Release() override;
    int GetTextMetrics(HDC dc, int* averageWidth, int* maximumWidth, int* lineHeight) override;
    QFont* GetFont() override;
    int GetLogFont(HDC dc, LOGFONTW* out) override;

    int IsCreated() const { return m_bCreated; }

private:
    std::unique_ptr<QFont> m_pFont;
    int m_bCreated = 0;
};
