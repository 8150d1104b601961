#pragma once

#include <memory>
#include <string>

class CMerchantInfo;
class CTradeSettleEditDialog;
class CTradeSettleInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_ImageList;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// The profit-sharing rules of one merchant, as the cloud server holds them: listed, opened in the
// rule dialog to add or modify one, and deleted. While the payment service runs the rules are
// only shown.
class CTradeSettleWindow {
public:
    CTradeSettleWindow();
    virtual ~CTradeSettleWindow();
    CTradeSettleWindow(const CTradeSettleWindow&) = delete;
    CTradeSettleWindow& operator=(const CTradeSettleWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CTradeSettleEditDialog* GetEditDialog() const { return m_pEditDialog.get(); }

    // Writes a rule's row: row -1 appends one, any other row is rewritten (its item data kept). 1.
    int SetRuleItem(CTradeSettleInfo* rule, int row);
    // Rewrites the row of the rule, when it has one. 1.
    int UpdateRuleItem(CTradeSettleInfo* rule);
    int LoadRuleList(CMerchantInfo* merchant);
    int ClearRuleList();

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnEditRule(CWindowsUI_ListView* list, int selected, void* context);
    static int OnAddRule(CWindowsUI_Button* button, void* context);
    static int OnDeleteRule(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    CMerchantInfo* SelectedMerchant();
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pMerchantIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ImageList* m_pImages = nullptr;
    CWindowsUI_ListView* m_pRuleList = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pDeleteButton = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    std::unique_ptr<CTradeSettleEditDialog> m_pEditDialog;
};
