/*
 * Draws text in a rectangle and measures it, using a font object that the caller keeps alive. Init
 * sets the font, colour and default format, and DrawString refuses to work before it. The setters
 * and the pointer from GetFormat change the stored format, which DrawString turns into Qt options
 * at each call. The measuring methods need only a font, not a finished Init or a graphics object,
 * and each uses its own way of measuring, so their results can differ for the same text.
 */
#include "ui/GDIPlus_StringCtrl.h"

#include "foundation/TextHelpers.h"
#include "ui/GDIPlus_FontCtrl.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Codes other than 1 and 2 fall back to left and top.
Qt::Alignment AlignmentOf(const GRAPHICS_STRINGFORMAT& format) {
    Qt::Alignment alignment;
    alignment |= format.horizontal == 1   ? Qt::AlignHCenter
                 : format.horizontal == 2 ? Qt::AlignRight
                                          : Qt::AlignLeft;
    alignment |= format.vertical == 1   ? Qt::AlignVCenter
                 : format.vertical == 2 ? Qt::AlignBottom
                                        : Qt::AlignTop;
    return alignment;
}

} // namespace

CGDIPlus_StringCtrl::CGDIPlus_StringCtrl() = default;

CGDIPlus_StringCtrl::~CGDIPlus_StringCtrl() {
    Release();
}

int CGDIPlus_StringCtrl::Init(void*, CGDIPlus_FontCtrl* font, ARGB colour, void*) {
    // A second call changes nothing until Release clears the flag; use SetFont and SetColor to
    // alter a live object.
    if (m_bCreated)
        return 0;
    m_pFont = font;
    m_Colour = colour;
    m_Format = GRAPHICS_STRINGFORMAT();
    // 0x11 is 0x01 plus 0x10, which sets horizontal to 0 and vertical to 1.
    SetAlignment(0x11);
    // 5 is 0x1 plus 0x4, stored as 0x2000 | 0x4000 = 0x6000. With trimming 0 this turns clipping
    // off in DrawString.
    SetFormatFlags(5);
    SetTrimming(0);
    m_bCreated = 1;
    return 1;
}

// The font is only forgotten, not deleted, since this object does not own it. Format and colour
// stay until the next Init.
int CGDIPlus_StringCtrl::Release() {
    m_bCreated = 0;
    m_pFont = nullptr;
    return 1;
}

int CGDIPlus_StringCtrl::SetTrimming(int trimming) {
    if (trimming < 0 || trimming > 5)
        return 0;
    m_Format.trimming = trimming;
    return 1;
}

// The low three bits set the horizontal code and the next three the vertical one. A direction with
// no bit set keeps its value, and the higher bit wins: 0x03 gives horizontal 1.
int CGDIPlus_StringCtrl::SetAlignment(int bits) {
    if (bits & 0x01)
        m_Format.horizontal = 0;
    if (bits & 0x02)
        m_Format.horizontal = 1;
    if (bits & 0x04)
        m_Format.horizontal = 2;
    if (bits & 0x08)
        m_Format.vertical = 0;
    if (bits & 0x10)
        m_Format.vertical = 1;
    if (bits & 0x20)
        m_Format.vertical = 2;
    return 1;
}

// Replaces the earlier choice instead of adding to it. The result reaches m_Format.flags only at
// the next DrawString.
int CGDIPlus_StringCtrl::SetFormatFlags(int bits) {
    int flags = 0;
    if (bits & 0x1)
        flags |= 0x2000;
    if (bits & 0x2)
        flags |= 0x0001;
    if (bits & 0x4)
        flags |= 0x4000;
    m_nFlags = flags;
    return 1;
}

int CGDIPlus_StringCtrl::DrawString(GDIPLUS_GRAPHICS* graphics, const std::wstring& text,
                                    const WINDOWSUI_SKINRECT& rect) {
    if (!m_bCreated || !graphics || !graphics->pGraphics || !m_pFont || !m_pFont->GetFont()) {
        if (graphics)
            graphics->nStatus = GDIPLUS_WRONGSTATE;
        return 0;
    }
    // Bits 0x1000 and 0x0800 survive from m_Format, where a caller can set them through GetFormat.
    // Other bits written there are lost, because m_nFlags replaces them.
    m_Format.flags = (m_Format.flags & 0x1800) | m_nFlags;
    QPainter* painter = graphics->pGraphics;
    const QRectF box(rect.x, rect.y, rect.width, rect.height);
    QString shown = QString::fromStdWString(text);
    const QFont font = *m_pFont->GetFont();
    const bool singleLine = (m_Format.flags & 0x1000) != 0;
    // Only single-line text gets an ellipsis: at the end for trimming 3 and 4, in the middle for
    // 5. Wrapped text is left whole and clipped.
    if (m_Format.trimming >= 3 && singleLine) {
        const Qt::TextElideMode mode = m_Format.trimming == 5 ? Qt::ElideMiddle : Qt::ElideRight;
        shown = QFontMetricsF(font).elidedText(shown, mode, box.width());
    }
    QTextOption option(AlignmentOf(m_Format));
    option.setWrapMode(singleLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (m_Format.flags & 0x0001)
        option.setTextDirection(Qt::RightToLeft);
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(m_Colour.value));
    // Clipping is skipped only when 0x4000 is set and trimming is 0. Intersecting keeps any clip
    // the caller had already set.
    if (!(m_Format.flags & 0x4000) || m_Format.trimming != 0)
        painter->setClipRect(box, Qt::IntersectClip);
    painter->drawText(box, shown, option);
    painter->restore();
    return 1;
}

// The pointer leads to the live format, so edits affect later calls; it is valid only while this
// object exists.
GRAPHICS_STRINGFORMAT* CGDIPlus_StringCtrl::GetFormat() {
    return &m_Format;
}

int CGDIPlus_StringCtrl::SetColor(ARGB colour) {
    m_Colour = colour;
    return 1;
}

int CGDIPlus_StringCtrl::SetFont(CGDIPlus_FontCtrl* font) {
    m_pFont = font;
    return 1;
}

int CGDIPlus_StringCtrl::MeasureString(GDIPLUS_GRAPHICS*, const std::wstring& text, int* width, int* height) {
    if (!m_pFont || !m_pFont->GetFont())
        return 0;
    const QFont font = *m_pFont->GetFont();
    const QFontMetricsF metrics(font);
    const QString shown = QString::fromStdWString(text);
    // The huge box keeps the measurement free of any width or height limit.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, shown);
    // Takes the larger of the bounding width and the advance width. With 40.7 and a bold font,
    // five characters give 40 + 5 = 45.
    int w = int(std::trunc(std::max(box.width(), metrics.horizontalAdvance(shown))));
    if (font.bold())
        w += int(text.size());
    if (width)
        *width = w;
    if (height)
        *height = int(std::trunc(box.height()));
    return 1;
}

int CGDIPlus_StringCtrl::MeasureByMetrics(HDC dc, const std::wstring& text, int* width, int* height) {
    if (!m_pFont)
        return 0;
    int average = 0;
    int maximum = 0;
    int line = 0;
    if (!m_pFont->GetTextMetrics(dc, &average, &maximum, &line))
        return 0;
    int ascii = 0;
    int other = 0;
    CountTextChars(text, ascii, other);
    // With average 7 and maximum 14, three ASCII and two other characters give 21 + 28 + 2 = 51.
    // No layout is done, so this is an estimate.
    if (width)
        *width = ascii * average + other * maximum + 2;
    if (height)
        *height = line + 2;
    return 1;
}

int CGDIPlus_StringCtrl::MeasureInRect(GDIPLUS_GRAPHICS*, const std::wstring& text,
                                       const WINDOWSUI_SKINRECT& rect, WINDOWSUI_SKINRECT* out,
                                       int* linesFilled, int* charactersFitted) {
    if (!m_pFont || !m_pFont->GetFont())
        return 0;
    QTextLayout layout(QString::fromStdWString(text), *m_pFont->GetFont());
    QTextOption option(AlignmentOf(m_Format));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double widest = 0;
    int lines = 0;
    int fitted = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width);
        // The first line is accepted even if it is taller than the rectangle. With height 30 and
        // lines of 14, two lines reach 28 and the third would reach 42, so the loop stops at two.
        if (y + line.height() > rect.height && lines > 0)
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        // The index just past this line's last character, so it already counts all earlier lines.
        fitted = line.textStart() + line.textLength();
        ++lines;
    }
    layout.endLayout();
    // Sizes are rounded up so that the reported box does not cut off a fraction of a pixel.
    if (out)
        *out = WINDOWSUI_SKINRECT(rect.x, rect.y, int(std::ceil(widest)), int(std::ceil(y)));
    if (linesFilled)
        *linesFilled = lines;
    if (charactersFitted)
        *charactersFitted = fitted;
    return 1;
}

// Treats the text as one unwrapped line starting at rect.x; the stored alignment is not used. The
// range must lie inside the text, though an empty one at its end is accepted.
int CGDIPlus_StringCtrl::MeasureCharacterRange(GDIPLUS_GRAPHICS*, const std::wstring& text,
                                               const WINDOWSUI_SKINRECT& rect, int first, int length,
                                               std::vector<WINDOWSUI_SKINRECT>* out, int* count) {
    if (!m_pFont || !m_pFont->GetFont() || first < 0 || length < 0 || size_t(first + length) > text.size())
        return 0;
    const QFontMetricsF metrics(*m_pFont->GetFont());
    const QString before = QString::fromStdWString(text.substr(0, size_t(first)));
    const QString part = QString::fromStdWString(text.substr(size_t(first), size_t(length)));
    const double x = rect.x + metrics.horizontalAdvance(before);
    if (out) {
        out->clear();
        // The left edge is cut down and the width rounded up: rect.x 10 with 20.6 before the range
        // gives 30, and a range of 12.2 gives width 13.
        out->emplace_back(int(x), rect.y, int(std::ceil(metrics.horizontalAdvance(part))),
                          int(std::ceil(metrics.height())));
    }
    if (count)
        *count = 1;
    return 1;
}

CGDIPlus_FontCtrl* CGDIPlus_StringCtrl::GetFont() {
    return m_pFont;
}
