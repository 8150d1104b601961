#pragma once

class IMainWindowInterface;
class CMerchantInfo;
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

// The products of each merchant: the merchant is chosen, its products are listed by name (in the
// order of their ids) and added, modified or deleted one at a time through the cloud server. Prices
// are shown with two decimals, so that saving a product without touching its price keeps it.
// While the payment service runs the window only shows (the service lock).
class CProductWindow {
public:
    CProductWindow();
    virtual ~CProductWindow();
    CProductWindow(const CProductWindow&) = delete;
    CProductWindow& operator=(const CProductWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnProductSelected(CWindowsUI_ListBox* list, void* context);
    static int OnAddProduct(CWindowsUI_Button* button, void* context);
    static int OnModifyProduct(CWindowsUI_Button* button, void* context);
    static int OnDeleteProduct(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int FillProductList(CMerchantInfo* merchant);
    int ClearProductList();
    int ClearProductFields(int keepMerchantId);
    int CheckProductFields();
    CMerchantInfo* SelectedMerchant();
    int Message(const wchar_t* text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ListBox* m_pProductList = nullptr;
    CWindowsUI_Label* m_pMerchantIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_Label* m_pProductIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pProductIdEdit = nullptr;
    CWindowsUI_Label* m_pNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_Label* m_pDescLabel = nullptr;
    CWindowsUI_TextArea* m_pDescArea = nullptr;
    CWindowsUI_Label* m_pPriceLabel = nullptr;
    CWindowsUI_TextEdit* m_pPriceEdit = nullptr;
    CWindowsUI_Label* m_pStatusLabel = nullptr;
    CWindowsUI_OptionButton* m_pOnSale = nullptr;
    CWindowsUI_OptionButton* m_pOffSale = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pDeleteButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
};
