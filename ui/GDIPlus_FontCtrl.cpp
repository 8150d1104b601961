/*
 * Owns one QFont, copied from a given font or built from family, style bits and point size, and
 * answers metrics and a LOGFONTW from it. Until a create call succeeds, and after Release, the
 * queries return 0 or null. Creating again replaces the font, which ends pointers handed out by
 * GetFont.
 */
#include "ui/GDIPlus_FontCtrl.h"

#include "ui/WindowFunctions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

CGDIPlus_FontCtrl::CGDIPlus_FontCtrl() = default;

CGDIPlus_FontCtrl::~CGDIPlus_FontCtrl() {
    Release();
}

int CGDIPlus_FontCtrl::CreateFromHFONT(const HFONT* font) {
    m_pFont = std::make_unique<QFont>(font ? *font : QFont(UIFixedFontFace()));
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_FontCtrl::Create(const std::wstring& family, int style, float size) {
    // Refused before anything changes, so the previous font stays.
    if (size <= 0)
        return 0;
    auto font = std::make_unique<QFont>(UIResolveFontFamily(family));
    font->setPointSizeF(size);
    // Style bits add up: 1 bold, 2 italic, 4 underline, 8 strikeout; 3 is bold italic.
    font->setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    font->setItalic((style & 2) != 0);
    font->setUnderline((style & 4) != 0);
    font->setStrikeOut((style & 8) != 0);
    UIUseSongStrikes(*font);
    m_pFont = std::move(font);
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_FontCtrl::Release() {
    m_pFont.reset();
    m_bCreated = 0;
    return 1;
}

int CGDIPlus_FontCtrl::GetTextMetrics(HDC, int* averageWidth, int* maximumWidth, int* lineHeight) {
    if (!m_pFont)
        return 0;
    const QFontMetrics metrics(*m_pFont);
    if (averageWidth)
        *averageWidth = metrics.averageCharWidth();
    if (maximumWidth)
        *maximumWidth = metrics.maxWidth();
    if (lineHeight)
        *lineHeight = metrics.height() + metrics.leading();
    return 1;
}

QFont* CGDIPlus_FontCtrl::GetFont() {
    return m_pFont.get();
}

int CGDIPlus_FontCtrl::GetLogFont(HDC, LOGFONTW* out) {
    if (!m_pFont || !out)
        return 0;
    *out = LOGFONTW();
    const QFontInfo info(*m_pFont);
    // Negative means character height, not cell height. QFontInfo gives pixels even for a font set
    // in points, where QFont itself reports -1.
    out->lfHeight = -info.pixelSize();
    out->lfWeight = m_pFont->bold() ? 700 : 400;
    out->lfItalic = m_pFont->italic() ? 1 : 0;
    out->lfUnderline = m_pFont->underline() ? 1 : 0;
    out->lfStrikeOut = m_pFont->strikeOut() ? 1 : 0;
    out->lfCharSet = 134;
    const std::wstring face = info.family().toStdWString();
    // Longer names are cut at 31 characters, leaving room for the terminator.
    for (size_t i = 0; i < face.size() && i < 31; ++i)
        out->lfFaceName[i] = face[i];
    return 1;
}
