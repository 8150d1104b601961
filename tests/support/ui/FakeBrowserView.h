#pragma once

#include "ui/BrowserView.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

// A browser view for tests that are not about the browser: a plain widget that records the
// addresses it is sent to and the script calls it gets, answers script functions from handlers,
// and lets the test finish a load or ask for a new window.
class CFakeBrowserView : public CBrowserView {
public:
    using ScriptHandler = std::function<bool(const std::vector<std::wstring>& args, std::wstring& result)>;
    struct Call {
        std::wstring name;
        std::vector<std::wstring> args;
    };

    explicit CFakeBrowserView(QWidget* parent);
    ~CFakeBrowserView() override;

    QWidget* GetWidget() override;
    int Navigate(const std::wstring& url) override;
    std::wstring GetUrl() override;
    int CallFunction(const std::wstring& name, const std::vector<std::wstring>& args, std::wstring& result,
                     int timeoutMs) override;
    void SetOnLoadFinished(std::function<void(bool ok)> callback) override;
    void SetOnNewWindow(std::function<void(const std::wstring& url)> callback) override;

    // A function of the page; without one a call answers 0.
    void SetScriptFunction(const std::wstring& name, ScriptHandler handler);
    void FinishLoad(bool ok = true);
    void RequestNewWindow(const std::wstring& url);
    std::vector<std::wstring> navigations;
    std::vector<Call> calls;

private:
    QPointer<QWidget> m_widget;
    std::wstring m_strUrl;
    std::map<std::wstring, ScriptHandler> m_Functions;
    std::function<void(bool)> m_onLoadFinished;
    std::function<void(const std::wstring&)> m_onNewWindow;
};

// Installs a factory of fake browser views for one test and puts the previous one back; the views
// made meanwhile are listed in creation order (valid while their owner keeps them).
class CFakeBrowserScope {
public:
    CFakeBrowserScope();
    ~CFakeBrowserScope();
    CFakeBrowserScope(const CFakeBrowserScope&) = delete;
    CFakeBrowserScope& operator=(const CFakeBrowserScope&) = delete;

    std::vector<CFakeBrowserView*> views;

private:
    BrowserViewFactory m_Previous;
};
