/*
 * Outlines shapes and paints dots on the QPainter carried by a GDIPLUS_GRAPHICS. The outline
 * methods end in Stroke, which lends the painter this pen for one shape and then puts its state
 * back. Integer forms mostly convert their coordinates and call the floating-point form, and dots
 * bypass Stroke because they are filled, not outlined. Create comes first; the setters then change
 * the plain fields and the Qt objects together. A draw call returns 0 when it has no painter or
 * its shape arguments are rejected.
 */
#include "ui/GDIPlus_PenCtrl.h"

#include "ui/GDIPlus_BrushCtrl.h"

#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>

CGDIPlus_PenCtrl::CGDIPlus_PenCtrl() = default;

CGDIPlus_PenCtrl::~CGDIPlus_PenCtrl() {
    Release();
}

// A second call simply replaces the pen and brush, so Release is not needed in between.
int CGDIPlus_PenCtrl::Create(ARGB colour, float width, int dashKind) {
    m_Colour = colour;
    m_fWidth = width;
    m_Pen = QPen(QColor::fromRgba(colour.value));
    m_Pen.setWidthF(width); // 0 draws one pixel wide
    m_DotBrush = QBrush(QColor::fromRgba(colour.value));
    m_bCreated = 1;
    // Must follow the assignment of m_Pen, since it edits the pen in place and a later assignment
    // would reset the style to solid.
    SetDashKind(dashKind);
    return 1;
}

// Colour, width and dash kind keep their last values. The draw methods do not test m_bCreated:
// outlines would then use Qt's default pen, while dots would paint nothing because a default
// QBrush has no fill style.
int CGDIPlus_PenCtrl::Release() {
    m_Pen = QPen();
    m_DotBrush = QBrush();
    m_bCreated = 0;
    return 1;
}

// A kind outside 0 to 2 is stored and reported by GetDashKind, but the pen keeps the style it had.
int CGDIPlus_PenCtrl::SetDashKind(int dashKind) {
    m_nDashKind = dashKind;
    if (dashKind == 0)
        m_Pen.setStyle(Qt::SolidLine);
    else if (dashKind == 1)
        m_Pen.setStyle(Qt::DashLine);
    else if (dashKind == 2)
        m_Pen.setStyle(Qt::DotLine);
    return 1;
}

int CGDIPlus_PenCtrl::GetDashKind(int* dashKind) {
    if (dashKind)
        *dashKind = m_nDashKind;
    return 1;
}

// The brush is recoloured with the pen so that dots match lines. Dash style and width are
// untouched.
int CGDIPlus_PenCtrl::SetColor(ARGB colour) {
    m_Colour = colour;
    m_Pen.setColor(QColor::fromRgba(colour.value));
    m_DotBrush.setColor(QColor::fromRgba(colour.value));
    return 1;
}

int CGDIPlus_PenCtrl::SetWidth(float width) {
    m_fWidth = width;
    m_Pen.setWidthF(width);
    return 1;
}

// The save and restore pair also undoes whatever the callback changes, such as the antialiasing
// hint set by DrawRoundRect.
template <class Fn> int CGDIPlus_PenCtrl::Stroke(GDIPLUS_GRAPHICS* graphics, Fn&& paint) {
    if (!graphics || !graphics->pGraphics)
        return 0;
    QPainter* painter = graphics->pGraphics;
    painter->save();
    painter->setPen(m_Pen);
    // Without this, closed shapes would be filled with whatever brush the painter already had.
    painter->setBrush(Qt::NoBrush);
    paint(painter);
    painter->restore();
    return 1;
}

int CGDIPlus_PenCtrl::DrawRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) {
    return Stroke(graphics, [&](QPainter* p) { p->drawRect(rect); });
}

int CGDIPlus_PenCtrl::DrawRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) {
    return DrawRectangle(graphics, QRectF(rect.x, rect.y, rect.width, rect.height));
}

int CGDIPlus_PenCtrl::DrawEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) {
    return Stroke(graphics, [&](QPainter* p) { p->drawEllipse(rect); });
}

int CGDIPlus_PenCtrl::DrawEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) {
    return DrawEllipse(graphics, QRectF(rect.x, rect.y, rect.width, rect.height));
}

int CGDIPlus_PenCtrl::DrawLine(GDIPLUS_GRAPHICS* graphics, float x1, float y1, float x2, float y2) {
    return Stroke(graphics, [&](QPainter* p) { p->drawLine(QPointF(x1, y1), QPointF(x2, y2)); });
}

int CGDIPlus_PenCtrl::DrawLineI(GDIPLUS_GRAPHICS* graphics, int x1, int y1, int x2, int y2) {
    return DrawLine(graphics, float(x1), float(y1), float(x2), float(y2));
}

int CGDIPlus_PenCtrl::DrawDot(GDIPLUS_GRAPHICS* graphics, float x, float y) {
    if (!graphics || !graphics->pGraphics)
        return 0;
    // The dot is centred on the point: width 1 gives diameter 2, so a dot at x = 10 spans 9 to 11.
    const double diameter = m_fWidth + 1;
    QPainter* painter = graphics->pGraphics;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_DotBrush);
    painter->drawEllipse(QRectF(x - diameter / 2, y - diameter / 2, diameter, diameter));
    painter->restore();
    return 1;
}

int CGDIPlus_PenCtrl::DrawDotI(GDIPLUS_GRAPHICS* graphics, int x, int y) {
    if (!graphics || !graphics->pGraphics)
        return 0;
    const int diameter = int(m_fWidth) + 1;
    // Both values are cut to whole pixels, so the dot can sit off centre. Width 3 gives diameter 4
    // and half 1: at x = 10 it starts at 9 and covers pixels 9 to 12.
    const int half = int(m_fWidth / 2);
    QPainter* painter = graphics->pGraphics;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_DotBrush);
    painter->drawEllipse(QRect(x - half, y - half, diameter, diameter));
    painter->restore();
    return 1;
}

int CGDIPlus_PenCtrl::DrawPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) {
    if (!points || count < 1)
        return 0;
    return Stroke(graphics, [&](QPainter* p) { p->drawPolygon(points, count); });
}

int CGDIPlus_PenCtrl::DrawPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) {
    if (!points || count < 1)
        return 0;
    // QPainter needs floating-point points here, so the POINT array is copied; the copy lives
    // until the drawing call returns.
    std::vector<QPointF> converted;
    for (int i = 0; i < count; ++i)
        converted.emplace_back(points[i].x, points[i].y);
    return DrawPolygon(graphics, converted.data(), count);
}

int CGDIPlus_PenCtrl::DrawHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) {
    QPointF points[6];
    HexagonPoints(centreX, centreY, radius, points);
    return DrawPolygon(graphics, points, 6);
}

// The ratio must not be 0, which DrawRoundRect checks first. For 200 x 100 and ratio 5 the radii
// are 20 and 10, a difference of exactly 10, so they stay elliptical. For 300 x 100 they are 30
// and 10, so both become 10. Either output pointer may be null.
void CGDIPlus_PenCtrl::RoundRectRadii(float width, float height, float ratio, float* rx, float* ry) {
    float a = width / ratio / 2;
    float b = height / ratio / 2;
    if (std::fabs(a - b) > 10) {
        const float smaller = std::min(a, b);
        a = b = smaller;
    }
    if (rx)
        *rx = a;
    if (ry)
        *ry = b;
}

int CGDIPlus_PenCtrl::DrawRoundRect(GDIPLUS_GRAPHICS* graphics, float x, float y, float width, float height,
                                    float ratio) {
    if (ratio == 0)
        return 0;
    float rx = 0;
    float ry = 0;
    RoundRectRadii(width, height, ratio, &rx, &ry);
    return Stroke(graphics, [&](QPainter* p) {
        p->setRenderHint(QPainter::Antialiasing, true);
        const float w2 = rx * 2;
        const float h2 = ry * 2;
        QPainterPath path;
        // Quarter arcs from 180, 270, 0 and 90 degrees (clockwise on screen), sides between them.
        path.arcMoveTo(QRectF(x, y, w2, h2), 180);
        // Qt counts angles anticlockwise, so a negative sweep runs clockwise on screen: from the
        // left edge of the corner's ellipse to its top.
        path.arcTo(QRectF(x, y, w2, h2), 180, -90);
        // The side ends one unit past the next arc's start; arcTo links the two points with a
        // straight line, so the outline stays connected.
        path.lineTo(x + width - rx + 1, y);
        path.arcTo(QRectF(x + width - w2, y, w2, h2), 90, -90);
        path.lineTo(x + width, y + height - ry + 1);
        path.arcTo(QRectF(x + width - w2, y + height - h2, w2, h2), 0, -90);
        path.lineTo(x + rx - 1, y + height);
        path.arcTo(QRectF(x, y + height - h2, w2, h2), 270, -90);
        // The last arc ends on the left edge, so closing the path draws the left side.
        path.closeSubpath();
        p->drawPath(path);
    });
}

int CGDIPlus_PenCtrl::DrawCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, float radius,
                                       float start, float sweep) {
    return DrawPie(graphics, QRectF(centreX - radius, centreY - radius, radius * 2, radius * 2), start,
                   sweep);
}

int CGDIPlus_PenCtrl::DrawPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) {
    // Qt takes sixteenths of a degree, anticlockwise, while the arguments are clockwise degrees. A
    // start of 90 becomes -1440, which is straight down on screen.
    return Stroke(graphics, [&](QPainter* p) { p->drawPie(rect, int(-start * 16), int(-sweep * 16)); });
}
