#pragma once

#include "windows/settings/SettingsWindow.h"

class CALPayQualyWindow;
class CWXPayQualyWindow;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
class IMainWindowInterface;
class IServiceOrderWindow;

// The qualification hub: from here the merchant opens the Alipay or the WeChat Pay picture guide,
// or the operator's expert service that applies for him (the service-order wizard). It owns the
// three windows.
class CQualyApplyWindow : public CSettingsWindow {
public:
    ~CQualyApplyWindow() override;

    // The service-order wizard the hub is to own (before Init; a later call replaces nothing and
    // deletes the window it was given). Until one is given, "一键办理" opens nothing.
    void SetServiceOrderWindow(IServiceOrderWindow* window);

    // Builds the window and initialises the two guides and the service-order wizard with the hub
    // as their owner. 1 when built.
    int Init(IMainWindowInterface* owner);
    int Uninit() override;

    // The service-order wizard (null before Init or when none was given).
    IServiceOrderWindow* GetServiceOrderWindow() const {
        return m_bCreated ? m_pServiceOrderWindow : nullptr;
    }
    CALPayQualyWindow* GetALPayQualyWindow() const { return m_pALPayQualyWindow; }
    CWXPayQualyWindow* GetWXPayQualyWindow() const { return m_pWXPayQualyWindow; }

    static int OnALPayClick(CWindowsUI_Button* button, void* context);
    static int OnWXPayClick(CWindowsUI_Button* button, void* context);
    static int OnServiceOrderClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;

    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pALPayLabel = nullptr;
    CWindowsUI_Button* m_pALPayButton = nullptr;
    CWindowsUI_Label* m_pWXPayLabel = nullptr;
    CWindowsUI_Button* m_pWXPayButton = nullptr;
    CWindowsUI_Label* m_pServiceLabel = nullptr;
    CWindowsUI_Button* m_pServiceButton = nullptr;
    CWindowsUI_Image* m_pBadge = nullptr;
    CALPayQualyWindow* m_pALPayQualyWindow = nullptr;
    CWXPayQualyWindow* m_pWXPayQualyWindow = nullptr;
    IServiceOrderWindow* m_pServiceOrderWindow = nullptr;
};
