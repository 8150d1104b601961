#pragma once

#include "foundation/VectorCtrl.h"

#include <string>

struct SettleRecverInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// One receiver of a profit-sharing rule: real name, account at the pay channel, percentage or fixed
// sum and its value. Also renders a rule's receivers as one line of text.
class CSettleRecverDlg {
public:
    // Names and accounts hold at most this many characters (the receiver record's fields).
    static constexpr int kMaxTextLength = 49;
    // The most a WeChat Pay rule passes on, in percent of the trade.
    static constexpr double kWeChatMaxPercent = 30.0;

    CSettleRecverDlg();
    virtual ~CSettleRecverDlg();
    CSettleRecverDlg(const CSettleRecverDlg&) = delete;
    CSettleRecverDlg& operator=(const CSettleRecverDlg&) = delete;

    int Init(CWindowsUI_Window* ownerWindow);
    // Runs modally with empty fields for a rule of the pay method (2 WeChat Pay: at most 30 percent).
    // With a confirmed entry the out-arguments receive it (mode 0 percentage, 1 fixed sum) and
    // accepted is set to 1; otherwise they are left alone. 0 when not created.
    int Show(std::wstring& name, std::wstring& account, int& mode, double& amount, int& accepted,
             int payMethod = 0);
    int Uninit();

    // The receivers in order, each as name(amount with two decimals and "￥" or "%"), with nothing
    // between them; empty entries are skipped. 1.
    static int FormatRecvers(const CVectorCtrl<SettleRecverInfo*>& receivers, std::wstring& text);

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    // The checks of the confirm button; 1 when the entry may be taken, else 0 after its message.
    int CheckInput();

    static int OnConfirm(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    CWindowsUI_Window* m_pOwnerWindow = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_Label* m_pAccountLabel = nullptr;
    CWindowsUI_TextEdit* m_pAccountEdit = nullptr;
    CWindowsUI_Label* m_pModeLabel = nullptr;
    CWindowsUI_ComboBox* m_pModeCombo = nullptr;
    CWindowsUI_Label* m_pValueLabel = nullptr;
    CWindowsUI_TextEdit* m_pValueEdit = nullptr;
    CWindowsUI_Label* m_pHint = nullptr;
    CWindowsUI_Button* m_pConfirm = nullptr;
    int m_bAccepted = 0;
    int m_nPayMethod = 0;
};
