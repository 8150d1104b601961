#pragma once

#include <cstdint>
#include <random>
#include <string>

#include <QImage>

// Draws a verification-code picture (random characters over random dots and lines) into a file
// and gives back its characters.
class CImageVerificationCtrl {
public:
    CImageVerificationCtrl() = default;
    virtual ~CImageVerificationCtrl() = default;

    CImageVerificationCtrl(const CImageVerificationCtrl&) = delete;
    CImageVerificationCtrl& operator=(const CImageVerificationCtrl&) = delete;

    // Defaults: PNG, quality 50, 80 x 25, the characters A-Z, a-z, 1-9, four of them, noise on.
    int Init();
    // The drawing area; the picture keeps the size it was made with at Init.
    int SetSize(int width, int height);
    int SetImageFormat(const std::wstring& mimeType, int quality);
    int SetCharSet(const std::wstring& characters, int codeLength);
    int SetNoiseDots(int on);
    int SetNoiseLines(int on);
    // Draws a new picture, saves it to path and puts its characters into code; the result of the
    // save. The code is filled also when the save fails.
    int Generate(const std::wstring& path, std::wstring* code);

    // The picture last drawn.
    const QImage& GetImage() const { return m_image; }

private:
    int Random(int bound);

    int m_bInit = 0;
    std::wstring m_strMimeType = L"image/png";
    int m_nQuality = 50;
    int m_nWidth = 80;
    int m_nHeight = 25;
    std::wstring m_strCharSet;
    int m_nCodeLength = 4;
    int m_bNoiseDots = 1;
    int m_bNoiseLines = 1;
    QImage m_image;
    std::mt19937 m_random;
};
