#pragma once

#include "model/ConditionText.h"

#include <memory>
#include <string>

struct SettleRecverInfo;
class CMerchantInfo;
class CSettleConditionDlg;
class CSettleRecverDlg;
class CTradeSettleInfo;
class CTradeSettleWindow;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_OptionButton;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Adds a profit-sharing rule to a merchant (mode 1) or modifies one (mode 0): name, description, pay
// method, condition, receivers and status, saved on the cloud server; the rules window is told of
// the new or changed rule. While the payment service runs the rule is shown without a save button.
class CTradeSettleEditDialog {
public:
    CTradeSettleEditDialog();
    virtual ~CTradeSettleEditDialog();
    CTradeSettleEditDialog(const CTradeSettleEditDialog&) = delete;
    CTradeSettleEditDialog& operator=(const CTradeSettleEditDialog&) = delete;

    int Init(CTradeSettleWindow* owner);
    // 0 when not created, else 1 once the modal dialog is closed.
    int Show(CMerchantInfo* merchant, CTradeSettleInfo* rule, int mode);
    int Uninit();
    // The checks of the save buttons; 1 when all pass, else 0 after the first failure's message.
    int CheckInput();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CSettleConditionDlg* GetConditionDlg() const { return m_pConditionDlg.get(); }
    CSettleRecverDlg* GetRecverDlg() const { return m_pRecverDlg.get(); }

    static int OnEditCondition(CWindowsUI_Button* button, void* context);
    static int OnAddRecver(CWindowsUI_Button* button, void* context);
    static int OnRemoveRecver(CWindowsUI_Button* button, void* context);
    static int OnAddRule(CWindowsUI_Button* button, void* context);
    static int OnModifyRule(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int LoadFields();
    int ResetFields();
    int ShowCondition();
    int AddRecverItem(SettleRecverInfo* receiver);
    // The texts that go to the cloud server; 0 after a message when they cannot be written.
    int GatherTexts(std::wstring& condition, std::wstring& receivers);
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    CTradeSettleWindow* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pMerchantIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_Label* m_pMerchantNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantNameEdit = nullptr;
    CWindowsUI_Label* m_pNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_Label* m_pDescLabel = nullptr;
    CWindowsUI_TextEdit* m_pDescEdit = nullptr;
    CWindowsUI_Label* m_pMethodLabel = nullptr;
    CWindowsUI_ComboBox* m_pMethodCombo = nullptr;
    CWindowsUI_Label* m_pConditionLabel = nullptr;
    CWindowsUI_TextArea* m_pConditionArea = nullptr;
    CWindowsUI_Button* m_pEditCondition = nullptr;
    CWindowsUI_Label* m_pRecverLabel = nullptr;
    CWindowsUI_ListBox* m_pRecverList = nullptr;
    CWindowsUI_Button* m_pAddRecver = nullptr;
    CWindowsUI_Button* m_pRemoveRecver = nullptr;
    CWindowsUI_Label* m_pStatusLabel = nullptr;
    CWindowsUI_OptionButton* m_pEnabled = nullptr;
    CWindowsUI_OptionButton* m_pDisabled = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;

    std::unique_ptr<CSettleConditionDlg> m_pConditionDlg;
    std::unique_ptr<CSettleRecverDlg> m_pRecverDlg;
    CVectorCtrl<std::wstring> m_Products;
    CMapCtrl<CompareMode, double> m_Amounts;
    // Owned: each record is freed when it is removed or the list is emptied.
    CVectorCtrl<SettleRecverInfo*> m_Receivers;
    int m_nMode = 1;
    CMerchantInfo* m_pMerchant = nullptr;
    CTradeSettleInfo* m_pRule = nullptr;
};
