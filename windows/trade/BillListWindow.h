#pragma once

#include "foundation/WinTypes.h"

#include <functional>

class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// The window "导出对账清单": has the payment service download the reconciliation bill of one
// merchant, one pay channel and one past day into a chosen folder (command 834); PayPal's bills are
// not downloaded: its web site opens instead.
class CBillListWindow {
public:
    // Gives the local time now (the day a bill may not be asked for).
    using NowSource = std::function<void(SYSTEMTIME& now)>;

    CBillListWindow();
    virtual ~CBillListWindow();
    CBillListWindow(const CBillListWindow&) = delete;
    CBillListWindow& operator=(const CBillListWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // Fills the merchants and runs modally; 0 when not created. A Show while the window shows
    // raises it.
    int Show();
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    // The clock of the date check (the machine's local time unless replaced).
    void SetNowSource(NowSource now) { m_Now = std::move(now); }

    int FillMerchantCombo();
    int ClearMerchantCombo();
    int CheckInput();

    static int OnPickBillDate(CWindowsUI_Button* button, void* context);
    static int OnPickSavePath(CWindowsUI_Button* button, void* context);
    static int OnExport(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();

    int m_bCreated = 0;
    int m_bShowing = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pIntroLabel = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pChannelLabel = nullptr;
    CWindowsUI_ComboBox* m_pChannelCombo = nullptr;
    CWindowsUI_Label* m_pDateLabel = nullptr;
    CWindowsUI_TextEdit* m_pDateEdit = nullptr;
    CWindowsUI_Button* m_pDateButton = nullptr;
    CWindowsUI_Label* m_pPathLabel = nullptr;
    CWindowsUI_TextEdit* m_pPathEdit = nullptr;
    CWindowsUI_Button* m_pPathButton = nullptr;
    CWindowsUI_Button* m_pExportButton = nullptr;
    NowSource m_Now;
};
