/*
 * Replaces the browser with a plain widget under the test's control. Calls from the code under
 * test are recorded, and page events happen when the test triggers them. While a CFakeBrowserScope
 * lives, the factory makes these views.
 */
#include "tests/support/ui/FakeBrowserView.h"

CFakeBrowserView::CFakeBrowserView(QWidget* parent) {
    m_widget = new QWidget(parent);
}

CFakeBrowserView::~CFakeBrowserView() {
    // A parent may have deleted the widget already; the QPointer is then null and the delete does
    // nothing.
    delete m_widget.data();
}

QWidget* CFakeBrowserView::GetWidget() {
    return m_widget.data();
}

int CFakeBrowserView::Navigate(const std::wstring& url) {
    // No load is finished here: the test calls FinishLoad when it wants the callback.
    navigations.push_back(url);
    m_strUrl = url;
    return 1;
}

std::wstring CFakeBrowserView::GetUrl() {
    return m_strUrl;
}

int CFakeBrowserView::CallFunction(const std::wstring& name, const std::vector<std::wstring>& args,
                                   std::wstring& result, int) {
    // Recorded before the lookup, so calls without a handler are listed too.
    calls.push_back({name, args});
    auto it = m_Functions.find(name);
    if (it == m_Functions.end()) {
        return 0;
    }
    // A handler that fails leaves the caller's result untouched.
    std::wstring answer;
    if (!it->second(args, answer)) {
        return 0;
    }
    result = answer;
    return 1;
}

void CFakeBrowserView::SetOnLoadFinished(std::function<void(bool ok)> callback) {
    m_onLoadFinished = std::move(callback);
}

void CFakeBrowserView::SetOnNewWindow(std::function<void(const std::wstring& url)> callback) {
    m_onNewWindow = std::move(callback);
}

void CFakeBrowserView::SetScriptFunction(const std::wstring& name, ScriptHandler handler) {
    m_Functions[name] = std::move(handler);
}

void CFakeBrowserView::FinishLoad(bool ok) {
    if (m_onLoadFinished) {
        m_onLoadFinished(ok);
    }
}

void CFakeBrowserView::RequestNewWindow(const std::wstring& url) {
    if (m_onNewWindow) {
        m_onNewWindow(url);
    }
}

CFakeBrowserScope::CFakeBrowserScope() {
    m_Previous = SetBrowserViewFactory([this](QWidget* parent) {
        auto view = std::make_unique<CFakeBrowserView>(parent);
        // The raw pointer is noted before ownership moves to the caller.
        views.push_back(view.get());
        return std::unique_ptr<CBrowserView>(std::move(view));
    });
}

CFakeBrowserScope::~CFakeBrowserScope() {
    SetBrowserViewFactory(std::move(m_Previous));
}
