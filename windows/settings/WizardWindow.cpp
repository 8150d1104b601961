/*
 * Builds the setup guide from one table in which each row holds a text, a button caption and a
 * click handler. CreateControls walks the table and registers the window itself as the handlers'
 * context; a handler casts it back and opens its window through the pointers stored by SetTargets.
 * Those pointers are read only at click time, so building the window does not need them, and a
 * null one makes the click return 0. Uninit drops them, so they have to be set again before the
 * buttons work once more.
 */
#include "windows/settings/WizardWindow.h"

#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/AboutWindow.h"
#include "windows/settings/DocumentWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/ServiceOrderWindow.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"系统设置向导";

constexpr int kBaseId = 34200;
constexpr int kWidth = 600;
constexpr int kHeight = 600;
constexpr int kLabelX = 30;
constexpr int kButtonX = 480;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kBadgeSize = 27;
// Zero-based index into kRows of the row that gets the badge; a row inserted above it must raise
// this number too.
constexpr int kOneClickRow = 6;

// The rows in order: text, button, handler, the text's colour (0: the label's own) and where the
// row stands.
const struct {
    const wchar_t* text;
    const wchar_t* button;
    WINDOWSUI_BUTTON_CLICKPROC handler;
    uint32_t colour;
    // Vertical centre shared by the row's label and button. Ordinary neighbours stand 42 apart;
    // the one-click row has 64 on both sides (242, 306, 370) and the contact row 56 above it,
    // which sets them off as groups.
    int rowCentre;
} kRows[CWizardWindow::kRowCount] = {
    {L"步骤一:首先您需要创建一个商户,它代表您的网络店铺.", L"创建商户", CWizardWindow::OnMerchantClick, 0,
     32},
    {L"步骤二:接下来需要为您的商户添加可上架交易的商品.", L"添加产品", CWizardWindow::OnProductClick, 0, 74},
    {L"步骤三:为您的商户申请支付通道资质!我们也提供代申请服务.", L"申请资质",
     CWizardWindow::OnQualificationClick, 0, 116},
    {L"步骤四:然后将您申请的支付通道资质参数配置到相应商户.", L"通道设置", CWizardWindow::OnPayChannelClick,
     0, 158},
    {L"步骤五:恭喜您!现在开启Brisq支付服务,打开支付链接就可收款了!", L"开启服务",
     CWizardWindow::OnServiceClick, 0, 200},
    {L"步骤六:为产品生成相应支付链接,加入到APP或网站中打开即可收款!", L"支付链接",
     CWizardWindow::OnPayLinkClick, 0xFF000000, 242},
    {L"一键办理支付资质与系统搭建,到手可用!(83%用户已选择)", L"一键搞定",
     CWizardWindow::OnOneClickServiceClick, 0xFFFF0000, 306},
    {L"(可选步骤):为了更好的销售产品Brisq支付支持促销优惠方案!", L"优惠设置", CWizardWindow::OnPromotionClick,
     0, 370},
    {L"(可选步骤):如果您需要与现有业务系统打通,请使用交易联动!", L"联动设置",
     CWizardWindow::OnTradeActionClick, 0, 412},
    {L"(可选步骤):如果您需要开发接口级的调用,Brisq支付系统同样支持!", L"接口文档",
     CWizardWindow::OnDocumentClick, 0, 454},
    {L"如果您有更高的定制需求请联系我们,我们将竭诚为您服务!", L"联系我们", CWizardWindow::OnContactClick, 0,
     510},
};

} // namespace

int CWizardWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

// Stores the pointers without taking ownership. They must stay valid until Uninit clears them,
// because the window is modeless and a click can come whenever it is shown.
void CWizardWindow::SetTargets(IWizardWindowTargets* targets, CQualyApplyWindow* qualification,
                               CDocumentWindow* documents, CAboutWindow* about) {
    m_pTargets = targets;
    m_pQualyApplyWindow = qualification;
    m_pDocumentWindow = documents;
    m_pAboutWindow = about;
}

int CWizardWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    // Ids are handed out in creation order: the frame gets 34201, row 0 gets 34202 and 34203, row
    // 10 gets 34222 and 34223, and the badge 34224. A row added to the table therefore shifts the
    // ids of everything after it.
    int id = kBaseId + 1;
    // The frame comes first because every control below is placed in m_pWindow. A failure here or
    // later returns 0 without taking down what was already made.
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    for (int row = 0; row < kRowCount; ++row) {
        m_pLabels[row] = AddRowLabel(m_pWindow, id++, kRows[row].text, kLabelX, kRows[row].rowCentre);
        if (m_pLabels[row] == nullptr)
            return 0;
        if (kRows[row].colour != 0)
            m_pLabels[row]->SetTextColor(kRows[row].colour);
        // The button is placed by its top edge, so half its height is taken off the row's centre:
        // row 0 gives 32 - 14 = 18.
        m_pButtons[row] = AddButton(m_pWindow, id++, kRows[row].button, kButtonX,
                                    kRows[row].rowCentre - kButtonHeight / 2, kButtonWidth, kButtonHeight);
        if (m_pButtons[row] == nullptr)
            return 0;
        // Each static handler casts its context to CWizardWindow, so this and nothing else may be
        // passed here.
        m_pButtons[row]->SetOnClick(kRows[row].handler, this);
    }
    // The badge sits left of the one-click button with a gap of 6: x is 480 - 27 - 6 = 447, and y
    // is 306 - 13 = 293, as half of 27 is cut to 13.
    const int badgeCentre = kRows[kOneClickRow].rowCentre;
    m_pBadge = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, kButtonX - kBadgeSize - 6,
                                 badgeCentre - kBadgeSize / 2, kBadgeSize, kBadgeSize);
    if (m_pBadge == nullptr)
        return 0;
    m_pWindow->AddControl(m_pBadge);
    m_pBadge->SetSkinRect(885, 160, kBadgeSize, kBadgeSize);
    // The badge is decoration only: it is disabled and has no click handler.
    m_pBadge->SetEnabled(0);
    return 1;
}

// Only forgets the pointers to the controls this class made; it destroys nothing and leaves
// m_pWindow alone.
void CWizardWindow::ForgetControls() {
    for (int row = 0; row < kRowCount; ++row) {
        m_pLabels[row] = nullptr;
        m_pButtons[row] = nullptr;
    }
    m_pBadge = nullptr;
}

// The targets go before the base class takes its turn, so a handler that still ran during the
// teardown would find null and return 0.
int CWizardWindow::Uninit() {
    m_pTargets = nullptr;
    m_pQualyApplyWindow = nullptr;
    m_pDocumentWindow = nullptr;
    m_pAboutWindow = nullptr;
    return CSettingsWindow::Uninit();
}

int CWizardWindow::Show() {
    if (!m_bCreated)
        return 0;
    m_pWindow->CenterOnScreen();
    // Closing hides the window without destroying it, so visibility, not m_bCreated, tells whether
    // it is on screen. A visible wizard is only raised.
    if (m_pWindow->GetFrameWidget()->isVisible())
        return m_pWindow->BringToFront();
    return m_pWindow->Show(0);
}

// The pattern of the row handlers: the context is the wizard that CreateControls registered, and
// the result is that of the opened window, or 0 when its pointer is null.
int CWizardWindow::OnMerchantClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowMerchantWindow() : 0;
}

int CWizardWindow::OnProductClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowProductWindow() : 0;
}

// The qualification window is held directly, so this row works even when m_pTargets is null; the
// document and contact rows do likewise.
int CWizardWindow::OnQualificationClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pQualyApplyWindow != nullptr ? self->m_pQualyApplyWindow->Show() : 0;
}

int CWizardWindow::OnPayChannelClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowPayChannelWindow() : 0;
}

int CWizardWindow::OnServiceClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowTessmorServiceWindow() : 0;
}

int CWizardWindow::OnPayLinkClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowPaymentWindow() : 0;
}

// Takes two hops, as the service-order window belongs to the qualification window. Either may be
// missing, and both cases end in 0.
int CWizardWindow::OnOneClickServiceClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    IServiceOrderWindow* wizard =
        self->m_pQualyApplyWindow != nullptr ? self->m_pQualyApplyWindow->GetServiceOrderWindow() : nullptr;
    return wizard != nullptr ? wizard->Show() : 0;
}

int CWizardWindow::OnPromotionClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowPromotionWindow() : 0;
}

int CWizardWindow::OnTradeActionClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pTargets != nullptr ? self->m_pTargets->ShowTradeActionWindow() : 0;
}

int CWizardWindow::OnDocumentClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pDocumentWindow != nullptr ? self->m_pDocumentWindow->Show() : 0;
}

int CWizardWindow::OnContactClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CWizardWindow*>(context);
    return self->m_pAboutWindow != nullptr ? self->m_pAboutWindow->Show() : 0;
}

// Closing only hides the wizard; the next Show shows it as it was.
int CWizardWindow::OnClose(CWindowsUI_Window*, void*) {
    // No quit message is posted here: Show started no loop of its own, so a quit would end a loop
    // that belongs to someone else.
    return 1;
}
