#pragma once

#include "windows/settings/SettingsWindow.h"

class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
class IMainWindowInterface;

// Why the merchant should choose this payment system: a picture and the product's advantages.
class CChooseUSWindow : public CSettingsWindow {
public:
    int Init(IMainWindowInterface* owner);

    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;

    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pSloganLabel = nullptr;
    CWindowsUI_Label* m_pAdvantageLabel = nullptr;
};
