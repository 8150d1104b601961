#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

#include <QColor>
#include <QString>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class CWindowsUI_UIControl;
class CGDIPlus_ImageCtrl;
class QPainter;
class QWidget;

// Shared routines of the toolkit's controls: colours, fonts, attaching widgets and drawing atlas
// pieces.

inline QColor ArgbToQColor(ARGB colour) {
    return QColor::fromRgba(colour.value);
}
inline QColor ColorRefToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
inline QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// The widget's text with line breaks as "\r\n" and back.
std::wstring ToWindowText(const QString& text);
QString FromWindowText(const std::wstring& text);

// The text cut to at most maxChars characters.
std::wstring CutText(const std::wstring& text, size_t maxChars);

// The manager's font "default" (null when there is none).
CWindowsUI_FontType* GetDefaultFont(CWindowsUICtrl* manager);
// Gives the widget the font's face; nothing for a null font.
void ApplyFont(QWidget* widget, CWindowsUI_FontType* font);

// Makes the parent's widget the widget's parent (keeping its place) and shows it.
void AttachWidget(QWidget* widget, CWindowsUI_UIControl* parent);
// Hides the widget and takes it out of its parent.
void DetachWidget(QWidget* widget);
// Repaints the parent's area under the widget (or the widget itself without a parent).
void RepaintParentArea(QWidget* widget);

// Draws a piece of the skin atlas onto the painter; nothing for an empty piece.
void DrawSkinPiece(CWindowsUICtrl* manager, QPainter* painter, const WINDOWSUI_SKINRECT& destination,
                   const WINDOWSUI_SKINRECT& source, int stretch);
inline bool IsEmptyPiece(const WINDOWSUI_SKINRECT& rect) {
    return rect.width <= 0 || rect.height <= 0;
}

// Window style bits the factories and controls take (the values of the system the console was
// designed for).
enum : DWORD {
    WS_BORDER = 0x00800000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    ES_AUTOVSCROLL = 0x0040,
    ES_AUTOHSCROLL = 0x0080,
    LVS_REPORT = 0x0001,
};
