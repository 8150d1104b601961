/*
 * Paints random characters over random noise into one kept image, then writes that image to a
 * file. Init must come first: it creates the image, seeds the generator and sets the flag that
 * Generate tests. The setters only store values, which take effect at the next Generate. Every
 * random choice goes through Random, so all of them draw on the one seeded generator.
 */
#include "ui/ImageVerificationCtrl.h"

#include "ui/WindowFunctions.h"

#include <algorithm>

#include <QFont>
#include <QPainter>
#include <QString>

namespace {

// Opaque ARGB values. The order matters: the noise picks from all sixteen, the characters only
// from the first five, so moving an entry can change the colours of the code.
const uint32_t kPalette[16] = {0xFF000000, 0xFFFF0000, 0xFFFF00FF, 0xFF0000FF, 0xFF800080, 0xFF808080,
                               0xFF800000, 0xFF808000, 0xFF008000, 0xFF000080, 0xFF00FF00, 0xFF008080,
                               0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFF00, 0xFF00FFFF};

// The Qt image writer of a MIME type; null when there is none.
const char* WriterFormat(const std::wstring& mimeType) {
    // An exact comparison: any other text gives null, which makes Generate answer 0 without
    // writing a file.
    if (mimeType == L"image/png") {
        return "PNG";
    }
    if (mimeType == L"image/bmp") {
        return "BMP";
    }
    if (mimeType == L"image/jpeg") {
        return "JPEG";
    }
    return nullptr;
}

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

} // namespace

int CImageVerificationCtrl::Init() {
    m_strMimeType = L"image/png";
    m_nQuality = 50;
    m_nWidth = 80;
    m_nHeight = 25;
    // Emptied first so that a second Init does not append the characters again.
    m_strCharSet.clear();
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        m_strCharSet += c;
    }
    for (wchar_t c = L'a'; c <= L'z'; ++c) {
        m_strCharSet += c;
    }
    // Starts at 1, so the digit 0 is not in the default set: 26 + 26 + 9 = 61 characters.
    for (wchar_t c = L'1'; c <= L'9'; ++c) {
        m_strCharSet += c;
    }
    m_nCodeLength = 4;
    m_bNoiseDots = 1;
    m_bNoiseLines = 1;
    m_image = QImage(80, 25, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    m_image.fill(Qt::transparent);
    // A private generator, seeded from the system's entropy, so that no two pictures share a
    // code because they were made within the same second.
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    m_random.seed(seed);
    m_bInit = 1;
    return 1;
}

int CImageVerificationCtrl::SetSize(int width, int height) {
    m_nWidth = width;
    m_nHeight = height;
    return 1;
}

int CImageVerificationCtrl::SetImageFormat(const std::wstring& mimeType, int quality) {
    m_strMimeType = mimeType;
    m_nQuality = quality;
    return 1;
}

int CImageVerificationCtrl::SetCharSet(const std::wstring& characters, int codeLength) {
    m_strCharSet = characters;
    m_nCodeLength = codeLength;
    return 1;
}

int CImageVerificationCtrl::SetNoiseDots(int on) {
    // Only exactly 1 switches the noise on; 2 or -1 switches it off.
    m_bNoiseDots = on == 1 ? 1 : 0;
    return 1;
}

int CImageVerificationCtrl::SetNoiseLines(int on) {
    m_bNoiseLines = on == 1 ? 1 : 0;
    return 1;
}

int CImageVerificationCtrl::Random(int bound) {
    if (bound <= 0) {
        return 0;
    }
    // Both ends of the distribution are inclusive, so Random(16) gives 0 to 15, a valid palette
    // index. A bound of 0 or less would break its precondition and is answered with 0 above.
    return std::uniform_int_distribution<int>(0, bound - 1)(m_random);
}

int CImageVerificationCtrl::Generate(const std::wstring& path, std::wstring* code) {
    // Cleared before the checks, so an early return leaves no code of an earlier picture behind.
    if (code != nullptr) {
        code->clear();
    }
    if (!m_bInit || m_nWidth <= 0 || m_nHeight <= 0) {
        return 0;
    }
    std::wstring drawn;
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter painter(&m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, m_nWidth, m_nHeight, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

        if (m_bNoiseDots) {
            // The number of dots grows with the code: 4 characters give 40 dots.
            for (int i = 0; i < m_nCodeLength * 10; ++i) {
                QColor colour = QColor::fromRgba(kPalette[Random(16)]);
                int x = Random(m_nWidth) + 1;
                int y = Random(m_nHeight) + 1;
                painter.setPen(QPen(colour, 0));
                painter.setBrush(Qt::NoBrush);
                // With a one-pixel pen and no brush, this outline covers 2 x 2 pixels.
                painter.drawRect(x, y, 1, 1);
            }
        }
        if (m_bNoiseLines) {
            for (int i = 0; i < 5; ++i) {
                QColor colour = QColor::fromRgba(kPalette[Random(16)]);
                int x1 = Random(m_nWidth) + 1;
                int y1 = Random(m_nHeight) + 1;
                int x2 = Random(m_nWidth) + 1;
                int y2 = Random(m_nHeight) + 1;
                painter.setPen(QPen(colour, 0));
                painter.drawLine(x1, y1, x2, y2);
            }
        }

        QFont font(UIResolveFontFamily(L"宋体"));
        font.setPointSizeF(15);
        font.setBold(true);
        font.setItalic(true);
        painter.setFont(font);
        const int count = static_cast<int>(m_strCharSet.size());
        // Width of one character's cell, at most 24: 80 / 4 gives 20, while 200 / 4 is cut to 24
        // and the code fills only the left 96 pixels. The test keeps a length of 0 from dividing
        // by zero.
        const int cell = m_nCodeLength > 0 ? std::min(m_nWidth / m_nCodeLength, 24) : 0;
        for (int i = 0, x = 0; i < m_nCodeLength && count > 0; ++i, x += cell) {
            // Each pick is independent, so a character can occur twice in a code, and one listed
            // twice in the set is twice as likely.
            wchar_t c = m_strCharSet[static_cast<size_t>(Random(count))];
            painter.setPen(QColor::fromRgba(kPalette[Random(5)]));
            painter.drawText(QRect(x, 0, cell, m_nHeight), Qt::AlignCenter, ToQString(std::wstring(1, c)));
            drawn += c;
        }
    }
    if (code != nullptr) {
        *code = drawn;
    }
    const char* format = WriterFormat(m_strMimeType);
    if (format == nullptr || path.empty()) {
        return 0;
    }
    return m_image.save(ToQString(path), format, m_nQuality) ? 1 : 0;
}
