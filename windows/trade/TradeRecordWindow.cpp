/*
 * Builds and runs the trade query window: filters at the top, a list in the middle, paging at the
 * bottom. Init creates the controls and the two dialogs, and Show runs the window modally. A
 * search resets m_Query, lets CheckQueryInput fill it from the controls, runs it through
 * UIRunBlockingBusy and turns the records into list rows; the page buttons then change the query's
 * page index and read again. The rows own their heap records, so the list must be emptied through
 * ClearTradeList. m_bResultShown opens paging after a search that found something. The static
 * handlers get the window back through their context pointer.
 */
#include "windows/trade/TradeRecordWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseEngine.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/PaymentEnums.h"
#include "model/ProductInfo.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RecordExport.h"
#include "windows/trade/RefundTradeWindow.h"
#include "windows/trade/TradeDetailWindow.h"
#include "windows/trade/TradeFieldTexts.h"

#include <cstdlib>
#include <vector>

#include <QWidget>

namespace {

// The window's texts: controls first, then the messages in the order the checks run.
const wchar_t* const kCaption = L"交易记录查询";
const wchar_t* const kTitle = L"在这里查询您的交易记录";
const wchar_t* const kMerchantLabel = L"选择查询商户:";
const wchar_t* const kProductLabel = L"选择查询产品:";
const wchar_t* const kBeginLabel = L"选择开始时间:";
const wchar_t* const kEndLabel = L"选择结束时间:";
const wchar_t* const kPick = L"选择";
const wchar_t* const kSortFieldLabel = L"选择排序字段:";
const wchar_t* const kSortModeLabel = L"选择排序模式:";
const wchar_t* const kConditionLabel = L"选择查询条件:";
const wchar_t* const kKeywordLabel = L"查询的关键字:";
const wchar_t* const kSearchButton = L"查询交易";
const wchar_t* const kSaveButton = L"保存交易列表";
const wchar_t* const kRefundButton = L"进行交易退款";
const wchar_t* const kTotalPrefix = L"记录总数量:";
const wchar_t* const kPagePrefix = L"记录页索引:";
const wchar_t* const kFirstButton = L"第一页";
const wchar_t* const kPrevButton = L"上一页";
const wchar_t* const kNextButton = L"下一页";
const wchar_t* const kLastButton = L"最后页";
const wchar_t* const kAllProducts = L"所有产品";
const wchar_t* const kAscending = L"升序";
const wchar_t* const kDescending = L"降序";

const wchar_t* const kNoMerchant = L"请选择检索商户!";
const wchar_t* const kNoProduct = L"请选择检索产品!";
const wchar_t* const kNoBeginTime = L"请选择检索开始时间!";
const wchar_t* const kNoEndTime = L"请选择检索结束时间!";
const wchar_t* const kNotOneMonth = L"请检索时间年份月份必须一致,请按月查询!";
const wchar_t* const kBeginNotEarlier = L"请检索开始时间应该早于结束时间!";
const wchar_t* const kNoSortField = L"请选择排序字段!";
const wchar_t* const kNoSortMode = L"请选择排序模式!";
const wchar_t* const kNoCondition = L"请选择检索条件!";
const wchar_t* const kNoTradeNo = L"请输入交易标识!";
const wchar_t* const kNoPayMethod = L"请选择支付方法!";
const wchar_t* const kNoPayMode = L"请选择支付模式!";
const wchar_t* const kNoCompare = L"请选择交易金额条件!";
const wchar_t* const kNoAmount = L"请输入交易金额数值!";
const wchar_t* const kBadRange = L"交易金额必须为数字,范围用~符号表示,例如1~100!";
const wchar_t* const kRangeOrder = L"交易金额范围开始价格必须小于结束价格";
const wchar_t* const kBadAmount = L"交易金额必须为数字!";
const wchar_t* const kNoMobile = L"请输入客户手机号!";
const wchar_t* const kBadMobile = L"输入客户手机号格式不正确!";
const wchar_t* const kNoStatus = L"请选择查询交易状态!";
const wchar_t* const kNoRefundTrade = L"请选择要退款的交易!";
const wchar_t* const kMessageCaption = L"信息";

// One entry of a combo: the text shown and the number read back as item data when the entry is
// selected.
struct Item {
    const wchar_t* text;
    int data;
};
// The data goes into m_Query.sortField as it stands, so entries may be reordered on screen without
// changing the query. The numbers jump from 9 to 11, so the position in the list cannot stand in
// for the data.
const Item kSortFields[] = {{L"默认顺序", 0},   {L"按产品名称", 1}, {L"按交易标识", 2}, {L"按支付方式", 3},
                            {L"按支付模式", 4}, {L"按交易数量", 5}, {L"按交易金额", 6}, {L"按开始时间", 7},
                            {L"按完成时间", 8}, {L"按交易状态", 9}, {L"按客户手机", 11}};
// The numbers must equal the TradeSearchKind values, because OnConditionChanged and
// CheckQueryInput switch on the item data with those constants.
const Item kConditions[] = {{L"无条件检索", 0},     {L"按交易标识检索", 1}, {L"按支付方法检索", 2},
                            {L"按支付模式检索", 3}, {L"按交易金额检索", 4}, {L"按客户手机检索", 5},
                            {L"按交易状态检索", 6}};
const Item kPayMethods[] = {{L"支付宝支付", 1}, {L"微信支付", 2}};
// The data becomes m_Query.tradeStatus. Since the data is read and not the position, 15 can stand
// last after 23.
const Item kStatuses[] = {{L"等待付款", 11}, {L"取消交易", 12}, {L"交易成功", 13}, {L"交易失败", 14},
                          {L"正在退款", 21}, {L"已经退款", 23}, {L"其他", 15}};
// The order matters here: CheckQueryInput takes the selected position, not the data, as the
// TradeAmountCompare value. Each entry must therefore stand at the index equal to its constant.
const Item kCompares[] = {{L"等于", TradeAmountCompare_Equal},
                          {L"小于", TradeAmountCompare_Less},
                          {L"小于等于", TradeAmountCompare_LessEqual},
                          {L"大于", TradeAmountCompare_Greater},
                          {L"大于等于", TradeAmountCompare_GreaterEqual},
                          {L"范围", TradeAmountCompare_Range}};
struct Column {
    const wchar_t* title;
    int width;
};
// AddTradeRow fills the cells by position, so a column added or moved here needs the same change
// in its cells array and perhaps in kStatusColumn. The widths add up to 1300 while the list is
// 1000 wide, so the columns do not all fit at once.
const Column kColumns[] = {{L"记录编号", 60},  {L"商户名称", 80},  {L"交易名称", 90}, {L"交易标识", 150},
                           {L"支付方式", 60},  {L"支付模式", 60},  {L"交易金额", 80}, {L"交易货币", 60},
                           {L"开始时间", 90},  {L"完成时间", 90},  {L"交易状态", 60}, {L"实付金额", 80},
                           {L"客户手机", 100}, {L"网络地址", 120}, {L"付款链接", 60}, {L"交易凭据", 60}};
// Zero-based index of 交易状态 in kColumns, used by UpdateSelectedTrade to rewrite that one cell.
constexpr int kStatusColumn = 10;

// The controls take the ids that follow, from 14002 on, in the order CreateControls makes them.
// Inserting a control in the middle shifts the ids of those after it.
constexpr int kWindowId = 14001;
constexpr int kWidth = 1024;
constexpr int kHeight = 730;
constexpr unsigned kBannerPicture = 140;
constexpr int kBannerHeight = 70;
constexpr int kRowHeight = 26;
// The filter rows start 34 apart and are 26 high, which leaves a gap of 8 between them.
constexpr int kRow1 = 84;
constexpr int kRow2 = 118;
constexpr int kRow3 = 152;
constexpr int kListTop = 188;
constexpr int kListBottom = 646;
constexpr int kBottomRow = 654;
constexpr int kColumn1Label = 12;
constexpr int kColumn1Field = 122;
constexpr int kColumn2Label = 340;
constexpr int kColumn2Field = 450;
constexpr int kColumn3Label = 668;
constexpr int kColumn3Field = 778;
constexpr int kFieldWidth = 200;
// A time row ends at 778 + 168 + 6 + 60 = 1012, which leaves the same margin of 12 at the right
// edge as kColumn1Label leaves at the left.
constexpr int kTimeWidth = 168;
constexpr int kPickWidth = 60;
constexpr int kButtonHeight = 28;

// The array arrives as a plain pointer, so the caller passes its length. Items are appended, and
// nothing already in the combo is removed.
void AddItems(CWindowsUI_ComboBox* combo, const Item* items, size_t count) {
    for (size_t i = 0; i < count; ++i)
        combo->AddItem(items[i].text, items[i].data);
}

} // namespace

CTradeRecordWindow::CTradeRecordWindow() = default;

// Releases neither the window, the two dialogs nor the records in the list. Uninit does that and
// has to run before the object is deleted.
CTradeRecordWindow::~CTradeRecordWindow() = default;

// Returns 1 once everything exists, and 0 for a null owner, a second call or a failed creation.
// After a failed creation the owner is cleared again and m_bCreated is still 0, so Init can be
// called once more.
int CTradeRecordWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    // Set before CreateControls, which asks the owner for the parent window.
    m_pOwner = owner;
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_pDetailWindow = new CTradeDetailWindow();
    m_pDetailWindow->Init(m_pWindow);
    m_pRefundWindow = new CRefundTradeWindow();
    m_pRefundWindow->Init(this);
    // Writes to the page and total labels, so it can run only after CreateControls has succeeded.
    ResetQuery();
    m_bCreated = 1;
    return 1;
}

// Creates the controls from top to bottom, then fills and wires the combos. It returns 0 as soon
// as a needed control is missing and leaves the cleanup to Init, which calls DestroyWindow.
int CTradeRecordWindow::CreateControls() {
    CWindowsUICtrl* manager = ConsoleSkin();
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kWindowId + 1;

    m_pBanner = manager->CreateImage(m_pWindow, id++, L"VistaImage", 1, 0, 0, kWidth, kBannerHeight);
    if (m_pBanner == nullptr)
        return 0;
    m_pWindow->AddControl(m_pBanner);
    m_pBanner->SetBorder(0);
    m_pBanner->LoadFromResource(GetProgramInstance(), kBannerPicture);
    m_pTitleLabel = AddRowLabel(m_pWindow, id++, kTitle, 20, kBannerHeight / 2);
    if (m_pTitleLabel == nullptr)
        return 0;
    // The larger font changes the size the label needs, so it is fitted to its text and centred
    // again on the middle of the banner, at 70 / 2 = 35.
    m_pTitleLabel->SetFont(manager->GetFontType(L"宋体24B"));
    m_pTitleLabel->SetTextColor(kWindowWhite);
    m_pTitleLabel->FitToText();
    CentreOnRow(m_pTitleLabel->GetHwnd(), kBannerHeight / 2);

    // Spans 1024 - 2 * 12 = 1000 across and 646 - 188 = 458 down, between the filter rows and the
    // bottom row.
    m_pTradeList = AddRecordList(m_pWindow, id++, 0, kColumn1Label, kListTop, kWidth - 2 * kColumn1Label,
                                 kListBottom - kListTop);
    if (m_pTradeList == nullptr)
        return 0;
    m_pTradeList->SetOnDoubleClick(OnTradeDoubleClick, this);
    int column = 0;
    for (int i = 0; i < int(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
        m_pTradeList->InsertColumn(i, kColumns[i].title, kColumns[i].width, i, column);

    // Labels are placed by the middle of their row and fields by its top, so the two line up
    // whatever height the label gets. For the first row the middle is 84 + 13 = 97.
    const int centre1 = kRow1 + kRowHeight / 2;
    const int centre2 = kRow2 + kRowHeight / 2;
    const int centre3 = kRow3 + kRowHeight / 2;
    m_pMerchantLabel = AddRowLabel(m_pWindow, id++, kMerchantLabel, kColumn1Label, centre1);
    m_pMerchantCombo = AddCombo(m_pWindow, id++, kColumn1Field, kRow1, kFieldWidth, 100, 100);
    m_pProductLabel = AddRowLabel(m_pWindow, id++, kProductLabel, kColumn2Label, centre1);
    m_pProductCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow1, kFieldWidth, 100, 100);
    // A time row: its label, the time as a value field and the button that picks it.
    auto timeRow = [&](const wchar_t* text, int top, CWindowsUI_Label*& label, CWindowsUI_TextEdit*& edit,
                       CWindowsUI_Button*& pick, int (*onPick)(CWindowsUI_Button*, void*)) {
        label = AddRowLabel(m_pWindow, id++, text, kColumn3Label, top + kRowHeight / 2);
        edit = AddEdit(m_pWindow, id++, kColumn3Field, top, kTimeWidth, kRowHeight, 40);
        MakeValueField(edit);
        pick = AddButton(m_pWindow, id++, kPick, kColumn3Field + kTimeWidth + 6, top, kPickWidth, kRowHeight,
                         onPick, this);
    };
    // The lambda captures id by reference, so the three controls of each time row take the next
    // ids in the same sequence.
    timeRow(kBeginLabel, kRow1, m_pBeginLabel, m_pBeginEdit, m_pBeginButton, OnPickBeginTime);
    timeRow(kEndLabel, kRow2, m_pEndLabel, m_pEndEdit, m_pEndButton, OnPickEndTime);
    m_pSortFieldLabel = AddRowLabel(m_pWindow, id++, kSortFieldLabel, kColumn1Label, centre2);
    m_pSortFieldCombo = AddCombo(m_pWindow, id++, kColumn1Field, kRow2, kFieldWidth, 100, 100);
    m_pSortModeLabel = AddRowLabel(m_pWindow, id++, kSortModeLabel, kColumn2Label, centre2);
    m_pSortModeCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow2, kFieldWidth, 100, 100);
    m_pConditionLabel = AddRowLabel(m_pWindow, id++, kConditionLabel, kColumn1Label, centre3);
    m_pConditionCombo = AddCombo(m_pWindow, id++, kColumn1Field, kRow3, kFieldWidth, 200, 200);
    m_pKeywordLabel = AddRowLabel(m_pWindow, id++, kKeywordLabel, kColumn2Label, centre3);
    // This edit, the combos for pay method, pay mode and status, and the pair of comparison and
    // amount all occupy the same place in the third row. OnConditionChanged decides which of them
    // is visible.
    m_pKeywordEdit = AddEdit(m_pWindow, id++, kColumn2Field, kRow3, kFieldWidth, kRowHeight, 100);
    m_pPayMethodCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow3, kFieldWidth, 100, 100);
    m_pPayModeCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow3, kFieldWidth, 100, 100);
    m_pStatusCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow3, kFieldWidth, 100, 100);
    // Comparison and amount share the width of one field: 98 for the combo from 450, a gap of 4,
    // and 98 for the edit from 552 to 650, where a full field would end.
    m_pCompareCombo = AddCombo(m_pWindow, id++, kColumn2Field, kRow3, kFieldWidth / 2 - 2, 100, 100);
    m_pAmountEdit = AddEdit(m_pWindow, id++, kColumn2Field + kFieldWidth / 2 + 2, kRow3, kFieldWidth / 2 - 2,
                            kRowHeight, 100);
    m_pSearchButton = AddButton(m_pWindow, id++, kSearchButton, kColumn3Label, kRow3 - 1, 90, kButtonHeight,
                                OnSearch, this);
    m_pSaveButton = AddButton(m_pWindow, id++, kSaveButton, kColumn3Label + 96, kRow3 - 1, 120, kButtonHeight,
                              OnExportTradeList, this);
    m_pRefundButton = AddButton(m_pWindow, id++, kRefundButton, kColumn3Label + 222, kRow3 - 1, 122,
                                kButtonHeight, OnRefund, this);
    const int bottomCentre = kBottomRow + kButtonHeight / 2;
    m_pTotalLabel =
        AddRowLabel(m_pWindow, id++, std::wstring(kTotalPrefix) + L"0", kColumn1Label, bottomCentre);
    m_pPageLabel = AddRowLabel(m_pWindow, id++, std::wstring(kPagePrefix) + L"0/0", 220, bottomCentre);
    // The three arrays run in parallel: text, handler and member at one index belong to the same
    // button. The buttons stand 86 apart, at 664, 750, 836 and 922.
    const wchar_t* const pageButtons[] = {kFirstButton, kPrevButton, kNextButton, kLastButton};
    int (*const handlers[])(CWindowsUI_Button*, void*) = {OnFirstPage, OnPrevPage, OnNextPage, OnLastPage};
    CWindowsUI_Button** buttons[] = {&m_pFirstButton, &m_pPrevButton, &m_pNextButton, &m_pLastButton};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = AddButton(m_pWindow, id++, pageButtons[i], 664 + i * 86, kBottomRow, 80, kButtonHeight,
                                handlers[i], this);
        if (*buttons[i] == nullptr)
            return 0;
    }
    // One pass over the remaining controls, done before the combos among them are filled and given
    // handlers below. A control added above belongs in this list too.
    for (void* control : {(void*)m_pMerchantLabel,  (void*)m_pMerchantCombo,  (void*)m_pProductLabel,
                          (void*)m_pProductCombo,   (void*)m_pBeginLabel,     (void*)m_pBeginEdit,
                          (void*)m_pBeginButton,    (void*)m_pEndLabel,       (void*)m_pEndEdit,
                          (void*)m_pEndButton,      (void*)m_pSortFieldLabel, (void*)m_pSortFieldCombo,
                          (void*)m_pSortModeLabel,  (void*)m_pSortModeCombo,  (void*)m_pConditionLabel,
                          (void*)m_pConditionCombo, (void*)m_pKeywordLabel,   (void*)m_pKeywordEdit,
                          (void*)m_pPayMethodCombo, (void*)m_pPayModeCombo,   (void*)m_pStatusCombo,
                          (void*)m_pCompareCombo,   (void*)m_pAmountEdit,     (void*)m_pSearchButton,
                          (void*)m_pSaveButton,     (void*)m_pRefundButton,   (void*)m_pTotalLabel,
                          (void*)m_pPageLabel}) {
        if (control == nullptr)
            return 0;
    }

    m_pMerchantCombo->SetOnSelChange(OnMerchantChanged, this);
    AddItems(m_pSortFieldCombo, kSortFields, sizeof(kSortFields) / sizeof(kSortFields[0]));
    // Nothing is preselected in the filter combos, so CheckQueryInput can tell a choice the user
    // made from one never made.
    m_pSortFieldCombo->SetSelection(-1);
    // Both entries carry 0, so the data cannot tell them apart. CheckQueryInput goes by position:
    // 0 is ascending, 1 is descending.
    m_pSortModeCombo->AddItem(kAscending, 0);
    m_pSortModeCombo->AddItem(kDescending, 0);
    m_pSortModeCombo->SetSelection(-1);
    AddItems(m_pConditionCombo, kConditions, sizeof(kConditions) / sizeof(kConditions[0]));
    m_pConditionCombo->SetSelection(-1);
    m_pConditionCombo->SetOnSelChange(OnConditionChanged, this);
    AddItems(m_pPayMethodCombo, kPayMethods, sizeof(kPayMethods) / sizeof(kPayMethods[0]));
    m_pPayMethodCombo->SetSelection(-1);
    // The pay modes a trade can have, with the data model's texts.
    for (int mode = ZYKPay_PayMode_QR; mode <= ZYKPay_PayMode_GW; ++mode)
        m_pPayModeCombo->AddItem(GetPayModeText(ZYKPay_PayMode(mode)), mode);
    m_pPayModeCombo->SetSelection(-1);
    AddItems(m_pStatusCombo, kStatuses, sizeof(kStatuses) / sizeof(kStatuses[0]));
    m_pStatusCombo->SetSelection(-1);
    AddItems(m_pCompareCombo, kCompares, sizeof(kCompares) / sizeof(kCompares[0]));
    m_pCompareCombo->SetSelection(-1);
    // Called directly to bring the overlapping fields into their first state. With no condition
    // selected, the keyword edit is the one left visible.
    OnConditionChanged(m_pConditionCombo, this);
    // The title is drawn over the picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pTitleLabel);
    return 1;
}

// Does not free the records held by the rows, so Uninit calls ClearTradeList beforehand. Resetting
// the list pointer makes a second Uninit skip that step.
int CTradeRecordWindow::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pTradeList = nullptr;
    return 1;
}

// Takes things down in the reverse order of their dependence: the records while the list can still
// be read, then the two dialogs set up on this window, and the window itself last. Null tests and
// resets let it run again or after a failed Init.
int CTradeRecordWindow::Uninit() {
    if (m_pTradeList != nullptr)
        ClearTradeList();
    m_pOwner = nullptr;
    if (m_pRefundWindow != nullptr) {
        m_pRefundWindow->Uninit();
        delete m_pRefundWindow;
        m_pRefundWindow = nullptr;
    }
    if (m_pDetailWindow != nullptr) {
        m_pDetailWindow->Uninit();
        delete m_pDetailWindow;
        m_pDetailWindow = nullptr;
    }
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

int CTradeRecordWindow::Show() {
    if (!m_bCreated)
        return 0;
    // Show does not return while the window is open, so a second call can only come from inside
    // the running one. It raises the window and leaves the merchants and filters as they are.
    if (m_bShowing) {
        m_pWindow->BringToFront();
        return 1;
    }
    // Filled on every opening because OnClose empties the combo. The selection is then cleared, so
    // a merchant must be picked, and that pick is what fills the products.
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    m_pMerchantCombo->SetSelection(-1);
    m_pWindow->CenterOnScreen();
    m_bShowing = 1;
    // Blocks until OnClose posts the quit message, so m_bShowing covers exactly the time the
    // window is open.
    m_pWindow->Show(1);
    m_bShowing = 0;
    return 1;
}

void CTradeRecordWindow::ShowMessage(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
}

// The item data of a merchant entry is its CMerchantInfo pointer. With nothing selected, or an
// entry carrying 0, the product list stays as it was.
int CTradeRecordWindow::OnMerchantChanged(CWindowsUI_ComboBox* combo, void* context) {
    int found = 0;
    auto* self = static_cast<CTradeRecordWindow*>(context);
    intptr_t data = 0;
    data = SelectedComboData(combo, found);
    if (!found || data == 0)
        return 1;
    // FillProductList only appends, so without this the products of the merchant chosen before
    // would stay in the combo.
    self->ClearProductList();
    self->FillProductList(reinterpret_cast<CMerchantInfo*>(data));
    return 1;
}

int CTradeRecordWindow::FillProductList(CMerchantInfo* merchant) {
    if (merchant == nullptr)
        return 0;
    int count = 0;
    // The count is taken under the lock and the lock is held for the whole loop, so the indexes
    // stay valid while the products are read. Every path after this line must reach the unlock.
    merchant->LockProductList(count);
    // Carries 0 where the others carry a CProductInfo pointer; CheckQueryInput turns that 0 into
    // the product id "ALL".
    m_pProductCombo->AddItem(kAllProducts, 0);
    for (int i = 0; i < count; ++i) {
        CProductInfo* product = nullptr;
        if (merchant->GetProductAt(i, product) && product != nullptr)
            m_pProductCombo->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
    }
    merchant->UnlockProductList();
    m_pProductCombo->SetSelection(-1);
    return 1;
}

// When no time is picked the edit keeps its text. The format argument 0 must match the one
// CheckQueryInput passes to ParseDateTime, since the time is kept only as this text.
int CTradeRecordWindow::PickTime(CWindowsUI_TextEdit* edit) {
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME chosen{};
    if (picker != nullptr && picker->PickDateTime(m_pWindow, 1, chosen))
        edit->SetText(FormatDateTime(chosen, 0));
    return 1;
}

int CTradeRecordWindow::OnPickBeginTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    return self->PickTime(self->m_pBeginEdit);
}

int CTradeRecordWindow::OnPickEndTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    return self->PickTime(self->m_pEndEdit);
}

// Hides all the fields that share the place in the third row, then shows the ones the condition
// needs. It is also called directly by CreateControls and ClearFilters.
int CTradeRecordWindow::OnConditionChanged(CWindowsUI_ComboBox* combo, void* context) {
    int found = 0;
    auto* self = static_cast<CTradeRecordWindow*>(context);
    self->m_pKeywordEdit->SetVisible(0);
    self->m_pPayMethodCombo->SetVisible(0);
    self->m_pPayModeCombo->SetVisible(0);
    self->m_pCompareCombo->SetVisible(0);
    self->m_pStatusCombo->SetVisible(0);
    self->m_pAmountEdit->SetVisible(0);
    intptr_t kind = 0;
    kind = SelectedComboData(combo, found);
    // No selection is treated like a search without condition.
    if (!found)
        kind = TradeSearchKind_All;
    switch (kind) {
    case TradeSearchKind_PayMethod:
        self->m_pPayMethodCombo->SetVisible(1);
        break;
    case TradeSearchKind_PayMode:
        self->m_pPayModeCombo->SetVisible(1);
        break;
    case TradeSearchKind_Amount:
        self->m_pCompareCombo->SetVisible(1);
        self->m_pAmountEdit->SetVisible(1);
        break;
    case TradeSearchKind_Status:
        self->m_pStatusCombo->SetVisible(1);
        break;
    // Trade number and mobile number are both typed into the keyword edit. It also shows for a
    // search without condition, where CheckQueryInput does not read it.
    default:
        self->m_pKeywordEdit->SetVisible(1);
        break;
    }
    return 1;
}

// Checks the controls one after another and writes each accepted value into m_Query straight away;
// the first failure shows its message and returns 0. The query can then be half filled, which is
// why OnSearch resets it first and leaves m_bResultShown at 0.
int CTradeRecordWindow::CheckQueryInput() {
    int found = 0;
    intptr_t data = 0;
    data = SelectedComboData(m_pMerchantCombo, found);
    if (!found || data == 0) {
        ShowMessage(kNoMerchant);
        return 0;
    }
    m_Query.merchantId = reinterpret_cast<CMerchantInfo*>(data)->GetMerchantID();
    data = SelectedComboData(m_pProductCombo, found);
    // Unlike for the merchant, data of 0 is a valid choice here: it is the entry for all products.
    // Only a missing selection is refused.
    if (!found) {
        ShowMessage(kNoProduct);
        return 0;
    }
    m_Query.productId =
        data == 0 ? std::wstring(L"ALL") : reinterpret_cast<CProductInfo*>(data)->GetProductID();
    const std::wstring beginText = m_pBeginEdit->GetText();
    if (beginText.empty()) {
        ShowMessage(kNoBeginTime);
        return 0;
    }
    const std::wstring endText = m_pEndEdit->GetText();
    if (endText.empty()) {
        ShowMessage(kNoEndTime);
        return 0;
    }
    SYSTEMTIME begin{};
    SYSTEMTIME end{};
    ParseDateTime(beginText, 0, begin);
    ParseDateTime(endText, 0, end);
    // Both ends must lie in the same month of the same year. From 31 March to 1 April is refused
    // although it is a day apart, and so is March of one year to March of the next.
    if (begin.wYear != end.wYear || begin.wMonth != end.wMonth) {
        ShowMessage(kNotOneMonth);
        return 0;
    }
    // Any result but 1 is refused with the message that the begin must be earlier than the end.
    if (CompareDateTime(begin, end) != 1) {
        ShowMessage(kBeginNotEarlier);
        return 0;
    }
    m_Query.beginTime = begin;
    m_Query.endTime = end;
    data = SelectedComboData(m_pSortFieldCombo, found);
    if (!found) {
        ShowMessage(kNoSortField);
        return 0;
    }
    m_Query.sortField = int(data);
    // Reads the position and not the data, because both entries carry the data 0.
    const int sortMode = m_pSortModeCombo->GetSelection();
    if (sortMode < 0) {
        ShowMessage(kNoSortMode);
        return 0;
    }
    m_Query.ascending = sortMode == 0 ? 1 : 0;
    intptr_t kind = 0;
    kind = SelectedComboData(m_pConditionCombo, found);
    if (!found) {
        ShowMessage(kNoCondition);
        return 0;
    }
    // Fills just the fields that belong to the chosen condition; the others keep what ResetQuery
    // left in them.
    switch (kind) {
    case TradeSearchKind_TradeNo:
        m_Query.tradeNo = m_pKeywordEdit->GetText();
        if (m_Query.tradeNo.empty()) {
            ShowMessage(kNoTradeNo);
            return 0;
        }
        break;
    case TradeSearchKind_PayMethod:
        data = SelectedComboData(m_pPayMethodCombo, found);
        if (!found) {
            ShowMessage(kNoPayMethod);
            return 0;
        }
        m_Query.payMethod = int(data);
        break;
    case TradeSearchKind_PayMode:
        data = SelectedComboData(m_pPayModeCombo, found);
        if (!found) {
            ShowMessage(kNoPayMode);
            return 0;
        }
        m_Query.payMode = int(data);
        break;
    case TradeSearchKind_Amount: {
        // The position is used as the TradeAmountCompare value, which relies on the order of
        // kCompares.
        const int compare = m_pCompareCombo->GetSelection();
        if (compare < 0) {
            ShowMessage(kNoCompare);
            return 0;
        }
        const std::wstring amountText = m_pAmountEdit->GetText();
        if (amountText.empty()) {
            ShowMessage(kNoAmount);
            return 0;
        }
        if (compare == TradeAmountCompare_Range) {
            // For "1~100" low is "1" and high is "100". Without a tilde, substr takes the whole
            // text as low and high stays empty. Only the first tilde splits, so "1~2~3" gives
            // "2~3" as high.
            const size_t tilde = amountText.find(L'~');
            const std::wstring low = amountText.substr(0, tilde);
            const std::wstring high =
                tilde == std::wstring::npos ? std::wstring() : amountText.substr(tilde + 1);
            if (!IsNumberText(low, 1) || !IsNumberText(high, 1)) {
                ShowMessage(kBadRange);
                return 0;
            }
            m_Query.amount = TextToDouble(low);
            m_Query.upperAmount = TextToDouble(high);
            // Equal ends are refused as well: "5~5" fails, "1~100" passes.
            if (!(m_Query.upperAmount > m_Query.amount)) {
                ShowMessage(kRangeOrder);
                return 0;
            }
        } else {
            if (!IsNumberText(amountText, 1)) {
                ShowMessage(kBadAmount);
                return 0;
            }
            m_Query.amount = TextToDouble(amountText);
            // With a single amount both bounds hold the same value, so upperAmount is set for
            // every comparison.
            m_Query.upperAmount = m_Query.amount;
        }
        m_Query.compare = TradeAmountCompare(compare);
        break;
    }
    case TradeSearchKind_GuestMobile:
        m_Query.guestMobile = m_pKeywordEdit->GetText();
        if (m_Query.guestMobile.empty()) {
            ShowMessage(kNoMobile);
            return 0;
        }
        if (!IsMobileText(m_Query.guestMobile)) {
            ShowMessage(kBadMobile);
            return 0;
        }
        break;
    case TradeSearchKind_Status:
        data = SelectedComboData(m_pStatusCombo, found);
        if (!found) {
            ShowMessage(kNoStatus);
            return 0;
        }
        m_Query.tradeStatus = int(data);
        break;
    default:
        break;
    }
    // Written last, so the query carries the chosen kind only after all the checks have passed.
    m_Query.kind = int(kind);
    return 1;
}

// Runs a new search from the first check to the filled list. The reset comes first, so paging is
// off and the labels are back at their start even when a check fails, while the old rows stay in
// the list until a search has opened its data.
int CTradeRecordWindow::OnSearch(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    self->ResetQuery();
    if (!self->CheckQueryInput())
        return 1;
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    std::vector<TradeInfoRecord*> records;
    std::wstring error;
    int opened = 0;
    int found = 0;
    // The statement runs while the windows keep painting; no handler runs meanwhile.
    UIRunBlockingBusy([&] {
        // The lambda writes to locals of this method by reference, so they must stay alive until
        // UIRunBlockingBusy returns. A missing engine is passed on as a null database control, and
        // Search reports the outcome through found and error.
        found = self->m_Query.Search(engine != nullptr ? engine->GetDataBaseCtrl() : nullptr, records, error,
                                     &opened);
    });
    // The old rows go only when Search reports through opened that it got that far; otherwise they
    // remain visible below the error message.
    if (opened)
        self->ClearTradeList();
    // Placed before the test for failure, so the label follows the query in every outcome.
    self->ShowTotalLabel();
    if (!found) {
        // A failure of the database is shown as such, never as an empty month.
        self->ShowMessage(error);
        return 1;
    }
    // With no matches the page label stays at "0/0" and m_bResultShown at 0, so the page buttons
    // do nothing.
    if (self->m_Query.totalCount == 0)
        return 1;
    for (TradeInfoRecord* record : records)
        self->AddTradeRow(record);
    self->ShowPageLabel();
    self->m_bResultShown = 1;
    return 1;
}

// ReadPage takes the page from m_Query, so the index is changed before the read and put back if it
// fails. The old rows are freed only after a successful read, which keeps list, label and index in
// agreement on a failure.
int CTradeRecordWindow::GoToPage(unsigned pageIndex) {
    const unsigned previous = m_Query.pageIndex;
    m_Query.pageIndex = pageIndex;
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    std::vector<TradeInfoRecord*> records;
    std::wstring error;
    int read = 0;
    UIRunBlockingBusy([&] {
        read = m_Query.ReadPage(engine != nullptr ? engine->GetDataBaseCtrl() : nullptr, records, error);
    });
    if (!read) {
        m_Query.pageIndex = previous;
        ShowMessage(error);
        return 0;
    }
    ClearTradeList();
    for (TradeInfoRecord* record : records)
        AddTradeRow(record);
    ShowPageLabel();
    return 1;
}

// The page handlers return early when no result is shown or the move would lead nowhere, which
// spares the database a needless read. Page indexes count from 0.
int CTradeRecordWindow::OnFirstPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    if (!self->m_bResultShown || self->m_Query.pageIndex == 0)
        return 1;
    self->GoToPage(0);
    return 1;
}

int CTradeRecordWindow::OnPrevPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    if (!self->m_bResultShown || self->m_Query.pageIndex == 0)
        return 1;
    self->GoToPage(self->m_Query.pageIndex - 1);
    return 1;
}

int CTradeRecordWindow::OnNextPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    // With 45 trades at 20 a page there are 3 pages, and at index 2 the test 2 + 1 >= 3 stops the
    // move. Adding on the left instead of subtracting on the right keeps the test right for a page
    // count of 0 too.
    if (!self->m_bResultShown || self->m_Query.pageIndex + 1 >= self->m_Query.pageCount)
        return 1;
    self->GoToPage(self->m_Query.pageIndex + 1);
    return 1;
}

int CTradeRecordWindow::OnLastPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    // The test for 0 has to come before the subtraction: the count is unsigned, and 0 - 1 would
    // wrap to a huge page index.
    if (!self->m_bResultShown || self->m_Query.pageCount == 0 ||
        self->m_Query.pageIndex == self->m_Query.pageCount - 1)
        return 1;
    self->GoToPage(self->m_Query.pageCount - 1);
    return 1;
}

// Takes over the record: on success the row holds it as item data until ClearTradeList frees it,
// on a failed insert it is freed here. The caller must not use it after a return of 0.
int CTradeRecordWindow::AddTradeRow(TradeInfoRecord* trade) {
    if (trade == nullptr)
        return 0;
    int row = 0;
    if (!m_pTradeList->InsertItem(m_pTradeList->GetCount(), UIntToText(unsigned(trade->ID)), row, -1,
                                  reinterpret_cast<LPARAM>(trade))) {
        free(trade);
        return 0;
    }
    // Follows kColumns from column 1 on, as column 0 already got the record id from InsertItem.
    // The cell at i lands in column i + 1, so the state at index 9 falls on kStatusColumn, 10.
    const std::wstring cells[] = {GetTradeMerchantName(trade->MerchantID),
                                  trade->TradeName,
                                  trade->TradeNo,
                                  GetPayMethodText(ZYKPay_PayMethod(trade->TradePayMethod)),
                                  GetPayModeText(ZYKPay_PayMode(trade->TradePayMode)),
                                  DoubleToText(trade->TradeAmount, 2),
                                  GetCurrencyCode(ZYKPay_Currency(trade->TradeCurrency)),
                                  trade->TradeBeginTime,
                                  GetTradeEndTimeText(*trade),
                                  GetTradeListStatusText(trade->TradeStatus),
                                  GetTradePaidText(*trade, L"0.00"),
                                  trade->TradeGuestMobile,
                                  trade->TradeClientIP,
                                  trade->TradeLink,
                                  trade->TradeToken};
    for (int i = 0; i < 15; ++i)
        m_pTradeList->SetItemText(row, i + 1, cells[i]);
    return 1;
}

// Shows the index counted from 1: index 0 of 3 pages reads "1/3".
void CTradeRecordWindow::ShowPageLabel() {
    m_pPageLabel->SetText(std::wstring(kPagePrefix) + UIntToText(m_Query.pageIndex + 1) + L"/" +
                          UIntToText(m_Query.pageCount));
    m_pPageLabel->FitToText();
}

void CTradeRecordWindow::ShowTotalLabel() {
    m_pTotalLabel->SetText(std::wstring(kTotalPrefix) + UIntToText(m_Query.totalCount));
    m_pTotalLabel->FitToText();
}

// The pointer still belongs to the row and is valid until the list is cleared by a page change, a
// new search or closing. A negative row, as with no selection, gives null.
TradeInfoRecord* CTradeRecordWindow::GetRowTrade(int row) {
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    if (row < 0 || !m_pTradeList->GetItem(row, text, data, image))
        return nullptr;
    return reinterpret_cast<TradeInfoRecord*>(data);
}

int CTradeRecordWindow::OnTradeDoubleClick(CWindowsUI_ListView*, int selected, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    TradeInfoRecord* trade = self->GetRowTrade(selected);
    if (trade != nullptr)
        self->m_pDetailWindow->Show(trade);
    return 1;
}

int CTradeRecordWindow::OnRefund(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    const int selected = self->m_pTradeList->GetSelection();
    if (selected < 0) {
        self->ShowMessage(kNoRefundTrade);
        return 1;
    }
    TradeInfoRecord* trade = self->GetRowTrade(selected);
    if (trade != nullptr)
        self->m_pRefundWindow->Show(trade);
    return 1;
}

// The number is compared because the selection may have moved to another trade. The record is
// changed along with the cell, so the detail window and the export see the new state as well. The
// change lives in this row alone: the next page read or search brings in new records.
int CTradeRecordWindow::UpdateSelectedTrade(const std::wstring& tradeNo, int status) {
    const int selected = m_pTradeList->GetSelection();
    TradeInfoRecord* trade = GetRowTrade(selected);
    if (trade == nullptr || tradeNo != trade->TradeNo)
        return 1;
    trade->TradeStatus = status;
    m_pTradeList->SetItemText(selected, kStatusColumn, GetRefundStatusText(ZYKPay_RefundStatus(status)));
    return 1;
}

int CTradeRecordWindow::OnExportTradeList(CWindowsUI_Button*, void* context) {
    return static_cast<CTradeRecordWindow*>(context)->ExportTradeList();
}

int CTradeRecordWindow::ExportTradeList() {
    // The callback gets the item data of a row and dereferences it without a test. That holds
    // because AddTradeRow refuses a null record and no other method here inserts rows.
    ExportRecordList(m_pTradeList, m_pWindow, kTradeExportTitle, GetTradeExportTitles(), [](intptr_t data) {
        return GetTradeExportCells(*reinterpret_cast<const TradeInfoRecord*>(data));
    });
    return 1;
}

// Frees the records first, since Clear drops the item data that leads to them. Between the two
// steps the rows hold freed pointers, so nothing may read them there. The query and the labels are
// left alone.
int CTradeRecordWindow::ClearTradeList() {
    const int count = m_pTradeList->GetCount();
    for (int i = 0; i < count; ++i)
        free(GetRowTrade(i));
    m_pTradeList->Clear();
    return 1;
}

int CTradeRecordWindow::ClearProductList() {
    m_pProductCombo->Clear();
    return 1;
}

// Puts the filters back to the state in which CreateControls left them: nothing selected, empty
// texts and the keyword edit visible. The items of the combos stay.
int CTradeRecordWindow::ClearFilters() {
    for (CWindowsUI_ComboBox* combo :
         {m_pMerchantCombo, m_pProductCombo, m_pConditionCombo, m_pCompareCombo, m_pStatusCombo,
          m_pPayModeCombo, m_pPayMethodCombo, m_pSortFieldCombo, m_pSortModeCombo})
        combo->SetSelection(-1);
    for (CWindowsUI_TextEdit* edit : {m_pKeywordEdit, m_pAmountEdit, m_pBeginEdit, m_pEndEdit})
        edit->SetText(L"");
    OnConditionChanged(m_pConditionCombo, this);
    // The title is drawn over the picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pTitleLabel);
    return 1;
}

// Forgets the last result and switches paging off, but leaves the rows in the list, so callers
// clear those themselves when needed.
int CTradeRecordWindow::ResetQuery() {
    m_Query.Reset();
    m_bResultShown = 0;
    // Written out here because ShowPageLabel adds 1 to the index and could not show "0/0".
    m_pPageLabel->SetText(std::wstring(kPagePrefix) + L"0/0");
    m_pPageLabel->FitToText();
    ShowTotalLabel();
    return 1;
}

// Empties everything the session filled and then ends the modal loop that Show waits in.
// m_bCreated stays 1, so the next Show uses the same controls and fills the merchants anew.
int CTradeRecordWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeRecordWindow*>(context);
    self->ResetQuery();
    self->ClearTradeList();
    // Uninit clears the owner before it destroys the window, so a close arriving from there finds
    // none.
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->ClearProductList();
    self->ClearFilters();
    UIPostQuitMessage(0);
    return 1;
}
