#pragma once

#include "ui/BrowserView.h"

#include <QPointer>

class QWebEngineView;
class QWebEngineProfile;

// The browser interface over QtWebEngine. Every view uses one shared off-the-record profile:
// nothing of what the pages store outlives the program.
class CWebEngineBrowserView : public CBrowserView {
public:
    explicit CWebEngineBrowserView(QWidget* parent);
    ~CWebEngineBrowserView() override;

    QWidget* GetWidget() override;
    int Navigate(const std::wstring& url) override;
    std::wstring GetUrl() override;
    int CallFunction(const std::wstring& name, const std::vector<std::wstring>& args, std::wstring& result,
                     int timeoutMs) override;
    void SetOnLoadFinished(std::function<void(bool ok)> callback) override;
    void SetOnNewWindow(std::function<void(const std::wstring& url)> callback) override;

    // The script text CallFunction runs: the function looked up by name, the arguments as JSON
    // strings, the answer an object {ok, result}.
    static std::wstring BuildCallScript(const std::wstring& name, const std::vector<std::wstring>& args);

private:
    QPointer<QWebEngineView> m_view;
    std::function<void(bool)> m_onLoadFinished;
    std::function<void(const std::wstring&)> m_onNewWindow;
};
