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

// The condition of a profit-sharing rule: the products a trade must hold together and the
// comparisons its amount must meet. Starts empty at each showing; a confirmed condition is handed
// back, a closed dialog hands back nothing. Also renders a condition as display text.
class CSettleConditionDlg {
public:
    CSettleConditionDlg();
    virtual ~CSettleConditionDlg();
    CSettleConditionDlg(const CSettleConditionDlg&) = delete;
    CSettleConditionDlg& operator=(const CSettleConditionDlg&) = delete;

    int Init(CWindowsUI_Window* ownerWindow);
    // Runs modally; with a confirmed condition products and amounts receive copies of it and
    // accepted is set to 1, otherwise nothing is touched. 0 when not created.
    int Show(CMerchantInfo* merchant, CVectorCtrl<std::wstring>& products,
             CMapCtrl<CompareMode, double>& amounts, int& accepted);
    int Uninit();

    // Appends the product names ("任意产品" for ALL; ids the merchant lacks give nothing) and the
    // comparisons in ascending order of their kind, each piece joined by ",". 1.
    static int FormatCondition(CMerchantInfo* merchant, const CVectorCtrl<std::wstring>& products,
                               const CMapCtrl<CompareMode, double>& amounts, std::wstring& productText,
                               std::wstring& amountText);

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnAddProduct(CWindowsUI_Button* button, void* context);
    static int OnClearProducts(CWindowsUI_Button* button, void* context);
    static int OnAddAmount(CWindowsUI_Button* button, void* context);
    static int OnClearAmounts(CWindowsUI_Button* button, void* context);
    static int OnConfirm(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int RefreshTexts();

    int m_bCreated = 0;
    CWindowsUI_Window* m_pOwnerWindow = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Label* m_pProductsLabel = nullptr;
    CWindowsUI_TextArea* m_pProductsArea = nullptr;
    CWindowsUI_Label* m_pProductLabel = nullptr;
    CWindowsUI_ComboBox* m_pProductCombo = nullptr;
    CWindowsUI_Button* m_pAddProduct = nullptr;
    CWindowsUI_Button* m_pClearProducts = nullptr;
    CWindowsUI_Label* m_pAmountsLabel = nullptr;
    CWindowsUI_TextEdit* m_pAmountsEdit = nullptr;
    CWindowsUI_Label* m_pAmountLabel = nullptr;
    CWindowsUI_ComboBox* m_pCompareCombo = nullptr;
    CWindowsUI_TextEdit* m_pAmountEdit = nullptr;
    CWindowsUI_Button* m_pAddAmount = nullptr;
    CWindowsUI_Button* m_pClearAmounts = nullptr;
    CWindowsUI_Button* m_pConfirm = nullptr;

    CMerchantInfo* m_pMerchant = nullptr;
    int m_bAccepted = 0;
    CVectorCtrl<std::wstring> m_Products;
    CMapCtrl<CompareMode, double> m_Amounts;
};
