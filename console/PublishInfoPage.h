#pragma once

#include "console/MainWindowPage.h"

#include <string>

class CBrowserView;
struct CAxHostWindow;

// The main window's news box: the operator's news page in a hosted browser, loaded once when the
// page is made. Outside content: the browser runs no page scripts.
class CPublishInfoPage : public CMainWindowPage {
public:
    CPublishInfoPage();
    ~CPublishInfoPage() override;

    // The news page's address: "http://", the operator's web host (a setting of the build) and
    // "/wap_brisqpay.html".
    static std::wstring GetNewsAddress();

    // Init (CMainWindowPage) creates the title, the frame and the browser on the main window's
    // toolkit window and loads the news; it fails only when the title or the frame cannot be made
    // (a browser that cannot be made leaves the box empty).

    // Releases the browser and forgets the controls, which go with the main window; 1.
    int Uninit() override;

    // The browser (null when none could be made).
    CBrowserView* GetBrowser() const { return m_pBrowser; }

private:
    int CreateControls() override;

    CAxHostWindow* m_pBrowserHost = nullptr;
    CBrowserView* m_pBrowser = nullptr;
};
