/*
 * Runs the modal dialog that turns a merchant, a product and the trade options into a pay link.
 * Init builds the controls once, and Show reloads the service address and the merchants at each
 * fresh opening, then runs the modal loop. Control then passes to static handlers that get the
 * window back through their context pointer: the merchant fills the product list, the product
 * fills the value fields and the pay method decides which modes are offered. OnGenerateLink checks
 * the input and writes the link into the link area, and the open, copy and QR code buttons work
 * from that text alone. The list rows carry product pointers as item data, so the list is emptied
 * when the merchant changes and when the window closes.
 */
#include "windows/merchant/PaymentWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "foundation/ClipBoardCtrl.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "model/SystemConfig.h"
#include "ui/ControlHelpers.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/QRCodeCtrl.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QImage>
#include <QWidget>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"支付链接生成";
const wchar_t* const kTitle = L"设置交易参数生成相应的交易入口链接.";
const wchar_t* const kMerchantLabel = L"选择当前商户:";
const wchar_t* const kListLabel = L"所属产品列表:";
// Twelve captions for twelve rows. CreateControls takes them one after another, so a row added,
// removed or moved there needs the same change here, or the captions below it slip to the wrong
// field.
const wchar_t* const kRowLabels[] = {L"服务绑定域名:", L"交易商户标识:", L"交易产品标识:", L"交易产品名称:",
                                     L"交易产品价格:", L"交易支付方式:", L"交易付款模式:", L"交易产品数量:",
                                     L"交易显示名称:", L"买家信息收集:", L"交易返回网址:", L"交易扩展选项:"};
const wchar_t* const kChoose = L"(必选)";
const wchar_t* const kFill = L"(必填)";
// The position is stored as item data and later cast to ZYKPay_PayMethod, so the order must match
// the enum values and the tests in OnPayMethodSelected. New texts go at the end.
const wchar_t* const kPayMethods[] = {L"由用户选择", L"支付宝", L"微信", L"PAYPAL付款"};
const wchar_t* const kModePlaceholder = L"AAAA";
// OnGenerateLink maps the position to the link value: 0 to null, 1 to optional, 2 to required.
const wchar_t* const kGuestInputs[] = {L"客户无需输入地址联系方式备注", L"客户可选输入地址联系方式备注",
                                       L"客户必须输入地址联系方式备注"};
const wchar_t* const kShowDetail = L"显示客户标识";
const wchar_t* const kGenerate = L"生成支付链接";
const wchar_t* const kNotice = L"注意:↓↓↓这是实际支付入口链接,加入到APP或网站即可收款!";
const wchar_t* const kOpen = L"打开连接";
const wchar_t* const kCopy = L"复制链接";
const wchar_t* const kQRCode = L"生成固码";
const wchar_t* const kMore = L"更多参数";

const wchar_t* const kChooseMerchant = L"请选择交易所属商户!";
const wchar_t* const kChooseProduct = L"请选择要交易的产品!";
const wchar_t* const kChooseMethod = L"请选择交易支付方式!";
const wchar_t* const kChooseMode = L"请选择交易付款模式!";
const wchar_t* const kNoQuantity = L"请输入交易产品数量!";
const wchar_t* const kBadQuantity = L"交易产品数量必须为数字,默认不填写则为1个!";
const wchar_t* const kZeroQuantity = L"交易产品数量必须为数字,必须为大于0的整数!";
const wchar_t* const kNoLink = L"请先生成支付链接!";
const wchar_t* const kCopied = L"已复制";
const wchar_t* const kQRTitle = L"选择固码保存位置";
const wchar_t* const kQRFilter = L"二维码图片(*.png)|*.png";
const wchar_t* const kQRSaved = L"二维码保存成功!";
const wchar_t* const kDocumentPath = L"/Developer/Document/CrateTradeDoc.html";
const wchar_t* const kMessageCaption = L"信息";

// Pairs the text shown in the mode combo with the value kept as its item data, so the link depends
// on the value and not on the row.
struct ModeItem {
    const wchar_t* text;
    ZYKPay_PayMode mode;
};
// Offered for method 0. Mode 0 lies outside the range 1 to 4 that BuildPayLink writes, so such a
// link has no TradePayMode.
const ModeItem kAdaptiveModes[] = {{L"自适应", ZYKPay_PayMode(0)}};
// Shared by methods 1 and 2, which offer the same three modes.
const ModeItem kScanAndH5Modes[] = {{L"QR扫码支付", ZYKPay_PayMode(1)},
                                    {L"H5外部拉起支付", ZYKPay_PayMode(2)},
                                    {L"H5内部拉起支付", ZYKPay_PayMode(3)}};
const ModeItem kGatewayModes[] = {{L"GW网关支付", ZYKPay_PayMode(4)}};

// Control ids count up from this one, starting at 8802.
constexpr int kWindowId = 8801;
constexpr int kWidth = 700;
constexpr int kHeight = 800;
constexpr int kLeftX = 15;
constexpr int kLabelX = 240;
constexpr int kFieldX = 340;
constexpr int kFieldWidth = 250;
// Fields are 25 high, so a step of 36 leaves a gap of 11 between rows.
constexpr int kRowStep = 36;
constexpr ARGB kBlack = 0xFF000000;
constexpr int kQRVersion = 10;
constexpr int kQRMode8Bit = 2;
constexpr int kQRLevelL = 0;
constexpr int kQRSeparator = 1;
constexpr int kQRMagnification = 8;
constexpr int kPngFormat = 10;
constexpr int kPngQuality = 50;

// Looked up at each call and not kept, so the address shown and the link follow the current
// settings. The result can be null, and both callers test for that.
CSystemConfig* Settings() {
    return GetApplicationObjects().m_pSystemConfig;
}

} // namespace

CPaymentWindow::CPaymentWindow() = default;

CPaymentWindow::~CPaymentWindow() {
    Uninit();
}

// Refuses a second call while the window exists, as well as a null owner; in both cases nothing is
// changed.
int CPaymentWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    // Set before CreateControls, which asks the owner for its window to use as the parent.
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    // CreateControls can stop halfway. DestroyWindow then removes what was built and resets the
    // pointers, so a later Init can start afresh.
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Builds the controls from top to bottom and returns 0 at the first that fails, without cleaning
// up; Init does that. The running id and y make the order of the calls matter.
int CPaymentWindow::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kTitle, &m_pPicture, &m_pTitle))
        return 0;
    if (!AddLabel(m_pWindow, id++, kMerchantLabel, kLeftX, 92) ||
        !(m_pMerchantCombo = AddCombo(m_pWindow, id++, kLeftX, 112, 200, 100)))
        return 0;
    m_pMerchantCombo->SetOnSelChange(OnMerchantSelected, this);
    if (!AddLabel(m_pWindow, id++, kListLabel, kLeftX, 146))
        return 0;
    if (!(m_pProductList = AddNameList(m_pWindow, id++, kLeftX, 166, 200, 580, OnProductSelected, this)))
        return 0;

    int y = 92;
    int row = 0;
    // Each call uses up one caption and one id. The 4 added to y brings the text level with the
    // middle of the field beside it.
    auto label = [&]() { return AddLabel(m_pWindow, id++, kRowLabels[row++], kLabelX, y + 4) != nullptr; };
    // Puts the hint 6 to the right of the field, at x 340 + 250 + 6 = 596.
    auto marker = [&](const wchar_t* text) {
        return AddLabel(m_pWindow, id++, text, kFieldX + kFieldWidth + 6, y + 4) != nullptr;
    };
    CWindowsUI_TextEdit** readOnly[] = {&m_pDomainEdit, &m_pMerchantIdEdit, &m_pProductIdEdit,
                                        &m_pProductNameEdit, &m_pPriceEdit};
    const int readOnlyChars[] = {40, 40, 40, 40, 20};
    // Fills five rows from y 92 to 236 and leaves y at 272 for the pay method. The pointer, length
    // and caption of a row are matched by position only.
    for (int i = 0; i < 5; ++i, y += kRowStep) {
        if (!label() ||
            !(*readOnly[i] = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, readOnlyChars[i])))
            return 0;
        // These five show values taken from the settings, the merchant and the product; the link
        // is not built from their text.
        MakeValueField(*readOnly[i]);
    }
    if (!label() || !(m_pPayMethodCombo = AddCombo(m_pWindow, id++, kFieldX, y, kFieldWidth, 100)) ||
        !marker(kChoose))
        return 0;
    for (int i = 0; i < 4; ++i)
        m_pPayMethodCombo->AddItem(kPayMethods[i], i);
    m_pPayMethodCombo->SetOnSelChange(OnPayMethodSelected, this);
    y += kRowStep;
    if (!label() || !(m_pPayModeCombo = AddCombo(m_pWindow, id++, kFieldX, y, kFieldWidth, 100)) ||
        !marker(kChoose))
        return 0;
    m_pPayModeCombo->AddItem(kModePlaceholder, 0);
    y += kRowStep;
    if (!label() || !(m_pQuantityEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, 20)) ||
        !marker(kFill))
        return 0;
    y += kRowStep;
    if (!label() || !(m_pTradeNameEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, 90)))
        return 0;
    y += kRowStep;
    if (!label() || !(m_pGuestCombo = AddCombo(m_pWindow, id++, kFieldX, y, kFieldWidth, 100)))
        return 0;
    for (int i = 0; i < 3; ++i)
        m_pGuestCombo->AddItem(kGuestInputs[i], i);
    y += kRowStep;
    if (!label() || !(m_pReturnUrlEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, 190)))
        return 0;
    y += kRowStep;
    if (!label())
        return 0;
    m_pShowDetailCheck =
        ui->CreateCheckBox(m_pWindow, id++, L"BlueCheckBox", kShowDetail, kFieldX, y, 150, 25);
    if (m_pShowDetailCheck == nullptr)
        return 0;
    m_pWindow->AddControl(m_pShowDetailCheck);
    m_pShowDetailCheck->SetTextColor(kBlack);
    m_pShowDetailCheck->SetCheck(0);
    // The last row stands at y 488, so the generate button comes to 528, the notice to 568, the
    // link area to 592 and the four buttons to 722. They end at 752, inside the window height of
    // 800.
    y += kRowStep + 4;

    // x is 340 + 250 - 110 = 480, which lines up the button's right edge with that of the fields.
    if (!(m_pGenerateButton = AddButton(m_pWindow, id++, kGenerate, kFieldX + kFieldWidth - 110, y, 110, 30,
                                        OnGenerateLink, this)))
        return 0;
    y += 40;
    if (!(m_pNotice = AddLabel(m_pWindow, id++, kNotice, kLabelX, y)))
        return 0;
    m_pNotice->SetTextColor(kWindowRed);
    y += 24;
    if (!(m_pLinkArea = AddTextArea(m_pWindow, id++, kLabelX, y, 370, 120, WS_VSCROLL | ES_AUTOVSCROLL, 1)))
        return 0;
    y += 130;
    // The three arrays are read with the same index, so pointer, text and handler of a button must
    // keep the same position. The buttons start at x 240, 335, 430 and 525; the last ends at 610,
    // level with the link area.
    CWindowsUI_Button** buttons[] = {&m_pOpenButton, &m_pCopyButton, &m_pQRCodeButton, &m_pMoreButton};
    const wchar_t* texts[] = {kOpen, kCopy, kQRCode, kMore};
    WINDOWSUI_BUTTON_CLICKPROC handlers[] = {OnOpenLink, OnCopyLink, OnSaveQRCode, OnMoreParameters};
    for (int i = 0; i < 4; ++i) {
        if (!(*buttons[i] =
                  AddButton(m_pWindow, id++, texts[i], kLabelX + 95 * i, y, 85, 30, handlers[i], this)))
            return 0;
    }
    RaiseBannerTitle(m_pTitle);
    return 1;
}

// Destroys only the window through the manager and merely resets the control pointers. The null
// tests allow a call on a half-built window and a repeated call, which Init, Uninit and the
// destructor rely on.
int CPaymentWindow::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitle = m_pNotice = nullptr;
    m_pMerchantCombo = m_pPayMethodCombo = m_pPayModeCombo = m_pGuestCombo = nullptr;
    m_pProductList = nullptr;
    m_pDomainEdit = m_pMerchantIdEdit = m_pProductIdEdit = m_pProductNameEdit = m_pPriceEdit = nullptr;
    m_pQuantityEdit = m_pTradeNameEdit = m_pReturnUrlEdit = nullptr;
    m_pShowDetailCheck = nullptr;
    m_pLinkArea = nullptr;
    m_pGenerateButton = m_pOpenButton = m_pCopyButton = m_pQRCodeButton = m_pMoreButton = nullptr;
    return 1;
}

// Can be called repeatedly, and Init works again afterwards. The owner is dropped first; OnClose
// tests it for null before using it.
int CPaymentWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

HWND CPaymentWindow::GetHwnd() {
    return m_bCreated && m_pWindow != nullptr ? m_pWindow->GetHwnd() : nullptr;
}

int CPaymentWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A window already open is only raised. The refill below is skipped, so a second call does not
    // disturb a choice the user is in the middle of.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    ShowServiceAddress();
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    return ShowConsoleWindow(m_pWindow);
}

// The fixed result 1 lets a button handler return the call directly, while CheckTradeFields drops
// it with the comma operator and returns 0.
int CPaymentWindow::Message(const std::wstring& text) {
    UIMessageBox(GetHwnd(), text, kMessageCaption, MB_OK);
    return 1;
}

// A bound domain wins over the service IP and port. The port is shown here even when it is 80,
// whereas BuildPayLink leaves 80 out of the link. The controls must exist.
int CPaymentWindow::ShowServiceAddress() {
    CSystemConfig* config = Settings();
    if (config == nullptr)
        return m_pDomainEdit->SetText(L"");
    const std::wstring domain = config->GetTessmorDomain();
    m_pDomainEdit->SetText(!domain.empty() ? domain
                                           : config->GetTessmorServiceIP() + L":" +
                                                 IntToText(config->GetTessmorServicePort()));
    return 1;
}

CMerchantInfo* CPaymentWindow::SelectedMerchant() {
    return ChosenMerchant(m_pMerchantCombo);
}

// The result tells whether the rows could be added, while loaded tells whether the merchant's
// products were there to add. The second case is reported to the user but still counts as success.
int CPaymentWindow::FillProductList(CMerchantInfo* merchant) {
    int loaded = 0;
    if (!AddProductRows(m_pProductList, merchant, loaded))
        return 0;
    if (!loaded)
        Message(CMerchantInfo::kNotLoadedText);
    return 1;
}

int CPaymentWindow::ClearProductList() {
    return m_pProductList->Clear();
}

// Leaves the domain field alone, since it comes from the settings and not from the merchant.
// Selection -1 means nothing chosen: CheckTradeFields refuses that for method and mode, while a
// missing guest choice counts as optional.
int CPaymentWindow::ClearTradeFields() {
    for (CWindowsUI_TextEdit* edit : {m_pMerchantIdEdit, m_pProductIdEdit, m_pProductNameEdit, m_pPriceEdit,
                                      m_pTradeNameEdit, m_pQuantityEdit, m_pReturnUrlEdit})
        edit->SetText(L"");
    m_pLinkArea->SetText(L"");
    m_pPayMethodCombo->SetSelection(-1);
    m_pPayModeCombo->SetSelection(-1);
    m_pGuestCombo->SetSelection(-1);
    m_pShowDetailCheck->SetCheck(0);
    return 1;
}

// Stops at the first missing or wrong input, names it in a message and returns 0. After a 1 the
// caller can rely on a merchant, a product, a method and a mode being chosen and on a quantity
// above zero.
int CPaymentWindow::CheckTradeFields() {
    int index = -1;
    if (SelectedMerchant() == nullptr)
        return Message(kChooseMerchant), 0;
    // The item data is a product pointer, so 0 can only mean that no product is chosen.
    if (SelectedListData(m_pProductList, 0, index) == 0)
        return Message(kChooseProduct), 0;
    if (m_pPayMethodCombo->GetSelection() < 0)
        return Message(kChooseMethod), 0;
    if (m_pPayModeCombo->GetSelection() < 0)
        return Message(kChooseMode), 0;
    const std::wstring quantity = m_pQuantityEdit->GetText();
    if (quantity.empty())
        return Message(kNoQuantity), 0;
    // The tests go from empty to not a number to zero, so each case gets its own message and
    // TextToUInt only sees text that passed the number test.
    if (!IsNumberText(quantity, 0))
        return Message(kBadQuantity), 0;
    if (TextToUInt(quantity) == 0)
        return Message(kZeroQuantity), 0;
    return 1;
}

// Uses no window state, only its arguments and the current settings. Parameters at their default
// are left out: merchant M1, product P1, method 0, mode 0, quantity 2, guest input optional and
// the rest empty or 0 give the tail
// /tradepayment?MerchantID=M1&TradeProduct=P1&TradePayMethod=SELECT&TradeQuantity=2.
int CPaymentWindow::BuildPayLink(const std::wstring& merchantID, const std::wstring& tradeProduct,
                                 ZYKPay_PayMethod payMethod, ZYKPay_PayMode payMode,
                                 const std::wstring& tradeName, uint32_t tradeQuantity,
                                 const std::wstring& tradeGuestInput, const std::wstring& tradeReturnURL,
                                 const std::wstring& tradeCustomParam, int showDetail, std::wstring& link) {
    std::wstring text = L"http://";
    if (CSystemConfig* config = Settings()) {
        const std::wstring domain = config->GetTessmorDomain();
        if (!domain.empty()) {
            text += domain;
        } else {
            text += config->GetTessmorServiceIP();
            const int port = config->GetTessmorServicePort();
            // 80 is the default port of http, so the link works without it.
            if (port != 80)
                text += L":" + IntToText(port);
        }
    }
    text += L"/tradepayment?MerchantID=" + EncodeLinkQueryValue(merchantID);
    text += L"&TradeProduct=" + EncodeLinkQueryValue(tradeProduct);
    text += payMethod == ZYKPay_PayMethod(0) ? std::wstring(L"&TradePayMethod=SELECT")
                                             : L"&TradePayMethod=" + GetPayMethodCode(payMethod);
    // Only the modes 1 to 4 are written. Mode 0 leaves the parameter out altogether.
    if (payMode >= ZYKPay_PayMode(1) && payMode <= ZYKPay_PayMode(4))
        text += L"&TradePayMode=" + GetPayModeCode(payMode);
    text += L"&TradeQuantity=" + UIntToText(tradeQuantity);
    if (!tradeName.empty())
        text += L"&TradeName=" + EncodeLinkQueryValue(tradeName);
    // Optional is expressed by leaving the parameter out, so only the other values, such as null
    // and required, appear in the link.
    if (tradeGuestInput != L"optional")
        text += L"&TradeGuestInput=" + EncodeLinkQueryValue(tradeGuestInput);
    if (!tradeReturnURL.empty())
        text += L"&TradeReturnURL=" + EncodeLinkQueryValue(tradeReturnURL);
    if (!tradeCustomParam.empty())
        text += L"&TradeCustomParam=" + EncodeLinkQueryValue(tradeCustomParam);
    if (showDetail == 1)
        text += L"&ShowDetail=YES";
    // Assigned once the text is complete, so the caller may pass a string that is also one of the
    // inputs.
    link = text;
    return 1;
}

// Without a chosen merchant everything stays as it is. Otherwise the order counts:
// ClearTradeFields also empties the merchant id, so the new id has to be set after it.
int CPaymentWindow::OnMerchantSelected(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return 1;
    self->ClearProductList();
    self->ShowServiceAddress();
    self->ClearTradeFields();
    self->m_pMerchantIdEdit->SetText(merchant->GetMerchantID());
    self->FillProductList(merchant);
    return 1;
}

int CPaymentWindow::OnProductSelected(CWindowsUI_ListBox*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    int index = -1;
    // The item data is the address of the product object, so a row must not stay in the list
    // longer than its product exists.
    auto* product = reinterpret_cast<CProductInfo*>(SelectedListData(self->m_pProductList, 1, index));
    if (product == nullptr)
        return 1;
    self->m_pProductIdEdit->SetText(product->GetProductID());
    self->m_pProductNameEdit->SetText(product->GetProductName());
    self->m_pPriceEdit->SetText(FloatToText(product->GetProductPrice(), 2));
    // The old link names the previous product. Emptying it makes open, copy and QR code refuse
    // until a new link is generated.
    self->m_pLinkArea->SetText(L"");
    return 1;
}

int CPaymentWindow::OnPayMethodSelected(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    // Emptied before the method is read, so modes of the former method cannot remain when no
    // method is chosen.
    self->m_pPayModeCombo->Clear();
    int found = 0;
    const intptr_t method = SelectedComboData(self->m_pPayMethodCombo, found);
    if (!found)
        return 1;
    auto fill = [&](const ModeItem* items, int count) {
        for (int i = 0; i < count; ++i)
            self->m_pPayModeCombo->AddItem(items[i].text, items[i].mode);
    };
    if (method == 0)
        fill(kAdaptiveModes, 1);
    else if (method == 1 || method == 2)
        fill(kScanAndH5Modes, 3);
    else if (method == 3)
        fill(kGatewayModes, 1);
    // Even a single offered mode has to be picked by the user, because CheckTradeFields refuses a
    // mode selection below 0.
    self->m_pPayModeCombo->SetSelection(-1);
    return 1;
}

int CPaymentWindow::OnGenerateLink(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    // The pointers and combo values below are used without further tests; this check is what makes
    // that valid, so it must stay first.
    if (!self->CheckTradeFields())
        return 1;
    CMerchantInfo* merchant = self->SelectedMerchant();
    int index = -1;
    auto* product = reinterpret_cast<CProductInfo*>(SelectedListData(self->m_pProductList, 0, index));
    int found = 0;
    const auto method = static_cast<ZYKPay_PayMethod>(SelectedComboData(self->m_pPayMethodCombo, found));
    const auto mode = static_cast<ZYKPay_PayMode>(SelectedComboData(self->m_pPayModeCombo, found));
    // Covers both row 1 and no choice at all (-1). Only rows 0 and 2 replace it.
    std::wstring guest = L"optional";
    const int guestIndex = self->m_pGuestCombo->GetSelection();
    if (guestIndex == 0)
        guest = L"null";
    else if (guestIndex == 2)
        guest = L"required";
    std::wstring link;
    // The custom parameter is passed empty, so links made in this window carry no
    // TradeCustomParam.
    if (BuildPayLink(merchant->GetMerchantID(), product->GetProductID(), method, mode,
                     self->m_pTradeNameEdit->GetText(), TextToUInt(self->m_pQuantityEdit->GetText()), guest,
                     self->m_pReturnUrlEdit->GetText(), L"",
                     self->m_pShowDetailCheck->GetCheck() == 1 ? 1 : 0, link))
        self->m_pLinkArea->SetText(link);
    return 1;
}

// Reads the link back from the link area, as the copy and QR code handlers do, so no member has to
// hold it. An empty area means that no link has been generated yet.
int CPaymentWindow::OnOpenLink(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    const std::wstring link = self->m_pLinkArea->GetText();
    if (link.empty())
        return self->Message(kNoLink);
    ShellOpenUrl(link, 0);
    return 1;
}

int CPaymentWindow::OnCopyLink(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    const std::wstring link = self->m_pLinkArea->GetText();
    if (link.empty())
        return self->Message(kNoLink);
    CClipBoardCtrl clipboard;
    clipboard.Init(nullptr);
    if (clipboard.Open()) {
        clipboard.SetText(link);
        // Closed before the message, because other programs cannot use the clipboard while it is
        // held open and the message box waits for the user.
        clipboard.Close();
        self->Message(kCopied);
    }
    // Reached whether or not the clipboard could be opened, so it pairs with Init on both paths.
    clipboard.Uninit();
    return 1;
}

int CPaymentWindow::OnSaveQRCode(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    const std::wstring link = self->m_pLinkArea->GetText();
    if (link.empty())
        return self->Message(kNoLink);
    std::wstring path, extension;
    // When no file is picked the handler ends quietly, before any picture is made.
    if (!SelectSaveFile(self->GetHwnd(), kQRTitle, L"", kQRFilter, path, extension))
        return 1;
    CQRCodeCtrl qrcode;
    QImage bitmap;
    // Each step runs only if the one before it succeeded: set up the encoder, draw the link into
    // the bitmap, load the bitmap, write the PNG. The success message depends on the last one.
    if (qrcode.Init(kQRVersion, kQRMode8Bit, kQRLevelL) &&
        qrcode.CreateBitmap(link, kQRSeparator, kQRMagnification, &bitmap)) {
        CGDIPlus_ImageCtrl image;
        const int written =
            image.LoadFromHBITMAP(nullptr, bitmap) && image.SaveToFile(path, kPngFormat, kPngQuality);
        image.Unload();
        if (written)
            self->Message(kQRSaved);
    }
    qrcode.Uninit();
    return 1;
}

// Needs nothing from the window, so the context is ignored.
int CPaymentWindow::OnMoreParameters(CWindowsUI_Button*, void*) {
    OpenDocumentPage(kDocumentPath);
    return 1;
}

// Empties the inputs, the product rows and the merchant combo, then ends the modal loop started by
// Show. The window itself is kept and m_bCreated stays 1, so Show can open it again.
int CPaymentWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CPaymentWindow*>(context);
    self->ClearTradeFields();
    self->ClearProductList();
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    UIPostQuitMessage(0);
    return 1;
}
