/*
 * Fills and empties the merchant choosers and reads the choice back. Each item carries its
 * merchant's record pointer as an integer, which FillMerchantList stores and ChosenMerchant casts
 * back, so a combo box filled in another way must not be passed to ChosenMerchant.
 */
#include "console/core/MerchantChoosers.h"

#include "console/core/WindowControls.h"

#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListBox.h"

#include <cstdint>

#include <QWidget>

int FillMerchantList(CMerchantInfoManage* manage, CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                     int includeReserved) {
    if (manage == nullptr)
        return 1;
    manage->LoadMerchantList();
    int count = 0;
    // The count and the records are read under the list's lock. The loop leaves a bad entry with
    // continue, not return, so that the unlock below is reached.
    if (!manage->LockMerchantList(count))
        return 1;
    for (int i = 0; i < count; ++i) {
        CMerchantInfo* merchant = nullptr;
        if (!manage->GetMerchantAt(i, merchant) || merchant == nullptr)
            continue;
        if (includeReserved == 0 && merchant->GetMerchantID() == kReservedMerchantID)
            continue;
        const std::wstring name = merchant->GetMerchantName();
        // Only the pointer is kept: the items must be cleared before their records go away.
        const auto data = reinterpret_cast<intptr_t>(merchant);
        if (listBox != nullptr)
            listBox->AddItem(name, data);
        if (comboBox != nullptr)
            comboBox->AddItem(name, data);
    }
    manage->UnlockMerchantList();
    return 1;
}

int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) {
    if (listBox != nullptr)
        listBox->Clear();
    if (comboBox != nullptr)
        comboBox->Clear();
    return 1;
}

CMerchantInfo* ChosenMerchant(CWindowsUI_ComboBox* comboBox) {
    int found = 0;
    return reinterpret_cast<CMerchantInfo*>(SelectedComboData(comboBox, found));
}
