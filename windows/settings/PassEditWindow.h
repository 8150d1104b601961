#pragma once

#include <string>

class CAccountWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Changes the password of the online account on the account server: the current password, the
// new one and its confirmation. Owned by the account window.
class CPassEditWindow {
public:
    CPassEditWindow();
    virtual ~CPassEditWindow();
    CPassEditWindow(const CPassEditWindow&) = delete;
    CPassEditWindow& operator=(const CPassEditWindow&) = delete;

    int Init(CAccountWindow* owner);
    // Centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnChangeClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int CheckInput();
    // The typed passwords do not outlive a showing of the window.
    void ClearPasswords();
    void ShowMessage(const std::wstring& text);

    int m_bCreated = 0;
    CAccountWindow* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pCurrentLabel = nullptr;
    CWindowsUI_TextEdit* m_pCurrentEdit = nullptr;
    CWindowsUI_Label* m_pNewLabel = nullptr;
    CWindowsUI_TextEdit* m_pNewEdit = nullptr;
    CWindowsUI_Label* m_pConfirmLabel = nullptr;
    CWindowsUI_TextEdit* m_pConfirmEdit = nullptr;
    CWindowsUI_Button* m_pChangeButton = nullptr;
};
