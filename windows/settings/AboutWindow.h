#pragma once

#include "windows/settings/SettingsWindow.h"

class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
class IMainWindowInterface;

// The maker's business contacts, the console's version, the developer and the copyright, with
// the update check and the web site.
class CAboutWindow : public CSettingsWindow {
public:
    // The main window's command that checks for updates.
    static constexpr int kCheckUpdateCommand = 32823;

    int Init(IMainWindowInterface* owner);

    static int OnCheckUpdateClick(CWindowsUI_Button* button, void* context);
    static int OnVisitWebClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    int FillTexts();
    void ForgetControls() override;

    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pSloganLabel = nullptr;
    CWindowsUI_Label* m_pPhoneLabel = nullptr;
    CWindowsUI_Label* m_pWeChatLabel = nullptr;
    CWindowsUI_Label* m_pVersionLabel = nullptr;
    CWindowsUI_Label* m_pDeveloperLabel = nullptr;
    CWindowsUI_Label* m_pCopyrightLabel = nullptr;
    CWindowsUI_Button* m_pCheckUpdateButton = nullptr;
    CWindowsUI_Button* m_pVisitWebButton = nullptr;
};
