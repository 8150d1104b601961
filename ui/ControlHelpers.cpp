/*
 * Shared helpers for the controls: they convert text between Qt and window line ends, attach and
 * detach widgets, and paint pieces cut from the manager's skin image. The framed and mark drawing
 * both end in DrawSkinPiece, which draws nothing without a manager, painter, skin image or
 * non-empty source. FindPieceIcon reads the same image's pixels instead of drawing them.
 */
#include "ui/ControlHelpers.h"

#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_FontType.h"
#include "ui/WindowsUI_UIControl.h"

#include <algorithm>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QWidget>

// Every line end is first reduced to \n and only then widened, so an existing \r\n does not become
// \r\r\n. A paragraph separator (0x2029) also ends up as \r\n.
std::wstring ToWindowText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QChar(0x2029), QChar('\n'));
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out.toStdWString();
}

QString FromWindowText(const std::wstring& text) {
    QString out = QString::fromStdWString(text);
    // Pairs must go before lone \r characters, or one \r\n would turn into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QChar('\r'), QChar('\n'));
    return out;
}

std::wstring CutText(const std::wstring& text, size_t maxChars) {
    return text.size() > maxChars ? text.substr(0, maxChars) : text;
}

CWindowsUI_FontType* GetDefaultFont(CWindowsUICtrl* manager) {
    return manager ? manager->GetFontType(L"default") : nullptr;
}

void ApplyFont(QWidget* widget, CWindowsUI_FontType* font) {
    if (widget && font) {
        widget->setFont(font->GetGdiFont());
    }
}

// The extra declarations come before the colours and border, so the fixed ones win if both set the
// same property. Without a border the disabled rule adds nothing, and the first rule's "border:
// none" still applies.
QString EditBoxStyleSheet(const char* widgetClass, const char* extra, COLORREF back, COLORREF text,
                          int border) {
    return QStringLiteral("%1 { %2background-color: %3; color: %4; %5 } "
                          "%1:disabled { background-color: #f0f0f0; color: #6d6d6d; %6 }")
        .arg(QString::fromLatin1(widgetClass), QString::fromLatin1(extra), ColorRefToQColor(back).name(),
             ColorRefToQColor(text).name(),
             border ? QStringLiteral("border: 1px solid #7a7a7a;") : QStringLiteral("border: none;"),
             border ? QStringLiteral("border: 1px solid #adb2b5;") : QString());
}

void AttachWidget(QWidget* widget, CWindowsUI_UIControl* parent) {
    if (!widget) {
        return;
    }
    QWidget* parentWidget = parent ? parent->GetHwnd() : nullptr;
    if (widget->parentWidget() != parentWidget) {
        // setParent moves the widget to the new parent's origin and hides it, so the geometry is
        // saved and put back, and show() must come afterwards.
        const QRect geometry = widget->geometry();
        widget->setParent(parentWidget);
        widget->setGeometry(geometry);
    }
    widget->show();
    RepaintParentArea(widget);
}

void DetachWidget(QWidget* widget) {
    if (!widget) {
        return;
    }
    widget->hide();
    // Must run before setParent(nullptr): afterwards the widget no longer knows which parent area
    // it uncovered.
    RepaintParentArea(widget);
    const QRect geometry = widget->geometry();
    widget->setParent(nullptr);
    widget->setGeometry(geometry);
}

void RepaintParentArea(QWidget* widget) {
    if (!widget) {
        return;
    }
    if (QWidget* parent = widget->parentWidget()) {
        parent->update(widget->geometry());
    } else {
        widget->update();
    }
}

void DrawSkinPiece(CWindowsUICtrl* manager, QPainter* painter, const WINDOWSUI_SKINRECT& destination,
                   const WINDOWSUI_SKINRECT& source, int stretch) {
    if (!manager || !painter || IsEmptyPiece(source) || !manager->GetSkinImage()) {
        return;
    }
    manager->GetSkinImage()->DrawToDC(painter, stretch, destination, source);
}

// Draws the piece as a three by three grid: corners keep their size, edges stretch along one
// direction and the centre along both. With frame 4, a source 20 wide splits into 4, 12, 4 and a
// destination 100 wide into 4, 92, 4.
void DrawSkinPieceFramed(CWindowsUICtrl* manager, QPainter* painter, const WINDOWSUI_SKINRECT& destination,
                         const WINDOWSUI_SKINRECT& source, int frame) {
    if (IsEmptyPiece(source) || destination.width <= 0 || destination.height <= 0)
        return;
    // The frame is capped at half of the smaller side, so opposite bands never overlap: a source 5
    // wide with frame 4 gives bands 2, 1, 2.
    const int across = std::max(0, std::min({frame, source.width / 2, destination.width / 2}));
    const int down = std::max(0, std::min({frame, source.height / 2, destination.height / 2}));
    // Column and row bands of the picture and of the rectangle: start, inside, end.
    const int sourceX[] = {source.x, source.x + across, source.x + source.width - across};
    const int sourceW[] = {across, source.width - 2 * across, across};
    const int sourceY[] = {source.y, source.y + down, source.y + source.height - down};
    const int sourceH[] = {down, source.height - 2 * down, down};
    const int targetX[] = {destination.x, destination.x + across, destination.x + destination.width - across};
    const int targetW[] = {across, destination.width - 2 * across, across};
    const int targetY[] = {destination.y, destination.y + down, destination.y + destination.height - down};
    const int targetH[] = {down, destination.height - 2 * down, down};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // A band can be empty, such as the middle of a destination 8 wide with frame 4, or all
            // outer bands with frame 0.
            if (sourceW[column] <= 0 || sourceH[row] <= 0 || targetW[column] <= 0 || targetH[row] <= 0)
                continue;
            DrawSkinPiece(manager, painter,
                          WINDOWSUI_SKINRECT(targetX[column], targetY[row], targetW[column], targetH[row]),
                          WINDOWSUI_SKINRECT(sourceX[column], sourceY[row], sourceW[column], sourceH[row]),
                          1);
        }
    }
}

void DrawMarkPiece(CWindowsUICtrl* manager, QPainter* painter, int controlHeight,
                   const WINDOWSUI_SKINRECT& piece) {
    // Centres the mark vertically at its own size: height 20 and a piece 13 high give top 3. A
    // piece taller than the control gets a negative top.
    const int top = (controlHeight - piece.height) / 2;
    DrawSkinPiece(manager, painter, WINDOWSUI_SKINRECT(0, top, piece.width, piece.height), piece, 0);
}

// Finds the columns of a piece that hold an icon by comparing each pixel with the one in the same
// row of a plain column just inside the left frame. A background that changes only from top to
// bottom therefore does not count. The result is relative to the piece's left edge with right
// exclusive: an icon in columns 10 to 25 gives left 10, right 26.
int FindPieceIcon(CWindowsUICtrl* manager, const WINDOWSUI_SKINRECT& piece, int& left, int& right) {
    QImage* atlas = manager != nullptr && manager->GetSkinImage() != nullptr
                        ? manager->GetSkinImage()->GetImage()
                        : nullptr;
    constexpr int kFrame = kSkinPieceFrame;
    // The bounds test keeps every pixel() call below inside the image. On this return left and
    // right are not written.
    if (atlas == nullptr || atlas->isNull() || piece.width <= 4 * kFrame || piece.height <= 2 * kFrame ||
        !atlas->rect().contains(QRect(piece.x, piece.y, piece.width, piece.height))) {
        return 0;
    }
    // Sums the four channel differences, so small shading is ignored: 16 in each of three channels
    // makes 48 and still counts as equal.
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
                   std::abs(qAlpha(a) - qAlpha(b)) >
               48;
    };
    const int plain = piece.x + kFrame;
    left = right = 0;
    for (int x = kFrame + 1; x < piece.width - kFrame; x++) {
        for (int y = piece.y + kFrame; y < piece.y + piece.height - kFrame; y++) {
            if (differs(atlas->pixel(piece.x + x, y), atlas->pixel(plain, y))) {
                // Right is still 0 only before the first hit, so left stays at the first differing
                // column while right follows the last one, across gaps within the icon.
                if (right == 0) {
                    left = x;
                }
                right = x + 1;
                break;
            }
        }
    }
    return right > left ? 1 : 0;
}

void DrawButtonCaption(QPainter* painter, const QRect& rect, int alignment, const QFont& font, ARGB colour,
                       const std::wstring& caption) {
    if (caption.empty()) {
        return;
    }
    painter->setFont(font);
    painter->setPen(ArgbToQColor(colour));
    painter->drawText(rect, alignment | Qt::TextSingleLine, ToQString(caption));
}

void SetWidgetTextColour(QWidget* widget, ARGB colour) {
    QPalette palette = widget->palette();
    SetEnabledColour(palette, QPalette::WindowText, ArgbToQColor(colour));
    widget->setPalette(palette);
}

// Leaves the Disabled group alone, so a disabled widget keeps the colour its palette already had.
void SetEnabledColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
}
