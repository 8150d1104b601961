/*
 * Measures widgets in the terms of window handles and builds the toolkit's fonts.
 * UIResolveFontFamily falls back to one fixed face, and UIUseSongStrikes acts on that face alone,
 * so it has to run after family and size are set.
 */
#include "ui/WindowFunctions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>

int GetWindowSize(HWND window, int* width, int* height) {
    if (!window)
        return 0;
    const QRect frame = window->isWindow() ? window->frameGeometry() : window->geometry();
    if (width)
        *width = frame.width();
    if (height)
        *height = frame.height();
    return 1;
}

int GetWindowPosition(HWND window, int* x, int* y) {
    if (!window)
        return 0;
    const QPoint position = window->isWindow() ? window->frameGeometry().topLeft() : window->pos();
    if (x)
        *x = position.x();
    if (y)
        *y = position.y();
    return 1;
}

int GetRectInParent(HWND child, HWND parent, RECT* out) {
    if (!child || !out)
        return 0;
    QRect rect = child->geometry();
    // Both points go through their top-level windows, so the offset is meaningful when child and
    // parent lie in the same one.
    if (parent && child->parentWidget() != parent) {
        const QPoint topLeft = child->mapTo(child->window(), QPoint(0, 0));
        const QPoint inParent = parent->mapFrom(parent->window(), topLeft);
        rect.moveTopLeft(inParent);
    }
    out->left = rect.left();
    out->top = rect.top();
    // The right and bottom edges lie just outside, as in a Windows RECT: left 10 and width 80 give
    // 90, where QRect::right() would give 89.
    out->right = rect.left() + rect.width();
    out->bottom = rect.top() + rect.height();
    return 1;
}

QString UIFixedFontFace() {
    // A Ming (Song) face with half-width Latin letters and digits: 6 px wide at 12 px, as the
    // windows' column widths expect of "宋体".
    return QStringLiteral("AR PL UMing CN");
}

QString UIResolveFontFamily(const std::wstring& family) {
    const QString name = QString::fromStdWString(family);
    if (name.isEmpty() || name == QStringLiteral("宋体") || !QFontDatabase::hasFamily(name))
        return UIFixedFontFace();
    return name;
}

void UIUseSongStrikes(QFont& font) {
    // The face's bitmap strikes: 11 to 16 pixels.
    constexpr int kFirstStrike = 11;
    constexpr int kLastStrike = 16;
    if (font.family() != UIFixedFontFace())
        return;
    // pixelSize() is -1 for a font sized in points; QFontInfo then supplies the size in pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (pixels >= kFirstStrike && pixels <= kLastStrike)
        font.setStyleStrategy(QFont::NoAntialias);
}

HFONT CreateSkinFont(const std::wstring&, int height, int italic, int underline, int strikeOut, int,
                     int bold) {
    QFont font(UIResolveFontFamily(L"宋体"));
    // The sign does not matter: 12 and -12 both give 12 pixels. 0 keeps Qt's default size.
    if (height > 0)
        font.setPixelSize(height);
    else if (height < 0)
        font.setPixelSize(-height);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    UIUseSongStrikes(font);
    return font;
}
