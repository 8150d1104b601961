/*
 * Sets the contract for filling shapes, so that drawing code can use a brush without knowing the
 * class behind it. One of the three create calls chooses the kind of brush, and the fill calls
 * then take the target graphics and the shape each time.
 */
#pragma once

#include "ui/GDIPlusHelpers.h"
#include "ui/WindowsUITypes.h"

#include <QPointF>
#include <QRectF>

// A filling brush of the drawing layer: solid, hatched or a linear gradient.
class CGraphics_BrushCtrl {
public:
    // Virtual, so deleting through a base pointer also runs the derived destructor.
    virtual ~CGraphics_BrushCtrl() = default;

    virtual int CreateSolid(ARGB colour) = 0;
    virtual int CreateHatch(ARGB foreColour, ARGB backColour, int hatchStyle) = 0;
    // The gradient gets its own rectangle here, apart from the shape given to a later fill call.
    virtual int CreateLinearGradient(const WINDOWSUI_SKINRECT& rect, ARGB colour1, ARGB colour2, float angle,
                                     int angleScalable) = 0;
    virtual int Release() = 0;
    virtual int SetColor(ARGB colour) = 0;
    virtual int FillRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) = 0;
    virtual int FillRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) = 0;
    virtual int FillEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) = 0;
    virtual int FillEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) = 0;
    virtual int FillPixel(GDIPLUS_GRAPHICS* graphics, float x, float y) = 0;
    virtual int FillPixelI(GDIPLUS_GRAPHICS* graphics, int x, int y) = 0;
    virtual int FillPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) = 0;
    virtual int FillPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) = 0;
    virtual int FillHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) = 0;
    virtual int FillCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, float radius,
                                 float start, float sweep) = 0;
    virtual int FillPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) = 0;
    // Has a body, unlike the pure methods above, so a derived class need not override it to be
    // instantiable.
    virtual int Reserved17() { return 1; }
    virtual int Reserved18() { return 1; }
};
