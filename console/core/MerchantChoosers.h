#pragma once

class CMerchantInfo;
class CMerchantInfoManage;
class CWindowsUI_ComboBox;
class CWindowsUI_ListBox;

// The MerchantID of the reserved merchant, which choosers list only when asked.
inline constexpr const wchar_t* kReservedMerchantID = L"MFFFFFFFFF";

// Fills the merchant choosers of a window: loads the merchant list once per run, then adds each
// merchant's name with its record as item data to the list box and/or combo box given (null: none),
// the reserved merchant only when includeReserved is not 0. The lists are not emptied first; the
// item data belongs to the data model. 1.
int FillMerchantList(CMerchantInfoManage* manage, CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                     int includeReserved);
// Empties the given list box and/or combo box. 1.
int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox);
// The merchant of the item chosen in a combo box FillMerchantList filled; null when none is chosen.
CMerchantInfo* ChosenMerchant(CWindowsUI_ComboBox* comboBox);
