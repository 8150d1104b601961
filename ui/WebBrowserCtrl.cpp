/*
 * Hosts a browser view inside a parent window and forwards geometry, visibility, navigation and
 * script calls to it. Create comes first: until it has succeeded, Navigate and CallScript return
 * 0. Calls that drive the view run on the user-interface thread while a caller on another thread
 * waits. Load and new-window events come back through the callbacks Create installs.
 */
#include "ui/WebBrowserCtrl.h"

#include "foundation/TextHelpers.h"
#include "ui/BrowserView.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"

#include <QPointer>
#include <QWidget>

CWebBrowserCtrl::CWebBrowserCtrl() = default;

CWebBrowserCtrl::~CWebBrowserCtrl() {
    // The view owns a widget, so it is released on the user-interface thread even when the
    // destructor runs elsewhere.
    UIInvoke([&] { m_pView.reset(); });
}

int CWebBrowserCtrl::Create(RECT rect, HWND parent) {
    UI_MARSHAL(Create(rect, parent));
    m_hParent = parent;
    m_pView = CreateBrowserView(parent);
    if (!m_pView) {
        return 0;
    }
    m_pView->SetOnLoadFinished([this](bool) {
        if (m_pOnDocumentComplete) {
            m_pOnDocumentComplete(this, m_pOnDocumentCompleteContext);
        }
    });
    m_pView->SetOnNewWindow([this](const std::wstring& url) { OnNewWindow(url); });
    if (QWidget* widget = m_pView->GetWidget()) {
        widget->show();
    }
    SetRect(rect);
    // Clears any handler set earlier, so SetOnDocumentComplete must be called after Create.
    m_pOnDocumentComplete = nullptr;
    m_pOnDocumentCompleteContext = nullptr;
    m_bCreated = 1;
    return 1;
}

int CWebBrowserCtrl::SetRect(RECT rect) {
    UI_MARSHAL(SetRect(rect));
    m_Rect = rect;
    if (m_pView && m_pView->GetWidget()) {
        m_pView->GetWidget()->setGeometry(rect.left, rect.top, rect.right - rect.left,
                                          rect.bottom - rect.top);
    }
    return 1;
}

int CWebBrowserCtrl::SetVisible(int show) {
    UI_MARSHAL(SetVisible(show));
    if (m_pView && m_pView->GetWidget()) {
        // Only 1 shows the widget; any other value, even another non-zero one, hides it.
        m_pView->GetWidget()->setVisible(show == 1);
    }
    return 1;
}

int CWebBrowserCtrl::Navigate(const std::wstring& url) {
    UI_MARSHAL(Navigate(url));
    if (!m_bCreated || !m_pView) {
        return 0;
    }
    return m_pView->Navigate(url);
}

int CWebBrowserCtrl::SetOnDocumentComplete(WEBBROWSER_DOCUMENTCOMPLETEPROC fn, void* context) {
    m_pOnDocumentComplete = fn;
    m_pOnDocumentCompleteContext = context;
    return 1;
}

int CWebBrowserCtrl::CallScript(const std::wstring& functionName, const std::vector<std::wstring>& args,
                                std::wstring& result) {
    // The answer is awaited in a loop of its own.
    if (!UIIsUIThread())
        return UIInvokeModal([&] { return CallScript(functionName, args, result); });
    if (!m_bCreated || !m_pView) {
        return 0;
    }
    // The view receives the arguments last to first: {a, b, c} is passed as {c, b, a}.
    const std::vector<std::wstring> ordered(args.rbegin(), args.rend());
    return m_pView->CallFunction(functionName, ordered, result, kScriptTimeoutMs);
}

HWND CWebBrowserCtrl::GetBrowserWindow() {
    return m_pView ? m_pView->GetWidget() : nullptr;
}

std::wstring CWebBrowserCtrl::GetUrl() {
    UI_MARSHAL(GetUrl());
    return m_pView ? m_pView->GetUrl() : std::wstring();
}

void CWebBrowserCtrl::OnNewWindow(const std::wstring& url) {
    const std::wstring lower = ToLowerText(url);
    if (lower.rfind(L"http://", 0) == 0 || lower.rfind(L"https://", 0) == 0) {
        UIOpenUrl(url);
    }
    if (m_hParent) {
        // Whatever the address, the parent is asked to close; posting lets this callback return
        // before the close is handled.
        UIPostMessage(m_hParent, WM_CLOSE, 0, 0);
    }
}
