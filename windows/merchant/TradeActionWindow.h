#pragma once

class IMainWindowInterface;
class CBaseAction;
class CHttpActionDialog;
class CMailActionDialog;
class CMerchantInfo;
class CSmsgActionDialog;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_ImageList;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The notification actions of each merchant (mail, SMS and HTTP callback), one row each with the
// icon of its kind; added, changed (double click) and deleted through the three action dialogs,
// which this window owns. While the payment service runs the window only shows (the service lock).
class CTradeActionWindow {
public:
    CTradeActionWindow();
    virtual ~CTradeActionWindow();
    CTradeActionWindow(const CTradeActionWindow&) = delete;
    CTradeActionWindow& operator=(const CTradeActionWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CSmsgActionDialog* GetSmsgDialog() const { return m_pSmsgDialog; }
    CMailActionDialog* GetMailDialog() const { return m_pMailDialog; }
    CHttpActionDialog* GetHttpDialog() const { return m_pHttpDialog; }

    // Writes the action into its row; row -1 appends a new one. 1.
    int SetActionRow(CBaseAction* action, int row);
    // Rewrites the row that holds the action (nothing when none does). 1.
    int UpdateActionRow(CBaseAction* action);
    int LoadActionList(CMerchantInfo* merchant);
    int ClearActionList();

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnAddSmsgAction(CWindowsUI_Button* button, void* context);
    static int OnAddMailAction(CWindowsUI_Button* button, void* context);
    static int OnAddHttpAction(CWindowsUI_Button* button, void* context);
    static int OnEditAction(CWindowsUI_ListView* list, int row, void* context);
    static int OnDeleteAction(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    CMerchantInfo* SelectedMerchant();
    int Message(const wchar_t* text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pMerchantIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ImageList* m_pIcons = nullptr;
    CWindowsUI_ListView* m_pActionList = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pDeleteButton = nullptr;
    CWindowsUI_Button* m_pAddSmsgButton = nullptr;
    CWindowsUI_Button* m_pAddMailButton = nullptr;
    CWindowsUI_Button* m_pAddHttpButton = nullptr;
    CHttpActionDialog* m_pHttpDialog = nullptr;
    CMailActionDialog* m_pMailDialog = nullptr;
    CSmsgActionDialog* m_pSmsgDialog = nullptr;
};
