// Draws the toolkit's skin atlas and writes the skin document and the program's other pictures
// (icons, tray icons, banners, menu bitmaps, action icons, guide pages) into a resource folder:
//   skingen <folder>      (the folder gets RCDATA/, PNG/, BITMAP/ and ICON/)
// The output is committed under ui/skin/res and compiled into the program.

#include "foundation/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

namespace {

// Paints interface pictures with Qt and describes one of them, the atlas, in an XML skin document.
// Each skin style is built in two halves that must agree: a drawing helper paints a piece at a
// rectangle of the shared atlas, and the Writer records the same rectangle under a style name.
// main runs both halves side by side with one painter kept open on the atlas, then converts and
// writes the document, saves the atlas, and lastly produces the standalone pictures, which have
// their own images and painters. File names are plain numbers without extensions, so a picture's
// number is its identity.
const QString kFace = QStringLiteral("WenQuanYi Zen Hei");

// A piece as position and size, in atlas pixels. The skin document stores edges instead;
// Writer::RectElement does the conversion, so code here should keep passing width and height.
struct Rect {
    int x, y, w, h;
};

// Null until main gives it a size and format. The drawing helpers do not touch it directly but
// paint through the painter that main opens on it, so nothing may be drawn before that painter
// exists.
QImage g_Atlas;

// Fills a rounded tile from top to bottom colour and outlines it. The path is inset by half a
// pixel so that the one-pixel pen runs along pixel centres: a 20 x 18 tile gives a 19 x 17 path
// whose outline stays sharp and inside the 20 x 18 cell. Antialiasing stays switched on in the
// painter afterwards.
void Gradient(QPainter& p, const QRect& r, QColor top, QColor bottom, int radius, QColor border) {
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(path, gradient);
    // Only the outline: drawPath would also fill with whatever brush an earlier piece left set.
    p.strokePath(path, QPen(border));
}

// Centres the text in the rectangle and leaves the painter with this font and pen, so later
// drawing that relies on the pen has to set its own.
void Text(QPainter& p, const QRect& r, const QString& text, QColor colour, int pixelSize, bool bold = false) {
    // If this face is not installed, Qt substitutes another one, and the lettering in the
    // generated pictures changes with it.
    QFont font(kFace);
    // Sizes in pixels keep the text the same height whatever resolution the platform reports;
    // point sizes would not.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// ---- The atlas pieces -------------------------------------------------------------------------

void DrawWindowPieces(QPainter& p) {
    // The rectangles below are repeated in main's WindowFrame elements. Moving or resizing a piece
    // here means changing it there too, or the document will point at the wrong pixels.
    const QColor caption(0x2B, 0x5C, 0x9E), captionLight(0x5A, 0x8F, 0xD6), border(0x1E, 0x40, 0x70);
    auto piece = [&](Rect r, bool captionPiece) {
        // Frame pieces that are not part of the caption get the same colour at both gradient
        // stops, which makes them flat.
        QRect q(r.x, r.y, r.w, r.h);
        QLinearGradient g(q.topLeft(), q.bottomLeft());
        g.setColorAt(0, captionPiece ? captionLight : caption);
        g.setColorAt(1, caption);
        p.fillRect(q, g);
        p.setPen(border);
        // A one-pixel outline drawn on a QRect covers one column and one row more than the
        // rectangle. Without the shrink, the piece at x 9 with width 6 would also paint column 15,
        // the gap before the next piece at 16.
        p.drawRect(q.adjusted(0, 0, -1, -1));
    };
    piece({9, 6, 6, 26}, true);   // left-up
    piece({16, 6, 20, 26}, true); // middle-up
    piece({37, 6, 6, 26}, true);  // right-up
    piece({44, 6, 6, 6}, false);  // left-down
    piece({51, 6, 20, 6}, false); // middle-down
    piece({72, 6, 6, 6}, false);  // right-down
    piece({79, 6, 6, 20}, false); // left border
    piece({86, 6, 6, 20}, false); // right border
    // Caption buttons 20 x 18: minimise, maximise (shared with restore), close; normal, active, pressed.
    const char* glyphs[] = {"_", "□", "×"};
    for (int b = 0; b < 3; ++b) {
        for (int s = 0; s < 3; ++s) {
            // Cells are 20 wide on a pitch of 21, grouped by button and then by state. The pressed
            // close button is b = 2, s = 2, so x = 100 + 8 * 21 = 268, and it ends before the
            // window icon at 300. main's capButton repeats this formula.
            QRect q(100 + (b * 3 + s) * 21, 6, 20, 18);
            const QColor top = s == 0   ? QColor(0x6E, 0x9C, 0xDB)
                               : s == 1 ? QColor(0x9C, 0xC2, 0xF2)
                                        : QColor(0x3A, 0x6A, 0xB0);
            // The close button alone turns red at the bottom when active or pressed; its normal
            // look matches the other two.
            const QColor bottom = b == 2 && s > 0 ? QColor(0xC8, 0x3A, 0x2A) : QColor(0x2B, 0x5C, 0x9E);
            Gradient(p, q, top, bottom, 3, border);
            Text(p, q, QString::fromUtf8(glyphs[b]), Qt::white, 12, true);
        }
    }
    // Window icon 16 x 16.
    Gradient(p, QRect(300, 6, 16, 16), QColor(0xFF, 0xC8, 0x3C), QColor(0xE0, 0x80, 0x10), 4,
             QColor(0x90, 0x50, 0x00));
    Text(p, QRect(300, 6, 16, 16), "B", Qt::white, 11, true);
}

// The three looks of a push button, each in its own band of brightness so that they differ all
// over: 0 normal, 1 hot (lighter), 2 pressed (darker).
QColor ButtonTop(QColor base, int state) {
    // Qt's factors are percentages of brightness: lighter(160) multiplies it by 1.6, darker(150)
    // divides it by 1.5. A state other than 1 or 2 gets the normal look.
    return state == 1 ? base.lighter(160) : state == 2 ? base.darker(150) : base.lighter(125);
}

// Gives the lower colour of the tile. For normal and hot it is darker than ButtonTop's, so the
// light seems to come from above; for pressed the top is divided by 1.5 and the bottom by only
// 1.25, which reverses the gradient and makes the tile look sunken.
QColor ButtonBottom(QColor base, int state) {
    return state == 1 ? base.lighter(130) : state == 2 ? base.darker(125) : base;
}

// Paints one state of a push button from a single base colour, with a white label when one is
// given. BarButton uses the same two colour functions, so changing them alters the button bar as
// well.
void Button(QPainter& p, Rect r, int state, QColor base, const QString& label = QString()) {
    const QColor top = ButtonTop(base, state);
    const QColor bottom = ButtonBottom(base, state);
    Gradient(p, QRect(r.x, r.y, r.w, r.h), top, bottom, 4, base.darker(160));
    if (!label.isEmpty())
        Text(p, QRect(r.x, r.y, r.w, r.h), label, Qt::white, 12, true);
}

// Paints a check box or, when round, a radio button. The box comes first and the mark goes over
// it; an unchecked box stops after the first part. Pen and brush are left changed, which is
// harmless to Gradient and Text because they bring their own colours.
void Mark(QPainter& p, Rect r, bool round, bool checked, bool active, QColor accent) {
    QRect q(r.x, r.y, r.w, r.h);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(active ? accent : QColor(0x70, 0x70, 0x70));
    p.setBrush(active ? QColor(0xEE, 0xF6, 0xFF) : Qt::white);
    if (round)
        p.drawEllipse(QRectF(q).adjusted(0.5, 0.5, -0.5, -0.5));
    else
        p.drawRect(QRectF(q).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!checked)
        return;
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    if (round) {
        // The dot is inset by 30 percent on each side: in a 13-pixel circle that is 3.9 pixels,
        // leaving a dot 5.2 pixels wide that scales with the box.
        p.drawEllipse(
            QRectF(q).adjusted(q.width() * 0.3, q.height() * 0.3, -q.width() * 0.3, -q.height() * 0.3));
    } else {
        QPen pen(accent, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The tick goes from the left edge down to its low point and up to the right corner.
        // QRect's right and bottom are the last pixel inside, so in a 13 x 13 box at the origin
        // the points are (3, 6.5), (5.2, 9) and (10, 3).
        p.drawPolyline(
            QPolygonF({QPointF(q.x() + 3, q.y() + q.height() / 2.0),
                       QPointF(q.x() + q.width() / 2.5, q.bottom() - 3), QPointF(q.right() - 2, q.y() + 3)}));
    }
}

// An unselected tab is grey whatever accent is passed, so the accent shows on the selected one
// only.
void Tab(QPainter& p, Rect r, bool selected, QColor accent) {
    Gradient(p, QRect(r.x, r.y, r.w, r.h), selected ? accent.lighter(140) : QColor(0xF2, 0xF2, 0xF2),
             selected ? accent : QColor(0xD8, 0xD8, 0xD8), 3,
             selected ? accent.darker(150) : QColor(0xA0, 0xA0, 0xA0));
}

// ---- Pictograms of the main window's button bar ------------------------------------------------

enum class Pictogram { Settings, Service, Merchant, Channel, Product, Action, Record, Chart, Suggestion };

// The pictogram in a box of 40 x 40 whose top-left corner is at (x, y), in one ink colour; the
// accent marks small details (status lights, the chart's trend).
void DrawPictogram(QPainter& p, Pictogram kind, QPointF at, QColor ink, QColor accent) {
    // The translation, pen, brush and hints set here are undone by the restore at the end. Every
    // case leaves the switch with break so that this restore is reached; an early return would
    // shift whatever is drawn next.
    p.save();
    p.translate(at);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (kind) {
    case Pictogram::Settings: {
        // A gear of eight teeth with a hole.
        QPainterPath gear;
        const int teeth = 8;
        QPolygonF outline;
        for (int i = 0; i < teeth * 4; ++i) {
            // Each tooth takes four of the 32 points, two on the outer radius and two on the
            // inner. The half-step offset puts points 0 and 1 at -5.6 and +5.6 degrees, so the
            // first tooth is centred on the horizontal axis.
            const double angle = (i - 0.5) * M_PI * 2 / (teeth * 4);
            const double radius = (i % 4 == 0 || i % 4 == 1) ? 19.0 : 14.5;
            outline << QPointF(20 + radius * std::cos(angle), 20 + radius * std::sin(angle));
        }
        gear.addPolygon(outline);
        gear.closeSubpath();
        gear.addEllipse(QPointF(20, 20), 6.5, 6.5);
        // Under the odd-even rule the circle inside the outline counts as outside, which turns it
        // into a real hole showing the tile instead of a painted disc.
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        break;
    }
    case Pictogram::Service: {
        // Two server units on a stand, each with its status lights.
        for (int u = 0; u < 2; ++u) {
            QPainterPath unit;
            unit.addRoundedRect(QRectF(4, 3 + u * 15, 32, 12), 3, 3);
            // The brush is set again for each unit because the previous pass ended with the darker
            // ink of the slot.
            p.setBrush(ink);
            p.drawPath(unit);
            p.setBrush(accent);
            p.drawEllipse(QPointF(10, 9 + u * 15), 2.2, 2.2);
            p.setBrush(ink.darker(130));
            p.drawRect(QRectF(17, 8 + u * 15, 14, 2));
        }
        p.setBrush(ink);
        p.drawRect(QRectF(18, 31, 4, 4));
        p.drawRoundedRect(QRectF(8, 35, 24, 3), 1.5, 1.5);
        break;
    }
    case Pictogram::Merchant: {
        // A shop front: a scalloped awning over a counter with a door.
        QPainterPath awning;
        awning.addRect(QRectF(3, 5, 34, 8));
        for (int i = 0; i < 5; ++i)
            awning.addEllipse(QPointF(6.4 + i * 6.8, 13), 3.4, 3.4);
        // The circles' upper halves overlap the awning's rectangle. The winding rule keeps the
        // overlap filled, where odd-even would cut it out. Five circles of radius 3.4 on a pitch
        // of 6.8 run from 3 to 37, exactly the rectangle's width.
        awning.setFillRule(Qt::WindingFill);
        p.drawPath(awning);
        QPainterPath body;
        body.addRect(QRectF(6, 18, 28, 18));
        body.addRect(QRectF(10, 22, 9, 14)); // the door
        body.addRect(QRectF(22, 22, 8, 7));  // the window
        // The opposite rule from the awning: here the door and the window lie inside the wall and
        // are meant to become openings.
        body.setFillRule(Qt::OddEvenFill);
        p.drawPath(body);
        p.drawRect(QRectF(2, 36, 36, 2.5));
        break;
    }
    case Pictogram::Channel: {
        // A bank card with its stripe and chip.
        QPainterPath card;
        card.addRoundedRect(QRectF(2, 8, 36, 25), 3.5, 3.5);
        card.addRect(QRectF(2, 13, 36, 5));
        card.addRoundedRect(QRectF(7, 22, 8, 6), 1.5, 1.5);
        // Stripe and chip are cut out of the card. The accent rectangle drawn next is one unit
        // smaller on each side than the chip's hole, so a thin ring of the background remains
        // around it.
        card.setFillRule(Qt::OddEvenFill);
        p.drawPath(card);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(8, 23, 6, 4), 1, 1);
        p.setBrush(ink.darker(125));
        p.drawRect(QRectF(20, 26, 13, 2));
        break;
    }
    case Pictogram::Product: {
        // A box seen from above: lid, left and right faces in three shades.
        const QPointF top(20, 3), left(4, 11), right(36, 11), centre(20, 19), bottomLeft(4, 30),
            bottomRight(36, 30), bottom(20, 38);
        // The shades are derived from the ink, so the white pictogram gets grey faces, while the
        // black ink used for the shadow stays black because darkening cannot change it.
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({top, right, centre, left}));
        p.setBrush(ink.darker(112));
        p.drawPolygon(QPolygonF({left, centre, bottom, bottomLeft}));
        p.setBrush(ink.darker(128));
        p.drawPolygon(QPolygonF({centre, right, bottomRight, bottom}));
        p.setBrush(accent);
        // The strip's corners lie on two opposite edges of the lid: (12, 7) is the middle of the
        // edge from left to top, (28, 15) the middle of the edge from centre to right. It
        // therefore follows the lid's perspective; moving a lid corner means recomputing these.
        p.drawPolygon(QPolygonF({QPointF(12, 7), QPointF(16, 5), QPointF(32, 13), QPointF(28, 15)}));
        break;
    }
    case Pictogram::Action: {
        // A bell with its clapper and a spark: what happens when a trade arrives.
        QPainterPath bell;
        bell.moveTo(8, 30);
        // The second curve mirrors the first about x = 20: control points 12 and 10 become 28 and
        // 30. Change them in pairs to keep the bell symmetrical.
        bell.cubicTo(12, 26, 10, 10, 20, 8);
        bell.cubicTo(30, 10, 28, 26, 32, 30);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawRoundedRect(QRectF(5, 29, 30, 4), 2, 2);
        p.drawEllipse(QPointF(20, 36), 3.5, 3.5);
        p.drawEllipse(QPointF(20, 6.5), 2.5, 2.5);
        p.setBrush(accent);
        p.drawPolygon(QPolygonF({QPointF(33, 2), QPointF(28, 11), QPointF(32, 11), QPointF(29, 18),
                                 QPointF(37, 8), QPointF(33, 8), QPointF(36, 2)}));
        break;
    }
    case Pictogram::Record: {
        // A sheet with a folded corner and lines of records.
        QPainterPath sheet;
        sheet.moveTo(7, 2);
        sheet.lineTo(26, 2);
        sheet.lineTo(34, 10);
        sheet.lineTo(34, 38);
        sheet.lineTo(7, 38);
        sheet.closeSubpath();
        for (int i = 0; i < 4; ++i)
            sheet.addRect(QRectF(12, 15 + i * 5.5, i == 3 ? 11 : 17, 2.4));
        // The record lines are holes in the sheet, not painted strokes, so whatever lies behind
        // the pictogram shows through them. The last one is shorter, like the end of a paragraph.
        sheet.setFillRule(Qt::OddEvenFill);
        p.drawPath(sheet);
        p.setBrush(ink.darker(130));
        p.drawPolygon(QPolygonF({QPointF(26, 2), QPointF(26, 10), QPointF(34, 10)}));
        break;
    }
    case Pictogram::Chart: {
        // Axes, three rising bars and the trend over them.
        p.drawRect(QRectF(3, 3, 2.5, 34));
        p.drawRect(QRectF(3, 35, 35, 2.5));
        // The bars stand on y = 34, so top plus height must give 34: 24 + 10, 17 + 17 and 10 + 24.
        // That leaves one unit free above the axis at 35.
        p.drawRect(QRectF(10, 24, 6, 10));
        p.drawRect(QRectF(19, 17, 6, 17));
        p.drawRect(QRectF(28, 10, 6, 24));
        QPen trend(accent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(trend);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(9, 18), QPointF(18, 12), QPointF(24, 13), QPointF(36, 3)}));
        break;
    }
    case Pictogram::Suggestion: {
        // A speech bubble with three dots.
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 4, 36, 26), 8, 8);
        bubble.moveTo(10, 28);
        bubble.lineTo(8, 38);
        bubble.lineTo(20, 29);
        bubble.closeSubpath();
        bubble.setFillRule(Qt::WindingFill);
        p.drawPath(bubble.simplified());
        p.setBrush(accent);
        // The dots sit at x 11, 20 and 29, symmetrical about the middle of the box.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(11 + i * 9, 17), 2.8, 2.8);
        break;
    }
    }
    p.restore();
}

// One picture of a button-bar tile: 0 normal, 1 hot, 2 pressed (the pictogram sinks a pixel).
void BarButton(QPainter& p, Rect r, int state, Pictogram kind) {
    const QColor base(0x3C, 0x6E, 0xB4);
    Gradient(p, QRect(r.x, r.y, r.w, r.h), ButtonTop(base, state), ButtonBottom(base, state), 8,
             base.darker(170));
    // A soft shine over the upper half of the tile.
    p.save();
    // The highlight keeps two pixels away from the border and ends at mid-height: for a 64-pixel
    // tile it covers rows 2 to 32. It is drawn before the pictogram so that it does not veil it.
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shine;
    shine.addRoundedRect(QRectF(r.x + 2, r.y + 2, r.w - 4, r.h / 2.0 - 2), 6, 6);
    // The pressed tile gets a weaker shine, which supports its reversed gradient.
    p.fillPath(shine, QColor(255, 255, 255, state == 2 ? 18 : 40));
    p.restore();
    const double sink = state == 2 ? 1.0 : 0.0;
    // Centres the 40 x 40 pictogram: in a 64-pixel tile it starts 12 pixels in, or 13 in both
    // directions when pressed.
    const QPointF at(r.x + (r.w - 40) / 2.0 + sink, r.y + (r.h - 40) / 2.0 + sink);
    // The same pictogram is first drawn slightly lower and to the right in translucent black,
    // giving a drop shadow. It has to come before the white one, which would otherwise be covered.
    DrawPictogram(p, kind, at + QPointF(1, 1.5), QColor(0, 0, 0, 70), QColor(0, 0, 0, 70));
    DrawPictogram(p, kind, at, Qt::white, QColor(0xFF, 0xC8, 0x3C));
}

// ---- The skin document --------------------------------------------------------------------------

struct Writer {
    // The whole document as wide text, in the order of the calls. Nothing checks nesting, so each
    // opening Line needs its matching closing one.
    std::wstring text;
    // Appends one line with four spaces per indent level and a CR LF ending. Text goes in as
    // given, without XML escaping, so names and notes must not contain markup characters.
    void Line(int indent, const std::wstring& line) {
        text += std::wstring(size_t(indent) * 4, L' ') + line + L"\r\n";
    }
    // Right and Bottom are written as the first pixel beyond the piece. The rectangle {9, 6, 6,
    // 26} becomes Left 9, Top 6, Right 15, Bottom 32, so Right minus Left is the width.
    void RectElement(int indent, const std::wstring& name, Rect r, const std::wstring& note) {
        Line(indent, L"<" + name + L" Left=\"" + std::to_wstring(r.x) + L"\" Top=\"" + std::to_wstring(r.y) +
                         L"\" Right=\"" + std::to_wstring(r.x + r.w) + L"\" Bottom=\"" +
                         std::to_wstring(r.y + r.h) + L"\">" + note + L"</" + name + L">");
    }
};

// Four zeros mark a rectangle without a picture; ButtonStyle writes it for each disabled state,
// and the image style for its source.
const Rect kEmpty{0, 0, 0, 0};

// Writes one button style. States may share a picture by passing the same rectangle twice, as the
// arrow buttons do for normal and pressed. There is no parameter for a disabled picture.
void ButtonStyle(Writer& w, const std::wstring& name, Rect normal, Rect active, Rect pressed) {
    w.Line(2, L"<Button StyleName=\"" + name + L"\">");
    w.RectElement(3, L"NormalSkinRect", normal, L"正常状态");
    w.RectElement(3, L"ActiveSkinRect", active, L"激活状态");
    w.RectElement(3, L"PressdSkinRect", pressed, L"按下状态");
    w.RectElement(3, L"DisablSkinRect", kEmpty, L"禁用状态");
    w.Line(2, L"</Button>");
}

// Writes a style with four states. names and rects are matched by index alone, so the caller has
// to order its rectangles like the name table it passes. The notes are neutral numbers because the
// two tables give position two a different meaning.
void FourStyle(Writer& w, const std::wstring& kind, const std::wstring& name, const wchar_t* const names[4],
               const Rect rects[4]) {
    static const wchar_t* const notes[4] = {L"状态一", L"状态二", L"状态三", L"状态四"};
    w.Line(2, L"<" + kind + L" StyleName=\"" + name + L"\">");
    for (int i = 0; i < 4; ++i)
        w.RectElement(3, names[i], rects[i], notes[i]);
    w.Line(2, L"</" + kind + L">");
}

// Order: plain unchecked, plain checked, active unchecked, active checked. The checked state
// alternates, so a style without active pictures passes off, on, off, on. The option table below
// is ordered differently, and swapping the two would compile without complaint.
const wchar_t* const kCheckNames[4] = {L"NoCheckSkinRect", L"CheckSkinRect", L"ActiveNoCheckSkinRect",
                                       L"ActiveCheckSkinRect"};
// Here the active state alternates and selection comes in halves: a style without active pictures
// passes off, off, on, on.
const wchar_t* const kOptionNames[4] = {L"NoSelectSkinRect", L"ActiveNoSelectSkinRect", L"SelectSkinRect",
                                        L"ActiveSelectSkinRect"};

// ---- Output ------------------------------------------------------------------------------------

bool Save(const QImage& image, const QString& path) {
    // The result of mkpath is not tested here; if the folder could not be made, the save below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The format is named explicitly because the paths carry no extension from which Qt could
    // derive it.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Makes a banner: an opaque vertical gradient with a bold centred title. An empty title gives the
// plain gradient.
QImage Picture(int w, int h, QColor top, QColor bottom, const QString& title, int textSize,
               QColor textColour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    Text(p, image.rect(), title, textColour, textSize, true);
    return image;
}

// Makes a square icon whose proportions follow its size, in whole numbers: 16 pixels give a corner
// radius of 3 and a glyph of 9, 48 pixels give 9 and 28. The tile keeps a transparent margin of
// one pixel around it.
QImage IconPicture(int size, QColor colour, const QString& glyph) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Gradient(p, QRect(1, 1, size - 2, size - 2), colour.lighter(140), colour, size / 5, colour.darker(160));
    Text(p, image.rect(), glyph, Qt::white, size * 3 / 5, true);
    return image;
}

// ---- The "why us" picture and the guide cards ---------------------------------------------------

// The picture under the "why us" window's slogan (its upper part stays light for the slogan's
// orange lines): a pay terminal showing a code, between a shield and a coin.
QImage WhyUsPicture() {
    QImage image(320, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0xFF, 0xFB, 0xF2));
    sky.setColorAt(0.45, QColor(0xFF, 0xF1, 0xDA));
    sky.setColorAt(1, QColor(0xFF, 0xE2, 0xB8));
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, 319, 199), 14, 14);
    p.fillPath(frame, sky);
    // Soft rays behind the terminal.
    for (int i = 0; i < 9; ++i) {
        QPainterPath ray;
        // Nine thin wedges fan out from the middle of the bottom edge, from 0.05 pi to 0.95 pi.
        // Adding pi to the angle turns them upwards, as y grows downwards. Their length of 260
        // exceeds the 256 pixels to a top corner, so they run off the picture instead of ending
        // inside it.
        const double a = M_PI * (0.05 + i * 0.1125), b = a + 0.05;
        ray.moveTo(160, 200);
        ray.lineTo(160 + 260 * std::cos(M_PI + a), 200 + 260 * std::sin(M_PI + a));
        ray.lineTo(160 + 260 * std::cos(M_PI + b), 200 + 260 * std::sin(M_PI + b));
        ray.closeSubpath();
        p.fillPath(ray, QColor(0xFF, 0xFF, 0xFF, 70));
    }
    // The outline follows the rays so that they do not wash over it.
    p.strokePath(frame, QPen(QColor(0xF0, 0xB0, 0x60), 1));
    // The terminal: a rounded body with its screen showing a code of squares.
    QPainterPath body;
    body.addRoundedRect(QRectF(128, 96, 64, 96), 10, 10);
    p.fillPath(body.translated(2, 3), QColor(0, 0, 0, 40));
    QLinearGradient metal(128, 96, 192, 192);
    metal.setColorAt(0, QColor(0x3C, 0x6E, 0xB4));
    metal.setColorAt(1, QColor(0x1B, 0x4F, 0x9A));
    p.fillPath(body, metal);
    p.fillRect(QRectF(136, 106, 48, 48), Qt::white);
    // Seven rows of seven cells, where 1 is a dark square. Each row needs seven characters because
    // the loops index them directly. At 6 pixels a cell the pattern is 42 wide, centred with a
    // margin of 3 in the 48-pixel screen.
    const char* const code[7] = {"1110111", "1010101", "1110111", "0001000", "1101011", "0110110", "1011101"};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (code[y][x] == '1')
                p.fillRect(QRectF(139 + x * 6, 109 + y * 6, 6, 6), QColor(0x1B, 0x2F, 0x4A));
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRectF(140 + i * 14, 164, 10, 6), QColor(0xFF, 0xFF, 0xFF, 150));
    p.fillRect(QRectF(140, 176, 38, 6), QColor(0xFF, 0xC8, 0x3C));
    // A shield with a tick on the left: the money and the data are safe.
    QPainterPath shield;
    shield.moveTo(70, 112);
    shield.cubicTo(82, 118, 94, 116, 100, 110);
    shield.cubicTo(100, 140, 96, 160, 85, 172);
    shield.cubicTo(74, 160, 70, 140, 70, 112);
    // The outline is shifted left as a whole. The gradient and the tick below use coordinates
    // after this shift, so changing the offset means moving them too.
    shield.translate(-14, 0);
    p.fillPath(shield.translated(2, 3), QColor(0, 0, 0, 40));
    QLinearGradient green(56, 110, 86, 172);
    green.setColorAt(0, QColor(0x3C, 0xC0, 0x78));
    green.setColorAt(1, QColor(0x15, 0x8A, 0x4C));
    p.fillPath(shield, green);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(62, 138), QPointF(69, 146), QPointF(80, 130)}));
    // A coin with a lightning bolt on the right: the money arrives at once.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QPointF(248, 144), 24, 24);
    // The gradient's centre lies up and left of the coin's centre at (246, 141), which places the
    // highlight there. The shadow drawn before it is offset the other way.
    QRadialGradient gold(QPointF(240, 134), 30);
    gold.setColorAt(0, QColor(0xFF, 0xE0, 0x70));
    gold.setColorAt(1, QColor(0xF0, 0x90, 0x10));
    p.setBrush(gold);
    p.drawEllipse(QPointF(246, 141), 24, 24);
    p.setPen(QPen(QColor(0xC0, 0x70, 0x00), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(246, 141), 19, 19);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(249, 126), QPointF(238, 144), QPointF(245, 144), QPointF(242, 157),
                             QPointF(255, 137), QPointF(248, 137), QPointF(252, 126)}));
    return image;
}

// What the merchant does in each step of the two qualification guides, in a few words.
const char* const kAlipaySteps[22] = {
    "准备开始",       "注册支付宝账户", "登录支付宝网站", "选择企业账户",   "填写企业信息", "企业实名认证",
    "对公账户转账",   "等待认证完成",   "登录开放平台",   "选择自研开发者", "进入开发中心", "支付接入",
    "创建支付应用",   "记录应用APPID",  "添加接入功能",   "设置应用公钥",   "填入商户公钥", "公钥只填正文",
    "下载支付宝公钥", "提交审核",       "签约支付功能",   "全部完成"};
// The position in the table is the step number and also decides the file name, so inserting a step
// renumbers the pictures after it. The stated size must grow with the list: too many strings fail
// to compile, while too few would leave null entries at the end.
const char* const kWeChatSteps[21] = {
    "准备开始",     "注册微信账户", "打开公众平台", "选择服务号",  "服务号可以收款", "企业认证",
    "完成微信认证", "找到微信支付", "开通商户号",   "查看申请单",  "商户号已开通",   "记录公众号APPID",
    "登录商户平台", "安装操作证书", "记录商户号",   "下载API证书", "设置API秘钥",    "APPID授权",
    "确认绑定",     "开通支付产品", "保存四项资料"};

// The colour a share (0..1) of the way from one colour to white.
QColor Paler(QColor colour, double share) {
    // Moves each channel the given share of its distance to 255 and drops the fraction: red 22 at
    // 0.8 becomes 22 + 233 * 0.8 = 208. The result is opaque, because the alpha of the source is
    // not carried over.
    return QColor(int(colour.red() + (255 - colour.red()) * share),
                  int(colour.green() + (255 - colour.green()) * share),
                  int(colour.blue() + (255 - colour.blue()) * share));
}

// One step of a guide as a card: the provider and the step count in the card's head, the step's
// number in a disc, its action in large type, and a row of marks for the steps done and to come.
QImage GuidePicture(const QString& provider, QColor accent, int step, int count, const QString& action) {
    // The card is centred in this size by its own numbers: 35 + 500 + 35 is 570 and 28 + 344 + 28
    // is 400. Changing one requires changing the other.
    const int w = 570, h = 400;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, Paler(accent, 0.92));
    back.setColorAt(1, Paler(accent, 0.78));
    p.fillRect(image.rect(), back);
    // The card with its shadow.
    const QRectF card(35, 28, 500, 344);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 16, 16);
    p.fillPath(cardPath.translated(3, 5), QColor(0, 0, 0, 45));
    p.fillPath(cardPath, Qt::white);
    // Its head in the provider's colour.
    QPainterPath head;
    head.addRoundedRect(QRectF(card.x(), card.y(), card.width(), 64), 16, 16);
    // A rounded rectangle alone would round the head's lower corners too. This rectangle covers
    // its last 24 pixels, more than the radius of 16, so that the head meets the white card in a
    // straight edge.
    head.addRect(QRectF(card.x(), card.y() + 40, card.width(), 24));
    head.setFillRule(Qt::WindingFill);
    QLinearGradient headColour(0, card.y(), 0, card.y() + 64);
    headColour.setColorAt(0, accent.lighter(115));
    headColour.setColorAt(1, accent.darker(110));
    p.fillPath(head.simplified(), headColour);
    QFont font(kFace);
    font.setBold(true);
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(card.x() + 24, card.y(), 300, 64), Qt::AlignLeft | Qt::AlignVCenter,
               provider + QString::fromUtf8(" 资质申请"));
    font.setPixelSize(18);
    font.setBold(false);
    // The painter holds its own copy of the font, so each change to the local font takes effect
    // only once it is set again.
    p.setFont(font);
    p.drawText(QRectF(card.right() - 224, card.y(), 200, 64), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8("第 %1 / %2 步").arg(step + 1).arg(count));
    // The step's number in a disc.
    const QPointF disc(card.x() + 92, card.y() + 170);
    p.setPen(Qt::NoPen);
    p.setBrush(Paler(accent, 0.8));
    p.drawEllipse(disc, 58, 58);
    p.setBrush(accent);
    p.drawEllipse(disc, 46, 46);
    font.setBold(true);
    // Steps are counted from zero and shown from one; numbers of two digits get a smaller size to
    // fit into the disc.
    font.setPixelSize(step + 1 < 10 ? 50 : 42);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(disc.x() - 46, disc.y() - 46, 92, 92), Qt::AlignCenter, QString::number(step + 1));
    // The action in large type, broken over two lines when it is long.
    font.setPixelSize(action.size() > 7 ? 34 : 40);
    p.setFont(font);
    p.setPen(QColor(0x22, 0x2B, 0x36));
    // The text has 310 pixels of width. Seven full-width characters at 40 pixels take about 280
    // and fit on one line; longer actions use the smaller size, and word wrap handles what is
    // still too wide.
    p.drawText(QRectF(card.x() + 170, card.y() + 90, card.width() - 190, 160),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, action);
    // The steps done and to come.
    const double spacing = (card.width() - 80) / std::max(1, count - 1);
    // The marks share 420 pixels: 22 steps are 20 apart, 21 steps are 21 apart. The divisor is
    // kept at 1 or more, so a guide with a single step does not divide by zero.
    for (int i = 0; i < count; ++i) {
        const QPointF at(card.x() + 40 + i * spacing, card.bottom() - 48);
        // The line to the next mark is drawn before this mark's disc, and the next disc comes
        // later still, so both ends are covered. There is no line after the last mark.
        if (i < count - 1) {
            p.setPen(QPen(i < step ? accent : QColor(0xD8, 0xDC, 0xE2), 3));
            p.drawLine(at, at + QPointF(spacing, 0));
        }
        p.setPen(Qt::NoPen);
        // Steps done and the current one are coloured, and the current one is also larger. Its
        // line onwards stays grey, because that way has yet to be gone.
        p.setBrush(i <= step ? accent : QColor(0xD8, 0xDC, 0xE2));
        p.drawEllipse(at, i == step ? 8.0 : 5.0, i == step ? 8.0 : 5.0);
    }
    // Painting ends before the pixels are converted. Dropping the alpha loses nothing, as the
    // background filled the whole image with opaque colours.
    p.end();
    // The page is opaque: no alpha channel to store.
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

// Returns 0 when everything was written, 1 when the text could not be converted or a file could
// not be written, and 2 for wrong usage.
int main(int argc, char** argv) {
    // Must come before the application object, whose constructor picks the platform plugin. The
    // offscreen plugin lets the program run without a display, while the application object is
    // still needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Tested after the application object is built, since Qt takes its own options out of argc and
    // argv there.
    if (argc != 2) {
        std::fprintf(stderr, "usage: skingen <resource folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Collects failures instead of stopping at the first. The later calls put Save before the &&
    // so that each picture is still attempted when an earlier one failed.
    bool ok = true;

    // All atlas coordinates below have to stay within 1024 x 1024; whatever is painted beyond is
    // clipped without an error.
    g_Atlas = QImage(1024, 1024, QImage::Format_ARGB32);
    g_Atlas.fill(Qt::transparent);
    QPainter p(&g_Atlas);
    Writer w;
    // The declared encoding has to suit the bytes written at the end, when the wide text is
    // converted for code page 936.
    w.text = L"<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n";
    w.Line(0, L"<!-- 控制台皮肤: 样式名称, 字体, 图集中的矩形 -->");
    w.Line(0, L"<SkinInfo>");
    w.Line(1, L"<SkinDesc>");
    w.Line(2, L"<SkinName>VistaSkin</SkinName>");
    w.Line(2, L"<SkinEdition>1.0.0.0</SkinEdition>");
    w.Line(2, L"<SkinAuthor>ZYK</SkinAuthor>");
    w.Line(2, L"<SkinImageFrom>Resource</SkinImageFrom>");
    // This number is the name under which the atlas is saved further down, RCDATA/131; the two
    // have to change together.
    w.Line(2, L"<SkinImageFile>131</SkinImageFile>");
    w.Line(2, L"<!--<SkinImageFrom>File</SkinImageFrom>-->");
    w.Line(2, L"<!--<SkinImageFile>image\\VistaSkin.PNG</SkinImageFile>-->");
    w.Line(1, L"</SkinDesc>");
    w.Line(1, L"<SkinFont>");
    w.Line(2, L"<FontType StyleName=\"default\" FontFamily=\"宋体\" FontSize=\"12\" Bold=\"0\" Italic=\"0\" "
              L"Underline=\"0\" StrikeOut=\"0\"/>");
    w.Line(2, L"<FontType StyleName=\"宋体16\" FontFamily=\"宋体\" FontSize=\"16\" Bold=\"0\" Italic=\"0\" "
              L"Underline=\"0\" StrikeOut=\"0\"/>");
    w.Line(2,
           L"<FontType StyleName=\"宋体24B\" FontFamily=\"宋体24B\" FontSize=\"16\" Bold=\"1\" Italic=\"0\" "
           L"Underline=\"0\" StrikeOut=\"0\"/>");
    w.Line(1, L"</SkinFont>");
    w.Line(1, L"<SkinCtrl>");

    // MainWindow.
    DrawWindowPieces(p);
    // Repeats the cell formula of DrawWindowPieces for the document: the active close button, b =
    // 2 and s = 1, lies at 100 + 7 * 21 = 247.
    auto capButton = [](int b, int s) { return Rect{100 + (b * 3 + s) * 21, 6, 20, 18}; };
    w.Line(2, L"<Window StyleName=\"MainWindow\">");
    w.Line(3, L"<WindowFrame>");
    w.RectElement(4, L"LeftUpCornerSkinRect", {9, 6, 6, 26}, L"左上角");
    w.RectElement(4, L"MiddleUpCornerSkinRect", {16, 6, 20, 26}, L"上边");
    w.RectElement(4, L"RightUpCornerSkinRect", {37, 6, 6, 26}, L"右上角");
    w.RectElement(4, L"LeftDownCornerSkinRect", {44, 6, 6, 6}, L"左下角");
    w.RectElement(4, L"MiddleDownCornerSkinRect", {51, 6, 20, 6}, L"下边");
    w.RectElement(4, L"RightDownCornerSkinRect", {72, 6, 6, 6}, L"右下角");
    w.RectElement(4, L"LeftBorderSkinRect", {79, 6, 6, 20}, L"左边");
    w.RectElement(4, L"RightBorderSkinRect", {86, 6, 6, 20}, L"右边");
    w.Line(3, L"</WindowFrame>");
    const wchar_t* const buttons[4] = {L"MaxButton", L"MinButton", L"CloseButton", L"ResetButton"};
    // Maps the document's order of buttons to the atlas's order of minimise, maximise, close.
    // Index 1 occurs twice because MaxButton and ResetButton share their pictures.
    const int pieceOf[4] = {1, 0, 2, 1};
    for (int i = 0; i < 4; ++i) {
        w.Line(3, std::wstring(L"<") + buttons[i] + L">");
        w.RectElement(4, L"NormalSkinRect", capButton(pieceOf[i], 0), L"正常状态");
        w.RectElement(4, L"ActiveSkinRect", capButton(pieceOf[i], 1), L"激活状态");
        w.RectElement(4, L"PressdSkinRect", capButton(pieceOf[i], 2), L"按下状态");
        w.RectElement(4, L"DisablSkinRect", kEmpty, L"禁用状态");
        w.Line(3, std::wstring(L"</") + buttons[i] + L">");
    }
    w.Line(3, L"<ICOImage>");
    w.RectElement(4, L"ICOImageSkinRect", {300, 6, 16, 16}, L"窗口图标");
    w.Line(3, L"</ICOImage>");
    w.Line(2, L"</Window>");

    const QColor blue(0x2F, 0x7B, 0xD8), grey(0x8A, 0x8F, 0x99), green(0x1A, 0xA2, 0x60);
    // PageOptionButton: unselected shares one picture, selected another.
    Tab(p, {0, 50, 100, 30}, false, blue);
    Tab(p, {101, 50, 100, 30}, true, blue);
    {
        const Rect r[4] = {{0, 50, 100, 30}, {0, 50, 100, 30}, {101, 50, 100, 30}, {101, 50, 100, 30}};
        FourStyle(w, L"OptionButton", L"PageOptionButton", kOptionNames, r);
    }
    // ButtonStyle1.
    for (int s = 0; s < 3; ++s)
        Button(p, {210 + s * 81, 50, 80, 28}, s, grey);
    // These are the positions computed in the loop above, 210 + s * 81, written out. A change to
    // the pitch has to be made in both places.
    ButtonStyle(w, L"ButtonStyle1", {210, 50, 80, 28}, {291, 50, 80, 28}, {372, 50, 80, 28});
    // VistaCheckBox and VistaOptionButton: four pictures each, 13 x 13.
    {
        // The check marks are painted in the order of kCheckNames and the round ones further down
        // in the order of kOptionNames, so each rectangle list simply runs from left to right.
        Mark(p, {460, 50, 13, 13}, false, false, false, blue);
        Mark(p, {474, 50, 13, 13}, false, true, false, blue);
        Mark(p, {488, 50, 13, 13}, false, false, true, blue);
        Mark(p, {502, 50, 13, 13}, false, true, true, blue);
        const Rect r[4] = {{460, 50, 13, 13}, {474, 50, 13, 13}, {488, 50, 13, 13}, {502, 50, 13, 13}};
        FourStyle(w, L"CheckBox", L"VistaCheckBox", kCheckNames, r);
        Mark(p, {520, 50, 13, 13}, true, false, false, blue);
        Mark(p, {534, 50, 13, 13}, true, false, true, blue);
        Mark(p, {548, 50, 13, 13}, true, true, false, blue);
        Mark(p, {562, 50, 13, 13}, true, true, true, blue);
        const Rect o[4] = {{520, 50, 13, 13}, {534, 50, 13, 13}, {548, 50, 13, 13}, {562, 50, 13, 13}};
        FourStyle(w, L"OptionButton", L"VistaOptionButton", kOptionNames, o);
    }
    // The styles that carry no pictures.
    for (const wchar_t* entry :
         {L"Calendar|VistaCalendar", L"Label|VistaLabel", L"GroupBox|VistaGroupBox",
          L"TextEdit|VistaTextEdit", L"TextArea|VistaTextArea", L"ListBox|VistaListBox",
          L"ImageList|VistaImageList", L"ListView|VistaListView", L"TreeView|VistaTreeView"}) {
        // Each entry is split at its bar into element kind and style name. An entry without a bar
        // would give the whole text for both parts, since npos + 1 wraps to 0.
        const std::wstring pair(entry);
        const std::wstring kind = pair.substr(0, pair.find(L'|'));
        const std::wstring name = pair.substr(pair.find(L'|') + 1);
        if (kind == L"TextArea")
            w.Line(2, L"<" + kind + L" StyleName=\"" + name + L"\" ScrollStyleName=\"VistaScroll\"/>");
        else
            w.Line(2, L"<" + kind + L" StyleName=\"" + name + L"\"/>");
    }
    w.Line(2, L"<Image StyleName=\"VistaImage\">");
    w.RectElement(3, L"SourceRect", kEmpty, L"图片区域");
    w.Line(2, L"</Image>");
    // BlueButton: normal, active, pressed, 67 x 33.
    for (int s = 0; s < 3; ++s)
        Button(p, {689 + s * 68, 213, 67, 33}, s, blue);
    // Matches the loop's 689 + s * 68, which gives 689, 757 and 825.
    ButtonStyle(w, L"BlueButton", {689, 213, 67, 33}, {757, 213, 67, 33}, {825, 213, 67, 33});
    // BlueResetButton, BlueBeforButton, BlueAfterButton: normal and pressed share one picture.
    const wchar_t* const arrows[3] = {L"BlueResetButton", L"BlueBeforButton", L"BlueAfterButton"};
    const char* const arrowGlyphs[3] = {"↺", "◀", "▶"};
    for (int i = 0; i < 3; ++i) {
        // Each arrow takes 136 pixels: two pictures of 67, each followed by a free column. The
        // third arrow has its normal picture at 272 and its active one at 340.
        const Rect normal{i * 136, 250, 67, 33};
        const Rect active{i * 136 + 68, 250, 67, 33};
        Button(p, normal, 0, blue, QString::fromUtf8(arrowGlyphs[i]));
        Button(p, active, 1, blue, QString::fromUtf8(arrowGlyphs[i]));
        ButtonStyle(w, arrows[i], normal, active, normal);
    }
    // BlueProgress.
    Gradient(p, QRect(0, 290, 200, 12), QColor(0xF0, 0xF0, 0xF0), QColor(0xD0, 0xD0, 0xD0), 2,
             QColor(0xA0, 0xA0, 0xA0));
    Gradient(p, QRect(0, 303, 200, 12), blue.lighter(150), blue, 2, blue.darker(150));
    w.Line(2, L"<Progress StyleName=\"BlueProgress\">");
    w.RectElement(3, L"BackGroundSkinRect", {0, 290, 200, 12}, L"背景");
    w.RectElement(3, L"SurfaceSkinRect", {0, 303, 200, 12}, L"进度");
    w.Line(2, L"</Progress>");
    // BlueCheckBox: the active states repeat the plain ones.
    Mark(p, {210, 290, 15, 15}, false, false, false, blue);
    Mark(p, {226, 290, 15, 15}, false, true, false, blue);
    {
        // Off, on, off, on, as kCheckNames requires.
        const Rect r[4] = {{210, 290, 15, 15}, {226, 290, 15, 15}, {210, 290, 15, 15}, {226, 290, 15, 15}};
        FourStyle(w, L"CheckBox", L"BlueCheckBox", kCheckNames, r);
    }
    // BlueOptionButton and BlueOptionButton2.
    for (int i = 0; i < 2; ++i) {
        // The second pass paints the same pair 40 pixels further right in green, at 290 and 306.
        const Rect off{250 + i * 40, 290, 15, 15};
        const Rect on{266 + i * 40, 290, 15, 15};
        Mark(p, off, true, false, false, i ? green : blue);
        Mark(p, on, true, true, false, i ? green : blue);
        const Rect r[4] = {off, off, on, on};
        FourStyle(w, L"OptionButton", i ? L"BlueOptionButton2" : L"BlueOptionButton", kOptionNames, r);
    }
    // BlueTabPageButton and BlueTabPage2Button.
    for (int i = 0; i < 2; ++i) {
        // Each pair is 201 wide and the next starts 202 further on: 330 and 431, then 532 and 633.
        const Rect off{330 + i * 202, 290, 100, 30};
        const Rect on{431 + i * 202, 290, 100, 30};
        Tab(p, off, false, i ? green : blue);
        Tab(p, on, true, i ? green : blue);
        const Rect r[4] = {off, off, on, on};
        FourStyle(w, L"OptionButton", i ? L"BlueTabPage2Button" : L"BlueTabPageButton", kOptionNames, r);
    }
    // The main window's button bar, 64 x 64: a pictogram of what each button opens, on a tile
    // with its normal, hot and pressed looks.
    const wchar_t* const bar[9] = {L"SuggestButton",    L"SystemSetButton",   L"MerchantMgrButton",
                                   L"ProductMgrButton", L"ServiceMgrButton",  L"ActiveMgrButton",
                                   L"PayChannelButton", L"TradeRecordButton", L"TradeChartButton"};
    // Matched with the style names above by index; a new button needs an entry in both arrays and
    // a higher loop count.
    const Pictogram barPictograms[9] = {Pictogram::Suggestion, Pictogram::Settings, Pictogram::Merchant,
                                        Pictogram::Product,    Pictogram::Service,  Pictogram::Action,
                                        Pictogram::Channel,    Pictogram::Record,   Pictogram::Chart};
    for (int i = 0; i < 9; ++i) {
        Rect states[3];
        for (int s = 0; s < 3; ++s) {
            // Five buttons to a row, 200 pixels each, with the states 65 apart. Button 7 in state
            // 2 lies at x = 2 * 200 + 130 = 530, y = 465. The fifth column ends at 994, so a sixth
            // would leave the atlas.
            states[s] = Rect{(i % 5) * 200 + s * 65, 400 + (i / 5) * 65, 64, 64};
            BarButton(p, states[s], s, barPictograms[i]);
        }
        ButtonStyle(w, bar[i], states[0], states[1], states[2]);
    }
    // Alipay, WeChat Pay and PayPal choices, 120 x 40: unselected and selected.
    const wchar_t* const pays[3] = {L"ZFBButton", L"WXButton", L"PPPButton"};
    const char* const payNames[3] = {"支付宝", "微信支付", "PayPal"};
    const QColor payColours[3] = {QColor(0x16, 0x77, 0xFF), QColor(0x09, 0xBB, 0x07),
                                  QColor(0x00, 0x30, 0x87)};
    for (int i = 0; i < 3; ++i) {
        // Unselected and selected stand side by side, with each pair starting 242 after the last;
        // neither has a separate active picture.
        const Rect off{i * 242, 600, 120, 40};
        const Rect on{i * 242 + 121, 600, 120, 40};
        Gradient(p, QRect(off.x, off.y, off.w, off.h), Qt::white, QColor(0xEE, 0xEE, 0xEE), 4,
                 QColor(0xB0, 0xB0, 0xB0));
        Text(p, QRect(off.x, off.y, off.w, off.h), QString::fromUtf8(payNames[i]), payColours[i], 14, true);
        Gradient(p, QRect(on.x, on.y, on.w, on.h), payColours[i].lighter(130), payColours[i], 4,
                 payColours[i].darker(150));
        Text(p, QRect(on.x, on.y, on.w, on.h), QString::fromUtf8(payNames[i]), Qt::white, 14, true);
        const Rect r[4] = {off, off, on, on};
        FourStyle(w, L"OptionButton", pays[i], kOptionNames, r);
    }
    // The fixed 27 x 27 badge cell that a settings window shows.
    Gradient(p, QRect(885, 160, 27, 27), QColor(0xFF, 0xD0, 0x50), QColor(0xF0, 0x90, 0x10), 13,
             QColor(0xB0, 0x60, 0x00));
    // The half-pixel inset makes the badge's path 26 wide, so its radius of 13 gives a full
    // circle. The skin document written here has no element for this cell, so its position is not
    // recorded there.
    Text(p, QRect(885, 160, 27, 27), "!", Qt::white, 18, true);
    // The painter has to release the atlas before it is saved below.
    p.end();

    w.Line(1, L"</SkinCtrl>");
    w.Line(0, L"</SkinInfo>");

    // The text is not empty at this point, so an empty result can only mean that the conversion
    // failed. The program then stops before it has written any file.
    const std::string narrow = WideToNarrow(w.text);
    if (narrow.empty()) {
        std::fprintf(stderr, "the skin document has text that code page 936 cannot carry\n");
        return 1;
    }
    QDir().mkpath(root + "/RCDATA");
    QFile xml(root + "/RCDATA/130");
    // Opened without text mode, so the CR LF endings reach the file unchanged. A short write
    // counts as a failure, just like a failed open.
    if (!xml.open(QIODevice::WriteOnly) ||
        xml.write(narrow.data(), qint64(narrow.size())) != qint64(narrow.size()))
        ok = false;
    xml.close();
    ok = Save(g_Atlas, root + "/RCDATA/131") && ok;

    // Banners and pictures.
    ok = Save(Picture(380, 80, QColor(0x2F, 0x7B, 0xD8), QColor(0x1B, 0x4F, 0x9A),
                      QString::fromUtf8("Brisq支付"), 30, Qt::white),
              root + "/PNG/139") &&
         ok;
    // An empty title makes this a plain strip; the text size and colour have no effect.
    ok = Save(Picture(700, 80, QColor(0x2F, 0x7B, 0xD8), QColor(0x1B, 0x4F, 0x9A), QString(), 30, Qt::white),
              root + "/PNG/140") &&
         ok;
    ok = Save(Picture(320, 200, QColor(0xE8, 0xF1, 0xFC), QColor(0xC4, 0xDA, 0xF5),
                      QString::fromUtf8("Brisq支付"), 28, QColor(0x1B, 0x4F, 0x9A)),
              root + "/PNG/142") &&
         ok;
    ok = Save(WhyUsPicture(), root + "/PNG/143") && ok;
    // The qualification guides: one card per step.
    for (int step = 0; step < int(std::size(kAlipaySteps)); ++step)
        ok = Save(GuidePicture(QString::fromUtf8("支付宝"), QColor(0x16, 0x77, 0xFF), step,
                               int(std::size(kAlipaySteps)), QString::fromUtf8(kAlipaySteps[step])),
                  root + QString("/RCDATA/%1").arg(3000 + step)) &&
             ok;
    // The table's length drives both the loop and the step count shown on the cards. WeChat steps
    // become 4000 to 4020 and the Alipay steps above 3000 to 3021, so the ranges stay apart.
    for (int step = 0; step < int(std::size(kWeChatSteps)); ++step)
        ok = Save(GuidePicture(QString::fromUtf8("微信支付"), QColor(0x1A, 0xAD, 0x19), step,
                               int(std::size(kWeChatSteps)), QString::fromUtf8(kWeChatSteps[step])),
                  root + QString("/RCDATA/%1").arg(4000 + step)) &&
             ok;
    // Menu bitmaps of the tray menu, 16 x 16.
    const char* const menuGlyphs[6] = {"议", "退", "示", "示", "新", "网"};
    // Writes 200 to 205 in the order of the glyphs. Entries 202 and 203 have the same glyph and
    // therefore the same picture.
    for (int i = 0; i < 6; ++i)
        ok = Save(IconPicture(16, QColor(0x3C, 0x6E, 0xB4), QString::fromUtf8(menuGlyphs[i])),
                  root + QString("/BITMAP/%1").arg(200 + i)) &&
             ok;
    // Row icons and the action icons (mail 302, HTTP 303, SMS 304), 48 x 48.
    ok = Save(IconPicture(48, QColor(0x2F, 0x7B, 0xD8), QString::fromUtf8("单")), root + "/BITMAP/300") && ok;
    ok = Save(IconPicture(48, QColor(0x1A, 0xA2, 0x60), QString::fromUtf8("品")), root + "/BITMAP/301") && ok;
    ok = Save(IconPicture(48, QColor(0xD8, 0x7B, 0x2F), QString::fromUtf8("邮")), root + "/BITMAP/302") && ok;
    ok = Save(IconPicture(48, QColor(0x7B, 0x2F, 0xD8), "H"), root + "/BITMAP/303") && ok;
    ok = Save(IconPicture(48, QColor(0x2F, 0xA8, 0xD8), QString::fromUtf8("信")), root + "/BITMAP/304") && ok;
    // Program icons (107 large, 108 small) and the tray icons by service state.
    ok = Save(IconPicture(48, QColor(0xF0, 0x90, 0x10), "B"), root + "/ICON/107") && ok;
    // Save writes PNG data whatever the folder is called, so the files under ICON and BITMAP are
    // PNG images as well.
    ok = Save(IconPicture(16, QColor(0xF0, 0x90, 0x10), "B"), root + "/ICON/108") && ok;
    // The four service states share the letter and differ in the tile's colour alone.
    ok = Save(IconPicture(32, QColor(0xD0, 0x30, 0x30), "B"), root + "/ICON/135") && ok; // error
    ok = Save(IconPicture(32, QColor(0x1A, 0xA2, 0x60), "B"), root + "/ICON/136") && ok; // running
    ok = Save(IconPicture(32, QColor(0x8A, 0x8F, 0x99), "B"), root + "/ICON/137") && ok; // stopped
    ok = Save(IconPicture(32, QColor(0xE0, 0xB0, 0x10), "B"), root + "/ICON/138") && ok; // warning
    return ok ? 0 : 1;
}
