#pragma once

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
class CQualyApplyWindow {
public:
    CQualyApplyWindow();
    virtual ~CQualyApplyWindow();
    CQualyApplyWindow(const CQualyApplyWindow&) = delete;
    CQualyApplyWindow& operator=(const CQualyApplyWindow&) = delete;

    // The service-order wizard the hub is to own (before Init; a later call replaces nothing and
    // deletes the window it was given). Until one is given, "一键办理" opens nothing.
    void SetServiceOrderWindow(IServiceOrderWindow* window);

    // Builds the window and initialises the two guides and the service-order wizard with the hub
    // as their owner. 1 when built.
    int Init(IMainWindowInterface* owner);
    // Centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show();
    int Uninit();

    // The service-order wizard (null before Init or when none was given).
    IServiceOrderWindow* GetServiceOrderWindow() const {
        return m_bCreated ? m_pServiceOrderWindow : nullptr;
    }
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CALPayQualyWindow* GetALPayQualyWindow() const { return m_pALPayQualyWindow; }
    CWXPayQualyWindow* GetWXPayQualyWindow() const { return m_pWXPayQualyWindow; }

    static int OnALPayClick(CWindowsUI_Button* button, void* context);
    static int OnWXPayClick(CWindowsUI_Button* button, void* context);
    static int OnServiceOrderClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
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
