#pragma once

#include "foundation/VectorCtrl.h"
#include "foundation/WinTypes.h"

#include <functional>
#include <string>

class CWindowsUICtrl;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_Window;

// The main window's service log: the last 30 lines, each stamped with the local time.
class CServiceInfoPage {
public:
    static constexpr int kMaxLines = 30;
    // Gives the local time now; tests install their own.
    using NowFunction = std::function<void(SYSTEMTIME& now)>;

    CServiceInfoPage();
    ~CServiceInfoPage();
    CServiceInfoPage(const CServiceInfoPage&) = delete;
    CServiceInfoPage& operator=(const CServiceInfoPage&) = delete;

    // Creates the title, the frame and the log area on the main window's toolkit window; 1, or 0
    // when they cannot be made.
    int Init(CWindowsUI_Window* parent);
    // Forgets the controls, which go with the main window; 1.
    int Uninit();
    // Does nothing: the controls belong to the main window. 1.
    int DestroyWindow();

    // With 30 lines held the oldest goes first; an empty text adds nothing. Any thread. 1.
    int AddLine(const std::wstring& text);

    void SetNowFunction(NowFunction now);
    CWindowsUI_TextArea* GetTextArea() const { return m_pTextArea; }

private:
    int CreateControls();

    int m_bCreated = 0;
    CWindowsUI_Window* m_pParent = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_GroupBox* m_pGroupBox = nullptr;
    CWindowsUI_TextArea* m_pTextArea = nullptr;
    CVectorCtrl<std::wstring> m_Lines;
    NowFunction m_Now;
};
