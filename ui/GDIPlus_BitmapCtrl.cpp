/*
 * A picture that accepts one creation: the first successful Create, LoadFromHBITMAP or
 * LoadFromFile sets m_bCreated, and later calls return 0. The base class does the work, and a
 * failed base call leaves the flag clear for another try. Unload does not clear it.
 */
#include "ui/GDIPlus_BitmapCtrl.h"

CGDIPlus_BitmapCtrl::CGDIPlus_BitmapCtrl() = default;

CGDIPlus_BitmapCtrl::~CGDIPlus_BitmapCtrl() = default;

int CGDIPlus_BitmapCtrl::Create(int pixelFormat, int width, int height) {
    if (m_bCreated)
        return 0;
    if (!CGDIPlus_ImageCtrl::Create(pixelFormat, width, height))
        return 0;
    m_pImage->fill(Qt::white);
    m_bPixelAccess = 1;
    m_bCreated = 1;
    return 1;
}

// The base's SetLoadedImage calls this override, so alpha, rotation and colour key set before a
// load survive it.
int CGDIPlus_BitmapCtrl::ResetDrawSettings() {
    return 1;
}

int CGDIPlus_BitmapCtrl::LoadFromHBITMAP(void* ignored, const HBITMAP& bitmap) {
    if (m_bCreated)
        return 0;
    if (!CGDIPlus_ImageCtrl::LoadFromHBITMAP(ignored, bitmap))
        return 0;
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_BitmapCtrl::LoadFromMemory(const void*, size_t) {
    return 0;
}

int CGDIPlus_BitmapCtrl::LoadFromFile(const std::wstring& path) {
    if (m_bCreated)
        return 0;
    if (!CGDIPlus_ImageCtrl::LoadFromFile(path))
        return 0;
    m_bPixelAccess = 1;
    m_bCreated = 1;
    return 1;
}

int CGDIPlus_BitmapCtrl::LoadFromResource(HINSTANCE, const std::wstring&) {
    return 0;
}

int CGDIPlus_BitmapCtrl::LoadFromResourceOfType(HINSTANCE, const std::wstring&, const std::wstring&) {
    return 0;
}

int CGDIPlus_BitmapCtrl::GetFormat(int* code) {
    if (code)
        *code = IMAGEFORMAT_BMP;
    return 1;
}
