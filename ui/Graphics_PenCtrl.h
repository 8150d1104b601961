/*
 * Sets out the calls for drawing outlines and leaves the work to a deriving class. Colour, width
 * and dash kind are set by calls of their own, while the target graphics is passed with each
 * drawing call, so the interface ties a pen to no single surface. Results come back as int, and a
 * value that is asked for travels through a pointer.
 */
#pragma once

#include "ui/GDIPlusHelpers.h"
#include "ui/WindowsUITypes.h"

#include <QPointF>
#include <QRectF>

// An outline pen of the drawing layer (solid, dashed or dotted) with its dot brush.
class CGraphics_PenCtrl {
public:
    // Virtual, so that deleting a pen through this interface runs the deriving class's destructor.
    virtual ~CGraphics_PenCtrl() = default;

    // dashKind 0 solid, 1 dash, 2 dot.
    virtual int Create(ARGB colour, float width, int dashKind) = 0;
    virtual int Release() = 0;
    virtual int SetDashKind(int dashKind) = 0;
    virtual int GetDashKind(int* dashKind) = 0;
    virtual int SetColor(ARGB colour) = 0;
    virtual int SetWidth(float width) = 0;
    virtual int DrawRectangle(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) = 0;
    virtual int DrawRectangleI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) = 0;
    virtual int DrawEllipse(GDIPLUS_GRAPHICS* graphics, const QRectF& rect) = 0;
    virtual int DrawEllipseI(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& rect) = 0;
    virtual int DrawLine(GDIPLUS_GRAPHICS* graphics, float x1, float y1, float x2, float y2) = 0;
    virtual int DrawLineI(GDIPLUS_GRAPHICS* graphics, int x1, int y1, int x2, int y2) = 0;
    virtual int DrawDot(GDIPLUS_GRAPHICS* graphics, float x, float y) = 0;
    virtual int DrawDotI(GDIPLUS_GRAPHICS* graphics, int x, int y) = 0;
    virtual int DrawPolygon(GDIPLUS_GRAPHICS* graphics, const QPointF* points, int count) = 0;
    virtual int DrawPolygonI(GDIPLUS_GRAPHICS* graphics, const POINT* points, int count) = 0;
    // The centre may be fractional but the radius is an int: a caller's 7.9 arrives as 7.
    virtual int DrawHexagon(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, int radius) = 0;
    virtual int DrawRoundRect(GDIPLUS_GRAPHICS* graphics, float x, float y, float width, float height,
                              float ratio) = 0;
    virtual int DrawCircleSector(GDIPLUS_GRAPHICS* graphics, float centreX, float centreY, float radius,
                                 float start, float sweep) = 0;
    virtual int DrawPie(GDIPLUS_GRAPHICS* graphics, const QRectF& rect, float start, float sweep) = 0;
    // Has a body, so a deriving class need not override it; it draws nothing and answers 1.
    virtual int Reserved21() { return 1; }
    virtual int Reserved22() { return 1; }
};
