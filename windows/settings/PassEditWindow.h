#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CAccountWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Changes the password of the online account on the account server: the current password, the
// new one and its confirmation. Owned by the account window.
class CPassEditWindow : public CSettingsWindow {
public:
    int Init(CAccountWindow* owner);

    static int OnChangeClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;
    int CheckInput();
    // The typed passwords do not outlive a showing of the window.
    void ClearPasswords();

    CWindowsUI_Label* m_pCurrentLabel = nullptr;
    CWindowsUI_TextEdit* m_pCurrentEdit = nullptr;
    CWindowsUI_Label* m_pNewLabel = nullptr;
    CWindowsUI_TextEdit* m_pNewEdit = nullptr;
    CWindowsUI_Label* m_pConfirmLabel = nullptr;
    CWindowsUI_TextEdit* m_pConfirmEdit = nullptr;
    CWindowsUI_Button* m_pChangeButton = nullptr;
};
