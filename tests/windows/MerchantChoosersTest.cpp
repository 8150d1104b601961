#include "console/core/MerchantChoosers.h"
#include "model/MerchantInfo.h"
#include "tests/support/console/WindowFixture.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class MerchantChoosersTest : public CWindowFixture {};

TEST_F(MerchantChoosersTest, ChoosersListEveryMerchantWithItsRecordAndEmptyAgain) {
    SeedMerchant(L"甲商户");
    SeedMerchant(L"乙商户");
    CWindowsUI_Window* owner = mainWindow.GetWindow();
    CWindowsUI_ListBox* list = skin->CreateListBox(owner, 2, L"VistaListBox", 0, 0, 200, 100);
    CWindowsUI_ComboBox* combo = skin->CreateComboBox(owner, 3, L"VistaComboBox", 0, 0, 200, 100);
    ASSERT_TRUE(list != nullptr && combo != nullptr);
    owner->AddControl(list);
    owner->AddControl(combo);

    ASSERT_EQ(GetApplicationObjects().m_pMainWindow->FillMerchantList(list, combo, 1), 1);
    ASSERT_EQ(list->GetCount(), 2);
    ASSERT_EQ(combo->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        std::wstring comboText, listText;
        intptr_t comboData = 0, listData = 0;
        ASSERT_EQ(combo->GetItem(i, comboText, comboData), 1);
        ASSERT_EQ(list->GetItem(i, listText, listData), 1);
        auto* merchant = reinterpret_cast<CMerchantInfo*>(comboData);
        ASSERT_NE(merchant, nullptr);
        EXPECT_EQ(comboText, merchant->GetMerchantName());
        EXPECT_EQ(listText, comboText);
        EXPECT_EQ(listData, comboData);
    }
    // Filling again adds; the caller empties first.
    GetApplicationObjects().m_pMainWindow->FillMerchantList(nullptr, combo, 1);
    EXPECT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(list->GetCount(), 2);
    GetApplicationObjects().m_pMainWindow->ClearMerchantList(list, combo);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(combo->GetCount(), 0);
}

} // namespace
