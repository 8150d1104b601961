/*
 * Builds, shows and hides the frame of a wizard page, a title label above a group box. Init runs
 * the derived page's CreateControls, and until that has succeeded Show and Hide change nothing and
 * return 0. They use both frame controls directly, so CreateControls must get a successful
 * CreatePageFrame before it reports success.
 */
#include "windows/settings/QualyWizardPage.h"

#include "console/core/WindowControls.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"

#include <QWidget>

namespace {

const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kPageFont = L"宋体16";

// Every page stands at the same place under the wizard's banner.
constexpr int kPageX = 25;
constexpr int kTitleRow = 98;
constexpr int kGroupY = 112;

} // namespace

int CQualyWizardPage::Init(CBrisqQualyWindow* wizard) {
    if (m_bCreated)
        return 1;
    m_pWizard = wizard;
    m_pWindow = wizard != nullptr ? wizard->GetWindow() : nullptr;
    // A failure leaves m_bCreated at 0, so a later Init runs CreateControls again.
    if (m_pWindow == nullptr || !CreateControls())
        return 0;
    m_bCreated = 1;
    return 1;
}

int CQualyWizardPage::Show() {
    if (!m_bCreated)
        return 0;
    m_pTitle->SetVisible(1);
    m_pGroupBox->SetVisible(1);
    return 1;
}

int CQualyWizardPage::Hide() {
    if (!m_bCreated)
        return 0;
    m_pTitle->SetVisible(0);
    m_pGroupBox->SetVisible(0);
    return 1;
}

// Advances the caller's id past both controls: 10 gives the title 10, the group box 11, and
// returns with 12.
int CQualyWizardPage::CreatePageFrame(int& id, const std::wstring& title) {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return 0;
    if (!(m_pTitle = AddRowLabel(m_pWindow, id++, title, kPageX, kTitleRow)))
        return 0;
    m_pGroupBox = skin->CreateGroupBox(m_pWindow, id++, L"", L"", kPageX, kGroupY, kGroupWidth, kGroupHeight);
    if (m_pGroupBox == nullptr)
        return 0;
    m_pWindow->AddControl(m_pGroupBox);
    m_pGroupBox->SetFont(skin->GetFontType(kPageFont));
    return 1;
}

// Needs the window stored by Init.
int CQualyWizardPage::ShowMessage(const std::wstring& text, unsigned type) const {
    return UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, type);
}
