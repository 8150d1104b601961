/*
 * Drives CImageVerificationCtrl through Init, its setters and Generate, then checks both the
 * returned code and the drawn picture. Generate's result says whether the picture was saved, while
 * the code comes back through the pointer even when saving fails, so the tests check the two
 * separately. Settings made through the setters stay in force for later Generate calls on the same
 * object.
 */
#include "ui/ImageVerificationCtrl.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Matches the whole value, alpha included, over the full width of the first height rows. height
// must not exceed the image's own height.
int CountPixels(const QImage& image, QRgb colour, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(ImageVerificationTest, GeneratesFourCharactersOfTheSetIntoAPngFile) {
    CTempFolder folder("captcha");
    CImageVerificationCtrl captcha;
    ASSERT_EQ(captcha.Init(), 1);
    std::set<std::wstring> codes;
    for (int i = 0; i < 5; ++i) {
        std::wstring code;
        const auto file = folder / "VERIFYCODE.PNG";
        ASSERT_EQ(captcha.Generate(file.wstring(), &code), 1);
        ASSERT_EQ(code.size(), 4u);
        for (wchar_t c : code) {
            EXPECT_TRUE(iswalnum(c) && c != L'0') << static_cast<int>(c);
        }
        codes.insert(code);
        QImage saved(QString::fromStdWString(file.wstring()));
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.size(), QSize(80, 25));
    }
    // Pictures made in the same second differ: the generator is not reseeded from the clock.
    EXPECT_GT(codes.size(), 1u);
}

TEST(ImageVerificationTest, NoiseOffLeavesOnlyTheCharactersAndRowsBelowTheAreaUntouched) {
    CImageVerificationCtrl captcha;
    ASSERT_EQ(captcha.Init(), 1);
    captcha.SetNoiseDots(0);
    captcha.SetNoiseLines(0);
    // A length of 0 asks for no characters, so with noise off all 800 pixels of the 80 by 10 area
    // stay white.
    captcha.SetCharSet(L"A", 0);
    captcha.SetSize(80, 10);
    std::wstring code = L"old";
    EXPECT_EQ(captcha.Generate(L"", &code), 0); // no file to save to
    EXPECT_EQ(code, L"");
    // Held across the second Generate and read again after it, so GetImage has to refer to the
    // picture that gets redrawn.
    const QImage& image = captcha.GetImage();
    EXPECT_EQ(CountPixels(image, qRgba(255, 255, 255, 255), 10), 80 * 10);
    EXPECT_EQ(image.pixel(0, 10), qRgba(0, 0, 0, 0));

    captcha.SetCharSet(L"W", 2);
    EXPECT_EQ(captcha.Generate(L"", &code), 0);
    EXPECT_EQ(code, L"WW");
    EXPECT_LT(CountPixels(image, qRgba(255, 255, 255, 255), 10), 80 * 10);
}

TEST(ImageVerificationTest, FailedSaveStillGivesTheCode) {
    CTempFolder folder("captcha");
    CImageVerificationCtrl captcha;
    ASSERT_EQ(captcha.Init(), 1);
    std::wstring code;
    EXPECT_EQ(captcha.Generate((folder / "missing" / "x.png").wstring(), &code), 0);
    EXPECT_EQ(code.size(), 4u);
    captcha.SetImageFormat(L"image/x-unknown", 50);
    EXPECT_EQ(captcha.Generate((folder / "x.png").wstring(), &code), 0);
    captcha.SetImageFormat(L"image/bmp", 50);
    EXPECT_EQ(captcha.Generate((folder / "x.bmp").wstring(), &code), 1);
}
