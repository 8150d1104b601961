#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CPassEditWindow;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// The merchant's online account: its mobile number (the login name) and the profile he edits
// here (nickname, gender, birth date, e-mail), saved on the account server. Owns the password
// window.
class CAccountWindow : public CSettingsWindow {
public:
    ~CAccountWindow() override;

    int Init(IMainWindowInterface* owner);
    // Loads the account, centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show() override;
    int Uninit() override;

    CPassEditWindow* GetPassEditWindow() const { return m_pPassEditWindow; }

    static int OnChangePasswordClick(CWindowsUI_Button* button, void* context);
    static int OnBirthdayClick(CWindowsUI_Button* button, void* context);
    static int OnSaveClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;
    int LoadUserInfo();
    int CheckInput();
    int ClearControls();

    CPassEditWindow* m_pPassEditWindow = nullptr;
    CWindowsUI_Image* m_pHeaderImage = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pMobileLabel = nullptr;
    CWindowsUI_TextEdit* m_pMobileEdit = nullptr;
    CWindowsUI_Label* m_pPasswordLabel = nullptr;
    CWindowsUI_Button* m_pChangePasswordButton = nullptr;
    CWindowsUI_Label* m_pNicknameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNicknameEdit = nullptr;
    CWindowsUI_Label* m_pGenderLabel = nullptr;
    CWindowsUI_OptionButton* m_pMaleOption = nullptr;
    CWindowsUI_OptionButton* m_pFemaleOption = nullptr;
    CWindowsUI_Label* m_pBirthdayLabel = nullptr;
    CWindowsUI_TextEdit* m_pBirthdayEdit = nullptr;
    CWindowsUI_Button* m_pBirthdayButton = nullptr;
    CWindowsUI_Label* m_pEmailLabel = nullptr;
    CWindowsUI_TextEdit* m_pEmailEdit = nullptr;
    CWindowsUI_Button* m_pSaveButton = nullptr;
};
