/*
 * Holds one decoded picture and draws, edits or saves it. The load methods and Create end in
 * SetLoadedImage, which also resets the draw settings, so alpha, rotation and colour key are set
 * after loading. Draw paints from m_pImage, while DrawToDC paints from m_CachedBitmap, a
 * premultiplied copy made on demand; code that changes pixels must therefore call
 * FreeCachedBitmap. GetDC with ReleaseDC and LockBits with UnlockBits are pairs. Built-in pictures
 * come from a map shared by all instances under one lock.
 */
#include "ui/GDIPlus_ImageCtrl.h"

#include "ui/UIResources.h"

#include <cmath>
#include <cstdlib>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <map>
#include <mutex>

namespace {

// The program's built-in pictures (compiled into its resources, never changed while it runs),
// decoded once: a banner every window shows is then read at its first use only. QImage shares its
// pixels until a picture is written to.
struct DecodedPicture {
    QByteArray bytes;
    QImage image;
    int formatCode = 0;
};

// A local static is built at first use, thread-safely and whatever the order of static
// initialisation.
std::mutex& BuiltInPictureLock() {
    static std::mutex lock;
    return lock;
}

// Keyed by resource path. Hold BuiltInPictureLock for each access.
std::map<QString, DecodedPicture>& BuiltInPictures() {
    static std::map<QString, DecodedPicture> pictures;
    return pictures;
}

// Expects the name a QImageReader reports; an empty one, from unrecognised data, gives
// IMAGEFORMAT_UNKNOWN.
int FormatCodeOf(const QByteArray& readerFormat) {
    const QByteArray f = readerFormat.toLower();
    if (f == "png")
        return IMAGEFORMAT_PNG;
    if (f == "bmp" || f == "dib")
        return IMAGEFORMAT_BMP;
    if (f == "jpeg" || f == "jpg")
        return IMAGEFORMAT_JPEG;
    if (f == "gif")
        return IMAGEFORMAT_GIF;
    if (f == "tif" || f == "tiff")
        return IMAGEFORMAT_TIFF;
    if (f == "ico" || f == "cur")
        return IMAGEFORMAT_ICON;
    return IMAGEFORMAT_UNKNOWN;
}

// Codes outside 0 to 5 give Format_Invalid, which Create refuses before it drops the current
// picture.
QImage::Format QtFormatOf(int pixelFormat) {
    switch (pixelFormat) {
    case 0:
        return QImage::Format_RGB555;
    case 1:
        return QImage::Format_RGB16;
    case 2:
        return QImage::Format_RGB888;
    case 3:
        return QImage::Format_RGB32;
    case 4:
        return QImage::Format_ARGB32; // no 1-bit alpha 16-bit format in Qt; the closest keeps alpha
    case 5:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace

CGDIPlus_ImageCtrl::CGDIPlus_ImageCtrl() = default;

CGDIPlus_ImageCtrl::~CGDIPlus_ImageCtrl() {
    Unload();
}

// Common end of loading. A null image is refused and changes nothing here. m_Source and
// m_bPixelAccess are left to the caller, which is why loaders set pixel access themselves.
int CGDIPlus_ImageCtrl::SetLoadedImage(QImage image, int formatCode) {
    if (image.isNull())
        return 0;
    FreeCachedBitmap();
    m_pImage = std::make_unique<QImage>(std::move(image));
    m_nFormat = formatCode;
    m_bLoaded = 1;
    // A virtual call: CGDIPlus_BitmapCtrl answers it by keeping its settings.
    ResetDrawSettings();
    return 1;
}

void CGDIPlus_ImageCtrl::FreeCachedBitmap() {
    m_CachedBitmap = HBITMAP();
}

int CGDIPlus_ImageCtrl::Create(int pixelFormat, int width, int height) {
    const QImage::Format format = QtFormatOf(pixelFormat);
    if (format == QImage::Format_Invalid || width <= 0 || height <= 0)
        return 0;
    Unload();
    QImage image(width, height, format);
    if (image.isNull())
        return 0;
    // Clears the undefined pixels of a new QImage; formats without alpha become black.
    image.fill(Qt::transparent);
    return SetLoadedImage(std::move(image), IMAGEFORMAT_MEMORYBMP);
}

int CGDIPlus_ImageCtrl::ResetDrawSettings() {
    // Blending at full strength, no rotation and no key. The key colour has no effect until
    // SetColorKey turns its mode on.
    m_nAlphaMode = 1;
    m_nAlpha = 255;
    m_bRotation = 0;
    m_fRotationCentreX = m_fRotationCentreY = m_fRotationAngle = 0;
    m_nColorKeyMode = 0;
    m_ColorKey = 0xFFFF00FF;
    return 1;
}

int CGDIPlus_ImageCtrl::LoadFromHBITMAP(void*, const HBITMAP& bitmap) {
    if (bitmap.isNull())
        return 0;
    Unload();
    if (!SetLoadedImage(bitmap.convertToFormat(QImage::Format_ARGB32), IMAGEFORMAT_MEMORYBMP))
        return 0;
    // Must follow Unload, which clears the flag.
    m_bPixelAccess = 1;
    return 1;
}

int CGDIPlus_ImageCtrl::LoadFromMemory(const void* bytes, size_t length) {
    if (!bytes || length == 0)
        return 0;
    Unload();
    // The encoded bytes are kept beside the decoded picture. If decoding fails they are dropped,
    // and the previous picture is already gone.
    m_Source = CopyToHGlobal(length, bytes);
    QBuffer buffer(&m_Source);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read(), while the buffer still stands at the start of the data.
    const int code = FormatCodeOf(reader.format());
    QImage image = reader.read();
    if (image.isNull()) {
        m_Source.clear();
        return 0;
    }
    return SetLoadedImage(std::move(image), code);
}

int CGDIPlus_ImageCtrl::LoadFromFile(const std::wstring& path) {
    // With a picture loaded this reports success without looking at the path; call Unload first to
    // load another file. LoadFromMemory, in contrast, replaces the picture.
    if (m_bLoaded)
        return 1;
    QImageReader reader(QString::fromStdWString(path));
    const int code = FormatCodeOf(reader.format());
    QImage image = reader.read();
    if (image.isNull())
        return 0;
    return SetLoadedImage(std::move(image), code);
}

int CGDIPlus_ImageCtrl::LoadFromResource(HINSTANCE module, const std::wstring& name) {
    std::wstring path;
    std::wstring type;
    // The name is a decimal id: "120" gives 120, text without leading digits gives 0. This lookup
    // serves to learn the type, and the call below searches again with it.
    const unsigned id = unsigned(std::wcstoul(name.c_str(), nullptr, 10));
    if (!UIFindResource(module, id, L"", path, &type))
        return 0;
    return LoadFromResourceOfType(module, type, name);
}

int CGDIPlus_ImageCtrl::LoadFromResourceOfType(HINSTANCE module, const std::wstring& type,
                                               const std::wstring& name) {
    std::wstring path;
    const unsigned id = unsigned(std::wcstoul(name.c_str(), nullptr, 10));
    if (!UIFindResource(module, id, type, path))
        return 0;
    const QString file = QString::fromStdWString(path);
    // Paths starting with ':' are Qt resources. Only these are cached, since a file on disk may
    // change.
    const bool builtIn = file.startsWith(QLatin1Char(':'));
    if (builtIn) {
        std::lock_guard<std::mutex> guard(BuiltInPictureLock());
        auto found = BuiltInPictures().find(file);
        if (found != BuiltInPictures().end()) {
            // Unload comes first because it clears m_Source. The assignments share data with the
            // map entry, and a later write detaches this instance's copy.
            Unload();
            m_Source = found->second.bytes;
            return SetLoadedImage(found->second.image, found->second.formatCode);
        }
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = source.readAll();
    if (!LoadFromMemory(data.constData(), size_t(data.size())))
        return 0;
    // Done before the picture is cached, so a later hit reports the same format code.
    if (type == L"BITMAP")
        m_nFormat = IMAGEFORMAT_MEMORYBMP;
    // The lock was free during decoding, so two threads may both decode a picture; emplace keeps
    // the first entry.
    if (builtIn) {
        std::lock_guard<std::mutex> guard(BuiltInPictureLock());
        BuiltInPictures().emplace(file, DecodedPicture{m_Source, *m_pImage, m_nFormat});
    }
    return 1;
}

int CGDIPlus_ImageCtrl::Unload() {
    // The painter must end before its image is destroyed, so this precedes m_pImage.reset(). Draw
    // settings stay as they are until the next load.
    if (m_pPainter) {
        m_pPainter->end();
        m_pPainter.reset();
    }
    m_pGraphics.reset();
    FreeCachedBitmap();
    m_Source.clear();
    m_pImage.reset();
    m_bLoaded = 0;
    m_bPixelAccess = 0;
    m_bLocked = 0;
    m_nFormat = IMAGEFORMAT_UNKNOWN;
    return 1;
}

int CGDIPlus_ImageCtrl::GetSize(int* width, int* height) {
    if (!m_pImage)
        return 0;
    if (width)
        *width = m_pImage->width();
    if (height)
        *height = m_pImage->height();
    return 1;
}

int CGDIPlus_ImageCtrl::GetFormat(int* code) {
    if (!m_pImage)
        return 0;
    if (code)
        *code = m_nFormat;
    return 1;
}

// Takes ownership: the image must come from new, and the caller must not delete it. Draw settings
// are kept, unlike after a load.
int CGDIPlus_ImageCtrl::SetImage(QImage* image) {
    if (!image)
        return 0;
    FreeCachedBitmap();
    m_Source.clear();
    m_pImage.reset(image);
    m_bLoaded = image->isNull() ? 0 : 1;
    m_nFormat = IMAGEFORMAT_MEMORYBMP;
    return 1;
}

// Ownership stays here; the pointer ends when the picture is replaced or unloaded.
QImage* CGDIPlus_ImageCtrl::GetImage() {
    return m_pImage.get();
}

int CGDIPlus_ImageCtrl::SaveToFile(const std::wstring& path, int formatCode, int quality) {
    if (!m_pImage || m_pImage->isNull())
        return 0;
    // A format code without a writer is refused before the file is touched.
    QByteArray encoder;
    if (!GetEncoderClsid(FormatToMime(formatCode), &encoder))
        return 0;
    QImageWriter writer(QString::fromStdWString(path), encoder);
    writer.setQuality(quality);
    return writer.write(*m_pImage) ? 1 : 0;
}

int CGDIPlus_ImageCtrl::Draw(GDIPLUS_GRAPHICS* graphics, const WINDOWSUI_SKINRECT& destination,
                             const WINDOWSUI_SKINRECT& source, int stretch) {
    if (!graphics || !graphics->pGraphics || !m_pImage)
        return 0;
    QPainter* painter = graphics->pGraphics;
    const QRectF sourceRect(source.x, source.y, std::abs(source.width), std::abs(source.height));
    QRectF target(destination.x, destination.y, destination.width, destination.height);
    if (!stretch)
        target.setSize(sourceRect.size());
    painter->save();
    if (m_nAlphaMode == 1) {
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (m_nAlpha != 255)
            painter->setOpacity(m_nAlpha / 255.0);
    } else {
        // Copies alpha as well, so transparent parts replace what lies below.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
    }
    if (m_bRotation) {
        QTransform transform;
        transform.translate(m_fRotationCentreX, m_fRotationCentreY);
        transform.rotate(m_fRotationAngle);
        transform.translate(-m_fRotationCentreX, -m_fRotationCentreY);
        painter->setWorldTransform(transform, true);
    }
    if (m_nColorKeyMode == 1) {
        // The key is cleared in a copy, leaving m_pImage whole. The comparison includes alpha, so
        // 0xFFFF00FF matches only fully opaque pixels. SourceOver then lets the background show
        // through the cleared ones, whatever the alpha mode.
        QImage part = m_pImage->copy(sourceRect.toRect()).convertToFormat(QImage::Format_ARGB32);
        const QRgb key = m_ColorKey.value;
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->drawImage(target, part);
    } else {
        painter->drawImage(target, *m_pImage, sourceRect);
    }
    painter->restore();
    return 1;
}

// The colour replaces pixels with their alpha, so a transparent colour erases. An image takes one
// painter at a time, so call this outside a GetDC and ReleaseDC pair.
int CGDIPlus_ImageCtrl::FillRect(int x, int y, int width, int height, ARGB colour) {
    if (!m_pImage || m_pImage->isNull())
        return 0;
    FreeCachedBitmap();
    QPainter painter(m_pImage.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(x, y, width, height), QColor::fromRgba(colour.value));
    return 1;
}

// Opens the single painter on the picture; a second call gives 0 until ReleaseDC. Both results
// belong to this object and die at ReleaseDC or Unload.
int CGDIPlus_ImageCtrl::GetDC(HDC* dc, GDIPLUS_GRAPHICS** graphics) {
    if (!m_pImage || m_pImage->isNull() || m_pPainter)
        return 0;
    FreeCachedBitmap();
    m_pPainter = std::make_unique<QPainter>(m_pImage.get());
    m_pGraphics = std::make_unique<GDIPLUS_GRAPHICS>();
    m_pGraphics->pGraphics = m_pPainter.get();
    if (dc)
        *dc = m_pPainter.get();
    if (graphics)
        *graphics = m_pGraphics.get();
    return 1;
}

int CGDIPlus_ImageCtrl::ReleaseDC(HDC, GDIPLUS_GRAPHICS** graphics) {
    if (!m_pPainter)
        return 0;
    m_pPainter->end();
    m_pPainter.reset();
    m_pGraphics.reset();
    if (graphics)
        *graphics = nullptr;
    // A DrawToDC during the pair may have cached a half-finished picture, so the copy is dropped
    // again.
    FreeCachedBitmap();
    return 1;
}

int CGDIPlus_ImageCtrl::SetRotation(int on, float centreX, float centreY, float degrees) {
    m_bRotation = on;
    m_fRotationCentreX = centreX;
    m_fRotationCentreY = centreY;
    // Whole turns are removed from the integer part and the fraction is added back: 725.5 becomes
    // 5.5, and -370.25 becomes -10.25.
    const float whole = std::trunc(degrees);
    m_fRotationAngle = float(std::fmod(double(whole), 360.0)) + (degrees - whole);
    return 1;
}

// Like rotation and key, alpha is applied while drawing, so the cached bitmap stays valid.
int CGDIPlus_ImageCtrl::SetAlpha(int mode, int alpha) {
    if (mode == m_nAlphaMode && alpha == m_nAlpha)
        return 1;
    m_nAlphaMode = mode;
    m_nAlpha = qBound(0, alpha, 255);
    return 1;
}

int CGDIPlus_ImageCtrl::SetColorKey(int mode, ARGB colour) {
    m_nColorKeyMode = mode;
    m_ColorKey = colour;
    return 1;
}

// right and bottom are exclusive. scan0 points at pixel (left, top) and stride spans the whole
// picture: at width 100, left 10 and top 2 lie 2 * 400 + 40 = 840 bytes in.
int CGDIPlus_ImageCtrl::LockBits(int left, int top, int right, int bottom, void** scan0, int* stride) {
    if (!m_bPixelAccess || !m_pImage || m_bLocked)
        return 0;
    if (left < 0 || top < 0 || right > m_pImage->width() || bottom > m_pImage->height() || left >= right ||
        top >= bottom)
        return 0;
    // Callers step by 4 bytes a pixel, so other formats are converted for good. This must precede
    // scanLine, whose pointer would otherwise go stale.
    if (m_pImage->format() != QImage::Format_ARGB32)
        *m_pImage = m_pImage->convertToFormat(QImage::Format_ARGB32);
    FreeCachedBitmap();
    if (scan0)
        *scan0 = m_pImage->scanLine(top) + left * 4;
    if (stride)
        *stride = int(m_pImage->bytesPerLine());
    m_bLocked = 1;
    return 1;
}

int CGDIPlus_ImageCtrl::UnlockBits() {
    if (!m_bLocked)
        return 0;
    m_bLocked = 0;
    // Pixels may have been written since LockBits, after a DrawToDC had cached them.
    FreeCachedBitmap();
    return 1;
}

HBITMAP CGDIPlus_ImageCtrl::GetHBITMAP() {
    if (!m_pImage || m_pImage->isNull())
        return HBITMAP();
    return m_pImage->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int CGDIPlus_ImageCtrl::DrawToDC(HDC dc, int stretch, const WINDOWSUI_SKINRECT& destination,
                                 const WINDOWSUI_SKINRECT& source) {
    if (!dc)
        return 0;
    if (m_CachedBitmap.isNull())
        m_CachedBitmap = GetHBITMAP();
    if (m_CachedBitmap.isNull())
        return 0;
    // RotateDC leaves its transform on the painter, so this pair is needed besides the one inside
    // BlitBitmap. There the key counts only when the alpha mode is not 1.
    dc->save();
    if (m_bRotation)
        RotateDC(dc, m_fRotationCentreX, m_fRotationCentreY, m_fRotationAngle);
    const int result = BlitBitmap(dc, m_CachedBitmap, stretch, destination, source, m_nAlphaMode, m_nAlpha,
                                  m_nColorKeyMode, ArgbToColorRef(m_ColorKey));
    dc->restore();
    return result;
}
