#pragma once

#include <string>

class CWindowsUICtrl;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_Window;

// The main window's status bar: the signed-in account at the left and the clock at the right,
// on a frame across the foot of the window.
class CStatusBarPage {
public:
    CStatusBarPage();
    ~CStatusBarPage();
    CStatusBarPage(const CStatusBarPage&) = delete;
    CStatusBarPage& operator=(const CStatusBarPage&) = delete;

    // Creates the controls on the main window's toolkit window (the skin manager comes from the
    // application objects); 1, or 0 when they cannot be made.
    int Init(CWindowsUI_Window* parent);
    // Forgets the controls, which go with the main window; 1.
    int Uninit();
    // Does nothing: the controls belong to the main window. 1.
    int DestroyWindow();

    int SetTimeText(const std::wstring& text);
    int SetUserText(const std::wstring& text);

    CWindowsUI_Label* GetTimeLabel() const { return m_pTimeLabel; }
    CWindowsUI_Label* GetUserLabel() const { return m_pUserLabel; }

private:
    int CreateControls();

    int m_bCreated = 0;
    CWindowsUI_Window* m_pParent = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_GroupBox* m_pGroupBox = nullptr;
    CWindowsUI_Label* m_pTimeLabel = nullptr;
    CWindowsUI_Label* m_pUserLabel = nullptr;
};
