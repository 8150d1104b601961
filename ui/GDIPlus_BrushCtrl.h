#pragma once

#include "ui/Graphics_BrushCtrl.h"

#include <QBrush>

// The brush over QBrush: the shared black brush of the skin manager, label backgrounds.
class CGDIPlus_BrushCtrl : public CGraphics_BrushCtrl {
public:
    CGDIPlus_BrushCtrl();
    ~CGDIPlus_BrushCtrl() override;

    int CreateSolid(ARGB colour) override;
    // hatchStyle: the hatch patterns of the system (0 horizontal, 1 vertical, 2 forward diagonal,
    // 3 backward diagonal, 4 cross, 5 diagonal cross; others a dense pattern).
    int CreateHatch(ARGB foreColour, ARGB backColour, int hatchStyle) override;
    int CreateLinearGradient(const WINDOWSUI_SKINRECT& rect, ARGB colour1, ARGB colour2, float angle,
                             int angleScalable) override;
    int Release() override;
    int SetColor(ARGB colour) override;
    int FillRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) override;
    int FillRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) override;
    int FillEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) override;
    int FillEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) override;
    int FillPixel(GDIPLUS_GRAPHICS* graphics, float x, float y) override;
    int FillPixelI(GDIPLUS_GRAPHICS* graphics, int x, int y) override;
    int FillPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) override;
    int FillPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) override;
    int FillHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) override;
    int FillCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, float radius, float start,
                         float sweep) override;
    int FillPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) override;

    int IsCreated() const { return m_bCreated; }
    int GetKind() const { return m_nKind; }
    ARGB GetColor() const { return m_Colour1; }

private:
    template <class Fn> int Fill(GDIPLUS_GRAPHICS* graphics, Fn&& paint);

    int m_bCreated = 0;
    int m_nKind = 0;
    ARGB m_Colour1;
    ARGB m_Colour2;
    QBrush m_Brush;
};

// The six corners of a regular hexagon with a vertex at the top.
void HexagonPoints(float centreX, float centreY, int radius, QPointF points[6]);
