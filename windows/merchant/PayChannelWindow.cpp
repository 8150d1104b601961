/*
 * Runs the pay-channel window: a merchant list on the left and three tabs, each with a page of
 * which one is shown at a time. Init builds the window before the pages, because the pages create
 * their group boxes inside it. Show fills the list and applies the service lock; selecting a
 * merchant loads its channels into the pages, which do their own saving; closing clears the list
 * and makes the pages forget their channels. Uninit takes down whatever Init has built, finished
 * or not.
 */
#include "windows/merchant/PayChannelWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "model/MerchantInfo.h"
#include "model/PayChannelInfo.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/AliPaySetPage.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/PPPaySetPage.h"
#include "windows/merchant/WXPaySetPage.h"

#include <QWidget>

namespace {

// The window's texts.
const wchar_t* const kCaption = L"支付通道设置";
const wchar_t* const kTitle = L"设置支付通道的参数";
const wchar_t* const kListLabel = L"商户列表:";
const wchar_t* const kTabs[] = {L"支付宝支付通道", L"微信支付通道", L"PAYPAL支付通道"};
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kReadFailed[] = {L"读取支付宝支付通道参数失败!", L"读取微信支付通道参数失败!",
                                      L"读取PAYPAL支付通道参数失败!"};
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 7001;
constexpr int kWidth = 600;
constexpr int kHeight = 620;
constexpr int kListX = 15;
constexpr int kTabX = 175;
constexpr int kTabY = 90;

} // namespace

CPayChannelWindow::CPayChannelWindow() = default;

CPayChannelWindow::~CPayChannelWindow() {
    Uninit();
}

// m_bCreated is set last, so Show refuses until the window and all three pages exist. Each failure
// after the first check goes through Uninit, which leaves the object ready for another Init.
int CPayChannelWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        Uninit();
        return 0;
    }
    m_pAliPayPage = new CAliPaySetPage();
    m_pWXPayPage = new CWXPaySetPage();
    m_pPPPayPage = new CPPPaySetPage();
    // Stops at the first page that fails; all three objects exist by then, and Uninit deletes them
    // whether or not their own Init ran.
    if (!m_pAliPayPage->Init(this) || !m_pWXPayPage->Init(this) || !m_pPPPayPage->Init(this)) {
        Uninit();
        return 0;
    }
    m_pAliPayPage->ShowPage(0);
    m_pWXPayPage->ShowPage(0);
    m_pPPPayPage->ShowPage(0);
    // The notice lies over the page area, in front of the pages made after it.
    m_pServiceNotice->GetHwnd()->raise();
    RaiseBannerTitle(m_pTitle);
    m_bCreated = 1;
    return 1;
}

int CPayChannelWindow::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kTitle, &m_pPicture, &m_pTitle))
        return 0;
    if (!(m_pListLabel = AddLabel(m_pWindow, id++, kListLabel, kListX, 92)))
        return 0;
    if (!(m_pMerchantList = AddNameList(m_pWindow, id++, kListX, 112, 150, 450, OnMerchantSelected, this)))
        return 0;

    // These two arrays and kTabs share one order, so index i ties a member, its handler and its
    // title together. The tabs land at x 175, 300 and 425; being 120 wide, they leave 5 pixels
    // between them.
    CWindowsUI_OptionButton** tabs[] = {&m_pAliPayTab, &m_pWXPayTab, &m_pPPPayTab};
    WINDOWSUI_OPTIONBUTTON_CLICKPROC handlers[] = {OnAliPayTab, OnWXPayTab, OnPPPayTab};
    for (int i = 0; i < 3; ++i) {
        CWindowsUI_OptionButton* tab = ui->CreateOptionButton(m_pWindow, id++, L"BlueTabPageButton", kTabs[i],
                                                              kTabX + 125 * i, kTabY, 120, 25);
        if (tab == nullptr)
            return 0;
        m_pWindow->AddControl(tab);
        tab->SetTabStyle(1);
        tab->SetGroup(1);
        tab->SetDoubleBorder(0);
        tab->SetOnClick(handlers[i], this);
        *tabs[i] = tab;
    }
    m_pAliPayTab->SetCheck(1);

    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, kTabX + 10, 536)))
        return 0;
    return 1;
}

// Destroying the window takes its controls along, so the other pointers are only set to null and
// not destroyed one by one.
int CPayChannelWindow::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitle = m_pListLabel = m_pServiceNotice = nullptr;
    m_pMerchantList = nullptr;
    m_pAliPayTab = m_pWXPayTab = m_pPPPayTab = nullptr;
    return 1;
}

// Pages go first, while the window holding their controls still exists. Each pointer is tested and
// then reset, so the call works after a partly finished Init, and the destructor may repeat it
// after an explicit call.
int CPayChannelWindow::Uninit() {
    m_bCreated = 0;
    if (m_pPPPayPage != nullptr) {
        m_pPPPayPage->Uninit();
        delete m_pPPPayPage;
        m_pPPPayPage = nullptr;
    }
    if (m_pWXPayPage != nullptr) {
        m_pWXPayPage->Uninit();
        delete m_pWXPayPage;
        m_pWXPayPage = nullptr;
    }
    if (m_pAliPayPage != nullptr) {
        m_pAliPayPage->Uninit();
        delete m_pAliPayPage;
        m_pAliPayPage = nullptr;
    }
    DestroyWindow();
    m_pOwner = nullptr;
    return 1;
}

HWND CPayChannelWindow::GetHwnd() {
    return m_pWindow != nullptr ? m_pWindow->GetHwnd() : nullptr;
}

int CPayChannelWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A second Show while the window is open only brings it to the front: the list, the lock and
    // the chosen tab stay as they are.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(m_pMerchantList, nullptr, 1);
    // Read once per showing and applied to the notice and to all three save buttons, so that they
    // agree with each other.
    const int locked = IsPaymentServiceRunning();
    m_pServiceNotice->SetVisible(locked);
    m_pAliPayPage->EnableEdit(!locked);
    m_pWXPayPage->EnableEdit(!locked);
    m_pPPPayPage->EnableEdit(!locked);
    m_pAliPayTab->SetCheck(1);
    // Called directly, so the first page is shown whether or not SetCheck runs the click handler.
    // The handler ignores the number passed.
    OnAliPayTab(m_pAliPayTab, 1, this);
    return ShowConsoleWindow(m_pWindow);
}

void CPayChannelWindow::ShowOnly(int page) {
    m_pAliPayPage->ShowPage(page == 0);
    m_pWXPayPage->ShowPage(page == 1);
    m_pPPPayPage->ShowPage(page == 2);
}

void CPayChannelWindow::OnAliPayTab(CWindowsUI_OptionButton*, int, void* context) {
    static_cast<CPayChannelWindow*>(context)->ShowOnly(0);
}

void CPayChannelWindow::OnWXPayTab(CWindowsUI_OptionButton*, int, void* context) {
    static_cast<CPayChannelWindow*>(context)->ShowOnly(1);
}

void CPayChannelWindow::OnPPPayTab(CWindowsUI_OptionButton*, int, void* context) {
    static_cast<CPayChannelWindow*>(context)->ShowOnly(2);
}

int CPayChannelWindow::OnMerchantSelected(CWindowsUI_ListBox*, void* context) {
    auto* self = static_cast<CPayChannelWindow*>(context);
    int index = -1;
    auto* merchant = reinterpret_cast<CMerchantInfo*>(SelectedListData(self->m_pMerchantList, 1, index));
    // With no merchant selected the pages keep what they show.
    if (merchant == nullptr)
        return 1;
    // Index i picks the method, the page and the text in kReadFailed together, so all three must
    // keep the same order.
    const ZYKPay_PayMethod methods[] = {ZYKPay_PayMethod_ALP, ZYKPay_PayMethod_WXP, ZYKPay_PayMethod_PPP};
    CPayChannelPage* pages[] = {self->m_pAliPayPage, self->m_pWXPayPage, self->m_pPPPayPage};
    for (int i = 0; i < 3; ++i) {
        CPayChannelInfo* channel = nullptr;
        std::wstring error;
        // A failed read does not stop the other two. That page keeps the channel it had before,
        // and its save is refused while that channel belongs to a different merchant than the
        // selected one.
        if (merchant->GetPayChannel(methods[i], channel, error) && channel != nullptr)
            pages[i]->Load(channel);
        else
            UIMessageBox(self->m_pWindow->GetHwnd(), kReadFailed[i] + error, kMessageCaption,
                         MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

int CPayChannelWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CPayChannelWindow*>(context);
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(self->m_pMerchantList, nullptr);
    CPayChannelPage* pages[] = {self->m_pAliPayPage, self->m_pWXPayPage, self->m_pPPPayPage};
    for (CPayChannelPage* page : pages) {
        if (page != nullptr)
            page->ForgetChannel();
    }
    // Ends the window's message loop without destroying anything: the window and its pages stay
    // built, and the next Show uses them again.
    UIPostQuitMessage(0);
    return 1;
}
