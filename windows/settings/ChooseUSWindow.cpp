/*
 * Builds a fixed-size window with a picture at the top and two transparent text blocks laid over
 * it, and ends the modal loop when it is closed. The controls are measured only after their image
 * or text has been fitted, because the layout is computed from those real sizes. Stacking matters
 * as well: the texts are raised last so that the picture cannot cover them.
 */
#include "windows/settings/ChooseUSWindow.h"

#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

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

int CChooseUSWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

int CChooseUSWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    m_pPicture = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, 0, 0, 320, 200);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->LoadFromResource(GetProgramInstance(), kPicture);
    m_pPicture->FitToImage();
    // The 320 by 200 given at creation is provisional; the width counts only after FitToImage. A
    // picture 400 wide lands at x = (440 - 400) / 2 = 20.
    int pictureWidth = m_pPicture->GetHwnd()->width();
    m_pPicture->GetHwnd()->move((kWidth - pictureWidth) / 2, 0);

    // Each row carries the address of a member, so one loop can create, style and store both
    // labels.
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
    // The block ends 8 above the window's bottom unless that would overlap the slogan. In a window
    // 450 high, a block of 300 gives 450 - 8 - 300 = 142; a slogan ending at 108 leaves that
    // standing, one ending at 160 pushes the block down to 160.
    advantages->move(
        (kWidth - advantages->width()) / 2,
        std::max(slogan->y() + slogan->height(), m_pWindow->GetHwnd()->height() - 8 - advantages->height()));
    advantages->raise();
    slogan->raise();
    return 1;
}

void CChooseUSWindow::ForgetControls() {
    m_pPicture = nullptr;
    m_pSloganLabel = m_pAdvantageLabel = nullptr;
}

int CChooseUSWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
