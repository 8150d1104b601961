/*
 * Checks the drawing classes and the fonts by painting into small images in memory and reading
 * pixels back, or by comparing measured widths with known ones. The picture tests cover
 * stretching, transparency, file formats, rotation and sharing of built-in pictures. The font
 * tests check that the face standing in for "宋体" keeps its widths and is drawn without smoothing
 * at small sizes. Helpers supply the filled images, the drawn text and a count of smoothed pixels.
 */
#include "tests/support/TempFolder.h"
#include "ui/GDIPlus_BitmapCtrl.h"
#include "ui/GDIPlus_FontCtrl.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/GDIPlus_PenCtrl.h"
#include "ui/GDIPlus_StringCtrl.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIResources.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_FontType.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace {

QImage Solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(Drawing, DrawToDCDrawsTheSourceAtItsOwnSizeUnlessStretched) {
    CGDIPlus_ImageCtrl picture;
    ASSERT_EQ(picture.LoadFromHBITMAP(nullptr, Solid(10, 10, qRgb(255, 0, 0))), 1);
    for (int stretch : {0, 1}) {
        QImage target = Solid(40, 40, qRgb(255, 255, 255));
        QPainter painter(&target);
        // The target is 40 x 40 and the source 5 x 5. Without stretching only the source's own
        // size is painted, so (2, 2) turns red and (20, 20) stays white; with stretching both are
        // red.
        EXPECT_EQ(picture.DrawToDC(&painter, stretch, WINDOWSUI_SKINRECT(0, 0, 40, 40),
                                   WINDOWSUI_SKINRECT(0, 0, 5, 5)),
                  1);
        // The painter is ended before the image is read, so that all drawing has reached it.
        painter.end();
        EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
        EXPECT_EQ(target.pixel(20, 20), stretch ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    }
}

TEST(Drawing, AlphaKeepsPerPixelAlphaAndHalvesTheWhole) {
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 0, 0, 0));
    CGDIPlus_ImageCtrl picture;
    ASSERT_EQ(picture.LoadFromHBITMAP(nullptr, source), 1);
    picture.SetAlpha(1, 128);
    QImage target = Solid(2, 1, qRgb(255, 255, 255));
    QPainter painter(&target);
    picture.DrawToDC(&painter, 1, WINDOWSUI_SKINRECT(0, 0, 2, 1), WINDOWSUI_SKINRECT(0, 0, 2, 1));
    painter.end();
    // Black at 128 of 255 covers about half of the white: 255 - 128 = 127, with 2 allowed for
    // rounding.
    EXPECT_NEAR(qRed(target.pixel(0, 0)), 127, 2);
    // The overall alpha multiplies that of the pixel. If it replaced it, this fully transparent
    // pixel would turn grey as well.
    EXPECT_EQ(target.pixel(1, 0), qRgb(255, 255, 255));
}

TEST(Drawing, SaveFormatsRotationAndRoundRectRadii) {
    CTempFolder folder("uidraw");
    CGDIPlus_BitmapCtrl bitmap;
    ASSERT_EQ(bitmap.Create(5, 8, 8), 1);
    EXPECT_EQ(bitmap.Create(5, 8, 8), 0); // once only
    // Both codes write a file that reads back as format 6.
    for (int code : {1, 6}) {
        const std::wstring path = (folder / ("b" + std::to_string(code) + ".bmp")).wstring();
        EXPECT_EQ(bitmap.SaveToFile(path, code, 100), 1);
        CGDIPlus_ImageCtrl back;
        ASSERT_EQ(back.LoadFromFile(path), 1);
        int format = 0;
        back.GetFormat(&format);
        EXPECT_EQ(format, 6);
    }
    // Code 0 is refused, the same number MimeToFormat gives for a type it does not know.
    EXPECT_EQ(bitmap.SaveToFile((folder / "x").wstring(), 0, 100), 0);
    EXPECT_EQ(CGraphics_ImageCtrl::MimeToFormat(L"image/png"), 10);
    EXPECT_EQ(CGraphics_ImageCtrl::MimeToFormat(L"image/webp"), 0);

    CGDIPlus_ImageCtrl picture;
    picture.SetRotation(1, 0, 0, 725.5f);
    // Whole turns are dropped: 725.5 - 2 * 360 = 5.5.
    EXPECT_FLOAT_EQ(picture.GetRotationAngle(), 5.5f);

    float rx = 0, ry = 0;
    // In the flat rectangle both radii are 1.25, an eighth of the height 10. In the next one each
    // is an eighth of its own side: 100 / 8 = 12.5 and 20 / 8 = 2.5.
    CGDIPlus_PenCtrl::RoundRectRadii(100, 10, 4, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, 1.25f);
    EXPECT_FLOAT_EQ(ry, 1.25f);
    CGDIPlus_PenCtrl::RoundRectRadii(100, 20, 4, &rx, &ry);
    EXPECT_FLOAT_EQ(rx, 12.5f);
    EXPECT_FLOAT_EQ(ry, 2.5f);

    // A failed load reports 0 and leaves nothing loaded.
    CGDIPlus_ImageCtrl missing;
    EXPECT_EQ(missing.LoadFromFile((folder / "none.png").wstring()), 0);
    EXPECT_EQ(missing.GetSize(nullptr, nullptr), 0);
    const char junk[] = "not a picture";
    // Bytes that are no picture and a length of 0 both end in a plain 0.
    EXPECT_EQ(missing.LoadFromMemory(junk, sizeof junk), 0);
    EXPECT_EQ(missing.LoadFromMemory(junk, 0), 0);
}

TEST(Drawing, BoldMeasuresOnePixelWiderPerCharacterAndMetricsCountCharacterKinds) {
    CGDIPlus_FontCtrl regular, bold;
    ASSERT_EQ(regular.Create(L"宋体", 0, 12), 1);
    ASSERT_EQ(bold.Create(L"宋体", 1, 12), 1);
    CGDIPlus_StringCtrl text;
    ASSERT_EQ(text.Init(nullptr, &bold, 0xFF000000, nullptr), 1);
    int boldWidth = 0, height = 0;
    text.MeasureString(nullptr, L"abcd", &boldWidth, &height);
    const QFont plainBold = *bold.GetFont();
    const int advance = int(QFontMetricsF(plainBold).horizontalAdvance(QStringLiteral("abcd")));
    // Four characters, so at least 4 pixels more than the font's own advance.
    EXPECT_GE(boldWidth, advance + 4);
    EXPECT_GT(height, 0);
    int average = 0, maximum = 0, line = 0;
    ASSERT_EQ(regular.GetTextMetrics(nullptr, &average, &maximum, &line), 1);
    text.SetFont(&regular);
    int w = 0, h = 0;
    text.MeasureByMetrics(nullptr, L"ab中文", &w, &h);
    // Latin letters count with the average width and Chinese characters with the maximum. With
    // widths of 6 and 12, "ab中文" gives 12 + 24 + 2 = 38.
    EXPECT_EQ(w, 2 * average + 2 * maximum + 2);
    EXPECT_EQ(h, line + 2);
    // An unknown family falls back to the toolkit's CJK face.
    CGDIPlus_FontCtrl unknown;
    ASSERT_EQ(unknown.Create(L"宋体24B", 1, 16), 1);
    EXPECT_EQ(unknown.GetFont()->family(), UIFixedFontFace());
}

// The windows lay out their columns for "宋体", whose digits and Latin letters are half the width of
// a Chinese character: 6 px at 12 px. The face that stands in for it must be installed and keep that.
TEST(Drawing, TheSongFaceDrawsHalfWidthDigitsAndLetters) {
    CWindowsUI_FontType* skinDefault = UITestSkinManager()->GetFontType(L"default");
    ASSERT_NE(skinDefault, nullptr);
    const QFont fonts[] = {CreateSkinFont(L"宋体", 12, 0, 0, 0, 2, 0),
                           CreateSkinFont(L"宋体", 12, 0, 0, 0, 2, 1), skinDefault->GetGdiFont()};
    for (const QFont& font : fonts) {
        // QFontInfo names the face really used, not the one asked for, so a face that is not
        // installed is noticed here.
        EXPECT_EQ(QFontInfo(font).family(), UIFixedFontFace());
        const QFontMetricsF metrics(font);
        for (QChar c : QStringLiteral("0189Aa-: "))
            EXPECT_NEAR(metrics.horizontalAdvance(c), 6.0, 0.5) << QString(c).toStdString();
        EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("交易")), 24.0, 0.5);
        // 19 characters of 6 pixels make 114.
        EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("2026-12-17 09:30:15")), 114.0, 1.0);
    }
}

namespace {

// Black text on white, as the font draws it.
QImage DrawText(const QFont& font, const QString& text) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The 24 is the baseline, not the top, which leaves room above it for the letters.
    painter.drawText(2, 24, text);
    return image;
}

// Counts pixels that are neither pure black nor pure white. Smoothing leaves such pixels along the
// edges, so 0 means the text was drawn from bitmaps.
int GreyPixels(const QImage& image) {
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            grey += image.pixel(x, y) != qRgb(0, 0, 0) && image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    return grey;
}

} // namespace

// "宋体" is drawn from the face's bitmap strikes at 11 to 16 pixels: every pixel is ink or paper, and
// "$" keeps the stroke over its "s" that smoothing washes out until it reads as "s". Outside the
// strikes the outlines stay smoothed.
TEST(Drawing, TheSongFaceDrawsFromItsStrikesAtSmallSizes) {
    struct Case {
        const char* name;
        QFont font;
        bool crisp;
    };
    CWindowsUICtrl* skin = UITestSkinManager();
    ASSERT_NE(skin, nullptr);
    CGDIPlus_FontCtrl drawing;
    ASSERT_EQ(drawing.Create(L"宋体", 0, 9), 1); // 9 points: 12 pixels
    std::vector<Case> cases = {
        {"skin default", skin->GetFontType(L"default")->GetGdiFont(), true},
        {"skin 宋体16", skin->GetFontType(L"宋体16")->GetGdiFont(), true},
        {"skin 宋体24B", skin->GetFontType(L"宋体24B")->GetGdiFont(), true},
        {"drawing font 9 pt", *drawing.GetFont(), true},
        {"10 px", CreateSkinFont(L"宋体", 10, 0, 0, 0, 2, 0), false},
        {"20 px", CreateSkinFont(L"宋体", 20, 0, 0, 0, 2, 0), false},
    };
    // Covers both ends of the strike range; the 10 and 20 pixel cases above lie outside it.
    for (int pixels = 11; pixels <= 16; ++pixels)
        cases.push_back({"strike", CreateSkinFont(L"宋体", pixels, 0, 0, 0, 2, 0), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(QFontInfo(c.font).pixelSize()) + " px");
        const QImage dollar = DrawText(c.font, QStringLiteral("$"));
        if (c.crisp) {
            EXPECT_EQ(GreyPixels(DrawText(c.font, QStringLiteral("$s中Aa09"))), 0);
            // The stroke of "$" stands above its "s".
            const auto inkRows = [](const QImage& image) {
                // Starts with an impossible top and bottom, so the first black pixel sets both.
                // Rows grow downwards, and a smaller first row therefore means taller ink.
                std::pair<int, int> rows(image.height(), -1);
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                            rows.first = std::min(rows.first, y);
                            rows.second = std::max(rows.second, y);
                        }
                return rows;
            };
            const auto dollarRows = inkRows(dollar);
            const auto sRows = inkRows(DrawText(c.font, QStringLiteral("s")));
            EXPECT_LT(dollarRows.first, sRows.first);
            EXPECT_GE(dollarRows.second, sRows.second);
        } else {
            // One blended pixel is enough to show that smoothing is still on.
            EXPECT_GT(GreyPixels(dollar), 0);
        }
    }
}

// Built-in pictures are decoded once and shared: painting on one loaded copy changes no other,
// nor what the next load gives.
TEST(Drawing, BuiltInPicturesAreSharedButEachCopyIsItsOwn) {
    CGDIPlus_ImageCtrl first;
    CGDIPlus_ImageCtrl second;
    ASSERT_EQ(first.LoadFromResource(GetProgramInstance(), L"140"), 1);
    // Loaded before anything is painted, so both copies come from the same untouched picture.
    ASSERT_EQ(second.LoadFromResource(GetProgramInstance(), L"140"), 1);
    int format = 0;
    ASSERT_EQ(second.GetFormat(&format), 1);
    EXPECT_EQ(format, IMAGEFORMAT_PNG);
    const QRgb original = first.GetImage()->pixel(1, 1);
    // If the picture already had the paint colour here, the checks below would prove nothing.
    ASSERT_NE(original, qRgb(1, 2, 3));

    // Covers x and y from 0 to 3, so (1, 1) is painted. The colour is the opaque form of qRgb(1,
    // 2, 3).
    ASSERT_EQ(first.FillRect(0, 0, 4, 4, 0xFF010203), 1);
    // Writes through the image pointer as well, outside the filled square, because this way past
    // FillRect must not reach the shared picture either.
    first.GetImage()->setPixel(5, 5, qRgb(1, 2, 3));
    EXPECT_EQ(first.GetImage()->pixel(1, 1), qRgb(1, 2, 3));
    EXPECT_EQ(second.GetImage()->pixel(1, 1), original);

    CGDIPlus_ImageCtrl third;
    ASSERT_EQ(third.LoadFromResource(GetProgramInstance(), L"140"), 1);
    EXPECT_EQ(third.GetImage()->pixel(1, 1), original);
    // The first value at (5, 5) was not kept, so the untouched second copy serves as the
    // reference.
    EXPECT_EQ(third.GetImage()->pixel(5, 5), second.GetImage()->pixel(5, 5));
}
