/*
 * Encodes a text with libqrencode and paints the resulting modules into an image. Init only stores
 * the settings; CreateBitmap checks them, converts the text to bytes, encodes it automatically or
 * in the chosen mode, and draws the symbol. The output image is assigned as the last step, so each
 * failure leaves it as it was.
 */
#include "ui/QRCodeCtrl.h"

#include "foundation/TextHelpers.h"

#include <memory>

#include <QPainter>
#include <qrencode.h>

namespace {

// The library allocates its objects itself, so they must go back through its own free functions;
// the deleters do this on every return path.
struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
struct QRinputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};

// Leaves out untouched for an unknown mode. The automatic mode -1 is not accepted here, as
// CreateBitmap handles it beforehand.
int ToEncodeMode(int mode, QRencodeMode* out) {
    switch (mode) {
    case 0:
        *out = QR_MODE_NUM;
        return 1;
    case 1:
        *out = QR_MODE_AN;
        return 1;
    case 2:
        *out = QR_MODE_8;
        return 1;
    case 3:
        *out = QR_MODE_KANJI;
        return 1;
    default:
        return 0;
    }
}

} // namespace

CQRCodeCtrl::~CQRCodeCtrl() {
    Uninit();
}

int CQRCodeCtrl::Init(int version, int mode, int level) {
    // Taken unchecked: Init answers 1 even for version 0, and CreateBitmap then refuses it.
    m_nVersion = version;
    m_nMode = mode;
    m_nLevel = level;
    m_bInit = 1;
    return 1;
}

int CQRCodeCtrl::Uninit() {
    m_bInit = 0;
    return 1;
}

int CQRCodeCtrl::CreateBitmap(const std::wstring& text, int separator, int magnification, QImage* out) {
    if (!m_bInit || out == nullptr) {
        return 0;
    }
    if (m_nVersion < -1 || m_nVersion == 0 || m_nVersion > 40 || m_nLevel < 0 || m_nLevel > 3) {
        return 0;
    }
    if (magnification < 1 || magnification > 16 || separator < -1) {
        return 0;
    }
    if (separator == -1) {
        separator = 4;
    }
    std::string bytes = WideToNarrow(text);
    if (bytes.empty()) {
        return 0;
    }
    // The library's sign for the smallest fitting version is 0, where this class uses -1.
    const int version = m_nVersion == -1 ? 0 : m_nVersion;
    const QRecLevel level = static_cast<QRecLevel>(m_nLevel);

    std::unique_ptr<QRcode, QRcodeDeleter> code;
    if (m_nMode == -1) {
        // The library divides the text into modes itself, with 8-bit bytes as the fallback; the
        // final 1 keeps lower-case letters as they are.
        code.reset(QRcode_encodeString(bytes.c_str(), version, level, QR_MODE_8, 1));
    } else {
        QRencodeMode mode;
        if (!ToEncodeMode(m_nMode, &mode)) {
            return 0;
        }
        std::unique_ptr<QRinput, QRinputDeleter> input(QRinput_new2(version, level));
        if (!input) {
            return 0;
        }
        // Fails when the bytes do not suit the mode, such as letters in numeric mode.
        if (QRinput_append(input.get(), mode, static_cast<int>(bytes.size()),
                           reinterpret_cast<const unsigned char*>(bytes.data())) != 0) {
            return 0;
        }
        code.reset(QRcode_encodeInput(input.get()));
    }
    // The encoder takes the version as the smallest to use and grows it for longer data: a
    // symbol of another version than the one asked for is refused.
    if (!code || (m_nVersion != -1 && code->version != m_nVersion)) {
        return 0;
    }

    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules, separator 4 and magnification 4 give (21 +
    // 8) * 4 = 116 pixels.
    const int side = (modules + 2 * separator) * magnification;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painting before the image is handed out.
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int row = 0; row < modules; ++row) {
            for (int col = 0; col < modules; ++col) {
                // Only the lowest bit tells black from white; the other bits describe the module's
                // role and must be masked off.
                if (code->data[row * modules + col] & 1) {
                    painter.drawRect((col + separator) * magnification, (row + separator) * magnification,
                                     magnification, magnification);
                }
            }
        }
    }
    *out = image;
    return 1;
}
