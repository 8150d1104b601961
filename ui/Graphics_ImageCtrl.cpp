/*
 * Translates between MIME type texts and image format codes through two independent lookups, a
 * table scan one way and a switch the other.
 */
#include "ui/Graphics_ImageCtrl.h"

namespace {
struct MimeEntry {
    const wchar_t* mime;
    int code;
};
// In the order the texts are compared.
const MimeEntry kMimeTypes[] = {
    {L"unknown", IMAGEFORMAT_UNKNOWN}, {L"image/bmp", IMAGEFORMAT_MEMORYBMP},
    {L"image/x-emf", IMAGEFORMAT_EMF}, {L"image/x-wmf", IMAGEFORMAT_WMF},
    {L"image/jpeg", IMAGEFORMAT_JPEG}, {L"image/png", IMAGEFORMAT_PNG},
    {L"image/gif", IMAGEFORMAT_GIF},   {L"image/tiff", IMAGEFORMAT_TIFF},
    {L"image/exif", IMAGEFORMAT_EXIF}, {L"image/x-icon", IMAGEFORMAT_ICON},
};
} // namespace

int CGraphics_ImageCtrl::MimeToFormat(const std::wstring& mimeType) {
    // The comparison is exact, so L"IMAGE/PNG" or an empty text finds no entry and gives
    // IMAGEFORMAT_UNKNOWN.
    for (const MimeEntry& entry : kMimeTypes)
        if (mimeType == entry.mime)
            return entry.code;
    return IMAGEFORMAT_UNKNOWN;
}

std::wstring CGraphics_ImageCtrl::FormatToMime(int formatCode) {
    switch (formatCode) {
    // Two codes share one text, so a round trip does not keep IMAGEFORMAT_BMP: it becomes
    // L"image/bmp", which MimeToFormat turns into IMAGEFORMAT_MEMORYBMP.
    case IMAGEFORMAT_MEMORYBMP:
    case IMAGEFORMAT_BMP:
        return L"image/bmp";
    case IMAGEFORMAT_EMF:
        return L"image/x-emf";
    case IMAGEFORMAT_WMF:
        return L"image/x-wmf";
    case IMAGEFORMAT_EXIF:
        return L"image/exif";
    case IMAGEFORMAT_ICON:
        return L"image/x-icon";
    case IMAGEFORMAT_JPEG:
        return L"image/jpeg";
    case IMAGEFORMAT_GIF:
        return L"image/gif";
    case IMAGEFORMAT_TIFF:
        return L"image/tiff";
    case IMAGEFORMAT_PNG:
        return L"image/png";
    default:
        return L"unknown";
    }
}
