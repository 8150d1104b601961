/*
 * Fills shapes on a painter with a solid, hatched or gradient brush. A Create call sets the kind,
 * the colours and the QBrush, and may be repeated without Release. The shape methods reduce their
 * arguments to a rectangle, ellipse, polygon or pie and pass a lambda to Fill, which checks the
 * state, prepares the painter, draws and restores it. A successful fill leaves an earlier nStatus
 * as it was.
 */
#include "ui/GDIPlus_BrushCtrl.h"

#include <cmath>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

// s is half the hexagon's width, about 0.866 of the radius. Radius 10 about (0,0) gives (0,-10),
// (8.66,-5), (8.66,5) and so on, clockwise on screen.
void HexagonPoints(float centreX, float centreY, int radius, QPointF points[6]) {
    const double r = radius;
    const double s = r * std::sin(60.0 * M_PI / 180.0);
    points[0] = QPointF(centreX, centreY - r);
    points[1] = QPointF(centreX + s, centreY - r / 2);
    points[2] = QPointF(centreX + s, centreY + r / 2);
    points[3] = QPointF(centreX, centreY + r);
    points[4] = QPointF(centreX - s, centreY + r / 2);
    points[5] = QPointF(centreX - s, centreY - r / 2);
}

CGDIPlus_BrushCtrl::CGDIPlus_BrushCtrl() = default;

CGDIPlus_BrushCtrl::~CGDIPlus_BrushCtrl() {
    Release();
}

int CGDIPlus_BrushCtrl::CreateSolid(ARGB colour) {
    m_nKind = 0;
    m_Colour1 = colour;
    m_Brush = QBrush(QColor::fromRgba(colour.value));
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_BrushCtrl::CreateHatch(ARGB foreColour, ARGB backColour, int hatchStyle) {
    static const Qt::BrushStyle kStyles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    m_nKind = 1;
    // A QBrush carries only the line colour; the gap colour waits in m_Colour2 until Fill sets it
    // as the painter's background.
    m_Colour1 = foreColour;
    m_Colour2 = backColour;
    m_Brush = QBrush(QColor::fromRgba(foreColour.value),
                     hatchStyle >= 0 && hatchStyle < 6 ? kStyles[hatchStyle] : Qt::Dense4Pattern);
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_BrushCtrl::CreateLinearGradient(const WINDOWSUI_SKINRECT& rect, ARGB colour1, ARGB colour2,
                                             float angle, int) {
    // The gradient line runs through the rectangle's centre, and half is the rectangle's extent
    // along the angle, halved, so both end colours fall on its outer edges or corners. For 100 x
    // 50, half is 50 at 0 degrees and 25 at 90 degrees.
    const double radians = angle * M_PI / 180.0;
    const QPointF centre(rect.x + rect.width / 2.0, rect.y + rect.height / 2.0);
    const double half =
        (std::abs(rect.width * std::cos(radians)) + std::abs(rect.height * std::sin(radians))) / 2;
    const QPointF delta(std::cos(radians) * half, std::sin(radians) * half);
    QLinearGradient gradient(centre - delta, centre + delta);
    gradient.setColorAt(0, QColor::fromRgba(colour1.value));
    gradient.setColorAt(1, QColor::fromRgba(colour2.value));
    // Beyond the rectangle the colours start over. The gradient is fixed in painter coordinates,
    // so a shape drawn elsewhere shows another part of it.
    gradient.setSpread(QGradient::RepeatSpread);
    m_nKind = 2;
    m_Colour1 = colour1;
    m_Colour2 = colour2;
    m_Brush = QBrush(gradient);
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_BrushCtrl::Release() {
    m_Brush = QBrush();
    m_bCreated = 0;
    return 1;
}

// Works for a solid brush only; a hatch or gradient must be created anew.
int CGDIPlus_BrushCtrl::SetColor(ARGB colour) {
    if (!m_bCreated || m_nKind != 0)
        return 0;
    if (colour == m_Colour1)
        return 1;
    m_Colour1 = colour;
    m_Brush.setColor(QColor::fromRgba(colour.value));
    return 1;
}

// Shared path of the shape methods. A brush not created or a missing painter gives 0 and
// GDIPLUS_WRONGSTATE, the latter only if there is a record to hold it.
template <class Fn> int CGDIPlus_BrushCtrl::Fill(GDIPLUS_GRAPHICS* graphics, Fn&& paint) {
    if (!m_bCreated || !graphics || !graphics->pGraphics) {
        if (graphics)
            graphics->nStatus = GDIPLUS_WRONGSTATE;
        return 0;
    }
    QPainter* painter = graphics->pGraphics;
    painter->save();
    if (m_nKind == 1)
        painter->setBackground(QColor::fromRgba(m_Colour2.value));
    // Qt paints the gaps of a hatch only in opaque mode.
    painter->setBackgroundMode(m_nKind == 1 ? Qt::OpaqueMode : Qt::TransparentMode);
    // Without this the caller's pen would outline the shape.
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_Brush);
    paint(painter);
    painter->restore();
    return 1;
}

int CGDIPlus_BrushCtrl::FillRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) {
    return Fill(graphics, [&](QPainter* p) { p->drawRect(rect); });
}

int CGDIPlus_BrushCtrl::FillRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) {
    return FillRectangle(graphics, QRectF(rect.x, rect.y, rect.width, rect.height));
}

int CGDIPlus_BrushCtrl::FillEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) {
    return Fill(graphics, [&](QPainter* p) { p->drawEllipse(rect); });
}

int CGDIPlus_BrushCtrl::FillEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) {
    return FillEllipse(graphics, QRectF(rect.x, rect.y, rect.width, rect.height));
}

int CGDIPlus_BrushCtrl::FillPixel(GDIPLUS_GRAPHICS* graphics, float x, float y) {
    return FillRectangle(graphics, QRectF(x, y, 1, 1));
}

int CGDIPlus_BrushCtrl::FillPixelI(GDIPLUS_GRAPHICS* graphics, int x, int y) {
    return FillRectangle(graphics, QRectF(x, y, 1, 1));
}

// Bad arguments return before Fill and so leave nStatus alone. With the odd-even rule, areas a
// self-crossing outline covers twice stay empty.
int CGDIPlus_BrushCtrl::FillPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) {
    if (!points || count < 1)
        return 0;
    return Fill(graphics, [&](QPainter* p) { p->drawPolygon(points, count, Qt::OddEvenFill); });
}

int CGDIPlus_BrushCtrl::FillPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) {
    if (!points || count < 1)
        return 0;
    std::vector<QPointF> converted;
    for (int i = 0; i < count; ++i)
        converted.emplace_back(points[i].x, points[i].y);
    return FillPolygon(graphics, converted.data(), count);
}

int CGDIPlus_BrushCtrl::FillHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) {
    QPointF points[6];
    HexagonPoints(centreX, centreY, radius, points);
    return FillPolygon(graphics, points, 6);
}

// The pie's box is the square around the circle: radius 10 about (50,50) gives (40,40) with size
// 20 x 20.
int CGDIPlus_BrushCtrl::FillCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY,
                                         float radius, float start, float sweep) {
    return FillPie(graphics, QRectF(centreX - radius, centreY - radius, radius * 2, radius * 2), start,
                   sweep);
}

// drawPie counts sixteenths of a degree, anticlockwise from three o'clock, hence the factor and
// the sign: start 90 becomes -1440, which is six o'clock.
int CGDIPlus_BrushCtrl::FillPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) {
    // Angles turn clockwise on screen, as the system's drawing layer counts them.
    return Fill(graphics, [&](QPainter* p) { p->drawPie(rect, int(-start * 16), int(-sweep * 16)); });
}
