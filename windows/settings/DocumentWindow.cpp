/*
 * Lays out a window of read-only contact values with buttons beside them, and hands what they name
 * to the shell's browser and mail helpers. CreateControls builds the frame, the banner and then
 * the rows from top to bottom, passing this as the context of the buttons. The handlers are
 * static: the visit and mail ones cast the context back and read the text from their edit, while
 * the two signature-check ones ignore it and build their address from the system configuration.
 * OnClose posts the quit message that ends the window's run.
 */
#include "windows/settings/DocumentWindow.h"

#include "console/core/ApplicationObjects.h"
#include "model/SystemConfig.h"
#include "ui/ShellFunctions.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/MakerContacts.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"Brisq支付文档";
const wchar_t* const kHeading = L"Brisq支付技术文档资料";
const wchar_t* const kDocumentLabel = L"Brisq支付接口文档:";
const wchar_t* const kVisit = L"访问";
const wchar_t* const kMailLabel = L"Brisq支付技术邮箱:";
const wchar_t* const kSend = L"发送";
const wchar_t* const kHotlineLabel = L"技术支持服务热线:";
const wchar_t* const kTradeSignLabel = L"Brisq支付交易手工验签工具(须启动服务):";
const wchar_t* const kRefundSignLabel = L"Brisq支付退款手工验签工具(须启动服务):";
const wchar_t* const kOpen = L"打开";
const wchar_t* const kTradeSignPath = L"/tradesignpage.csp";
const wchar_t* const kRefundSignPath = L"/refundsignpage.csp";

constexpr int kBaseId = 34900;
constexpr int kWidth = 400;
constexpr int kHeight = 500;
constexpr int kLeft = 40;
constexpr int kEditChars = 40;
constexpr int kDefaultHttpPort = 80;

} // namespace

int CDocumentWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

int CDocumentWindow::CreateControls() {
    // Ids count up from 34901, the frame's, in creation order, so a control inserted in the middle
    // shifts the ids of those after it. A step that fails returns 0 at once and leaves the earlier
    // controls in their members.
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    if (!AddWindowBanner(m_pWindow, id, kSettingsBannerWidth, kHeading, &m_pHeaderImage, &m_pHeading))
        return 0;

    // A label, under it a read-only value field and its button.
    auto valueRow = [&](int labelRow, const wchar_t* label, CWindowsUI_Label*& labelControl,
                        const wchar_t* value, CWindowsUI_TextEdit*& edit, const wchar_t* caption,
                        CWindowsUI_Button** button) {
        if (!(labelControl = AddRowLabel(m_pWindow, id++, label, kLeft, labelRow)))
            return false;
        // The edit is centred 30 below the label's row and the button roughly on the same line:
        // for row 110 the edit centres on 140 and the button covers 128 to 153. Across, the button
        // runs from 346 to 396 in a window 400 wide.
        if (!(edit = AddEdit(m_pWindow, id++, kLeft, labelRow + 30 - kSettingsFieldHeight / 2, 300,
                             kSettingsFieldHeight, kEditChars)))
            return false;
        MakeValueField(edit);
        edit->SetText(value);
        // A row without a button passes null, and its caption is then never read.
        if (button != nullptr &&
            !(*button = AddButton(m_pWindow, id++, caption, kLeft + 300 + 6, labelRow + 18, 50, 25)))
            return false;
        return true;
    };
    if (!valueRow(110, kDocumentLabel, m_pDocumentLabel, MakerContacts::kDocumentAddress, m_pDocumentEdit,
                  kVisit, &m_pVisitButton))
        return 0;
    // The helper makes the button without a handler, as each row needs its own.
    m_pVisitButton->SetOnClick(OnVisitClick, this);
    if (!valueRow(180, kMailLabel, m_pMailLabel, MakerContacts::kTechnicalMail, m_pMailEdit, kSend,
                  &m_pMailButton))
        return 0;
    m_pMailButton->SetOnClick(OnMailClick, this);
    if (!valueRow(250, kHotlineLabel, m_pHotlineLabel, MakerContacts::kHotline, m_pHotlineEdit, nullptr,
                  nullptr))
        return 0;

    if (!(m_pTradeSignLabel = AddRowLabel(m_pWindow, id++, kTradeSignLabel, kLeft, 340)))
        return 0;
    if (!(m_pTradeSignButton =
              AddButton(m_pWindow, id++, kOpen, kLeft, 360, 60, 25, OnTradeSignPageClick, this)))
        return 0;
    if (!(m_pRefundSignLabel = AddRowLabel(m_pWindow, id++, kRefundSignLabel, kLeft, 410)))
        return 0;
    if (!(m_pRefundSignButton =
              AddButton(m_pWindow, id++, kOpen, kLeft, 430, 60, 25, OnRefundSignPageClick, this)))
        return 0;
    // Written on the header picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Only clears the pointers and destroys nothing.
void CDocumentWindow::ForgetControls() {
    m_pHeaderImage = nullptr;
    m_pHeading = m_pDocumentLabel = m_pMailLabel = m_pHotlineLabel = m_pTradeSignLabel = m_pRefundSignLabel =
        nullptr;
    m_pDocumentEdit = m_pMailEdit = m_pHotlineEdit = nullptr;
    m_pVisitButton = m_pMailButton = m_pTradeSignButton = m_pRefundSignButton = nullptr;
}

// A bound domain is used without any port, even when the service listens on another than 80.
// Otherwise port 8080 adds ":8080" and port 80 adds nothing. The path must bring its own leading
// slash, as none is inserted.
std::wstring CDocumentWindow::MakeServicePageUrl(const std::wstring& path) {
    CSystemConfig* settings = GetApplicationObjects().m_pSystemConfig;
    std::wstring url = L"http://";
    if (settings != nullptr) {
        const std::wstring domain = settings->GetTessmorDomain();
        if (!domain.empty()) {
            url += domain;
        } else {
            url += settings->GetTessmorServiceIP();
            const int port = settings->GetTessmorServicePort();
            if (port != kDefaultHttpPort)
                url += L":" + std::to_wstring(port);
        }
    }
    return url + path;
}

int CDocumentWindow::OnVisitClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CDocumentWindow*>(context);
    // The edit holds the address without a scheme; the service pages below pass a full http
    // address.
    ShellOpenUrl(self->m_pDocumentEdit->GetText(), 0);
    return 1;
}

int CDocumentWindow::OnMailClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CDocumentWindow*>(context);
    ShellOpenMail(self->m_pMailEdit->GetText());
    return 1;
}

int CDocumentWindow::OnTradeSignPageClick(CWindowsUI_Button*, void*) {
    // The address is built at the click, so a domain or port changed while the window is open is
    // taken into account.
    ShellOpenUrl(MakeServicePageUrl(kTradeSignPath), 1);
    return 1;
}

int CDocumentWindow::OnRefundSignPageClick(CWindowsUI_Button*, void*) {
    ShellOpenUrl(MakeServicePageUrl(kRefundSignPath), 1);
    return 1;
}

int CDocumentWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    // 1 lets the close go ahead.
    return 1;
}
