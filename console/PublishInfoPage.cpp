#include "console/PublishInfoPage.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/TextHelpers.h"
#include "ui/AxHost.h"
#include "ui/BrowserView.h"
#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#ifndef BRISQ_OPERATOR_WEB_HOST
#define BRISQ_OPERATOR_WEB_HOST "www.brisqpay.cn"
#endif

#include <QWidget>

namespace {

const wchar_t* const kTitle = L"系统新闻公告:";
const wchar_t* const kNewsPath = L"/wap_brisqpay.html";

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7130;

// The news is outside content: a web view shows it without scripts, plug-ins or access from the
// page to other addresses. 1 when the view runs no scripts now (a view that is no web view runs
// none of its own).
int SwitchScriptsOff(CBrowserView* browser) {
    auto* view = qobject_cast<QWebEngineView*>(browser->GetWidget());
    if (view == nullptr)
        return 1;
    QWebEngineSettings* settings = view->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    return settings->testAttribute(QWebEngineSettings::JavascriptEnabled) ? 0 : 1;
}

} // namespace

CPublishInfoPage::CPublishInfoPage() = default;

CPublishInfoPage::~CPublishInfoPage() {
    Uninit();
}

std::wstring CPublishInfoPage::GetNewsAddress() {
    return L"http://" + Utf8ToWide(BRISQ_OPERATOR_WEB_HOST) + kNewsPath;
}

int CPublishInfoPage::CreateControls() {
    int id = kFirstId;
    if (!AddTitledFrame(id, kTitle, 710, 105, 380, 200))
        return 0;

    // The address bar, menus, status bar, resizing and script-error boxes of a system browser do
    // not exist in the hosted view; what remains is that no page script runs.
    UIInvoke([&] {
        if (!CreateWebBrowserHost(m_pGroupBox->GetHwnd(), RECT{5, 12, 370, 190}, L"", &m_pBrowser,
                                  WS_CHILD | WS_VISIBLE, &m_pBrowserHost) ||
            m_pBrowser == nullptr)
            return 0;
        if (!SwitchScriptsOff(m_pBrowser)) {
            DestroyAxHost(&m_pBrowserHost, &m_pBrowser);
            return 0;
        }
        return m_pBrowser->Navigate(GetNewsAddress());
    });
    return 1;
}

int CPublishInfoPage::Uninit() {
    if (m_pBrowserHost != nullptr || m_pBrowser != nullptr)
        DestroyAxHost(&m_pBrowserHost, &m_pBrowser);
    return CMainWindowPage::Uninit();
}
