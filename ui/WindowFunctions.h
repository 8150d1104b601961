#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

#include <QFont>
#include <QString>

// Window and font routines of the toolkit.

// The outer size and screen position of a window (for a control: of its widget, position in its
// parent); 0 for a null window.
int GetWindowSize(HWND window, int* width, int* height);
int GetWindowPosition(HWND window, int* x, int* y);
// The child's rectangle in the parent's coordinates; 1.
int GetRectInParent(HWND child, HWND parent, RECT* out);
// The GDI font of the toolkit: always the face "宋体" (the family argument is not used), height
// in pixels, weight 700 when bold else 400.
HFONT CreateSkinFont(const std::wstring& family, int height, int italic, int underline, int strikeOut,
                     int quality, int bold);

// The one CJK face that stands in for "宋体" and for every family that is not installed
// ("AR PL UMing CN", Debian's fonts-arphic-uming).
QString UIFixedFontFace();
// The installed family that draws a family name of the skin.
QString UIResolveFontFamily(const std::wstring& family);
// Draws the fixed face as "宋体" is drawn: from its bitmap strikes, without smoothing, at the pixel
// sizes the strikes cover (11 to 16); other faces and sizes keep smoothed outlines.
void UIUseSongStrikes(QFont& font);
