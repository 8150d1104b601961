/*
 * Lets the user put together a promotion's condition from products and amount comparisons in a
 * modal window. Show starts from an empty condition, fills the product list, runs the window and
 * copies the result to the caller only if it was confirmed. The add and clear handlers change the
 * working lists m_Products and m_Amounts, then rebuild both displayed texts from them. OnConfirm
 * judges those texts, marks the result as accepted and closes the window; OnClose empties the
 * product list and posts the quit message.
 */
#include "windows/merchant/EditConditionDlg.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"编辑促销优惠条件";
const wchar_t* const kProductsCaption = L"当同时购买如下产品时:";
const wchar_t* const kProductLabel = L"选择产品:";
const wchar_t* const kAdd = L"添加";
const wchar_t* const kClear = L"清除";
const wchar_t* const kAmountsCaption = L"当消费金额满足如下时:";
const wchar_t* const kAmountLabel = L"设置金额:";
const wchar_t* const kConfirm = L"确认设置";
const wchar_t* const kChooseProduct = L"请选择要包含的产品!";
const wchar_t* const kChooseCompare = L"请选择消费金额比较条件!";
const wchar_t* const kBadAmount = L"请输入正确金额值,人民币元为单位,精确2位小数!";
const wchar_t* const kNoProducts = L"请设置产品条件!";
const wchar_t* const kNoAmounts = L"请设置金额条件!";
const wchar_t* const kAnyProduct = L"任意产品";
const wchar_t* const kAllProducts = L"ALL";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 13601;
constexpr int kWidth = 450;
constexpr int kHeight = 380;

} // namespace

CEditConditionDlg::CEditConditionDlg() = default;

CEditConditionDlg::~CEditConditionDlg() {
    DestroyWindow();
}

int CEditConditionDlg::Init(CWindowsUI_Window* ownerWindow) {
    if (m_bCreated || ownerWindow == nullptr)
        return 0;
    // Set before CreateControls, which uses it as the parent window.
    m_pOwnerWindow = ownerWindow;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        // Clears the owner and any half-made window, so a later Init starts afresh.
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CEditConditionDlg::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwnerWindow, kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    // Identifiers follow the order of creation, from 13602 upwards, so a control inserted in the
    // middle renumbers those after it.
    int id = kWindowId + 1;
    // Both helpers store the new control and report whether it was made, which lets the || chains
    // below stop at the first failure.
    auto button = [&](CWindowsUI_Button*& made, const wchar_t* text, int x, int y, int width,
                      WINDOWSUI_BUTTON_CLICKPROC handler) {
        return (made = AddButton(m_pWindow, id++, text, x, y, width, 25, handler, this)) != nullptr;
    };
    auto combo = [&](CWindowsUI_ComboBox*& made, int x, int y, int width) {
        return (made = AddCombo(m_pWindow, id++, x, y, width, 100)) != nullptr;
    };

    if (!(m_pProductsCaption = AddLabel(m_pWindow, id++, kProductsCaption, 15, 12)))
        return 0;
    if (!(m_pProductsText = AddTextArea(m_pWindow, id++, 15, 32, 400, 60, WS_VSCROLL | ES_AUTOVSCROLL, 1)))
        return 0;
    if (!(m_pProductLabel = AddLabel(m_pWindow, id++, kProductLabel, 15, 109)) ||
        !combo(m_pProductCombo, 85, 105, 195) ||
        !button(m_pAddProductButton, kAdd, 290, 105, 60, OnAddProduct) ||
        !button(m_pClearProductsButton, kClear, 355, 105, 60, OnClearProducts))
        return 0;
    if (!(m_pAmountsCaption = AddLabel(m_pWindow, id++, kAmountsCaption, 15, 148)))
        return 0;
    if (!(m_pAmountsText = AddEdit(m_pWindow, id++, 15, 168, 400, 30)))
        return 0;
    MakeValueField(m_pAmountsText);
    if (!(m_pAmountLabel = AddLabel(m_pWindow, id++, kAmountLabel, 15, 219)) ||
        !combo(m_pCompareCombo, 85, 215, 95))
        return 0;
    // Each item carries its mode as data, which OnAddAmount reads back. The loop needs the
    // enumerators from CompareMode_NULL to CompareMode_Greater to be consecutive.
    for (int mode = CompareMode_NULL; mode <= CompareMode_Greater; ++mode)
        m_pCompareCombo->AddItem(GetCompareModeText(mode), mode);
    if (!(m_pAmountEdit = AddEdit(m_pWindow, id++, 185, 215, 100, 25, 10)) ||
        !button(m_pAddAmountButton, kAdd, 290, 215, 60, OnAddAmount) ||
        !button(m_pClearAmountsButton, kClear, 355, 215, 60, OnClearAmounts) ||
        !button(m_pConfirmButton, kConfirm, 335, 270, 80, OnConfirm))
        return 0;
    return 1;
}

// Only the window is handed to DestroyControl; the control pointers are cleared along with it so
// that none is used afterwards.
int CEditConditionDlg::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pProductsCaption = m_pProductLabel = m_pAmountsCaption = m_pAmountLabel = nullptr;
    m_pProductsText = nullptr;
    m_pProductCombo = m_pCompareCombo = nullptr;
    m_pAmountsText = m_pAmountEdit = nullptr;
    m_pAddProductButton = m_pClearProductsButton = m_pAddAmountButton = m_pClearAmountsButton = nullptr;
    m_pConfirmButton = nullptr;
    return 1;
}

// With m_bCreated back at 0, Show refuses to run and Init may be called again.
int CEditConditionDlg::Uninit() {
    m_pOwnerWindow = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

// The caller must set accepted to 0 beforehand, as it is only ever raised to 1 here. Without
// confirmation products and amounts keep their contents; with it they are replaced, not extended.
// A return of 1 alone does not mean that the user confirmed.
int CEditConditionDlg::Show(CMerchantInfo* merchant, CVectorCtrl<std::wstring>& products,
                            CMapCtrl<CompareMode, double>& amounts, int& accepted) {
    if (!m_bCreated || merchant == nullptr)
        return 0;
    // Raises the open dialog without resetting it, so the condition being edited is kept and
    // accepted stays unchanged.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pMerchant = merchant;
    Reset();
    FillProductCombo();
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    // Reached once the window has closed. The working lists are still intact because OnClose
    // leaves them alone.
    if (m_bAccepted) {
        products = m_Products;
        amounts = m_Amounts;
        accepted = 1;
    }
    m_pMerchant = nullptr;
    return 1;
}

int CEditConditionDlg::Reset() {
    m_bAccepted = 0;
    m_Products.Clear();
    m_Amounts.Clear();
    m_pProductsText->SetText(L"");
    m_pAmountsText->SetText(L"");
    m_pAmountEdit->SetText(L"");
    m_pProductCombo->SetSelection(-1);
    m_pCompareCombo->SetSelection(-1);
    return 1;
}

// The list stays locked while it is read, so a return added inside the loop would have to unlock
// it first. The items keep raw product pointers that OnAddProduct uses after the unlock, so the
// products must live as long as the dialog is open.
int CEditConditionDlg::FillProductCombo() {
    int count = 0;
    if (!m_pMerchant->LockProductList(count))
        return 0;
    for (int i = 0; i < count; ++i) {
        CProductInfo* product = nullptr;
        if (m_pMerchant->GetProductAt(i, product) && product != nullptr)
            m_pProductCombo->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
    }
    m_pMerchant->UnlockProductList();
    return 1;
}

// Without this the next showing would list the products twice and keep pointers from the previous
// merchant.
int CEditConditionDlg::ClearProductCombo() {
    return m_pProductCombo->Clear();
}

// Turns ids into names and modes into text, separated by commas. An id that is empty or finds no
// product is left out, and a null merchant leaves only the ALL entries. Empty lists give empty
// texts, which OnConfirm relies on.
int CEditConditionDlg::FormatCondition(CMerchantInfo* merchant, const CVectorCtrl<std::wstring>& products,
                                       const CMapCtrl<CompareMode, double>& amounts,
                                       std::wstring& productText, std::wstring& amountText) {
    productText.clear();
    for (int i = 0; i < products.Size(); ++i) {
        const std::wstring id = products.GetAt(static_cast<unsigned>(i));
        if (id == kAllProducts) {
            productText += std::wstring(kAnyProduct) + L",";
            continue;
        }
        CProductInfo* product = nullptr;
        if (merchant != nullptr && !id.empty() && merchant->FindProduct(id, product) && product != nullptr)
            productText += product->GetProductName() + L",";
    }
    // Each entry adds its own comma, so ALL and a product named X give "任意产品,X," and the trim is
    // there for the last comma.
    productText = TrimText(productText, L",", -1, 1);
    amountText.clear();
    for (int i = 0; i < amounts.Size(); ++i) {
        CompareMode mode = CompareMode_NULL;
        double amount = 0;
        amounts.GetAt(static_cast<unsigned>(i), mode, amount);
        amountText += GetCompareModeText(mode);
        // CompareMode_NULL has no amount to show. Any other mode is followed by its amount with
        // two decimals, so 12.5 appears as 12.50.
        if (mode != CompareMode_NULL)
            amountText += DoubleToText(amount, 2);
        amountText += L",";
    }
    amountText = TrimText(amountText, L",", -1, 1);
    return 1;
}

int CEditConditionDlg::RefreshConditionText() {
    std::wstring productText, amountText;
    FormatCondition(m_pMerchant, m_Products, m_Amounts, productText, amountText);
    m_pProductsText->SetText(productText);
    m_pAmountsText->SetText(amountText);
    return 1;
}

int CEditConditionDlg::Message(const wchar_t* text, unsigned type) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, type);
    return 1;
}

int CEditConditionDlg::OnAddProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    const int index = self->m_pProductCombo->GetSelection();
    if (index < 0)
        return self->Message(kChooseProduct, MB_OK | MB_ICONINFORMATION), 0;
    std::wstring text;
    intptr_t data = 0;
    // The id stays ALL unless the item carries a product pointer, so a null pointer is never
    // dereferenced.
    std::wstring id = kAllProducts;
    if (self->m_pProductCombo->GetItem(index, text, data) && data != 0)
        id = reinterpret_cast<CProductInfo*>(data)->GetProductID();
    // Choosing a product that is already listed changes nothing and still counts as success,
    // without a message.
    for (int i = 0; i < self->m_Products.Size(); ++i) {
        if (self->m_Products.GetAt(static_cast<unsigned>(i)) == id)
            return 1;
    }
    self->m_Products.Add(id);
    return self->RefreshConditionText();
}

int CEditConditionDlg::OnClearProducts(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    self->m_Products.Clear();
    return self->RefreshConditionText();
}

int CEditConditionDlg::OnAddAmount(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    int found = 0;
    const auto mode = static_cast<CompareMode>(SelectedComboData(self->m_pCompareCombo, found));
    // The found flag, not the mode's value, tells a missing selection, because CompareMode_NULL is
    // itself a valid choice.
    if (!found)
        return self->Message(kChooseCompare, MB_OK | MB_ICONINFORMATION), 0;
    double amount = 0;
    // For CompareMode_NULL the amount field is not even read and 0 is stored, so leftover text
    // there cannot cause a refusal.
    if (mode != CompareMode_NULL) {
        const std::wstring amountText = self->m_pAmountEdit->GetText();
        if (!IsNumberText(amountText, 1))
            return self->Message(kBadAmount, MB_OK | MB_ICONINFORMATION), 0;
        amount = TextToDouble(amountText);
    }
    // Each mode holds one amount: when Add fails, Set overwrites the entry. Adding 10 and then 20
    // under CompareMode_Greater leaves 20.
    if (!self->m_Amounts.Add(mode, amount))
        self->m_Amounts.Set(mode, amount);
    return self->RefreshConditionText();
}

int CEditConditionDlg::OnClearAmounts(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    self->m_Amounts.Clear();
    return self->RefreshConditionText();
}

int CEditConditionDlg::OnConfirm(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    // Tests the displayed text, not the list, so products whose names could not be found count as
    // no condition.
    if (self->m_pProductsText->GetText().empty())
        return self->Message(kNoProducts, MB_OK), 0;
    if (self->m_pAmountsText->GetText().empty())
        return self->Message(kNoAmounts, MB_OK), 0;
    // Must be set before Close, since Show reads it as soon as the window has closed.
    self->m_bAccepted = 1;
    self->m_pWindow->Close();
    return 1;
}

// Runs for a confirmed and a dismissed dialog alike; only m_bAccepted tells them apart. Clearing
// m_Products or m_Amounts here would lose the result before Show copies it.
int CEditConditionDlg::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CEditConditionDlg*>(context);
    self->ClearProductCombo();
    UIPostQuitMessage(0);
    return 1;
}
