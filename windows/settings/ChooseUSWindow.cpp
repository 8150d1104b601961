#include "windows/settings/ChooseUSWindow.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsControls.h"

#include <algorithm>

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"选择Brisq支付";
const wchar_t* const kSlogan = L"最好用的聚合支付系统!\n \n 让网络交易支付更简单!\n ";
const wchar_t* const kAdvantages =
    L"资金安全!  交易资金秒到公司账户!\n \n 数据安全!  采用高强度的加密算法!\n \n "
    L"方便易用!  无需开发安装即可使用!\n \n 私有部署!  自主管理交易关键数据!\n \n "
    L"免费使用!  自助部署企业成本低廉!\n \n 轻量便携!  设置一次随身拷贝即用!\n \n ";

constexpr int kBaseId = 35000;
constexpr int kWidth = 440;
constexpr int kHeight = 450;
constexpr unsigned kPicture = 143;

} // namespace

CChooseUSWindow::CChooseUSWindow() = default;

CChooseUSWindow::~CChooseUSWindow() {
    Uninit();
}

int CChooseUSWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated)
        return 1;
    m_pOwner = owner;
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CChooseUSWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return 0;
    int id = kBaseId + 1;
    m_pWindow = CreateConsoleWindow(id++, kCaption, SettingsOwnerWindow(m_pOwner), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    m_pPicture = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, 0, 0, 320, 200);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->LoadFromResource(GetProgramInstance(), kPicture);
    m_pPicture->FitToImage();
    int pictureWidth = m_pPicture->GetHwnd()->width();
    m_pPicture->GetHwnd()->move((kWidth - pictureWidth) / 2, 0);

    const struct {
        const wchar_t* text;
        ARGB colour;
        CWindowsUI_Label** label;
    } texts[] = {{kSlogan, kWindowOrange, &m_pSloganLabel}, {kAdvantages, kWindowBlack, &m_pAdvantageLabel}};
    for (const auto& entry : texts) {
        *entry.label = skin->CreateLabel(m_pWindow, id++, L"VistaLabel", entry.text, 0, 0, 400, 30);
        if (*entry.label == nullptr)
            return 0;
        m_pWindow->AddControl(*entry.label);
        (*entry.label)->SetFont(skin->GetFontType(L"宋体24B"));
        (*entry.label)->SetTextColor(entry.colour);
        (*entry.label)->SetAlign(0);
        (*entry.label)->SetTransparent(1);
        (*entry.label)->FitToText();
    }
    // Both are written on the picture: the slogan on its upper part, the advantages from its
    // lower part on, so that all of them fit the window.
    QWidget* slogan = m_pSloganLabel->GetHwnd();
    slogan->move((kWidth - slogan->width()) / 2, 8);
    QWidget* advantages = m_pAdvantageLabel->GetHwnd();
    advantages->move((kWidth - advantages->width()) / 2,
                     std::max(slogan->y() + slogan->height(), kHeight - 8 - advantages->height()));
    advantages->raise();
    slogan->raise();
    return 1;
}

int CChooseUSWindow::DestroyWindow() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (m_pWindow != nullptr && skin != nullptr)
        skin->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pSloganLabel = m_pAdvantageLabel = nullptr;
    return 1;
}

int CChooseUSWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

int CChooseUSWindow::Show() {
    if (!m_bCreated)
        return 0;
    return ShowConsoleWindow(m_pWindow);
}

int CChooseUSWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
