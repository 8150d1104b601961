#pragma once

#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/MainWindowInterface.h"
#include "tests/support/CloudFixture.h"
#include "tests/support/ui/UITestKit.h"

#include <memory>

class CWindowsUICtrl;

// The main window as the windows see it, for window tests: a hidden owner window and the merchant
// choosers filled from the installed merchant manager, as the console's main window fills them.
class CFakeMainWindow : public IMainWindowInterface {
public:
    CFakeMainWindow() = default;
    ~CFakeMainWindow() override;
    CFakeMainWindow(const CFakeMainWindow&) = delete;
    CFakeMainWindow& operator=(const CFakeMainWindow&) = delete;

    int Init(CWindowsUICtrl* manager);
    void Uninit();

    CWindowsUI_Window* GetWindow() override { return m_pWindow; }
    int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                         int includeReserved) override;
    int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) override;

private:
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
};

// A window test's world: the cloud stand-in with a merchant manager in session and a seeding
// engine (CCloudFixture), the toolkit's scripted services, the program's skin, the date-time
// picker, a main window stand-in, and the application objects installed with all of these. A test
// adds what else its window asks for (database engine, settings, payment-service controller) to
// `objects` before it builds the window.
//
//     class MerchantWindowTest : public CWindowFixture {};
//     TEST_F(MerchantWindowTest, …) { SeedMerchant(L"甲"); CMerchantWindow window; window.Init(&mainWindow);
//     … }
class CWindowFixture : public CCloudFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    CUITestServices services;
    CWindowsUICtrl* skin = nullptr;
    CFakeMainWindow mainWindow;
    CDateTimeWindow dateTimeWindow;
    CApplicationObjects objects;

private:
    std::unique_ptr<CApplicationObjectsScope> m_Scope;
};
