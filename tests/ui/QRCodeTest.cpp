#include "ui/QRCodeCtrl.h"

#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

const std::wstring kPayLink = L"http://pay.example.cn/tradepayment?MerchantID=M100001&TradeProduct=P2001"
                              L"&TradePayMethod=ALP&TradePayMode=QR&TradeQuantity=1&TradeName=测试商品"
                              L"&TradeGuestInput=required&ShowDetail=YES";

// The bytes zbarimg reads from a picture file; empty when it finds no symbol.
std::string DecodeWithZbar(const std::filesystem::path& file) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "zbarimg is missing (package zbar-tools)";
        return std::string();
    }
    QProcess process;
    process.start(program, {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"),
                            QString::fromStdString(file.string())});
    if (!process.waitForFinished(20000)) {
        process.kill();
        ADD_FAILURE() << "zbarimg did not finish";
        return std::string();
    }
    QByteArray out = process.readAllStandardOutput();
    if (out.endsWith('\n')) {
        out.chop(1);
    }
    return out.toStdString();
}

} // namespace

TEST(QRCodeTest, PayLinkBecomes472PixelSymbolThatDecodesBackAsCp936Bytes) {
    CQRCodeCtrl qr;
    ASSERT_EQ(qr.Init(10, 2, 0), 1);
    QImage bitmap;
    ASSERT_EQ(qr.CreateBitmap(kPayLink, 1, 8, &bitmap), 1);
    EXPECT_EQ(bitmap.width(), 472);
    EXPECT_EQ(bitmap.height(), 472);
    // The quiet zone of one module is white, the finder pattern's corner black.
    EXPECT_EQ(bitmap.pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(bitmap.pixel(8, 8), qRgb(0, 0, 0));

    CTempFolder folder("qrcode");
    const auto file = folder / "paylink.png";
    ASSERT_TRUE(bitmap.save(QString::fromStdString(file.string()), "PNG"));
    EXPECT_EQ(DecodeWithZbar(file), WideToNarrow(kPayLink));
}

TEST(QRCodeTest, TextTooLongForTheVersionIsRefusedAndOutputUntouched) {
    // Version 10 at level H holds 119 bytes; the encoder would silently grow the symbol.
    CQRCodeCtrl qr;
    ASSERT_EQ(qr.Init(10, 2, 3), 1);
    QImage bitmap(5, 5, QImage::Format_RGB32);
    EXPECT_EQ(qr.CreateBitmap(std::wstring(120, L'a'), 1, 8, &bitmap), 0);
    EXPECT_EQ(bitmap.size(), QSize(5, 5));
    EXPECT_EQ(qr.CreateBitmap(std::wstring(119, L'a'), 1, 8, &bitmap), 1);
    EXPECT_EQ(bitmap.width(), 472);

    // With level L the same version takes 271 bytes.
    CQRCodeCtrl low;
    ASSERT_EQ(low.Init(10, 2, 0), 1);
    EXPECT_EQ(low.CreateBitmap(std::wstring(271, L'a'), 1, 8, &bitmap), 1);
    EXPECT_EQ(low.CreateBitmap(std::wstring(272, L'a'), 1, 8, &bitmap), 0);
}

TEST(QRCodeTest, RefusesWhatCannotBeEncoded) {
    QImage bitmap;
    CQRCodeCtrl notInit;
    EXPECT_EQ(notInit.CreateBitmap(L"abc", 1, 8, &bitmap), 0);

    CQRCodeCtrl qr;
    ASSERT_EQ(qr.Init(10, 2, 0), 1);
    EXPECT_EQ(qr.CreateBitmap(L"", 1, 8, &bitmap), 0);
    // A character code page 936 cannot carry is refused rather than encoded as nothing.
    EXPECT_EQ(qr.CreateBitmap(L"pay \U0001F600", 1, 8, &bitmap), 0);
    EXPECT_EQ(qr.CreateBitmap(L"abc", 1, 0, &bitmap), 0);
    EXPECT_EQ(qr.CreateBitmap(L"abc", 1, 17, &bitmap), 0);
    EXPECT_TRUE(bitmap.isNull());

    // The automatic version and the default quiet zone of four modules: version 1 is 21 modules.
    CQRCodeCtrl automatic;
    ASSERT_EQ(automatic.Init(-1, 2, 0), 1);
    ASSERT_EQ(automatic.CreateBitmap(L"abc", -1, 2, &bitmap), 1);
    EXPECT_EQ(bitmap.width(), (21 + 8) * 2);
}
