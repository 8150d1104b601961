#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CWindowsUI_Button;
class CWindowsUI_CheckBox;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// The console's settings dialog: the domain bound to the payment service, its listen address,
// port, run mode and guard, the notification-area icon, the start with the session, the lock
// password and the automatic login. Saving names every setting that could not be written.
class CSystemConfigWindow : public CSettingsWindow {
public:
    // The value name of the console's start with the session.
    static constexpr const wchar_t* kAutoRunName = L"Brisq支付客户端";

    int Init(IMainWindowInterface* owner);
    // Loads the settings, centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show() override;

    static int OnShowPasswordClick(CWindowsUI_Button* button, void* context);
    static int OnSaveClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;
    int LoadConfig();
    int CheckInput();
    int ClearControls();

    CWindowsUI_Image* m_pHeaderImage = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pDomainLabel = nullptr;
    CWindowsUI_TextEdit* m_pDomainEdit = nullptr;
    CWindowsUI_Label* m_pAddressLabel = nullptr;
    CWindowsUI_TextEdit* m_pAddressEdit = nullptr;
    CWindowsUI_Label* m_pPortLabel = nullptr;
    CWindowsUI_TextEdit* m_pPortEdit = nullptr;
    CWindowsUI_Label* m_pModeLabel = nullptr;
    CWindowsUI_ComboBox* m_pModeCombo = nullptr;
    CWindowsUI_Label* m_pGuardLabel = nullptr;
    CWindowsUI_ComboBox* m_pGuardCombo = nullptr;
    CWindowsUI_Label* m_pTrayLabel = nullptr;
    CWindowsUI_OptionButton* m_pTrayYes = nullptr;
    CWindowsUI_OptionButton* m_pTrayNo = nullptr;
    CWindowsUI_Label* m_pAutoStartLabel = nullptr;
    CWindowsUI_OptionButton* m_pAutoStartYes = nullptr;
    CWindowsUI_OptionButton* m_pAutoStartNo = nullptr;
    CWindowsUI_Label* m_pLockLabel = nullptr;
    CWindowsUI_TextEdit* m_pLockEdit = nullptr;
    CWindowsUI_Button* m_pShowPasswordButton = nullptr;
    CWindowsUI_Label* m_pAutoLoginLabel = nullptr;
    CWindowsUI_CheckBox* m_pAutoLoginCheck = nullptr;
    CWindowsUI_Button* m_pSaveButton = nullptr;
};
