/*
 * Runs the modal dialog for adding, changing and deleting a merchant's products. Show refills the
 * merchant combo and applies the service lock; choosing a merchant then loads the product list,
 * and choosing a product copies it into the fields. Adding and deleting go through the merchant
 * object, changing goes through the product itself, and after a success just the affected list row
 * is updated instead of reloading the list. Each row holds its product's pointer as item data, so
 * rows and products have to be kept in step. The static handlers reach the window through their
 * context pointer, which CreateControls registers.
 */
#include "windows/merchant/ProductWindow.h"

#include "console/core/MerchantChoosers.h"
#include "protocol/RequestFields.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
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
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"产品管理";
const wchar_t* const kTitle = L"编辑您的产品以便进行销售";
const wchar_t* const kMerchantLabel = L"选择当前商户:";
const wchar_t* const kListLabel = L"所属产品列表:";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kProductIdLabel = L"产品标识:";
const wchar_t* const kNameLabel = L"产品名称:";
const wchar_t* const kDescLabel = L"产品描述:";
const wchar_t* const kPriceLabel = L"产品价格:";
const wchar_t* const kStatusLabel = L"产品状态:";
const wchar_t* const kOnSale = L"上架";
const wchar_t* const kOffSale = L"下架";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kDelete = L"删除产品";
const wchar_t* const kModify = L"修改产品";
const wchar_t* const kAdd = L"添加产品";

const wchar_t* const kNoName = L"请输入产品名称!";
const wchar_t* const kNameField = L"产品名称";
const wchar_t* const kNoDesc = L"请输入产品描述!";
const wchar_t* const kDescField = L"产品描述";
const wchar_t* const kNoPrice = L"请输入产品价格!";
const wchar_t* const kBadPrice = L"请输入正确的产品价格,以人民币元为单位";
const wchar_t* const kNoStatus = L"请设置产品发布状态";
const wchar_t* const kChooseMerchant = L"请选择要编辑的商户!";
const wchar_t* const kAddDone = L"产品添加成功!";
const wchar_t* const kAddFailed = L"产品添加失败!";
const wchar_t* const kChooseProduct = L"请选择要修改的产品!";
const wchar_t* const kModifyDone = L"产品修改成功!";
const wchar_t* const kModifyFailed = L"产品修改失败!";
const wchar_t* const kDeleteQuestion = L"您确定要删除该产品吗?";
const wchar_t* const kDeleteDone = L"产品删除成功!";
const wchar_t* const kDeleteFailed = L"产品删除失败!";
const wchar_t* const kMessageCaption = L"信息";
// Passed as the parameter text of every product that is added or changed here. It is the
// four-letter text, not a null pointer.
const wchar_t* const kProductParam = L"NULL";

constexpr int kWindowId = 6401;
constexpr int kWidth = 620;
constexpr int kHeight = 530;
constexpr int kLeftX = 15;
constexpr int kLabelX = 240;
constexpr int kFieldX = 320;
constexpr int kFieldWidth = 250;
constexpr int kButtonsY = 440;
// Lowest accepted price in yuan: 0.05 is refused in CheckProductFields, 0.5 passes.
constexpr float kLowestPrice = 0.1f;

// The price as it goes out: the typed yuan rounded to cents.
float PriceOf(const std::wstring& text) {
    // Rounded while still a double and narrowed to float afterwards, so a typed 12.346 goes out as
    // 12.35.
    return static_cast<float>(RoundToCents(TextToDouble(text)));
}

} // namespace

CProductWindow::CProductWindow() = default;

CProductWindow::~CProductWindow() {
    Uninit();
}

// Returns 0 and changes nothing when the window already exists or the owner is null.
int CProductWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    // Needed by CreateControls, which takes the parent window from the owner.
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    // After a failure partway, DestroyWindow removes the controls built so far and clears the
    // pointers, so Init can be tried again.
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Returns 0 at the first control that cannot be made and leaves the cleanup to Init. Ids and y are
// running values, so moving a call changes the numbers and places of those after it.
int CProductWindow::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kTitle, &m_pPicture, &m_pTitle))
        return 0;
    if (!(m_pMerchantLabel = AddLabel(m_pWindow, id++, kMerchantLabel, kLeftX, 92)))
        return 0;
    if (!(m_pMerchantCombo = AddCombo(m_pWindow, id++, kLeftX, 112, 200, 100)))
        return 0;
    m_pMerchantCombo->SetOnSelChange(OnMerchantChange, this);
    if (!(m_pListLabel = AddLabel(m_pWindow, id++, kListLabel, kLeftX, 146)))
        return 0;
    if (!(m_pProductList = AddNameList(m_pWindow, id++, kLeftX, 166, 200, 320, OnProductSelected, this)))
        return 0;

    int y = 92;
    // Adds a caption with its field and moves y to the next row. If the caption fails the field is
    // not tried and stays null, so testing the field covers both.
    auto labelled = [&](CWindowsUI_Label*& label, const wchar_t* text, CWindowsUI_TextEdit*& edit,
                        int maxChars) {
        label = AddLabel(m_pWindow, id++, text, kLabelX, y + 4);
        edit = label != nullptr ? AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, maxChars) : nullptr;
        y += 36;
        return edit != nullptr;
    };
    if (!labelled(m_pMerchantIdLabel, kMerchantIdLabel, m_pMerchantIdEdit, 40) ||
        !labelled(m_pProductIdLabel, kProductIdLabel, m_pProductIdEdit, 40) ||
        !labelled(m_pNameLabel, kNameLabel, m_pNameEdit, 40))
        return 0;
    // Both ids come from the merchant and product objects and are not typed in, unlike name,
    // description and price.
    for (CWindowsUI_TextEdit* edit : {m_pMerchantIdEdit, m_pProductIdEdit}) {
        MakeValueField(edit);
    }
    if (!(m_pDescLabel = AddLabel(m_pWindow, id++, kDescLabel, kLabelX, y + 4)))
        return 0;
    if (!(m_pDescArea =
              AddTextArea(m_pWindow, id++, kFieldX, y, kFieldWidth, 50, WS_VSCROLL | ES_AUTOVSCROLL)))
        return 0;
    m_pDescArea->SetMaxLength(180);
    // The description is 50 high, so 61 keeps the gap of 11 that the normal step of 36 leaves
    // below a field of 25. The description stands at y 200, the price at 261 and the status at
    // 297.
    y += 61;
    if (!labelled(m_pPriceLabel, kPriceLabel, m_pPriceEdit, 20))
        return 0;
    if (!(m_pStatusLabel = AddLabel(m_pWindow, id++, kStatusLabel, kLabelX, y + 6)))
        return 0;
    if (!AddStatusOptions(m_pWindow, id, kOnSale, kOffSale, kFieldX, y, 1, m_pOnSale, m_pOffSale))
        return 0;

    // Lies in the same strip as the three buttons; Show hands both to ShowServiceLock.
    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, kLabelX, kButtonsY + 6)))
        return 0;
    CWindowsUI_Button** buttons[] = {&m_pDeleteButton, &m_pModifyButton, &m_pAddButton};
    const wchar_t* texts[] = {kDelete, kModify, kAdd};
    // The buttons start at x 320, 405 and 490, and the last ends at 570, level with the fields.
    // Pointers and texts are matched by position.
    for (int i = 0; i < 3; ++i) {
        CWindowsUI_Button* button = AddButton(m_pWindow, id++, texts[i], kFieldX + 85 * i, kButtonsY, 80, 30);
        if (button == nullptr)
            return 0;
        *buttons[i] = button;
    }
    m_pDeleteButton->SetOnClick(OnDeleteProduct, this);
    m_pModifyButton->SetOnClick(OnModifyProduct, this);
    m_pAddButton->SetOnClick(OnAddProduct, this);
    RaiseBannerTitle(m_pTitle);
    return 1;
}

// Only the window is destroyed; the other pointers are just reset. The null tests make the call
// valid for a half-built window and for one already gone.
int CProductWindow::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitle = m_pMerchantLabel = m_pListLabel = m_pMerchantIdLabel = m_pProductIdLabel = nullptr;
    m_pNameLabel = m_pDescLabel = m_pPriceLabel = m_pStatusLabel = m_pServiceNotice = nullptr;
    m_pMerchantCombo = nullptr;
    m_pProductList = nullptr;
    m_pMerchantIdEdit = m_pProductIdEdit = m_pNameEdit = m_pPriceEdit = nullptr;
    m_pDescArea = nullptr;
    m_pOnSale = m_pOffSale = nullptr;
    m_pDeleteButton = m_pModifyButton = m_pAddButton = nullptr;
    return 1;
}

int CProductWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

int CProductWindow::Show() {
    if (!m_bCreated)
        return 0;
    // An open window is only raised, without refilling the merchants, so the edit in progress is
    // left alone.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    // Applied after the refill and before the modal loop starts, so the buttons are already in the
    // right state when the user first sees them.
    ShowServiceLock(m_pServiceNotice, {m_pDeleteButton, m_pModifyButton, m_pAddButton});
    return ShowConsoleWindow(m_pWindow);
}

// Uses the window without a null test, so it may be called only while the window exists. The fixed
// 1 lets handlers return it directly.
int CProductWindow::Message(const wchar_t* text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

CMerchantInfo* CProductWindow::SelectedMerchant() {
    return ChosenMerchant(m_pMerchantCombo);
}

// Returns 0 when the rows cannot be added. Products that are not loaded lead to a message but
// still to 1.
int CProductWindow::FillProductList(CMerchantInfo* merchant) {
    int loaded = 0;
    if (!AddProductRows(m_pProductList, merchant, loaded))
        return 0;
    if (!loaded)
        Message(CMerchantInfo::kNotLoadedText);
    return 1;
}

int CProductWindow::ClearProductList() {
    return m_pProductList->Clear();
}

// The merchant id is kept after a delete, when the merchant is still chosen, and emptied on a
// merchant change or on closing. The two status options are not touched.
int CProductWindow::ClearProductFields(int keepMerchantId) {
    if (!keepMerchantId)
        m_pMerchantIdEdit->SetText(L"");
    m_pProductIdEdit->SetText(L"");
    m_pNameEdit->SetText(L"");
    m_pDescArea->SetText(L"");
    m_pPriceEdit->SetText(L"");
    return 1;
}

// Shared by add and modify, which check the merchant and the product choice themselves beforehand.
// The first field that fails is named in a message and gives 0.
int CProductWindow::CheckProductFields() {
    std::wstring refused;
    const std::wstring name = m_pNameEdit->GetText();
    if (name.empty())
        return Message(kNoName), 0;
    // An empty result means that no character is refused; otherwise it holds the character, which
    // the message quotes.
    if (!(refused = FindRefusedCharacter(name)).empty())
        return Message(RefusedCharacterText(kNameField, refused).c_str()), 0;
    const std::wstring desc = m_pDescArea->GetText();
    if (desc.empty())
        return Message(kNoDesc), 0;
    if (!(refused = FindRefusedCharacter(desc)).empty())
        return Message(RefusedCharacterText(kDescField, refused).c_str()), 0;
    const std::wstring price = m_pPriceEdit->GetText();
    if (price.empty())
        return Message(kNoPrice), 0;
    // The number test comes first, so TextToFloat only sees text that passed it: abc stops at the
    // first test, 0.05 at the second.
    if (!IsNumberText(price, 1) || TextToFloat(price) < kLowestPrice)
        return Message(kBadPrice), 0;
    if (!m_pOnSale->GetCheck() && !m_pOffSale->GetCheck())
        return Message(kNoStatus), 0;
    return 1;
}

int CProductWindow::OnMerchantChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return 1;
    // Rows and fields of the former merchant go first. The new id is set after
    // ClearProductFields(0), which would otherwise empty it again.
    self->ClearProductList();
    self->ClearProductFields(0);
    self->m_pMerchantIdEdit->SetText(merchant->GetMerchantID());
    self->FillProductList(merchant);
    return 1;
}

int CProductWindow::OnProductSelected(CWindowsUI_ListBox*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    int index = -1;
    auto* product = reinterpret_cast<CProductInfo*>(SelectedListData(self->m_pProductList, 1, index));
    if (product == nullptr)
        return 1;
    self->m_pProductIdEdit->SetText(product->GetProductID());
    self->m_pNameEdit->SetText(product->GetProductName());
    self->m_pDescArea->SetText(product->GetProductDesc());
    self->m_pPriceEdit->SetText(FloatToText(product->GetProductPrice(), 2));
    // Status 1 counts as on sale and any other value as off sale. Both options are set, so exactly
    // one is checked.
    const int onSale = product->GetProductStatus() == 1;
    self->m_pOnSale->SetCheck(onSale);
    self->m_pOffSale->SetCheck(!onSale);
    return 1;
}

int CProductWindow::OnAddProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    if (!self->CheckProductFields())
        return 0;
    CProductInfo* product = nullptr;
    std::wstring error;
    // Both a reported success and a product pointer are required, because the pointer is stored in
    // the list and read right after.
    if (!merchant->AddProduct(self->m_pNameEdit->GetText(), self->m_pDescArea->GetText(),
                              PriceOf(self->m_pPriceEdit->GetText()), kProductParam,
                              self->m_pOnSale->GetCheck() ? 1 : 0, product, error) ||
        product == nullptr) {
        // The joined text is a temporary that lives until the end of this statement, so its
        // c_str() stays valid while the message box is open.
        self->Message((kAddFailed + error).c_str());
        return 1;
    }
    // Uses the name and id the product object now holds, not the typed text. The new row comes
    // last, so with four rows the selection goes to index 3.
    self->m_pProductList->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
    self->m_pProductIdEdit->SetText(product->GetProductID());
    self->m_pProductList->SetSelection(self->m_pProductList->GetCount() - 1);
    return self->Message(kAddDone);
}

int CProductWindow::OnModifyProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    if (self->SelectedMerchant() == nullptr)
        return self->Message(kChooseMerchant);
    int index = -1;
    // Yields the product and its row together; the row index is needed again to replace the entry
    // after the change.
    auto* product = reinterpret_cast<CProductInfo*>(SelectedListData(self->m_pProductList, 0, index));
    if (product == nullptr)
        return self->Message(kChooseProduct);
    if (!self->CheckProductFields())
        return 0;
    std::wstring error;
    // On failure the list and the typed fields stay as they are, so the user can correct the input
    // and try again.
    if (!product->ModifyProduct(self->m_pNameEdit->GetText(), self->m_pDescArea->GetText(),
                                PriceOf(self->m_pPriceEdit->GetText()), kProductParam,
                                self->m_pOnSale->GetCheck() ? 1 : 0, error)) {
        self->Message((kModifyFailed + error).c_str());
        return 1;
    }
    self->m_pProductList->SetItem(index, product->GetProductName(), reinterpret_cast<intptr_t>(product));
    // The new item takes the old one's place unselected.
    self->m_pProductList->SetSelection(-1);
    // With nothing selected, the next change or delete needs a fresh choice in the list.
    return self->Message(kModifyDone);
}

int CProductWindow::OnDeleteProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    int index = -1;
    auto* product = reinterpret_cast<CProductInfo*>(SelectedListData(self->m_pProductList, 0, index));
    if (product == nullptr)
        return self->Message(kChooseProduct);
    // Asked before anything is changed; any answer but Yes ends the handler without a message.
    if (UIMessageBox(self->m_pWindow->GetHwnd(), kDeleteQuestion, kMessageCaption,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    std::wstring error;
    if (!merchant->DeleteProduct(product, error)) {
        self->Message((kDeleteFailed + error).c_str());
        return 1;
    }
    // Only the row index is used from here on. The product pointer must not be used after the
    // merchant has deleted the product, and its row goes with it.
    self->m_pProductList->DeleteItem(index);
    self->ClearProductFields(1);
    return self->Message(kDeleteDone);
}

// Empties fields, product rows and merchant combo, then ends the modal loop that Show is waiting
// in. The controls are kept, so the window can be shown again without another Init.
int CProductWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CProductWindow*>(context);
    self->ClearProductFields(0);
    self->ClearProductList();
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    UIPostQuitMessage(0);
    return 1;
}
