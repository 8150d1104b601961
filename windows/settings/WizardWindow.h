#pragma once

#include "windows/settings/SettingsWindow.h"

class CAboutWindow;
class CDocumentWindow;
class CQualyApplyWindow;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
class IMainWindowInterface;

// The windows of other window libraries that the setup wizard opens. The main window, which owns
// them, implements this; each call runs that window modally over the main window and returns once
// it is closed (1), or 0 when the window does not exist.
class IWizardWindowTargets {
public:
    virtual ~IWizardWindowTargets() = default;
    virtual int ShowMerchantWindow() = 0;
    virtual int ShowProductWindow() = 0;
    virtual int ShowPayChannelWindow() = 0;
    virtual int ShowTessmorServiceWindow() = 0;
    virtual int ShowPaymentWindow() = 0;
    virtual int ShowPromotionWindow() = 0;
    virtual int ShowTradeActionWindow() = 0;
};

// The getting-started guide: a row per step that makes the payment system work, the one-click
// service order, the optional steps and the contact row, each with a button that opens the
// console's window for it. The one modeless console window: it stays open beside what it opens.
class CWizardWindow : public CSettingsWindow {
public:
    static constexpr int kRowCount = 11;

    int Init(IMainWindowInterface* owner);
    // The windows the rows open, all the main window's own objects: the windows of the other
    // libraries, the qualification hub (whose service-order wizard the one-click row opens), the
    // documents and the about window. Any may be null (its row then opens nothing).
    void SetTargets(IWizardWindowTargets* targets, CQualyApplyWindow* qualification,
                    CDocumentWindow* documents, CAboutWindow* about);
    // Centres the window and shows it without a loop of its own (a shown wizard is raised and
    // centred again); 1, or 0 when not built.
    int Show() override;
    int Uninit() override;

    static int OnMerchantClick(CWindowsUI_Button* button, void* context);
    static int OnProductClick(CWindowsUI_Button* button, void* context);
    static int OnQualificationClick(CWindowsUI_Button* button, void* context);
    static int OnPayChannelClick(CWindowsUI_Button* button, void* context);
    static int OnServiceClick(CWindowsUI_Button* button, void* context);
    static int OnPayLinkClick(CWindowsUI_Button* button, void* context);
    static int OnOneClickServiceClick(CWindowsUI_Button* button, void* context);
    static int OnPromotionClick(CWindowsUI_Button* button, void* context);
    static int OnTradeActionClick(CWindowsUI_Button* button, void* context);
    static int OnDocumentClick(CWindowsUI_Button* button, void* context);
    static int OnContactClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;

    IWizardWindowTargets* m_pTargets = nullptr;
    CQualyApplyWindow* m_pQualyApplyWindow = nullptr;
    CDocumentWindow* m_pDocumentWindow = nullptr;
    CAboutWindow* m_pAboutWindow = nullptr;
    CWindowsUI_Label* m_pLabels[kRowCount] = {};
    CWindowsUI_Button* m_pButtons[kRowCount] = {};
    CWindowsUI_Image* m_pBadge = nullptr;
};
