/*
 * Puts two text labels on a frame and lets callers replace their texts once the page has been
 * created. Both labels are made in CreateControls, where the first failure ends the creation with
 * 0.
 */
#include "console/StatusBarPage.h"

#include "console/core/ApplicationObjects.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

const wchar_t* const kUserText = L"当前用户信息";

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7150;

} // namespace

CStatusBarPage::CStatusBarPage() = default;

CStatusBarPage::~CStatusBarPage() {
    Uninit();
}

int CStatusBarPage::CreateControls() {
    int id = kFirstId;
    if (!AddFrame(id, 0, 670, 1110, 40))
        return 0;

    m_pUserLabel = m_pManager->CreateLabel(m_pGroupBox, id++, L"VistaLabel", kUserText, 3, 9, 720, 28);
    if (m_pUserLabel == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pUserLabel);
    m_pUserLabel->SetAlign(0);
    m_pUserLabel->SetTransparent(1);

    m_pTimeLabel = m_pManager->CreateLabel(m_pGroupBox, id++, L"VistaLabel", L"", 880, 9, 200, 28);
    if (m_pTimeLabel == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pTimeLabel);
    m_pTimeLabel->SetAlign(2);
    m_pTimeLabel->SetTransparent(0);
    return 1;
}

// The label pointers go before the base class's part, so none is left pointing at an old control.
int CStatusBarPage::Uninit() {
    m_pTimeLabel = nullptr;
    m_pUserLabel = nullptr;
    return CMainWindowPage::Uninit();
}

// While the page is not created the text is dropped, not kept for later: the caller gets 0 and has
// to send it again.
int CStatusBarPage::SetTimeText(const std::wstring& text) {
    if (!m_bCreated)
        return 0;
    m_pTimeLabel->SetText(text);
    return 1;
}

int CStatusBarPage::SetUserText(const std::wstring& text) {
    if (!m_bCreated)
        return 0;
    m_pUserLabel->SetText(text);
    return 1;
}
