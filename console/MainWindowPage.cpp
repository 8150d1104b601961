/*
 * Places an information page's title label and group box on a window the page does not own, and
 * gives the derived page's CreateControls a parent and a manager that are already set.
 */
#include "console/MainWindowPage.h"

#include "console/core/WindowControls.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

// The title stands this far above the page's frame.
constexpr int kTitleHeight = 15;

} // namespace

int CMainWindowPage::Init(CWindowsUI_Window* parent) {
    if (m_bCreated || parent == nullptr)
        return 0;
    m_pParent = parent;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        // Uninit is virtual, so a derived page's override runs here as well and must cope with
        // controls made only in part.
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CMainWindowPage::Uninit() {
    m_bCreated = 0;
    m_pParent = nullptr;
    m_pManager = nullptr;
    m_pTitleLabel = nullptr;
    m_pGroupBox = nullptr;
    return 1;
}

int CMainWindowPage::DestroyWindow() {
    return 1;
}

// Takes two ids: from 10, the label gets 10, the frame 11 and the caller goes on with 12. A y of
// 40 puts the frame at 55.
int CMainWindowPage::AddTitledFrame(int& id, const wchar_t* title, int x, int y, int width, int height) {
    m_pTitleLabel = AddLabel(m_pParent, id++, title, x, y);
    return m_pTitleLabel != nullptr && AddFrame(id, x, y + kTitleHeight, width, height);
}

int CMainWindowPage::AddFrame(int& id, int x, int y, int width, int height) {
    m_pGroupBox = m_pManager->CreateGroupBox(m_pParent, id++, L"", L"", x, y, width, height);
    if (m_pGroupBox == nullptr)
        return 0;
    m_pParent->AddControl(m_pGroupBox);
    return 1;
}
