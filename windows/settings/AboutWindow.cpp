/*
 * Builds the about window with a picture, a slogan, five text lines and two buttons.
 * CreateControls makes the five labels empty and ends with FillTexts, which needs all of them to
 * exist. The button handlers do little themselves: one posts a command to the owner window, the
 * other opens the web site through the shell. Closing posts a quit message.
 */
#include "windows/settings/AboutWindow.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "ui/ShellFunctions.h"
#include "ui/UIResources.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/MakerContacts.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <string>

#include <QWidget>

namespace {

const wchar_t* const kCaption = L"关于我们";
const wchar_t* const kSlogan = L"最好用的聚合支付系统!";
const wchar_t* const kPhonePrefix = L"商务联系电话:";
const wchar_t* const kWeChatPrefix = L"商务微信号:";
const wchar_t* const kVersionPrefix = L"当前版本:";
const wchar_t* const kDeveloperPrefix = L"开发公司:";
const wchar_t* const kCheckUpdate = L"检查更新";
const wchar_t* const kVisitWeb = L"访问官网";

constexpr int kBaseId = 35100;
constexpr int kWidth = 440;
constexpr int kHeight = 450;
constexpr unsigned kPicture = 142;
constexpr int kTextLeft = 30;

} // namespace

int CAboutWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

// The frame comes first because the later calls pass m_pWindow as the parent. Ids count up from
// 35101 in creation order, and the first control that fails ends the method with 0.
int CAboutWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    m_pPicture = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, 0, 10, 320, 200);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->LoadFromResource(GetProgramInstance(), kPicture);
    m_pPicture->FitToImage();
    // Centred only after FitToImage, since that settles the width: a picture 320 wide starts at
    // (440 - 320) / 2 = 60.
    m_pPicture->GetHwnd()->move((kWidth - m_pPicture->GetHwnd()->width()) / 2, 10);

    m_pSloganLabel = skin->CreateLabel(m_pWindow, id++, L"VistaLabel", kSlogan, 0, 220, 400, 30);
    if (m_pSloganLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pSloganLabel);
    m_pSloganLabel->SetFont(skin->GetFontType(L"宋体24B"));
    m_pSloganLabel->SetTextColor(kWindowOrange);
    m_pSloganLabel->SetTransparent(1);
    m_pSloganLabel->FitToText();
    // The same centring for the slogan, so the font must be set and the label fitted before its
    // width is read.
    m_pSloganLabel->GetHwnd()->move((kWidth - m_pSloganLabel->GetHwnd()->width()) / 2, 220);

    int row = 275;
    // Addresses of the members, so that the loop can store each new label in its field. The rows
    // fall at 275, 307, 339, 371 and 403.
    CWindowsUI_Label** lines[] = {&m_pPhoneLabel, &m_pWeChatLabel, &m_pVersionLabel, &m_pDeveloperLabel,
                                  &m_pCopyrightLabel};
    for (CWindowsUI_Label** line : lines) {
        if (!(*line = AddRowLabel(m_pWindow, id++, L"", kTextLeft, row)))
            return 0;
        row += 32;
    }
    // The buttons are 25 high, so tops of 263 and 295 put their middles on rows 275 and 307,
    // beside the phone and WeChat lines.
    if (!(m_pCheckUpdateButton =
              AddButton(m_pWindow, id++, kCheckUpdate, kWidth - 110, 263, 80, 25, OnCheckUpdateClick, this)))
        return 0;
    if (!(m_pVisitWebButton =
              AddButton(m_pWindow, id++, kVisitWeb, kWidth - 110, 295, 80, 25, OnVisitWebClick, this)))
        return 0;
    return FillTexts();
}

int CAboutWindow::FillTexts() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    const std::wstring version = env != nullptr ? ReplaceAllText(env->m_ProductVersion, L", ", L".") : L"";
    const struct {
        CWindowsUI_Label* label;
        std::wstring text;
    } lines[] = {
        {m_pPhoneLabel, std::wstring(kPhonePrefix) + MakerContacts::kBusinessPhone},
        {m_pWeChatLabel, std::wstring(kWeChatPrefix) + MakerContacts::kBusinessWeChat},
        {m_pVersionLabel, kVersionPrefix + version},
        {m_pDeveloperLabel, std::wstring(kDeveloperPrefix) + MakerContacts::kCompanyName},
        {m_pCopyrightLabel, MakerContacts::kCopyright},
    };
    for (const auto& line : lines) {
        line.label->SetText(line.text);
        // Each label was created with empty text, so it has to be fitted again once it has its
        // words.
        line.label->FitToText();
    }
    return 1;
}

// Deletes nothing; it only drops the pointers so that none is left pointing at a control that is
// gone.
void CAboutWindow::ForgetControls() {
    m_pPicture = nullptr;
    m_pSloganLabel = m_pPhoneLabel = m_pWeChatLabel = m_pVersionLabel = m_pDeveloperLabel =
        m_pCopyrightLabel = nullptr;
    m_pCheckUpdateButton = m_pVisitWebButton = nullptr;
}

// The main window starts the updater on its menu command; the command reaches it as a menu
// command does (no control handle with it). The about window stays open.
int CAboutWindow::OnCheckUpdateClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CAboutWindow*>(context);
    CWindowsUI_Window* main = self->m_pOwnerWindow;
    // The command sits in the low word, where 32823 fits since it is below 65536. Posting lets the
    // handler return without waiting for the update check.
    if (main != nullptr)
        UIPostMessage(main->GetHwnd(), WM_COMMAND, MAKEWPARAM(kCheckUpdateCommand, 0), 0);
    return 1;
}

int CAboutWindow::OnVisitWebClick(CWindowsUI_Button*, void*) {
    CSystemConfig* settings = GetApplicationObjects().m_pSystemConfig;
    // The default is set first, so the button still has an address to open when there is no
    // settings object.
    std::wstring website = CSystemConfig::kDefaultWebset;
    if (settings != nullptr)
        settings->GetTessmorWebset(website);
    ShellOpenUrl(website, 0);
    return 1;
}

int CAboutWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
