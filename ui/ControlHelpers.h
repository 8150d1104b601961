#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

#include <QColor>
#include <QPalette>
#include <QString>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class CWindowsUI_UIControl;
class CGDIPlus_ImageCtrl;
class QFont;
class QPainter;
class QRect;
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

// The style sheet of an edit box's widget class: extra declarations, the background and text
// colours, and a thin grey border or none. A disabled box is drawn grey, as the system draws it.
QString EditBoxStyleSheet(const char* widgetClass, const char* extra, COLORREF back, COLORREF text,
                          int border);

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

// The piece of a check or option mark for the draw state (1 and 3 are hot) and the check state.
inline const WINDOWSUI_SKINRECT& PickMarkPiece(int drawState, bool checked,
                                               const WINDOWSUI_SKINRECT& hotChecked,
                                               const WINDOWSUI_SKINRECT& hotUnchecked,
                                               const WINDOWSUI_SKINRECT& normalChecked,
                                               const WINDOWSUI_SKINRECT& normalUnchecked) {
    const bool hot = drawState == 1 || drawState == 3;
    return hot ? (checked ? hotChecked : hotUnchecked) : (checked ? normalChecked : normalUnchecked);
}
// The frame of a button picture: its border line and rounded corners.
constexpr int kSkinPieceFrame = 4;
// Draws a button picture into a rectangle of another size: its corners at their own size, its
// edges stretched along their length only and its inside stretched, so that a wide or low button
// keeps thin ends. frame is the width and height kept at each side (less where the picture or the
// rectangle is too small for two of them).
void DrawSkinPieceFramed(CWindowsUICtrl* manager, QPainter* painter, const WINDOWSUI_SKINRECT& destination,
                         const WINDOWSUI_SKINRECT& source, int frame = kSkinPieceFrame);
// Draws a mark piece at its own size at the left of a control, centred in the control's height.
void DrawMarkPiece(CWindowsUICtrl* manager, QPainter* painter, int controlHeight,
                   const WINDOWSUI_SKINRECT& piece);
// The columns [left, right) of a skin piece (relative to the piece) that hold an icon: those whose
// pixels inside the frame differ from the piece's plain background, read from its first column
// inside the frame. 0 when the piece holds no icon (or there is no atlas).
int FindPieceIcon(CWindowsUICtrl* manager, const WINDOWSUI_SKINRECT& piece, int& left, int& right);
// Draws a skinned button's caption on one line; nothing for an empty caption.
void DrawButtonCaption(QPainter* painter, const QRect& rect, int alignment, const QFont& font, ARGB colour,
                       const std::wstring& caption);
// The caption colour of a disabled skinned check box or option button (ARGB).
constexpr ARGB kDisabledCaption = 0xFF6D6D6D;
// The colour of the widget's own (unskinned) text.
void SetWidgetTextColour(QWidget* widget, ARGB colour);
// Sets a colour the control was given for its usable states only: a disabled control keeps the
// style's disabled colours.
void SetEnabledColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour);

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
