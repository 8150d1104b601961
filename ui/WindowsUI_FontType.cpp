/*
 * Turns one font style record into a widget font, a drawing font and a text drawer that works with
 * the drawing font. The object counts as created only when Create reaches its end, and Destroy
 * releases the parts in reverse order of dependence.
 */
#include "ui/WindowsUI_FontType.h"

#include "ui/GDIPlus_FontCtrl.h"
#include "ui/GDIPlus_StringCtrl.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUISkinStyles.h"

CWindowsUI_FontType::CWindowsUI_FontType() = default;

CWindowsUI_FontType::~CWindowsUI_FontType() {
    Destroy();
}

int CWindowsUI_FontType::Create(const std::wstring& kind, const std::wstring& styleName,
                                WINDOWSUI_FONTTYPE_STYLE* style) {
    m_strKind = kind;
    m_strStyleName = styleName;
    // Kept even when Create fails, and not owned: Destroy does not free it.
    m_pStyle = style;
    if (!style)
        return 0;
    m_GdiFont = CreateSkinFont(style->fontFamily, int(style->fontSize), style->italic, style->underline,
                               style->strikeOut, 2, style->bold);
    // One bit for each attribute, so bold with underline gives 1 + 4 = 5.
    const int bits = (style->bold ? 1 : 0) | (style->italic ? 2 : 0) | (style->underline ? 4 : 0) |
                     (style->strikeOut ? 8 : 0);
    m_pGdiPlusFont = std::make_unique<CGDIPlus_FontCtrl>();
    if (!m_pGdiPlusFont->Create(style->fontFamily, bits, style->fontSize)) {
        // A size the drawing layer cannot use: the widget font stands in.
        m_pGdiPlusFont->CreateFromHFONT(&m_GdiFont);
    }
    m_pTextDrawer = std::make_unique<CGDIPlus_StringCtrl>();
    // The drawer is handed a plain pointer to the font.
    if (!m_pTextDrawer->Init(nullptr, m_pGdiPlusFont.get(), 0xFF000000, nullptr))
        return 0;
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_FontType::Attach(CWindowsUI_UIControl*) {
    return 1;
}

int CWindowsUI_FontType::Detach() {
    return 1;
}

int CWindowsUI_FontType::Destroy() {
    m_bCreated = 0;
    // Released before the font it was given.
    m_pTextDrawer.reset();
    m_pGdiPlusFont.reset();
    m_GdiFont = HFONT();
    return 1;
}

LRESULT CWindowsUI_FontType::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

std::wstring CWindowsUI_FontType::GetName() {
    if (!m_bCreated || !m_pStyle)
        return std::wstring();
    return m_pStyle->styleName;
}
