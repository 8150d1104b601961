#pragma once

#include <QImage>

#include <string>

// Turns a text (a pay link) into a QR Code symbol and hands it back as a bitmap. The text is
// encoded as its code page 936 bytes.
class CQRCodeCtrl {
public:
    CQRCodeCtrl() = default;
    virtual ~CQRCodeCtrl();

    CQRCodeCtrl(const CQRCodeCtrl&) = delete;
    CQRCodeCtrl& operator=(const CQRCodeCtrl&) = delete;

    // version 1-40 (-1 the smallest that fits), mode -1 automatic, 0 numeric, 1 alphanumeric,
    // 2 8-bit bytes, 3 kanji; level 0 L, 1 M, 2 Q, 3 H.
    int Init(int version, int mode, int level);
    // The symbol with a quiet zone of separator modules (-1: 4) on each side, every module
    // magnification x magnification pixels (1-16), black on white. A text that does not fit the
    // chosen version, or that code page 936 cannot carry, gives 0 and leaves out unchanged.
    int CreateBitmap(const std::wstring& text, int separator, int magnification, QImage* out);
    int Uninit();

private:
    int m_bInit = 0;
    int m_nVersion = 0;
    int m_nMode = 0;
    int m_nLevel = 0;
};
