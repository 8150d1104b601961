#pragma once

#include "console/MainWindowPage.h"
#include "foundation/VectorCtrl.h"
#include "foundation/WinTypes.h"

#include <functional>
#include <string>

class CWindowsUI_TextArea;

// The main window's service log: the last 30 lines, each stamped with the local time.
class CServiceInfoPage : public CMainWindowPage {
public:
    static constexpr int kMaxLines = 30;
    // Gives the local time now; tests install their own.
    using NowFunction = std::function<void(SYSTEMTIME& now)>;

    CServiceInfoPage();
    ~CServiceInfoPage() override;

    // Init (CMainWindowPage) creates the title, the frame and the log area on the main window's
    // toolkit window.
    int Uninit() override;

    // With 30 lines held the oldest goes first; an empty text adds nothing. Any thread. 1.
    int AddLine(const std::wstring& text);

    void SetNowFunction(NowFunction now);
    CWindowsUI_TextArea* GetTextArea() const { return m_pTextArea; }

private:
    int CreateControls() override;

    CWindowsUI_TextArea* m_pTextArea = nullptr;
    CVectorCtrl<std::wstring> m_Lines;
    NowFunction m_Now;
};
