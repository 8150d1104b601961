#pragma once

#include "windows/settings/SettingsWindow.h"

#include <string>

class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// Sends the merchant's suggestion or complaint to the operator's support server: a type, a
// title, the text and how to reach him.
class CSuggestWindow : public CSettingsWindow {
public:
    // The support server's service kind of the console.
    static constexpr int kNetWorkService = 6;

    int Init(IMainWindowInterface* owner);
    // Puts the account's mobile number into the contact, centres the window and runs it modally;
    // 1 once closed, 0 when not built.
    int Show() override;

    static int OnSubmitClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;
    int CheckInput();
    int ClearControls();

    CWindowsUI_Image* m_pHeaderImage = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pTypeLabel = nullptr;
    CWindowsUI_ComboBox* m_pTypeCombo = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_TextEdit* m_pTitleEdit = nullptr;
    CWindowsUI_Label* m_pContentLabel = nullptr;
    CWindowsUI_TextArea* m_pContentArea = nullptr;
    CWindowsUI_Label* m_pContactLabel = nullptr;
    CWindowsUI_TextEdit* m_pContactEdit = nullptr;
    CWindowsUI_Button* m_pSubmitButton = nullptr;
};
