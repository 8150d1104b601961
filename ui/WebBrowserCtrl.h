#pragma once

#include "ui/WindowsUITypes.h"

#include <memory>
#include <string>
#include <vector>

class CBrowserView;
class CWebBrowserCtrl;

// Called when the top document has finished loading.
using WEBBROWSER_DOCUMENTCOMPLETEPROC = void (*)(CWebBrowserCtrl* browser, void* context);

// An embedded browser for windows that show web pages and call page scripts. A page's request for
// a new window is cancelled: its http or https address opens with the desktop's handler and the
// window given to Create is asked to close.
class CWebBrowserCtrl {
public:
    CWebBrowserCtrl();
    virtual ~CWebBrowserCtrl();

    CWebBrowserCtrl(const CWebBrowserCtrl&) = delete;
    CWebBrowserCtrl& operator=(const CWebBrowserCtrl&) = delete;

    // Embeds the browser in parent over rect and shows it; clears the document-complete callback,
    // so that is set afterwards.
    int Create(RECT rect, HWND parent);
    int SetRect(RECT rect);
    int SetVisible(int show);
    // Loads the address.
    int Navigate(const std::wstring& url);
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnDocumentComplete(WEBBROWSER_DOCUMENTCOMPLETEPROC fn, void* context);
    // Calls the page's script function with the texts as arguments, the LAST text of the list as
    // the function's first argument (the order the system's script interface hands them over);
    // 1 and its result as text when the call succeeded within the time-out.
    int CallScript(const std::wstring& functionName, const std::vector<std::wstring>& args,
                   std::wstring& result);
    // The browser's widget.
    HWND GetBrowserWindow();
    std::wstring GetUrl();

    int IsCreated() const { return m_bCreated; }
    static constexpr int kScriptTimeoutMs = 10000;

private:
    void OnNewWindow(const std::wstring& url);

    int m_bCreated = 0;
    RECT m_Rect;
    HWND m_hParent = nullptr;
    std::unique_ptr<CBrowserView> m_pView;
    WEBBROWSER_DOCUMENTCOMPLETEPROC m_pOnDocumentComplete = nullptr;
    void* m_pOnDocumentCompleteContext = nullptr;
};
