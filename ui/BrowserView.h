#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

// The one browser interface of the toolkit: a page view that navigates, reports when its top
// document has loaded, hands new-window requests to its owner and calls page script functions.
// The real one is QtWebEngine with an off-the-record profile; tests that are not about the browser
// install a fake through SetBrowserViewFactory. No operation is marshalled: user-interface thread
// only (CWebBrowserCtrl, which windows use, marshals its own calls).
class CBrowserView {
public:
    virtual ~CBrowserView() = default;

    // The widget that shows the page (a child of the parent given at creation).
    virtual QWidget* GetWidget() = 0;
    virtual int Navigate(const std::wstring& url) = 0;
    virtual std::wstring GetUrl() = 0;
    // Calls the page's global function name with the texts as its arguments, in that order, and
    // gives its result as text; 0 when there is no such function, the call throws or does not
    // answer within timeoutMs.
    virtual int CallFunction(const std::wstring& name, const std::vector<std::wstring>& args,
                             std::wstring& result, int timeoutMs) = 0;
    // Called with true when the top document has loaded, false when the load failed.
    virtual void SetOnLoadFinished(std::function<void(bool ok)> callback) = 0;
    // Called with the address a page wants to open in a new window; the window is never made.
    virtual void SetOnNewWindow(std::function<void(const std::wstring& url)> callback) = 0;
};

using BrowserViewFactory = std::function<std::unique_ptr<CBrowserView>(QWidget* parent)>;

// A new browser view from the installed factory (QtWebEngine unless a test replaced it). Null
// when QtWebEngine cannot run: as root with its sandbox on, Chromium would end the program.
std::unique_ptr<CBrowserView> CreateBrowserView(QWidget* parent);
// Installs a factory; an empty one restores QtWebEngine. Returns the one installed before.
BrowserViewFactory SetBrowserViewFactory(BrowserViewFactory factory);
