#pragma once

#include "model/ConditionText.h"

#include <string>

class CMerchantInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// Builds the condition of a promotion: the products that must be bought together and the amount
// comparisons that the paid amount must meet. It always starts empty and edits its own copy; the
// caller's condition changes only when the user confirms (closing the window cancels).
class CEditConditionDlg {
public:
    CEditConditionDlg();
    virtual ~CEditConditionDlg();
    CEditConditionDlg(const CEditConditionDlg&) = delete;
    CEditConditionDlg& operator=(const CEditConditionDlg&) = delete;

    int Init(CWindowsUI_Window* ownerWindow);
    // 0 when not created, else 1 once closed; products, amounts and accepted are written only when
    // the user confirmed.
    int Show(CMerchantInfo* merchant, CVectorCtrl<std::wstring>& products,
             CMapCtrl<CompareMode, double>& amounts, int& accepted);
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    // The readable texts of a condition: the product names ("任意产品" for "ALL"; ids without a
    // product of the merchant are left out) and the comparisons in ascending order, each joined by
    // ",". 1.
    static int FormatCondition(CMerchantInfo* merchant, const CVectorCtrl<std::wstring>& products,
                               const CMapCtrl<CompareMode, double>& amounts, std::wstring& productText,
                               std::wstring& amountText);

    static int OnAddProduct(CWindowsUI_Button* button, void* context);
    static int OnClearProducts(CWindowsUI_Button* button, void* context);
    static int OnAddAmount(CWindowsUI_Button* button, void* context);
    static int OnClearAmounts(CWindowsUI_Button* button, void* context);
    static int OnConfirm(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int Reset();
    int FillProductCombo();
    int ClearProductCombo();
    int RefreshConditionText();
    int Message(const wchar_t* text, unsigned type);

    int m_bCreated = 0;
    CWindowsUI_Window* m_pOwnerWindow = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pProductsCaption = nullptr;
    CWindowsUI_TextArea* m_pProductsText = nullptr;
    CWindowsUI_Label* m_pProductLabel = nullptr;
    CWindowsUI_ComboBox* m_pProductCombo = nullptr;
    CWindowsUI_Button* m_pAddProductButton = nullptr;
    CWindowsUI_Button* m_pClearProductsButton = nullptr;
    CWindowsUI_Label* m_pAmountsCaption = nullptr;
    CWindowsUI_TextEdit* m_pAmountsText = nullptr;
    CWindowsUI_Label* m_pAmountLabel = nullptr;
    CWindowsUI_ComboBox* m_pCompareCombo = nullptr;
    CWindowsUI_TextEdit* m_pAmountEdit = nullptr;
    CWindowsUI_Button* m_pAddAmountButton = nullptr;
    CWindowsUI_Button* m_pClearAmountsButton = nullptr;
    CWindowsUI_Button* m_pConfirmButton = nullptr;
    CMerchantInfo* m_pMerchant = nullptr;
    int m_bAccepted = 0;
    CVectorCtrl<std::wstring> m_Products;
    CMapCtrl<CompareMode, double> m_Amounts;
};
