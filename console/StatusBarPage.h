#pragma once

#include "console/MainWindowPage.h"

#include <string>

class CWindowsUI_Label;

// The main window's status bar: the signed-in account at the left and the clock at the right,
// on a frame across the foot of the window.
class CStatusBarPage : public CMainWindowPage {
public:
    CStatusBarPage();
    ~CStatusBarPage() override;

    // Init (CMainWindowPage) creates the frame and the labels on the main window's toolkit window.
    int Uninit() override;

    int SetTimeText(const std::wstring& text);
    int SetUserText(const std::wstring& text);

    CWindowsUI_Label* GetTimeLabel() const { return m_pTimeLabel; }
    CWindowsUI_Label* GetUserLabel() const { return m_pUserLabel; }

private:
    int CreateControls() override;

    CWindowsUI_Label* m_pTimeLabel = nullptr;
    CWindowsUI_Label* m_pUserLabel = nullptr;
};
