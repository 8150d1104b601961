/*
 * Free functions without state of their own that the picture class builds on: they look up
 * encoders, copy bytes, make pixel buffers and put bitmaps or a rotation on a painter. Failure
 * shows only in the result, as 0 or a null object. BlitBitmap restores the painter it used, while
 * RotateDC leaves its turn on it, so the caller saves and restores around that call.
 */
#include "ui/GDIPlusHelpers.h"

#include <cstdlib>

#include <QColor>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

uintptr_t GdiplusStart() {
    return 1;
}

void GdiplusShutdown(uintptr_t) {}

int GetEncoderClsid(const std::wstring& mimeType, QByteArray* encoder) {
    struct Entry {
        const wchar_t* mime;
        const char* format;
    };
    static const Entry kEncoders[] = {
        {L"image/bmp", "BMP"}, {L"image/jpeg", "JPEG"}, {L"image/png", "PNG"},
        {L"image/gif", "GIF"}, {L"image/tiff", "TIFF"},
    };
    for (const Entry& entry : kEncoders) {
        if (mimeType == entry.mime) {
            // The table only proposes a format; Qt's list of writers, which is in lower case,
            // decides. Without a GIF writer, image/gif gives 0.
            if (!QImageWriter::supportedImageFormats().contains(QByteArray(entry.format).toLower()))
                return 0;
            if (encoder)
                *encoder = entry.format;
            return 1;
        }
    }
    return 0;
}

QByteArray CopyToHGlobal(size_t length, const void* bytes) {
    if (!bytes || length == 0)
        return QByteArray();
    return QByteArray(static_cast<const char*>(bytes), qsizetype(length));
}

HBITMAP CreateDIB32(int width, HDC, int height, void** bits, int* stride) {
    if (width <= 0 || height <= 0)
        return HBITMAP();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return HBITMAP();
    // A new QImage has undefined pixels, so the fill must come before the pointer is handed out.
    image.fill(Qt::transparent);
    if (bits)
        *bits = image.bits();
    if (stride)
        *stride = int(image.bytesPerLine());
    return image;
}

int BlitBitmap(HDC dc, const HBITMAP& bitmap, int stretch, const WINDOWSUI_SKINRECT& destination,
               const WINDOWSUI_SKINRECT& source, int alphaMode, int alpha, int colourKeyMode,
               COLORREF colourKey) {
    if (!dc || bitmap.isNull() || !dc->isActive())
        return 0;
    // Negative source sizes count by their magnitude. Destination sizes do not: when stretching, a
    // negative one makes the target empty and gives 0.
    const QRect sourceRect(source.x, source.y, std::abs(source.width), std::abs(source.height));
    QRect target(destination.x, destination.y, destination.width, destination.height);
    if (!stretch)
        target.setSize(sourceRect.size());
    if (target.isEmpty() || sourceRect.isEmpty())
        return 0;
    dc->save();
    if (alphaMode == 1) {
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The picture's own alpha on top of any fading the caller set.
        dc->setOpacity(dc->opacity() * (qBound(0, alpha, 255) / 255.0));
        dc->drawImage(target, bitmap, sourceRect);
    } else if (colourKeyMode == 1) {
        // Works on a copy, so the caller's bitmap keeps its key pixels. The match below ignores
        // alpha.
        QImage part = bitmap.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
        const QRgb key = qRgb(GetRValue(colourKey), GetGValue(colourKey), GetBValue(colourKey));
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == (key & 0x00FFFFFF))
                    line[x] = 0;
        }
        dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
        dc->drawImage(target, part);
    } else {
        // Source mode overwrites the target's alpha too, so transparent pixels erase what was
        // there.
        dc->setCompositionMode(QPainter::CompositionMode_Source);
        dc->drawImage(target, bitmap, sourceRect);
    }
    dc->restore();
    return 1;
}

int RotateDC(HDC dc, float centreX, float centreY, float degrees) {
    if (!dc)
        return 0;
    // The last call acts on a point first: centre to origin, turn, move back. By 90 degrees about
    // (10,10), (20,10) goes to (10,20).
    QTransform transform;
    transform.translate(centreX, centreY);
    transform.rotate(degrees);
    transform.translate(-centreX, -centreY);
    dc->setWorldTransform(transform, true);
    return 1;
}
