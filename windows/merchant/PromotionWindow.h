#pragma once

#include <string>

class IMainWindowInterface;
class CMerchantInfo;
class CPromotionEditDialog;
class CPromotionInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_ImageList;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The promotions of each merchant, in the order the cloud server delivered them; added, changed
// (double click) and deleted through the promotion edit dialog, which this window owns. While the
// payment service runs the window only shows (the service lock).
class CPromotionWindow {
public:
    CPromotionWindow();
    virtual ~CPromotionWindow();
    CPromotionWindow(const CPromotionWindow&) = delete;
    CPromotionWindow& operator=(const CPromotionWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CPromotionEditDialog* GetEditDialog() const { return m_pEditDialog; }

    // Writes the promotion into its row; row -1 appends a new one. 1.
    int SetPromotionRow(CPromotionInfo* promotion, int row);
    // Rewrites the row that holds the promotion (nothing when none does). 1.
    int UpdatePromotionRow(CPromotionInfo* promotion);
    int LoadPromotionList(CMerchantInfo* merchant);
    int ClearPromotionList();

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnAddPromotion(CWindowsUI_Button* button, void* context);
    static int OnEditPromotion(CWindowsUI_ListView* list, int row, void* context);
    static int OnDeletePromotion(CWindowsUI_Button* button, void* context);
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
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pMerchantIdLabel = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ImageList* m_pIcons = nullptr;
    CWindowsUI_ListView* m_pPromotionList = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pDeleteButton = nullptr;
    CPromotionEditDialog* m_pEditDialog = nullptr;
};
