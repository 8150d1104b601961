/*
 * Builds a hub window with three rows, each a label and a button that opens one child window: two
 * guides and an optional service-order wizard. Init builds the hub's own window first and then
 * initialises the children with the hub as owner. Uninit goes the other way, taking the children
 * down before the base class ends the hub's window. The wizard is handed over from outside before
 * Init, whereas the guides are created here.
 */
#include "windows/settings/QualyApplyWindow.h"

#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/ALPayQualyWindow.h"
#include "windows/settings/ServiceOrderWindow.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/WXPayQualyWindow.h"

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"支付资质申请";
const wchar_t* const kHeading = L"Brisq支付将协助您完成支付通道资质申请!";
const wchar_t* const kALPayLabel = L"支付宝资质申请指引:";
const wchar_t* const kWXPayLabel = L"  微信资质申请指引:";
const wchar_t* const kServiceLabel = L"Brisq支付专家服务:";
const wchar_t* const kSelfApply = L"开始自助申请";
const wchar_t* const kOneClick = L"一键办理";

constexpr int kBaseId = 34600;
constexpr int kWidth = 480;
constexpr int kHeight = 350;
constexpr int kLabelX = 70;
constexpr int kButtonX = 280;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 30;
constexpr int kBadgeSize = 27;

} // namespace

CQualyApplyWindow::~CQualyApplyWindow() {
    // Called from the destructor, this runs the hub's own Uninit. It deletes the wizard only if
    // the hub was built, so a wizard given to a hub that was never built is still held afterwards
    // and is deleted by the next line. In the other case the pointer is null and the delete does
    // nothing.
    Uninit();
    delete m_pServiceOrderWindow;
}

void CQualyApplyWindow::SetServiceOrderWindow(IServiceOrderWindow* window) {
    // A built hub refuses a wizard even if it has none, because Init is where the wizard gets
    // initialised.
    if (m_bCreated || m_pServiceOrderWindow != nullptr) {
        delete window;
        return;
    }
    m_pServiceOrderWindow = window;
}

int CQualyApplyWindow::Init(IMainWindowInterface* owner) {
    // A repeated call must stop here, otherwise new guides would replace the pointers to the
    // existing ones.
    if (m_bCreated)
        return 1;
    if (!InitWindow(SettingsOwnerWindow(owner)))
        return 0;
    // The children come after InitWindow because they take the hub as their owner. Their own
    // results do not affect the return value, which speaks for the hub's window alone.
    m_pALPayQualyWindow = new CALPayQualyWindow();
    m_pALPayQualyWindow->Init(this);
    m_pWXPayQualyWindow = new CWXPayQualyWindow();
    m_pWXPayQualyWindow->Init(this);
    if (m_pServiceOrderWindow != nullptr)
        m_pServiceOrderWindow->Init(this);
    return 1;
}

int CQualyApplyWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateBannerFrame(id, kCaption, kWidth, kHeight, OnClose, kHeading, &m_pBanner, &m_pHeading))
        return 0;

    const struct {
        const wchar_t* label;
        const wchar_t* caption;
        WINDOWSUI_BUTTON_CLICKPROC handler;
        CWindowsUI_Label** labelControl;
        CWindowsUI_Button** button;
    } rows[] = {
        {kALPayLabel, kSelfApply, OnALPayClick, &m_pALPayLabel, &m_pALPayButton},
        {kWXPayLabel, kSelfApply, OnWXPayClick, &m_pWXPayLabel, &m_pWXPayButton},
        {kServiceLabel, kOneClick, OnServiceOrderClick, &m_pServiceLabel, &m_pServiceButton},
    };
    // The rows are centred on y 135, 190 and 245, and each button starts 15 above its row's
    // centre. The loop leaves row at 300, one step past the last row.
    int row = 135;
    for (const auto& entry : rows) {
        if (!(*entry.labelControl = AddRowLabel(m_pWindow, id++, entry.label, kLabelX, row)))
            return 0;
        if (!(*entry.button = AddButton(m_pWindow, id++, entry.caption, kButtonX, row - kButtonHeight / 2,
                                        kButtonWidth, kButtonHeight, entry.handler, this)))
            return 0;
        row += 55;
    }
    // Just left of "一键办理".
    m_pBadge = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, kButtonX - kBadgeSize - 4,
                                 row - 55 - kBadgeSize / 2, kBadgeSize, kBadgeSize);
    if (m_pBadge == nullptr)
        return 0;
    m_pWindow->AddControl(m_pBadge);
    m_pBadge->SetSkinRect(885, 160, kBadgeSize, kBadgeSize);
    m_pBadge->SetEnabled(0);
    // Written on the banner, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

void CQualyApplyWindow::ForgetControls() {
    m_pBanner = m_pBadge = nullptr;
    m_pHeading = m_pALPayLabel = m_pWXPayLabel = m_pServiceLabel = nullptr;
    m_pALPayButton = m_pWXPayButton = m_pServiceButton = nullptr;
}

// Each pointer is set to null after its delete, so a second call, such as the one from the
// destructor, passes over it.
int CQualyApplyWindow::Uninit() {
    if (m_pWXPayQualyWindow != nullptr) {
        m_pWXPayQualyWindow->Uninit();
        delete m_pWXPayQualyWindow;
        m_pWXPayQualyWindow = nullptr;
    }
    if (m_pALPayQualyWindow != nullptr) {
        m_pALPayQualyWindow->Uninit();
        delete m_pALPayQualyWindow;
        m_pALPayQualyWindow = nullptr;
    }
    // m_bCreated tells whether Init ran on the wizard. The test has to come before the base
    // Uninit, while the flag still describes the built window.
    if (m_pServiceOrderWindow != nullptr && m_bCreated) {
        m_pServiceOrderWindow->Uninit();
        delete m_pServiceOrderWindow;
        m_pServiceOrderWindow = nullptr;
    }
    return CSettingsWindow::Uninit();
}

int CQualyApplyWindow::OnALPayClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyApplyWindow*>(context);
    if (self->m_pALPayQualyWindow != nullptr)
        self->m_pALPayQualyWindow->Show();
    return 1;
}

int CQualyApplyWindow::OnWXPayClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyApplyWindow*>(context);
    if (self->m_pWXPayQualyWindow != nullptr)
        self->m_pWXPayQualyWindow->Show();
    return 1;
}

int CQualyApplyWindow::OnServiceOrderClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyApplyWindow*>(context);
    // The getter returns null while the hub is not built or has no wizard, and the click then has
    // no effect.
    if (IServiceOrderWindow* window = self->GetServiceOrderWindow())
        window->Show();
    return 1;
}

int CQualyApplyWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
