#pragma once

#include <string>

class CBrowserView;
class CWindowsUICtrl;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_Window;
struct CAxHostWindow;

// The main window's news box: the operator's news page in a hosted browser, loaded once when the
// page is made. Outside content: the browser runs no page scripts.
class CPublishInfoPage {
public:
    CPublishInfoPage();
    ~CPublishInfoPage();
    CPublishInfoPage(const CPublishInfoPage&) = delete;
    CPublishInfoPage& operator=(const CPublishInfoPage&) = delete;

    // The news page's address: "http://", the operator's web host (a setting of the build) and
    // "/wap_brisqpay.html".
    static std::wstring GetNewsAddress();

    // Creates the title, the frame and the browser on the main window's toolkit window and loads
    // the news; 1, or 0 when the title or the frame cannot be made (a browser that cannot be made
    // leaves the box empty).
    int Init(CWindowsUI_Window* parent);
    // Releases the browser and forgets the controls, which go with the main window; 1.
    int Uninit();
    // Does nothing: the controls belong to the main window. 1.
    int DestroyWindow();

    // The browser (null when none could be made).
    CBrowserView* GetBrowser() const { return m_pBrowser; }

private:
    int CreateControls();

    int m_bCreated = 0;
    CWindowsUI_Window* m_pParent = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_GroupBox* m_pGroupBox = nullptr;
    CAxHostWindow* m_pBrowserHost = nullptr;
    CBrowserView* m_pBrowser = nullptr;
};
