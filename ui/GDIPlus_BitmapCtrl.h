#pragma once

#include "ui/GDIPlus_ImageCtrl.h"

// A picture that is made or loaded once and drawn into (the captcha's surface): the operations
// of CGDIPlus_ImageCtrl with the differences of a bitmap (one creation only, always format BMP,
// pixel access always).
class CGDIPlus_BitmapCtrl : public CGDIPlus_ImageCtrl {
public:
    CGDIPlus_BitmapCtrl();
    ~CGDIPlus_BitmapCtrl() override;

    // Once only; the new bitmap is white.
    int Create(int pixelFormat, int width, int height) override;
    int ResetDrawSettings() override;
    int LoadFromHBITMAP(void* ignored, const HBITMAP& bitmap) override;
    int LoadFromMemory(const void* bytes, size_t length) override;
    int LoadFromFile(const std::wstring& path) override;
    int LoadFromResource(HINSTANCE module, const std::wstring& name) override;
    int LoadFromResourceOfType(HINSTANCE module, const std::wstring& type, const std::wstring& name) override;
    int GetFormat(int* code) override;

    int IsCreated() const { return m_bCreated; }

private:
    int m_bCreated = 0;
};
