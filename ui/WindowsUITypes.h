#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>

#include <QFont>
#include <QIcon>
#include <QImage>

class QWidget;
class QMenu;
class QPainter;

// The handle and record types of the toolkit, as Qt types. A window handle is the QWidget of the
// window's client area (for a control: its own widget); an icon is a QIcon and a bitmap a QImage,
// both held by value (a null QImage is "no bitmap"); a device context is the QPainter that draws.

using HWND = QWidget*;
using HICON = QIcon;
using HBITMAP = QImage;
using HFONT = QFont;
using HMENU = QMenu*;
using HDC = QPainter*;
using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// A place that holds the program's resources (Part of the toolkit's resource layer): a folder
// with one subfolder per resource type ("RCDATA", "PNG", "BITMAP", "ICON"), each resource a file
// named by its decimal identifier. The program's own module is the Qt resource folder ":/res".
struct UIModule {
    std::wstring resourceRoot;
};
using HINSTANCE = const UIModule*;

// A GDI colour, 0x00BBGGRR. Made explicitly (COLORREF(0x00FFFFFF) or RGB(r, g, b)) so that an ARGB
// value can never be passed where a COLORREF is meant.
struct COLORREF {
    uint32_t value = 0;
    constexpr COLORREF() = default;
    constexpr explicit COLORREF(uint32_t v) : value(v) {}
    constexpr bool operator==(const COLORREF&) const = default;
};

// A GDI+ colour, 0xAARRGGBB. Plain numbers convert to it.
struct ARGB {
    uint32_t value = 0;
    constexpr ARGB() = default;
    constexpr ARGB(uint32_t v) : value(v) {}
    constexpr bool operator==(const ARGB&) const = default;
};

constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return int(c.value & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return int((c.value >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return int((c.value >> 16) & 0xFF);
}
// Drops the alpha and swaps red and blue.
constexpr COLORREF ArgbToColorRef(ARGB c) {
    return COLORREF(((c.value >> 16) & 0xFF) | (c.value & 0xFF00) | ((c.value & 0xFF) << 16));
}
constexpr ARGB ColorRefToArgb(COLORREF c, int alpha = 255) {
    return ARGB((uint32_t(alpha & 0xFF) << 24) | (uint32_t(GetRValue(c)) << 16) |
                (uint32_t(GetGValue(c)) << 8) | uint32_t(GetBValue(c)));
}

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct POINT {
    int x = 0;
    int y = 0;
};

// A rectangle of the skin atlas, a picture's source or a drawing destination: x, y, width, height.
struct WINDOWSUI_SKINRECT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    WINDOWSUI_SKINRECT() = default;
    WINDOWSUI_SKINRECT(int32_t ax, int32_t ay, int32_t w, int32_t h) : x(ax), y(ay), width(w), height(h) {}
    int Set(int32_t ax, int32_t ay, int32_t w, int32_t h) {
        x = ax;
        y = ay;
        width = w;
        height = h;
        return 1;
    }
    bool operator==(const WINDOWSUI_SKINRECT&) const = default;
};

// A font description as the GDI knows it (what CGDIPlus_FontCtrl::GetLogFont fills in).
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    wchar_t lfFaceName[32] = {};
};

// The header of a notification a control sends to its parent window (WM_NOTIFY).
struct NMHDR {
    HWND hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    int code = 0;
};

constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
    return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr unsigned LOWORD(uintptr_t v) {
    return unsigned(v & 0xFFFF);
}
constexpr unsigned HIWORD(uintptr_t v) {
    return unsigned((v >> 16) & 0xFFFF);
}

// Message numbers of the toolkit's window procedures. A toolkit window receives them through
// Qt events and signals; their meaning is that of the system the console was designed for.
enum : UINT {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_SETFONT = 0x0030,
    WM_DRAWITEM = 0x002B,
    WM_NOTIFY = 0x004E,
    WM_NCCREATE = 0x0081,
    WM_NCCALCSIZE = 0x0083,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_CTLCOLORMSGBOX = 0x0132,
    WM_CTLCOLOREDIT = 0x0133,
    WM_CTLCOLORLISTBOX = 0x0134,
    WM_CTLCOLORBTN = 0x0135,
    WM_CTLCOLORDLG = 0x0136,
    WM_CTLCOLORSCROLLBAR = 0x0137,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
    BM_GETCHECK = 0x00F0,
    BM_SETCHECK = 0x00F1,
};

enum : int {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    BST_UNCHECKED = 0,
    BST_CHECKED = 1,
    // Notification codes (the high word of wParam of WM_COMMAND, or NMHDR::code).
    BN_CLICKED = 0,
    STN_CLICKED = 0,
    STN_DBLCLK = 1,
    CBN_SELCHANGE = 1,
    LBN_SELCHANGE = 1,
    EN_CHANGE = 0x0300,
    LVN_ITEMCHANGED = -101,
};

// Message box types and answers.
enum : UINT {
    MB_OK = 0x00000000,
    MB_OKCANCEL = 0x00000001,
    MB_YESNOCANCEL = 0x00000003,
    MB_YESNO = 0x00000004,
    MB_ICONERROR = 0x00000010,
    MB_ICONQUESTION = 0x00000020,
    MB_ICONWARNING = 0x00000030,
    MB_ICONINFORMATION = 0x00000040,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};
