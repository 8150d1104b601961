/*
 * Keeps one colour, width and dash style and applies them to the graphics object passed with each
 * draw call, so the same pen can serve many painters. Creating or changing the pen updates a QPen
 * for outlines and a QBrush for dots; drawing leaves both unchanged. Nothing of the target is
 * stored between calls.
 */
#pragma once

#include "ui/Graphics_PenCtrl.h"

#include <QBrush>
#include <QPen>

// The pen over QPen: the shared black pen of the skin manager, picture frames, captcha noise.
class CGDIPlus_PenCtrl : public CGraphics_PenCtrl {
public:
    CGDIPlus_PenCtrl();
    ~CGDIPlus_PenCtrl() override;

    int Create(ARGB colour, float width, int dashKind) override;
    int Release() override;
    int SetDashKind(int dashKind) override;
    int GetDashKind(int* dashKind) override;
    int SetColor(ARGB colour) override;
    int SetWidth(float width) override;
    int DrawRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) override;
    int DrawRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) override;
    int DrawEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) override;
    int DrawEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) override;
    int DrawLine(GDIPLUS_GRAPHICS* graphics, float x1, float y1, float x2, float y2) override;
    int DrawLineI(GDIPLUS_GRAPHICS* graphics, int x1, int y1, int x2, int y2) override;
    int DrawDot(GDIPLUS_GRAPHICS* graphics, float x, float y) override;
    int DrawDotI(GDIPLUS_GRAPHICS* graphics, int x, int y) override;
    int DrawPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) override;
    int DrawPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) override;
    int DrawHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) override;
    int DrawRoundRect(GDIPLUS_GRAPHICS* graphics, float x, float y, float width, float height,
                      float ratio) override;
    int DrawCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, float radius, float start,
                         float sweep) override;
    int DrawPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) override;

    // The corner radii DrawRoundRect uses: width / ratio / 2 and height / ratio / 2, both the
    // smaller one when they differ by more than 10.
    static void RoundRectRadii(float width, float height, float ratio, float* rx, float* ry);

    // Reports the state only; the draw methods do not consult it.
    int IsCreated() const { return m_bCreated; }
    ARGB GetColor() const { return m_Colour; }

private:
    // The body is in the .cpp file, which works because the callers are there too. A call from
    // another source file would not link unless the template moved here.
    template <class Fn> int Stroke(GDIPLUS_GRAPHICS* graphics, Fn&& paint);

    int m_nDashKind = 0;
    // Kept beside m_Pen because the dot diameter is computed from it; both must change together.
    float m_fWidth = 1.0f;
    ARGB m_Colour;
    QPen m_Pen;
    // Fills dots, which have no outline. It must follow the colour of m_Pen.
    QBrush m_DotBrush;
    int m_bCreated = 0;
};
