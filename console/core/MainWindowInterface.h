#pragma once

class CWindowsUI_ComboBox;
class CWindowsUI_ListBox;
class CWindowsUI_Window;

// What a window asks of the main window: its toolkit window as owner and parent, and filling and
// emptying a merchant chooser. The main window implements it; window tests use a small fake.
class IMainWindowInterface {
public:
    virtual ~IMainWindowInterface() = default;
    virtual CWindowsUI_Window* GetWindow() = 0;
    // Adds every merchant (the reserved one when includeReserved is 1) to the list box and/or the
    // combo box, each with its record as item data; the lists are not emptied first. 1.
    virtual int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                                 int includeReserved) = 0;
    // Empties the given list box and/or combo box. 1.
    virtual int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) = 0;
};
