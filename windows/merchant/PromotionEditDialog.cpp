/*
 * Builds a modal form for one promotion, fills it, checks it and hands the values to the merchant
 * or promotion object to save. Init creates the controls and the nested condition dialog once, and
 * each Show then loads the form again for the merchant, promotion and mode it is given. The
 * condition is held as product and amount lists, and the text area only displays them. The save
 * handlers run Validate and then ReadValues, and close the window only after the save succeeds.
 * Closing clears the form and the borrowed pointers and ends the modal loop, so Show can return.
 */
#include "windows/merchant/PromotionEditDialog.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/WindowControls.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/PromotionInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/EditConditionDlg.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/PromotionWindow.h"

#include <QWidget>

#include <cstdint>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"促销优惠方案设置";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kMerchantNameLabel = L"商户名称:";
const wchar_t* const kNameLabel = L"促销优惠名称:";
const wchar_t* const kPriorityLabel = L"促销优先级别:";
const wchar_t* const kBeginLabel = L"促销开始时间:";
const wchar_t* const kEndLabel = L"促销结束时间:";
const wchar_t* const kPick = L"设置";
const wchar_t* const kDiscountLabel = L"促销的折扣率:";
// The rate is the share of the price still to be paid, not the share taken off: with 0.9 a total
// of 100 becomes 90.
const wchar_t* const kDiscountHint = L"价格=总额X折扣率,例如9折为0.9";
const wchar_t* const kStatusLabel = L"促销优惠状态:";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kConditionLabel = L"促销优惠条件:";
const wchar_t* const kEditCondition = L"编辑促销条件";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kAdd = L"添加方案";
const wchar_t* const kModify = L"修改方案";
const wchar_t* const kConditionProducts = L"当同时购买产品时:";
const wchar_t* const kConditionAmounts = L"当满足购买金额时:";
// Tells the user that each condition takes effect once, that only the qualifying amount is
// discounted, that a product condition counts a quantity of one, and that the promotion should be
// tested before going live.
const wchar_t* const kConditionNotes = L"注意:\r\n"
                                       L"(1)每个促销优惠条件仅生效一次!\r\n"
                                       L"(2)仅对符合条件的商品金额部分打折!\r\n"
                                       L"(3)促销优惠商品条件的数量仅为一个!\r\n"
                                       L"(4)上线前请谨慎测试确认!避免出现资损!\r\n";
const wchar_t* const kNoName = L"请输入促销优惠名称!";
const wchar_t* const kNameKeyword = L"促销优惠不允许使用关键字:";
const wchar_t* const kNameField = L"促销优惠名称";
const wchar_t* const kNoPriority = L"请输入促销优惠优先级别!";
const wchar_t* const kBadPriority = L"促销优惠优先级别必须为整数数字";
const wchar_t* const kNoDiscount = L"请输入促销优惠折扣率!";
const wchar_t* const kBadDiscount = L"促销优惠折扣率必须为浮点数字,精确2位小数";
const wchar_t* const kDiscountNotPositive = L"促销优惠折扣率应为正数且大于零";
const wchar_t* const kNoStatus = L"请设置促销优惠状态!";
const wchar_t* const kNoBegin = L"请输入促销优惠开始时间!";
const wchar_t* const kNoEnd = L"请输入促销优惠结束时间!";
const wchar_t* const kBeginAfterEnd = L"促销优惠开始时间必须早于结束时间!";
const wchar_t* const kNoCondition = L"请输入促销优惠条件!";
const wchar_t* const kAddFailed = L"添加交易促销优惠失败";
const wchar_t* const kAddDone = L"创建交易促销优惠成功!您的设置已生效!";
const wchar_t* const kModifyFailed = L"修改交易促销优惠失败";
const wchar_t* const kModifyDone = L"修改交易促销优惠成功!您的设置已生效!";
const wchar_t* const kMessageCaption = L"信息";

// The children are numbered upwards from this id in creation order, so inserting a control shifts
// the id of each one created after it.
constexpr int kWindowId = 13501;
constexpr int kWidth = 500;
constexpr int kHeight = 600;
constexpr unsigned kPicture = 301;
constexpr int kLabelX = 95;
constexpr int kFieldX = 195;
constexpr int kFieldWidth = 270;
constexpr int kRowStep = 35;
constexpr int kBottomY = 490;
// ReadValues adds this to the parsed rate because a float cannot hold most two-decimal values
// exactly. 0.9 is held as about 0.89999998, which would become 0.89 if cut to two decimals; with
// the nudge it is about 0.900001 and gives 0.90.
constexpr float kDiscountNudge = 0.000001f;

} // namespace

// Carries the form's contents from ReadValues to the save call, so that adding and modifying send
// values converted in the same way.
struct CPromotionEditDialog::Values {
    std::wstring name;
    unsigned priority = 0;
    SYSTEMTIME begin{};
    SYSTEMTIME end{};
    std::wstring condition;
    float discount = 0;
    int status = 0;
};

CPromotionEditDialog::CPromotionEditDialog() = default;

CPromotionEditDialog::~CPromotionEditDialog() {
    Uninit();
}

// Works once per Uninit and returns 0 if the dialog already exists. The owner needs a window,
// since that becomes the parent of this one, and it is borrowed, never deleted here. On failure
// Uninit removes what was built so far.
int CPromotionEditDialog::Init(CPromotionWindow* owner) {
    if (m_bCreated || owner == nullptr || owner->GetWindow() == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        Uninit();
        return 0;
    }
    m_pConditionDlg = new CEditConditionDlg();
    // The condition dialog takes this window as its parent, so it can only be set up after
    // CreateControls.
    if (!m_pConditionDlg->Init(m_pWindow)) {
        Uninit();
        return 0;
    }
    // Set last, so that Show refuses a dialog that is only partly built.
    m_bCreated = 1;
    return 1;
}

// Lays the form out from top to bottom, with y as the running position, and returns 0 at the first
// control that fails. Init then cleans up through Uninit.
int CPromotionEditDialog::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!(m_pPicture = AddDialogPicture(m_pWindow, id++, kPicture)))
        return 0;

    int y = 15;
    // Adds a label and its edit field at the current y. Both lambdas capture id and y by
    // reference, so they follow the running values: the picture takes 13502, the first label 13503
    // and its field 13504.
    auto row = [&](CWindowsUI_TextEdit*& edit, const wchar_t* label, int width, int maxChars) {
        edit = AddLabel(m_pWindow, id++, label, kLabelX, y + 4) != nullptr
                   ? AddEdit(m_pWindow, id++, kFieldX, y, width, 25, maxChars)
                   : nullptr;
        return edit != nullptr;
    };
    // Places a pick button at the right end of the current row. It spans x 415 to 465, while the
    // time fields are 55 narrower and end at 410, which leaves a gap of 5.
    auto pick = [&](CWindowsUI_Button*& button, WINDOWSUI_BUTTON_CLICKPROC handler) {
        return (button = AddButton(m_pWindow, id++, kPick, kFieldX + kFieldWidth - 50, y, 50, 25, handler,
                                   this)) != nullptr;
    };
    if (!row(m_pMerchantIdEdit, kMerchantIdLabel, kFieldWidth, 40))
        return 0;
    y += kRowStep;
    if (!row(m_pMerchantNameEdit, kMerchantNameLabel, kFieldWidth, 40))
        return 0;
    y += kRowStep;
    if (!row(m_pNameEdit, kNameLabel, kFieldWidth, 150))
        return 0;
    y += kRowStep;
    if (!row(m_pPriorityEdit, kPriorityLabel, kFieldWidth, 150))
        return 0;
    y += kRowStep;
    if (!row(m_pBeginEdit, kBeginLabel, kFieldWidth - 55, 50) || !pick(m_pBeginButton, OnPickBeginTime))
        return 0;
    y += kRowStep;
    if (!row(m_pEndEdit, kEndLabel, kFieldWidth - 55, 150) || !pick(m_pEndButton, OnPickEndTime))
        return 0;
    // The code supplies the text of these four fields: LoadPromotion writes the merchant's id and
    // name, and the times come from the promotion or the picker.
    for (CWindowsUI_TextEdit* edit : {m_pMerchantIdEdit, m_pMerchantNameEdit, m_pBeginEdit, m_pEndEdit}) {
        MakeValueField(edit);
    }
    y += kRowStep;
    if (!row(m_pDiscountEdit, kDiscountLabel, kFieldWidth, 150))
        return 0;
    m_pDiscountEdit->SetText(kDiscountHint);
    y += kRowStep;
    if (AddLabel(m_pWindow, id++, kStatusLabel, kLabelX, y + 6) == nullptr)
        return 0;
    if (!AddStatusOptions(m_pWindow, id, kEnabled, kDisabled, kFieldX, y, 1, m_pEnabled, m_pDisabled))
        return 0;
    m_pEnabled->SetCheck(1);
    m_pDisabled->SetCheck(0);
    y += 40;
    if (AddLabel(m_pWindow, id++, kConditionLabel, kLabelX, y) == nullptr)
        return 0;
    y += 20;
    if (!(m_pConditionText =
              AddTextArea(m_pWindow, id++, kLabelX, y, 370, 100, WS_VSCROLL | ES_AUTOVSCROLL, 1, 0)))
        return 0;
    y += 108;
    if (!(m_pConditionButton = AddButton(m_pWindow, id++, kEditCondition, kLabelX + 370 - 100, y, 100, 30,
                                         OnEditCondition, this)))
        return 0;

    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, 15, kBottomY + 8)))
        return 0;
    CWindowsUI_Button** buttons[] = {&m_pAddButton, &m_pModifyButton};
    const wchar_t* texts[] = {kAdd, kModify};
    WINDOWSUI_BUTTON_CLICKPROC handlers[] = {OnAdd, OnModify};
    // Both buttons share one position and start hidden. LoadPromotion shows at most one of them,
    // depending on the mode and the service lock.
    for (int i = 0; i < 2; ++i) {
        CWindowsUI_Button* button =
            AddButton(m_pWindow, id++, texts[i], kLabelX + 370 - 80, kBottomY, 80, 30, handlers[i], this);
        if (button == nullptr)
            return 0;
        button->SetVisible(0);
        *buttons[i] = button;
    }
    return 1;
}

// Destroys the window and then clears the pointers to its controls, so that none is left dangling.
// With no window it only resets the pointers, which makes repeated calls harmless.
int CPromotionEditDialog::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pMerchantIdEdit = m_pMerchantNameEdit = m_pNameEdit = m_pPriorityEdit = nullptr;
    m_pBeginEdit = m_pEndEdit = m_pDiscountEdit = nullptr;
    m_pBeginButton = m_pEndButton = m_pConditionButton = m_pAddButton = m_pModifyButton = nullptr;
    m_pEnabled = m_pDisabled = nullptr;
    m_pConditionText = nullptr;
    m_pServiceNotice = nullptr;
    return 1;
}

// Used by the destructor and by a failed Init, so it has to cope with a dialog that is partly
// built or already torn down.
int CPromotionEditDialog::Uninit() {
    // The condition dialog was given this window as its parent, so it goes before the window does.
    if (m_pConditionDlg != nullptr) {
        m_pConditionDlg->Uninit();
        delete m_pConditionDlg;
        m_pConditionDlg = nullptr;
    }
    DestroyWindow();
    m_pOwner = nullptr;
    m_bCreated = 0;
    return 1;
}

// The promotion may be null when adding. Merchant and promotion are borrowed and must stay valid
// until the window closes, because the button handlers use them.
int CPromotionEditDialog::Show(CMerchantInfo* merchant, CPromotionInfo* promotion, int mode) {
    if (!m_bCreated || merchant == nullptr)
        return 0;
    // If the dialog is already open it is only raised. The new arguments are ignored, so the edit
    // in progress keeps its target and its input.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    // These three must be set before LoadPromotion, which reads them.
    m_pMerchant = merchant;
    m_pPromotion = promotion;
    m_nMode = mode;
    LoadPromotion();
    return ShowConsoleWindow(m_pWindow);
}

// Rebuilds the whole display text from the two lists, so call it after they change. The text is
// never parsed back; saving uses the lists themselves.
int CPromotionEditDialog::RefreshConditionText() {
    std::wstring productText, amountText;
    CEditConditionDlg::FormatCondition(m_pMerchant, m_Products, m_Amounts, productText, amountText);
    m_pConditionText->SetText(kConditionProducts + productText + L"\r\n" + kConditionAmounts + amountText +
                              L"\r\n" + kConditionNotes);
    return 1;
}

int CPromotionEditDialog::LoadPromotion() {
    m_pMerchantIdEdit->SetText(m_pMerchant->GetMerchantID());
    m_pMerchantNameEdit->SetText(m_pMerchant->GetMerchantName());
    // Mode 1 shows the add button and mode 0 the modify button; another value would show neither.
    m_pAddButton->SetVisible(m_nMode == 1);
    m_pModifyButton->SetVisible(m_nMode == 0);
    // When adding, this block is skipped and the fields keep what CreateControls or the last Reset
    // left in them.
    if (m_nMode != 1 && m_pPromotion != nullptr) {
        m_pNameEdit->SetText(m_pPromotion->GetPromotionName());
        m_pPriorityEdit->SetText(UIntToText(m_pPromotion->GetPromotionPriority()));
        // Only status 1 counts as enabled; a promotion with another status is shown as disabled.
        const int enabled = m_pPromotion->GetPromotionStatus() == 1;
        m_pEnabled->SetCheck(enabled);
        m_pDisabled->SetCheck(!enabled);
        m_pBeginEdit->SetText(FormatDateTime(m_pPromotion->GetPromotionBeginTime(), 0));
        m_pEndEdit->SetText(FormatDateTime(m_pPromotion->GetPromotionEndinTime(), 0));
        CPromotionInfo::ParseCondition(m_pPromotion->GetPromotionCondition(), m_Products, m_Amounts);
        RefreshConditionText();
        // Two decimals drop the nudge that ReadValues adds, so it does not build up over repeated
        // saves: 0.900001 is shown as 0.9 again.
        m_pDiscountEdit->SetText(FloatToText(m_pPromotion->GetPromotionDiscount(), 2));
    }
    // Has to follow the choice by mode above, because it overrides it: while the payment service
    // runs, both save buttons are hidden and the notice is shown.
    const int locked = IsPaymentServiceRunning();
    m_pServiceNotice->SetVisible(locked);
    if (locked) {
        m_pAddButton->SetVisible(0);
        m_pModifyButton->SetVisible(0);
    }
    return 1;
}

// Leaves the merchant's id and name alone, since LoadPromotion overwrites them at each showing.
int CPromotionEditDialog::Reset() {
    for (CWindowsUI_TextEdit* edit :
         {m_pNameEdit, m_pPriorityEdit, m_pBeginEdit, m_pEndEdit, m_pDiscountEdit})
        edit->SetText(L"");
    m_pConditionText->SetText(L"");
    m_pEnabled->SetCheck(0);
    m_pDisabled->SetCheck(1);
    // The lists are emptied along with the text, so the next promotion does not start with this
    // one's condition.
    m_Products.Clear();
    m_Amounts.Clear();
    return 1;
}

// Returns 1 after showing the box, so callers that refuse input use the comma operator to show the
// text and still return 0.
int CPromotionEditDialog::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

// Writes the field only when the picker reports 1; otherwise the earlier time stays. The format
// matches the one Validate and ReadValues parse, so the flag 0 must stay the same in all of them.
int CPromotionEditDialog::PickTime(CWindowsUI_TextEdit* field) {
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME chosen{};
    if (picker != nullptr && picker->PickDateTime(m_pWindow, 1, chosen) == 1)
        field->SetText(FormatDateTime(chosen, 0));
    return 1;
}

int CPromotionEditDialog::OnPickBeginTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    return self->PickTime(self->m_pBeginEdit);
}

int CPromotionEditDialog::OnPickEndTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    return self->PickTime(self->m_pEndEdit);
}

int CPromotionEditDialog::OnEditCondition(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    if (self->m_pMerchant == nullptr)
        return 0;
    // The dialog edits its own condition; the held one is replaced only when it was confirmed.
    CVectorCtrl<std::wstring> products;
    CMapCtrl<CompareMode, double> amounts;
    int accepted = 0;
    // The flag is read as soon as Show returns, so this relies on Show not returning before the
    // user has finished.
    self->m_pConditionDlg->Show(self->m_pMerchant, products, amounts, accepted);
    if (accepted == 1) {
        self->m_Products = products;
        self->m_Amounts = amounts;
        self->RefreshConditionText();
    }
    return 1;
}

// Checks the fields one after another and stops at the first problem, so the user sees one message
// per attempt. It changes nothing, and returns 1 only when each check passes.
int CPromotionEditDialog::Validate() {
    const std::wstring name = m_pNameEdit->GetText();
    if (name.empty())
        return Message(kNoName), 0;
    std::wstring keyword;
    if (FindSqlKeyword(name, keyword))
        return Message(kNameKeyword + keyword), 0;
    std::wstring refusal;
    if (!CheckStoredText(kNameField, name, refusal))
        return Message(refusal), 0;
    const std::wstring priority = m_pPriorityEdit->GetText();
    if (priority.empty())
        return Message(kNoPriority), 0;
    if (!IsNumberText(priority, 0))
        return Message(kBadPriority), 0;
    const std::wstring discount = m_pDiscountEdit->GetText();
    if (discount.empty())
        return Message(kNoDiscount), 0;
    if (!IsNumberText(discount, 1))
        return Message(kBadDiscount), 0;
    // Written as a negated comparison so that a value that is not a number is refused too, along
    // with zero and negative rates.
    if (!(TextToDouble(discount) > 0))
        return Message(kDiscountNotPositive), 0;
    if (!m_pEnabled->GetCheck() && !m_pDisabled->GetCheck())
        return Message(kNoStatus), 0;
    const std::wstring begin = m_pBeginEdit->GetText();
    if (begin.empty())
        return Message(kNoBegin), 0;
    const std::wstring end = m_pEndEdit->GetText();
    if (end.empty())
        return Message(kNoEnd), 0;
    int64_t beginSeconds = 0, endSeconds = 0;
    // A time that cannot be parsed gets the same message as a wrong order. Equal times are refused
    // as well: a start and an end both at 10:00:00 do not pass.
    if (!ParseDateTimeToUnixTime(begin, beginSeconds, 0) || !ParseDateTimeToUnixTime(end, endSeconds, 0) ||
        beginSeconds >= endSeconds)
        return Message(kBeginAfterEnd), 0;
    // The area is filled when a condition is loaded or confirmed and emptied by Reset, so empty
    // text means that neither has happened.
    if (m_pConditionText->GetText().empty())
        return Message(kNoCondition), 0;
    return 1;
}

// Call it only after Validate has passed: the conversions of the numbers and times are not checked
// again here. It can still fail on the condition, and then shows the message itself.
int CPromotionEditDialog::ReadValues(Values& values) {
    values.name = m_pNameEdit->GetText();
    values.priority = TextToUInt(m_pPriorityEdit->GetText());
    ParseDateTime(m_pBeginEdit->GetText(), 0, values.begin);
    ParseDateTime(m_pEndEdit->GetText(), 0, values.end);
    values.discount = TextToFloat(m_pDiscountEdit->GetText()) + kDiscountNudge;
    values.status = m_pEnabled->GetCheck() ? 1 : 0;
    // A product id that the condition text cannot carry leaves no condition to send.
    if (!CPromotionInfo::FormatCondition(m_Products, m_Amounts, values.condition))
        return Message(kNoCondition), 0;
    return 1;
}

int CPromotionEditDialog::OnAdd(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    Values values;
    // The order matters: the merchant is tested first, and ReadValues runs only on input that
    // Validate accepted. Both report their own errors, so nothing more is shown here.
    if (self->m_pMerchant == nullptr || !self->Validate() || !self->ReadValues(values))
        return 0;
    CPromotionInfo* promotion = nullptr;
    std::wstring error;
    // Success also requires a promotion object, because the owner's list needs it for the new row.
    // On failure the dialog stays open with the input intact, so the user can correct it and try
    // again.
    if (!self->m_pMerchant->AddPromotion(values.name, values.priority, values.begin, values.end,
                                         values.condition, values.discount, values.status, promotion,
                                         error) ||
        promotion == nullptr) {
        self->Message(kAddFailed + error);
        return 0;
    }
    self->m_pOwner->SetPromotionRow(promotion, -1);
    self->Message(kAddDone);
    self->m_pWindow->Close();
    return 1;
}

int CPromotionEditDialog::OnModify(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    Values values;
    // The promotion is null if the dialog was shown without one, and again after closing, so there
    // is then nothing to modify.
    if (self->m_pMerchant == nullptr || self->m_pPromotion == nullptr || !self->Validate() ||
        !self->ReadValues(values))
        return 0;
    std::wstring error;
    if (!self->m_pPromotion->ModifyPromotion(values.name, values.priority, values.begin, values.end,
                                             values.condition, values.discount, values.status, error)) {
        self->Message(kModifyFailed + error);
        return 0;
    }
    // The row is updated before Close, because OnClose sets m_pPromotion to null.
    self->m_pOwner->UpdatePromotionRow(self->m_pPromotion);
    self->Message(kModifyDone);
    self->m_pWindow->Close();
    return 1;
}

// Runs for a cancelled edit as well as after a successful save. The pointers are dropped because
// the dialog does not own the objects and they may not outlive this showing.
int CPromotionEditDialog::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CPromotionEditDialog*>(context);
    self->Reset();
    self->m_pMerchant = nullptr;
    self->m_pPromotion = nullptr;
    // Ends the modal loop started by Show; without it the caller would stay blocked after the
    // window had closed.
    UIPostQuitMessage(0);
    return 1;
}
