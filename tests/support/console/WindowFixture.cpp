/*
 * Builds the surroundings a console window needs in a test and takes them down again. SetUp
 * creates the owner window and the date-time picker first and then installs the objects that point
 * to them; TearDown goes the opposite way.
 */
#include "tests/support/console/WindowFixture.h"

#include "console/core/MerchantChoosers.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

CFakeMainWindow::~CFakeMainWindow() {
    Uninit();
}

int CFakeMainWindow::Init(CWindowsUICtrl* manager) {
    if (manager == nullptr || m_pWindow != nullptr)
        return 0;
    m_pManager = manager;
    m_pWindow = manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768);
    return m_pWindow != nullptr ? 1 : 0;
}

void CFakeMainWindow::Uninit() {
    // Clearing both pointers below lets the destructor call this again after TearDown.
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pManager = nullptr;
}

int CFakeMainWindow::FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                                      int includeReserved) {
    // The :: is needed because the member hides the free function; the manager comes from the
    // installed application objects.
    return ::FillMerchantList(GetApplicationObjects().m_pMerchantManage, listBox, comboBox, includeReserved);
}

int CFakeMainWindow::ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) {
    return ::ClearMerchantList(listBox, comboBox);
}

void CWindowFixture::SetUp() {
    CCloudFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so it is checked here.
    if (HasFatalFailure())
        return;
    skin = UITestSkinManager();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(mainWindow.Init(skin), 1);
    ASSERT_EQ(dateTimeWindow.Init(skin, HICON()), 1);
    objects.m_pMemoryPool = &pool;
    objects.m_pSkinManager = skin;
    objects.m_pMerchantManage = &manage;
    objects.m_pDateTimeWindow = &dateTimeWindow;
    objects.m_pMainWindow = &mainWindow;
    m_Scope = std::make_unique<CApplicationObjectsScope>(objects);
}

void CWindowFixture::TearDown() {
    // The installed objects point to both windows, so they are withdrawn before the windows go.
    m_Scope.reset();
    dateTimeWindow.Uninit();
    mainWindow.Uninit();
    CCloudFixture::TearDown();
}
