#pragma once

#include "model/ConditionText.h"

#include <string>

class CEditConditionDlg;
class CMerchantInfo;
class CPromotionInfo;
class CPromotionWindow;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Adds a promotion to a merchant (mode 1) or changes one (mode 0): name, priority, the time window
// (set through the date-time picker), the discount rate, the state and the condition, which the
// condition dialog builds. On success the promotion window's list is written and the dialog closes.
class CPromotionEditDialog {
public:
    CPromotionEditDialog();
    virtual ~CPromotionEditDialog();
    CPromotionEditDialog(const CPromotionEditDialog&) = delete;
    CPromotionEditDialog& operator=(const CPromotionEditDialog&) = delete;

    int Init(CPromotionWindow* owner);
    // 0 when not created, else 1 once closed.
    int Show(CMerchantInfo* merchant, CPromotionInfo* promotion, int mode);
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    CEditConditionDlg* GetConditionDialog() const { return m_pConditionDlg; }

    static int OnPickBeginTime(CWindowsUI_Button* button, void* context);
    static int OnPickEndTime(CWindowsUI_Button* button, void* context);
    static int OnEditCondition(CWindowsUI_Button* button, void* context);
    static int OnAdd(CWindowsUI_Button* button, void* context);
    static int OnModify(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int Reset();
    int LoadPromotion();
    int Validate();
    int RefreshConditionText();
    int PickTime(CWindowsUI_TextEdit* field);
    // The values that add and modify send; 0 when the condition cannot be written.
    struct Values;
    int ReadValues(Values& values);
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    CPromotionWindow* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pMerchantNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pPriorityEdit = nullptr;
    CWindowsUI_TextEdit* m_pBeginEdit = nullptr;
    CWindowsUI_Button* m_pBeginButton = nullptr;
    CWindowsUI_TextEdit* m_pEndEdit = nullptr;
    CWindowsUI_Button* m_pEndButton = nullptr;
    CWindowsUI_TextEdit* m_pDiscountEdit = nullptr;
    CWindowsUI_OptionButton* m_pEnabled = nullptr;
    CWindowsUI_OptionButton* m_pDisabled = nullptr;
    CWindowsUI_TextArea* m_pConditionText = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pConditionButton = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    CEditConditionDlg* m_pConditionDlg = nullptr;
    CVectorCtrl<std::wstring> m_Products;
    CMapCtrl<CompareMode, double> m_Amounts;
    int m_nMode = 1;
    CMerchantInfo* m_pMerchant = nullptr;
    CPromotionInfo* m_pPromotion = nullptr;
};
