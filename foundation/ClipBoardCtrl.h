#pragma once

#include "foundation/WinTypes.h"

#include <string>

// Puts text on the clipboard for an owner window, through the clipboard provider the user
// interface installed.
class CClipBoardCtrl {
public:
    CClipBoardCtrl() = default;
    virtual ~CClipBoardCtrl() = default;

    int Init(HWND owner);
    int Uninit();
    int Open();
    int Close();
    int SetText(std::wstring text);

private:
    HWND m_owner = nullptr;
    int m_initialised = 0;
    int m_opened = 0;
};
