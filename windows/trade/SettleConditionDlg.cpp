/*
 * Lets the user put together a condition from products and amount comparisons, and renders such a
 * condition as text. Show resets the working copies m_Products and m_Amounts, fills the product
 * list from the merchant and blocks while the button handlers edit those copies, each change being
 * redisplayed through RefreshTexts. OnConfirm only sets m_bAccepted and closes; Show copies the
 * result to the caller after the modal loop has ended. Init must have succeeded before Show can be
 * used.
 */
#include "windows/trade/SettleConditionDlg.h"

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
#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"编辑交易分润条件";
const wchar_t* const kProductsLabel = L"当同时购买如下产品时:";
const wchar_t* const kProductLabel = L"选择产品:";
const wchar_t* const kAdd = L"添加";
const wchar_t* const kClear = L"清除";
const wchar_t* const kAmountsLabel = L"当消费金额满足如下时:";
const wchar_t* const kAmountLabel = L"设置金额:";
const wchar_t* const kConfirm = L"确认设置";
const wchar_t* const kAnyProduct = L"任意产品";
// A product id with this value is shown as kAnyProduct and is not looked up in the merchant.
const wchar_t* const kAllProducts = L"ALL";
const wchar_t* const kNoProduct = L"请选择要包含的产品!";
const wchar_t* const kNoCompare = L"请选择消费金额比较条件!";
const wchar_t* const kBadAmount = L"请输入正确金额值,人民币元为单位,精确2位小数!";
const wchar_t* const kNoProducts = L"请设置产品条件!";
const wchar_t* const kNoAmounts = L"请设置金额条件!";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 33201;
constexpr int kWidth = 450;
constexpr int kHeight = 380;

// FormatCondition ends each piece with a comma; this takes off the one left over at the end, so
// "A,B," becomes "A,B".
std::wstring TrimCommas(const std::wstring& text) {
    return TrimText(text, L",", -1, 1);
}

} // namespace

CSettleConditionDlg::CSettleConditionDlg() = default;

CSettleConditionDlg::~CSettleConditionDlg() {
    Uninit();
}

// A second call while created returns 0 and changes nothing. If the skin manager or a control is
// unavailable, DestroyWindow undoes the part already built.
int CSettleConditionDlg::Init(CWindowsUI_Window* ownerWindow) {
    if (m_bCreated)
        return 0;
    m_pOwnerWindow = ownerWindow;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwnerWindow = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Control ids count up from 33202 in creation order, so inserting a control shifts the ids after
// it. The first control that fails stops the rest, and Init cleans up.
int CSettleConditionDlg::CreateControls() {
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwnerWindow, kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!(m_pProductsLabel = AddLabel(m_pWindow, id++, kProductsLabel, 15, 12)))
        return 0;
    m_pProductsArea = AddTextArea(m_pWindow, id++, 15, 34, 410, 66, WS_VSCROLL | ES_AUTOVSCROLL, 1);
    if (m_pProductsArea == nullptr)
        return 0;
    if (!(m_pProductLabel = AddLabel(m_pWindow, id++, kProductLabel, 15, 116)) ||
        !(m_pProductCombo = AddCombo(m_pWindow, id++, 95, 112, 190, 100)) ||
        !(m_pAddProduct = AddButton(m_pWindow, id++, kAdd, 295, 110, 62, 29)) ||
        !(m_pClearProducts = AddButton(m_pWindow, id++, kClear, 363, 110, 62, 29)))
        return 0;
    if (!(m_pAmountsLabel = AddLabel(m_pWindow, id++, kAmountsLabel, 15, 156)) ||
        !MakeValueField(m_pAmountsEdit = AddEdit(m_pWindow, id++, 15, 178, 410, 25)) ||
        !(m_pAmountLabel = AddLabel(m_pWindow, id++, kAmountLabel, 15, 222)) ||
        !(m_pCompareCombo = AddCombo(m_pWindow, id++, 95, 218, 100, 100)) ||
        !(m_pAmountEdit = AddEdit(m_pWindow, id++, 200, 218, 85, 25, 10)) ||
        !(m_pAddAmount = AddButton(m_pWindow, id++, kAdd, 295, 216, 62, 29)) ||
        !(m_pClearAmounts = AddButton(m_pWindow, id++, kClear, 363, 216, 62, 29)) ||
        !(m_pConfirm = AddButton(m_pWindow, id++, kConfirm, 160, 280, 120, 34)))
        return 0;
    // Each entry carries its CompareMode as item data, which OnAddAmount casts back. The loop
    // relies on the modes having consecutive values from CompareMode_NULL to CompareMode_Greater.
    for (int kind = CompareMode_NULL; kind <= CompareMode_Greater; ++kind)
        m_pCompareCombo->AddItem(GetCompareModeText(kind), kind);
    m_pCompareCombo->SetSelection(-1);
    m_pProductCombo->SetSelection(-1);
    // The handlers are static functions and get this object as their context, so the dialog object
    // must outlive its window.
    m_pAddProduct->SetOnClick(OnAddProduct, this);
    m_pClearProducts->SetOnClick(OnClearProducts, this);
    m_pAddAmount->SetOnClick(OnAddAmount, this);
    m_pClearAmounts->SetOnClick(OnClearAmounts, this);
    m_pConfirm->SetOnClick(OnConfirm, this);
    return 1;
}

// Clears every control pointer together with the window, so none is left pointing at a destroyed
// control. After a failed Init some or all of them may already be null.
int CSettleConditionDlg::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pProductsLabel = m_pProductLabel = m_pAmountsLabel = m_pAmountLabel = nullptr;
    m_pProductsArea = nullptr;
    m_pProductCombo = m_pCompareCombo = nullptr;
    m_pAmountsEdit = m_pAmountEdit = nullptr;
    m_pAddProduct = m_pClearProducts = m_pAddAmount = m_pClearAmounts = m_pConfirm = nullptr;
    return 1;
}

// The destructor calls this too, so it may run a second time; the window pointer is null by then
// and nothing is destroyed twice.
int CSettleConditionDlg::Uninit() {
    m_pOwnerWindow = nullptr;
    DestroyWindow();
    m_pMerchant = nullptr;
    m_Products.Clear();
    m_Amounts.Clear();
    m_bCreated = 0;
    return 1;
}

// accepted is only ever set to 1 here, never to 0, so the caller must clear it beforehand to
// recognise a dismissed dialog.
int CSettleConditionDlg::Show(CMerchantInfo* merchant, CVectorCtrl<std::wstring>& products,
                              CMapCtrl<CompareMode, double>& amounts, int& accepted) {
    if (!m_bCreated)
        return 0;
    // A call made while the dialog is already open only raises the window; the running edit and
    // the new caller's arguments stay as they are.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pMerchant = merchant;
    m_bAccepted = 0;
    m_Products.Clear();
    m_Amounts.Clear();
    m_pProductsArea->SetText(L"");
    m_pAmountsEdit->SetText(L"");
    m_pAmountEdit->SetText(L"");
    m_pProductCombo->Clear();
    m_pCompareCombo->SetSelection(-1);
    int count = 0;
    // The list is unlocked only if the lock was obtained. The combo box holds the products'
    // addresses, not copies, so the products must stay alive until OnClose empties it.
    if (merchant != nullptr && merchant->LockProductList(count) == 1) {
        for (int i = 0; i < count; ++i) {
            CProductInfo* product = nullptr;
            if (merchant->GetProductAt(i, product) && product != nullptr)
                m_pProductCombo->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
        }
        merchant->UnlockProductList();
    }
    m_pProductCombo->SetSelection(-1);
    m_pWindow->CenterOnScreen();
    // Returns only once the dialog has closed, which is why m_bAccepted can be tested right after
    // it.
    m_pWindow->Show(1);
    // The caller's containers are cleared only now, after confirmation, so cancelling leaves the
    // earlier condition intact.
    if (m_bAccepted) {
        products.Clear();
        for (int i = 0; i < m_Products.Size(); ++i)
            products.Add(m_Products.GetAt(static_cast<unsigned>(i)));
        amounts.Clear();
        for (int i = 0; i < m_Amounts.Size(); ++i) {
            CompareMode kind = CompareMode_NULL;
            double amount = 0;
            if (m_Amounts.GetAt(static_cast<unsigned>(i), kind, amount))
                amounts.Add(kind, amount);
        }
        accepted = 1;
    }
    return 1;
}

// Needs no dialog instance. The two output texts are appended to, not replaced, so a caller
// wanting only the condition must pass empty strings.
int CSettleConditionDlg::FormatCondition(CMerchantInfo* merchant, const CVectorCtrl<std::wstring>& products,
                                         const CMapCtrl<CompareMode, double>& amounts,
                                         std::wstring& productText, std::wstring& amountText) {
    std::wstring names;
    for (int i = 0; i < products.Size(); ++i) {
        const std::wstring id = products.GetAt(static_cast<unsigned>(i));
        if (id == kAllProducts) {
            names += std::wstring(kAnyProduct) + L",";
            continue;
        }
        CProductInfo* product = nullptr;
        // An id that is not found, or a null merchant, adds no name and no comma; if no id gives a
        // name, nothing is appended to productText.
        if (merchant != nullptr && merchant->FindProduct(id, product) && product != nullptr)
            names += product->GetProductName() + L",";
    }
    productText += TrimCommas(names);
    std::wstring words;
    for (int i = 0; i < amounts.Size(); ++i) {
        CompareMode kind = CompareMode_NULL;
        double amount = 0;
        if (!amounts.GetAt(static_cast<unsigned>(i), kind, amount))
            continue;
        words += GetCompareModeText(kind);
        // CompareMode_NULL stands alone as a word without a number, since OnAddAmount stores 0 for
        // it and that 0 is no limit the user entered.
        if (kind != CompareMode_NULL)
            words += DoubleToText(amount, 2);
        words += L",";
    }
    amountText += TrimCommas(words);
    return 1;
}

// Rebuilds both texts from the containers after a change. Fresh strings are needed because
// FormatCondition appends; the result 1 also serves as the handlers' return value.
int CSettleConditionDlg::RefreshTexts() {
    std::wstring productText, amountText;
    FormatCondition(m_pMerchant, m_Products, m_Amounts, productText, amountText);
    m_pProductsArea->SetText(productText);
    m_pAmountsEdit->SetText(amountText);
    return 1;
}

int CSettleConditionDlg::OnAddProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    int found = 0;
    auto* product = reinterpret_cast<CProductInfo*>(SelectedComboData(self->m_pProductCombo, found));
    if (!found || product == nullptr) {
        UIMessageBox(self->m_pWindow->GetHwnd(), kNoProduct, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    const std::wstring id = product->GetProductID();
    // A product already in the condition is ignored without a message, so each id is held once.
    for (int i = 0; i < self->m_Products.Size(); ++i) {
        if (self->m_Products.GetAt(static_cast<unsigned>(i)) == id)
            return 1;
    }
    self->m_Products.Add(id);
    return self->RefreshTexts();
}

int CSettleConditionDlg::OnClearProducts(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    self->m_Products.Clear();
    return self->RefreshTexts();
}

int CSettleConditionDlg::OnAddAmount(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    int found = 0;
    // found, not the returned value, tells whether something is selected; the cast kind means
    // nothing until found has been checked.
    const auto kind = static_cast<CompareMode>(SelectedComboData(self->m_pCompareCombo, found));
    if (!found) {
        UIMessageBox(self->m_pWindow->GetHwnd(), kNoCompare, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    double amount = 0;
    // For CompareMode_NULL the amount field is not read, so whatever it contains cannot cause an
    // error message.
    if (kind != CompareMode_NULL) {
        const std::wstring text = self->m_pAmountEdit->GetText();
        if (!IsNumberText(text, 1)) {
            UIMessageBox(self->m_pWindow->GetHwnd(), kBadAmount, kMessageCaption, MB_OK | MB_ICONINFORMATION);
            return 1;
        }
        amount = TextToDouble(text);
    }
    double held = 0;
    // One amount is kept per kind. Adding 100 and then 200 for the same kind leaves 200, a
    // different kind gets its own entry, and repeating the same amount changes nothing.
    if (self->m_Amounts.Get(kind, held)) {
        if (held == amount)
            return 1;
        self->m_Amounts.Set(kind, amount);
    } else {
        self->m_Amounts.Add(kind, amount);
    }
    return self->RefreshTexts();
}

int CSettleConditionDlg::OnClearAmounts(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    self->m_Amounts.Clear();
    return self->RefreshTexts();
}

// Both parts are required. The test looks at the displayed texts, which RefreshTexts keeps in step
// with the containers, so products that yield no name count as missing.
int CSettleConditionDlg::OnConfirm(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    if (self->m_pProductsArea->GetText().empty()) {
        UIMessageBox(self->m_pWindow->GetHwnd(), kNoProducts, kMessageCaption, MB_OK);
        return 1;
    }
    if (self->m_pAmountsEdit->GetText().empty()) {
        UIMessageBox(self->m_pWindow->GetHwnd(), kNoAmounts, kMessageCaption, MB_OK);
        return 1;
    }
    // Must be set before Close, because Show reads it as soon as the modal loop ends.
    self->m_bAccepted = 1;
    self->m_pWindow->Close();
    return 1;
}

// Runs on confirming and on dismissing alike. It drops the product addresses and the merchant but
// leaves m_Products and m_Amounts alone, since Show still has to copy them; the quit message then
// lets Show continue.
int CSettleConditionDlg::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CSettleConditionDlg*>(context);
    self->m_pProductCombo->Clear();
    self->m_pMerchant = nullptr;
    UIPostQuitMessage(0);
    return 1;
}
