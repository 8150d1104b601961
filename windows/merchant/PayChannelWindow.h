#pragma once

#include "ui/WindowsUITypes.h"

class IMainWindowInterface;
class CAliPaySetPage;
class CPPPaySetPage;
class CWXPaySetPage;
class CWindowsUICtrl;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_OptionButton;
class CWindowsUI_Window;

// The pay channels of each merchant: the merchants on the left, one tab page each for Alipay,
// WeChat Pay and PayPal on the right. Selecting a merchant loads its three channels into the pages;
// each page saves its own channel. While the payment service runs no page can save (the service
// lock); the settings stay readable.
class CPayChannelWindow {
public:
    CPayChannelWindow();
    virtual ~CPayChannelWindow();
    CPayChannelWindow(const CPayChannelWindow&) = delete;
    CPayChannelWindow& operator=(const CPayChannelWindow&) = delete;

    // Builds the window, its controls and the three pages (hidden); 1.
    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    // For the pages: the merchant list, the toolkit window and its handle (null when not created).
    CWindowsUI_ListBox* GetMerchantList() const { return m_pMerchantList; }
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    HWND GetHwnd();

    static int OnMerchantSelected(CWindowsUI_ListBox* list, void* context);
    static void OnAliPayTab(CWindowsUI_OptionButton* tab, int checked, void* context);
    static void OnWXPayTab(CWindowsUI_OptionButton* tab, int checked, void* context);
    static void OnPPPayTab(CWindowsUI_OptionButton* tab, int checked, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    void ShowOnly(int page);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ListBox* m_pMerchantList = nullptr;
    CWindowsUI_OptionButton* m_pAliPayTab = nullptr;
    CWindowsUI_OptionButton* m_pWXPayTab = nullptr;
    CWindowsUI_OptionButton* m_pPPPayTab = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CAliPaySetPage* m_pAliPayPage = nullptr;
    CWXPaySetPage* m_pWXPayPage = nullptr;
    CPPPaySetPage* m_pPPPayPage = nullptr;
};
