/*
 * Searches one merchant's transfers within a single month and shows them page by page in a list,
 * whose rows can be opened in the detail dialog or exported. OnSearch checks the filters into
 * m_query, counts the matches and loads page 0; the page buttons reuse that stored query through
 * TurnPage, so filters changed later count only at the next search. Statements run inside
 * UIRunBlockingBusy, which fills plain data, and the controls are updated after it returns. Each
 * row owns its record, which must be freed before the list is emptied.
 */
#include "windows/trade/TransferRecordWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RecordExport.h"
#include "windows/trade/TransferDetailDlg.h"

#include <cstdlib>
#include <vector>

#include <QWidget>

namespace {

// The window's texts, in the order its checks use them.
const wchar_t* const kCaption = L"转账记录查询";
const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kHeading = L"在这里查询您的转账记录";
struct ColumnText {
    const wchar_t* title;
    int width;
};
// The order must match AddRecordRow: column 0 is the ID inserted with the row, and columns 1 to 12
// take its texts in turn.
const ColumnText kColumns[] = {{L"记录编号", 60}, {L"商户名称", 80}, {L"转账标识", 80},  {L"转账支付", 80},
                               {L"转账金额", 80}, {L"转账描述", 80}, {L"收款方式", 80},  {L"收款账户", 80},
                               {L"收款姓名", 80}, {L"转账时间", 80}, {L"到账时间", 100}, {L"转账状态", 100},
                               {L"转账凭据", 80}};
const wchar_t* const kMerchantLabel = L"选择查询商户:";
const wchar_t* const kStartLabel = L"选择开始时间:";
const wchar_t* const kEndLabel = L"选择结束时间:";
const wchar_t* const kPick = L"选择";
const wchar_t* const kSortFieldLabel = L"选择排序字段:";
// An entry's index becomes its item data and later the index into kSortColumns in OnSearch, so
// both arrays must keep the same order.
const wchar_t* const kSortFields[] = {L"默认顺序",   L"按转账标识", L"按支付方式", L"按转账金额",
                                      L"按开始时间", L"按完成时间", L"按转账状态", L"按收款方式"};
const wchar_t* const kSortModeLabel = L"选择排序模式:";
const wchar_t* const kSortModes[] = {L"升序", L"降序"};
const wchar_t* const kConditionLabel = L"选择查询条件:";
// In the order of the Condition values, because the index is stored as item data and read back as
// the condition.
const wchar_t* const kConditions[] = {L"无条件检索",     L"按转账标识检索", L"按转账支付检索",
                                      L"按转账金额检索", L"按转账账户检索", L"按转账状态检索"};
const wchar_t* const kKeywordLabel = L"查询的关键字:";
const wchar_t* const kPayMethods[] = {L"支付宝支付", L"微信支付"};
const wchar_t* const kStates[] = {L"等待转账", L"取消转账", L"转账成功", L"转账失败", L"其他"};
// The index is what the table methods receive as the comparison; ValidateQuery treats index 5, the
// range, as two numbers.
const wchar_t* const kComparisons[] = {L"等于", L"小于", L"小于等于", L"大于", L"大于等于", L"范围"};
const wchar_t* const kSearchButton = L"查询转账";
const wchar_t* const kExportButton = L"保存转账列表";
// CreateControls spells out the first texts of both labels with these same prefixes, so a change
// belongs in both places.
const wchar_t* const kTotalText = L"记录总数量:";
const wchar_t* const kPageText = L"记录页索引:";
const wchar_t* const kFirstPage = L"第一页";
const wchar_t* const kPrevPage = L"上一页";
const wchar_t* const kNextPage = L"下一页";
const wchar_t* const kLastPage = L"最后页";
// Compared as text with the result of TransferTimeText, so it has to stay in that function's
// format.
const wchar_t* const kNoEndTime = L"1970-01-01 00:00:00";
const wchar_t* const kNoEndTimeShown = L"----";
const wchar_t* const kExportTitle = L"转账记录";

const wchar_t* const kNoMerchant = L"请选择检索商户!";
const wchar_t* const kNoStart = L"请选择检索开始时间!";
const wchar_t* const kNoEnd = L"请选择检索结束时间!";
const wchar_t* const kOneMonth = L"请检索时间年份月份必须一致,请按月查询!";
const wchar_t* const kStartNotEarlier = L"请检索开始时间应该早于结束时间!";
const wchar_t* const kNoSortField = L"请选择排序字段!";
const wchar_t* const kNoSortMode = L"请选择排序模式!";
const wchar_t* const kNoCondition = L"请选择检索条件!";
const wchar_t* const kNoTransferNo = L"请输入转账标识!";
const wchar_t* const kNoPayMethod = L"请选择支付方法!";
const wchar_t* const kNoComparison = L"请选择转账金额条件!";
const wchar_t* const kNoAmount = L"请输入转账金额数值!";
const wchar_t* const kBadRange = L"转账金额必须为数字,范围用~符号表示,例如1~100!";
const wchar_t* const kRangeOrder = L"转账金额范围开始价格必须小于结束价格";
const wchar_t* const kBadAmount = L"转账金额必须为数字!";
const wchar_t* const kNoAccount = L"请输入转账收款账号!";
const wchar_t* const kNoState = L"请选择查询转账状态!";
// A read of the database that failed is said so, with the database's own text.
const wchar_t* const kReadFailed = L"转账记录读取失败!\n";

constexpr int kWidth = 1024;
constexpr int kHeight = 730;
constexpr int kBannerHeight = 80;
constexpr int kListHeight = 420;
constexpr int kFieldHeight = 24;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

// The values are the positions in kConditions. The switches in ValidateQuery, ReadPage, OnSearch
// and OnConditionChange all depend on them, so a new condition needs a case in each.
enum Condition {
    kConditionNone,
    kConditionNo,
    kConditionPayMethod,
    kConditionAmount,
    kConditionAccount,
    kConditionState
};

// The end time as the list shows it: "----" for a transfer without one.
std::wstring ListEndTime(const SYSTEMTIME& time) {
    const std::wstring text = TransferTimeText(time);
    return text == kNoEndTime ? kNoEndTimeShown : text;
}

// Null when there is no database engine; OnSearch and TurnPage test the result before they open a
// table.
CDataBaseCtrl* Connection() {
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    return engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
}

// The database's error text of the last statement (read where the statement ran).
std::wstring LastErrorText(CDataBaseCtrl* connection) {
    std::wstring error;
    // A null connection gives an empty text, and the failure message then has only its fixed part.
    if (connection != nullptr)
        connection->GetLastErrorText(error);
    return error;
}

} // namespace

CTransferRecordWindow::CTransferRecordWindow() = default;

CTransferRecordWindow::~CTransferRecordWindow() {
    Uninit();
}

// Builds the window first and the detail dialog second, because the dialog asks this object for
// its window as parent. A failure in either step undoes what was made before it and clears
// m_pMainWindow, so Init can be called again. A second call on a created window returns 0 and
// changes nothing.
int CTransferRecordWindow::Init(IMainWindowInterface* mainWindow) {
    if (m_bCreated || mainWindow == nullptr || ConsoleSkin() == nullptr)
        return 0;
    m_pMainWindow = mainWindow;
    if (!CreateControls()) {
        DestroyWindow();
        m_pMainWindow = nullptr;
        return 0;
    }
    m_pDetailDlg = std::make_unique<CTransferDetailDlg>();
    if (!m_pDetailDlg->Init(this)) {
        m_pDetailDlg.reset();
        DestroyWindow();
        m_pMainWindow = nullptr;
        return 0;
    }
    ResetQuery();
    // Set last, since Show takes it as proof that the window, its controls and the detail dialog
    // exist.
    m_bCreated = 1;
    return 1;
}

// Builds the banner, the list and four rows of filters and buttons from top to bottom, and returns
// 0 at the first of them that cannot be made, leaving the clean-up to Init. Ids are handed out in
// the order of creation, so a control put in between shifts the ids of those after it.
int CTransferRecordWindow::CreateControls() {
    m_pWindow = CreateConsoleWindow(kBaseId, kCaption, m_pMainWindow->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kBaseId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kHeading, &m_pPicture, &m_pHeading))
        return 0;

    m_pRecordList = AddRecordList(m_pWindow, id++, LVS_REPORT, 0, kBannerHeight, kWidth, kListHeight);
    if (m_pRecordList == nullptr)
        return 0;
    int column = 0;
    for (const ColumnText& text : kColumns) {
        int index = 0;
        m_pRecordList->InsertColumn(column, text.title, text.width, column, &index);
        ++column;
    }
    m_pRecordList->SetOnSelChange(OnRowSelected, this);
    m_pRecordList->SetOnDoubleClick(OnShowDetail, this);

    // These helpers take the middle of a row and work out the top themselves, so that controls of
    // different heights line up. With a row middle of 526, a field 24 high starts at 526 - 12 =
    // 514, and a button 25 high also at 514, because 25 / 2 is cut to 12.
    auto label = [&](const wchar_t* text, int x, int centre) {
        return AddRowLabel(m_pWindow, id++, text, x, centre);
    };
    auto combo = [&](int x, int centre, int width, int dropHeight) {
        return AddCombo(m_pWindow, id++, x, centre - kFieldHeight / 2, width, dropHeight, dropHeight);
    };
    auto edit = [&](int x, int centre, int width, int maxLength) {
        return AddEdit(m_pWindow, id++, x, centre - kFieldHeight / 2, width, kFieldHeight, maxLength);
    };
    auto button = [&](const wchar_t* text, int x, int centre, int width, WINDOWSUI_BUTTON_CLICKPROC fn) {
        return AddButton(m_pWindow, id++, text, x, centre - kButtonHeight / 2, width, kButtonHeight, fn,
                         this);
    };

    // The row middles come to 526, 566, 606 and 646, so a change of banner or list height moves
    // all four rows together.
    const int rowA = kBannerHeight + kListHeight + 26;
    const int rowB = rowA + 40;
    const int rowC = rowB + 40;
    const int rowD = rowC + 40;
    // The || stops at the first failure, so the combo box is made only after its label succeeded.
    if (!label(kMerchantLabel, 20, rowA) || !(m_pMerchantCombo = combo(120, rowA, 180, 100)))
        return 0;
    m_pMerchantCombo->SetOnSelChange(OnMerchantChange, this);
    if (!label(kStartLabel, 330, rowA) || !(m_pStartEdit = edit(430, rowA, 170, 40)))
        return 0;
    // PickTime writes the time into this field in the format of TransferTimeText, and
    // ValidateQuery parses it back from there.
    MakeValueField(m_pStartEdit);
    if (!(m_pStartPicker = button(kPick, 605, rowA, 50, OnPickStartTime)))
        return 0;
    if (!label(kEndLabel, 680, rowA) || !(m_pEndEdit = edit(780, rowA, 170, 40)))
        return 0;
    MakeValueField(m_pEndEdit);
    if (!(m_pEndPicker = button(kPick, 955, rowA, 50, OnPickEndTime)))
        return 0;

    if (!label(kSortFieldLabel, 20, rowB) || !(m_pSortFieldCombo = combo(120, rowB, 180, 100)))
        return 0;
    for (int i = 0; i < 8; ++i)
        m_pSortFieldCombo->AddItem(kSortFields[i], i);
    if (!label(kSortModeLabel, 330, rowB) || !(m_pSortModeCombo = combo(430, rowB, 170, 100)))
        return 0;
    // Both modes carry item data 0; ValidateQuery tells them apart by their position instead.
    for (const wchar_t* mode : kSortModes)
        m_pSortModeCombo->AddItem(mode, 0);
    if (!label(kConditionLabel, 680, rowB) || !(m_pConditionCombo = combo(780, rowB, 225, 200)))
        return 0;
    for (int i = 0; i < 6; ++i)
        m_pConditionCombo->AddItem(kConditions[i], i);
    m_pConditionCombo->SetOnSelChange(OnConditionChange, this);

    // The keyword edit and the three combo boxes after it share the same place at x 120 in this
    // row. They may overlap because OnConditionChange shows only what the chosen condition needs.
    if (!label(kKeywordLabel, 20, rowC) || !(m_pKeywordEdit = edit(120, rowC, 310, 100)))
        return 0;
    if (!(m_pPayMethodCombo = combo(120, rowC, 180, 100)))
        return 0;
    // The item data, 1 and 2, is the payment method value used in the query; it is not the
    // position in the list, which starts at 0.
    m_pPayMethodCombo->AddItem(kPayMethods[0], 1);
    m_pPayMethodCombo->AddItem(kPayMethods[1], 2);
    if (!(m_pStateCombo = combo(120, rowC, 180, 100)))
        return 0;
    // The five states carry the values 51 to 55, which go into the query unchanged: the third
    // entry, at position 2, searches for state 53.
    for (int i = 0; i < 5; ++i)
        m_pStateCombo->AddItem(kStates[i], 51 + i);
    if (!(m_pComparisonCombo = combo(120, rowC, 120, 100)))
        return 0;
    for (int i = 0; i < 6; ++i)
        m_pComparisonCombo->AddItem(kComparisons[i], i);
    if (!(m_pAmountEdit = edit(250, rowC, 180, 100)))
        return 0;
    if (!(m_pSearchButton = button(kSearchButton, 460, rowC, kButtonWidth, OnSearch)) ||
        !(m_pExportButton = button(kExportButton, 580, rowC, kButtonWidth, OnExport)))
        return 0;

    if (!(m_pTotalLabel = label(L"记录总数量:0", 20, rowD)) ||
        !(m_pPageLabel = label(L"记录页索引:0/0", 240, rowD)))
        return 0;
    if (!button(kFirstPage, 560, rowD, kButtonWidth, OnFirstPage) ||
        !button(kPrevPage, 670, rowD, kButtonWidth, OnPrevPage) ||
        !button(kNextPage, 780, rowD, kButtonWidth, OnNextPage) ||
        !button(kLastPage, 890, rowD, kButtonWidth, OnLastPage))
        return 0;
    RaiseBannerTitle(m_pHeading);
    // Called directly to hide the overlapping inputs of the third row. Nothing is chosen yet, so
    // the keyword edit is the one left visible. The handler uses the condition combo and all five
    // inputs, so it can run only after they have been made.
    OnConditionChange(m_pConditionCombo, this);
    return 1;
}

// Also used on a half-built window, when Init fails. It does not free the records behind the rows,
// so a filled list has to go through ClearRecordList first, as Uninit does.
int CTransferRecordWindow::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pHeading = nullptr;
    m_pRecordList = nullptr;
    m_pMerchantCombo = nullptr;
    m_pStartEdit = nullptr;
    m_pStartPicker = nullptr;
    m_pEndEdit = nullptr;
    m_pEndPicker = nullptr;
    m_pSortFieldCombo = nullptr;
    m_pSortModeCombo = nullptr;
    m_pConditionCombo = nullptr;
    m_pKeywordEdit = nullptr;
    m_pPayMethodCombo = nullptr;
    m_pStateCombo = nullptr;
    m_pComparisonCombo = nullptr;
    m_pAmountEdit = nullptr;
    m_pSearchButton = nullptr;
    m_pExportButton = nullptr;
    m_pTotalLabel = nullptr;
    m_pPageLabel = nullptr;
    return 1;
}

// The order matters: the detail dialog goes first because its window has this one as parent, then
// the records while the list can still be read, and the window last. The destructor calls this as
// well; a second run finds the pointers null and passes over them.
int CTransferRecordWindow::Uninit() {
    if (m_pDetailDlg) {
        m_pDetailDlg->Uninit();
        m_pDetailDlg.reset();
    }
    // The rows own their records.
    if (m_pRecordList != nullptr)
        ClearRecordList();
    DestroyWindow();
    m_pMainWindow = nullptr;
    m_bCreated = 0;
    return 1;
}

int CTransferRecordWindow::Show() {
    if (!m_bCreated)
        return 0;
    // Returning here also keeps the merchant list from being filled a second time while the window
    // is open.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    // Filled at each opening and emptied again in OnClose, so the two calls must stay paired. The
    // selection is then cleared, which makes the user choose a merchant before searching.
    m_pMainWindow->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    m_pMerchantCombo->SetSelection(-1);
    m_pWindow->CenterOnScreen();
    // Returns only when OnClose has posted the quit message.
    m_pWindow->Show(1);
    return 1;
}

int CTransferRecordWindow::Message(const std::wstring& text) {
    return UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
}

void CTransferRecordWindow::ShowReadFailure(const std::wstring& error) {
    Message(kReadFailed + error);
}

// Replaces the whole query, so that no total, page or condition of an earlier search is carried
// into the next one, and sets both labels back to zero. The page size has to be set again each
// time, because the page count is a division by it.
int CTransferRecordWindow::ResetQuery() {
    m_query = TransferRecordQuery{};
    m_query.pageSize = kPageSize;
    if (m_pPageLabel != nullptr) {
        m_pPageLabel->SetText(std::wstring(kPageText) + L"0/0");
        m_pPageLabel->FitToText();
    }
    if (m_pTotalLabel != nullptr) {
        m_pTotalLabel->SetText(std::wstring(kTotalText) + L"0");
        m_pTotalLabel->FitToText();
    }
    return 1;
}

// Empties the choices and texts but leaves the query and the rows alone; OnClose resets those
// separately.
int CTransferRecordWindow::ResetFilters() {
    for (CWindowsUI_ComboBox* combo : {m_pMerchantCombo, m_pConditionCombo, m_pComparisonCombo, m_pStateCombo,
                                       m_pPayMethodCombo, m_pSortFieldCombo, m_pSortModeCombo})
        combo->SetSelection(-1);
    for (CWindowsUI_TextEdit* edit : {m_pKeywordEdit, m_pAmountEdit, m_pStartEdit, m_pEndEdit})
        edit->SetText(L"");
    // Brings the third row back to the keyword edit, without relying on SetSelection to call the
    // handler.
    OnConditionChange(m_pConditionCombo, this);
    return 1;
}

// A row's item data is the one lasting pointer to its record, so the records are freed before
// Clear drops the rows. Item data of 0 means a row without a record. Anything that empties or
// refills the list has to come through here, or the records are lost.
int CTransferRecordWindow::ClearRecordList() {
    const int count = m_pRecordList->GetCount();
    for (int row = 0; row < count; ++row) {
        std::wstring text;
        intptr_t data = 0;
        int image = 0;
        if (m_pRecordList->GetItem(row, text, data, image) && data != 0)
            free(reinterpret_cast<TransferTask*>(data));
    }
    m_pRecordList->Clear();
    return 1;
}

// Reads the filters in a fixed order and stops at the first one that is missing or wrong, with a
// message and the result 0. By then the query may be partly filled, so it must not be used after a
// 0. Of the condition inputs only those belonging to the chosen condition are read, which means
// that text left in a hidden field does not count.
int CTransferRecordWindow::ValidateQuery(TransferRecordQuery& query) {
    int found = 0;
    auto* merchant = ChosenMerchant(m_pMerchantCombo);
    if (merchant == nullptr) {
        Message(kNoMerchant);
        return 0;
    }
    query.merchantID = merchant->GetMerchantID();
    const std::wstring startText = m_pStartEdit->GetText();
    if (startText.empty()) {
        Message(kNoStart);
        return 0;
    }
    const std::wstring endText = m_pEndEdit->GetText();
    if (endText.empty()) {
        Message(kNoEnd);
        return 0;
    }
    ParseDateTime(startText, 0, query.startTime);
    ParseDateTime(endText, 0, query.endTime);
    // OnSearch picks a table by merchant, year and month, so one search can reach only one month.
    // Even the last day of a month together with the first day of the next is refused.
    if (query.startTime.wYear != query.endTime.wYear || query.startTime.wMonth != query.endTime.wMonth) {
        Message(kOneMonth);
        return 0;
    }
    // Only 1 is accepted; any other result is reported as a start that is not earlier than the
    // end.
    if (CompareDateTime(query.startTime, query.endTime) != 1) {
        Message(kStartNotEarlier);
        return 0;
    }
    if (m_pSortFieldCombo->GetSelection() < 0) {
        Message(kNoSortField);
        return 0;
    }
    // The selection was tested just before, so found needs no look. The value 0 could not serve as
    // that test, because it is the valid choice of the default order.
    query.sortItem = static_cast<int>(SelectedComboData(m_pSortFieldCombo, found));
    if (m_pSortModeCombo->GetSelection() < 0) {
        Message(kNoSortMode);
        return 0;
    }
    // Position 0, ascending, gives direction 1, and position 1, descending, gives 0.
    query.sortDirection = m_pSortModeCombo->GetSelection() == 0 ? 1 : 0;
    if (m_pConditionCombo->GetSelection() < 0) {
        Message(kNoCondition);
        return 0;
    }
    query.condition = static_cast<int>(SelectedComboData(m_pConditionCombo, found));
    switch (query.condition) {
    case kConditionNo:
        query.transferNo = m_pKeywordEdit->GetText();
        if (query.transferNo.empty()) {
            Message(kNoTransferNo);
            return 0;
        }
        break;
    case kConditionPayMethod:
        if (m_pPayMethodCombo->GetSelection() < 0) {
            Message(kNoPayMethod);
            return 0;
        }
        query.payMethod = static_cast<int>(SelectedComboData(m_pPayMethodCombo, found));
        break;
    case kConditionAmount: {
        if (m_pComparisonCombo->GetSelection() < 0) {
            Message(kNoComparison);
            return 0;
        }
        const std::wstring amount = m_pAmountEdit->GetText();
        if (amount.empty()) {
            Message(kNoAmount);
            return 0;
        }
        query.comparison = static_cast<int>(SelectedComboData(m_pComparisonCombo, found));
        // 5 is the position of the range in kComparisons.
        if (query.comparison == 5) {
            const size_t tilde = amount.find(L'~');
            // "1~100" is split into "1" and "100". Without a ~ the low part takes the whole text
            // and the high part is empty; with two of them the split is at the first, so "1~2~3"
            // leaves "2~3" to fail as a number.
            const std::wstring low = amount.substr(0, tilde);
            const std::wstring high = tilde == std::wstring::npos ? L"" : amount.substr(tilde + 1);
            if (!IsNumberText(low, 1) || !IsNumberText(high, 1)) {
                Message(kBadRange);
                return 0;
            }
            query.amountLow = TextToDouble(low);
            query.amountHigh = TextToDouble(high);
            // Equal bounds are refused too: "5~5" fails because 5 is not greater than 5.
            if (!(query.amountHigh > query.amountLow)) {
                Message(kRangeOrder);
                return 0;
            }
        } else {
            if (!IsNumberText(amount, 1)) {
                Message(kBadAmount);
                return 0;
            }
            // Both bounds get the single amount, so ReadPage and OnSearch can pass the same pair
            // of arguments for each comparison.
            query.amountLow = query.amountHigh = TextToDouble(amount);
        }
        break;
    }
    case kConditionAccount:
        query.account = m_pKeywordEdit->GetText();
        if (query.account.empty()) {
            Message(kNoAccount);
            return 0;
        }
        break;
    case kConditionState:
        if (m_pStateCombo->GetSelection() < 0) {
            Message(kNoState);
            return 0;
        }
        query.state = static_cast<int>(SelectedComboData(m_pStateCombo, found));
        break;
    default:
        break;
    }
    return 1;
}

// On success the row takes over the record: the pointer becomes its item data and ClearRecordList
// frees it later. On 0 the record still belongs to the caller, which is why ShowPage frees it.
int CTransferRecordWindow::AddRecordRow(TransferTask* record) {
    if (record == nullptr)
        return 0;
    int row = 0;
    // Inserted after the last row, so the list keeps the order in which the database returned the
    // records.
    if (!m_pRecordList->InsertItem(m_pRecordList->GetCount(), UIntToText(static_cast<unsigned>(record->ID)),
                                   &row, -1, reinterpret_cast<LPARAM>(record)))
        return 0;
    const std::wstring texts[] = {TransferMerchantName(record->MerchantID),
                                  record->TransferNo,
                                  TransferPayMethodText(record->TransferPayMethod),
                                  TransferAmountText(record->TransferAmount),
                                  record->TransferDesc,
                                  TransferTypeText(record->TransferType),
                                  record->TransferAccount,
                                  record->TransferRealName,
                                  TransferTimeText(record->TransferBeginTime),
                                  ListEndTime(record->TransferEndinTime),
                                  TransferStatusText(record->TransferStatus),
                                  record->TransferToken};
    // Starts at 1 because InsertItem has already put the ID into column 0.
    int column = 1;
    for (const std::wstring& text : texts)
        m_pRecordList->SetItemText(row, column++, text);
    return 1;
}

// Reads one page of the stored query from a table that the caller has opened and will close. It
// runs inside UIRunBlockingBusy, so it works on data alone and leaves the controls to the caller.
// The records read belong to the caller, who passes them to ShowPage; on failure they are freed
// here and the vector is emptied, so a partial page never gets out.
int CTransferRecordWindow::ReadPage(CTransferInfoTable_X& table, unsigned pageIndex,
                                    std::vector<TransferInfoRecord*>& records) {
    const TransferRecordQuery& q = m_query;
    const std::wstring begin = TransferTimeText(q.startTime);
    const std::wstring end = TransferTimeText(q.endTime);
    // The number of matches to skip: with 20 records a page, page index 3 starts at offset 60.
    const int offset = static_cast<int>(pageIndex * q.pageSize);
    const int count = static_cast<int>(q.pageSize);
    // The total counted by OnSearch goes along with each page, so turning a page does not count
    // again.
    const int total = static_cast<int>(q.total);
    int ok = 0;
    // Each case must filter as its counterpart in the count switch of OnSearch does; otherwise the
    // page count would not fit the pages read.
    switch (q.condition) {
    case kConditionNo:
        ok = table.SelectPageByTransferNo(q.merchantID, begin, end, q.transferNo, q.sortColumn,
                                          q.sortDirection, offset, count, &records, total);
        break;
    case kConditionPayMethod:
        ok = table.SelectPageByPayMethod(q.merchantID, begin, end, q.payMethod, q.sortColumn, q.sortDirection,
                                         offset, count, &records, total);
        break;
    case kConditionAmount:
        ok = table.SelectPageByAmount(q.merchantID, begin, end, q.comparison, q.amountLow, q.amountHigh,
                                      q.sortColumn, q.sortDirection, offset, count, &records, total);
        break;
    case kConditionAccount:
        ok = table.SelectPageByAccount(q.merchantID, begin, end, q.account, q.sortColumn, q.sortDirection,
                                       offset, count, &records, total);
        break;
    case kConditionState:
        ok = table.SelectPageByStatus(q.merchantID, begin, end, q.state, q.sortColumn, q.sortDirection,
                                      offset, count, &records, total);
        break;
    default:
        ok = table.SelectPageAll(q.merchantID, begin, end, q.sortColumn, q.sortDirection, offset, count,
                                 &records, total);
        break;
    }
    if (!ok) {
        for (TransferInfoRecord* record : records)
            free(record);
        records.clear();
        return 0;
    }
    return 1;
}

// Replaces the rows with the given records and takes them over: each one ends up owned by its row
// or, if the row cannot be added, freed at once. The caller must not free them afterwards. It is
// called only after a successful read, so a failed page turn leaves the former rows on screen.
int CTransferRecordWindow::ShowPage(std::vector<TransferInfoRecord*>& records, unsigned pageIndex) {
    ClearRecordList();
    for (TransferInfoRecord* record : records) {
        if (record != nullptr && !AddRecordRow(record))
            free(record);
    }
    m_query.pageIndex = pageIndex;
    // The index counts from 0 and the label from 1, so index 0 of 3 pages reads "1/3".
    m_pPageLabel->SetText(kPageText + UIntToText(pageIndex + 1) + L"/" + UIntToText(m_query.pageCount));
    m_pPageLabel->FitToText();
    // From here on the page buttons respond.
    m_query.loaded = 1;
    return 1;
}

// Loads another page of the stored query. The index is not checked here; the four button handlers
// keep it below pageCount. The table is opened anew for each page under the names that OnSearch
// stored, so the filters on screen play no part.
int CTransferRecordWindow::TurnPage(unsigned pageIndex) {
    CDataBaseCtrl* connection = Connection();
    std::vector<TransferInfoRecord*> records;
    std::wstring error;
    int read = 0;
    // The statement runs while the windows keep painting; no handler runs meanwhile.
    UIRunBlockingBusy([&] {
        CTransferInfoTable_X table;
        if (connection != nullptr && table.Open(connection, m_query.tableName, m_query.subName)) {
            read = ReadPage(table, pageIndex, records);
            table.Close();
        }
        if (!read)
            error = LastErrorText(connection);
    });
    // Reported only after the blocking call has ended. The page index is changed in ShowPage
    // alone, so after a failure m_query still describes the rows on screen.
    if (!read) {
        ShowReadFailure(error);
        return 0;
    }
    return ShowPage(records, pageIndex);
}

// Works in stages: check the filters, choose the table and the sort column, count and read the
// first page in one blocking call, then update the controls. The blocking part reports through
// opened, counted, read and total, from which the code after it tells which step failed. Failures
// are shown as messages; the result is 1 either way.
int CTransferRecordWindow::OnSearch(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    // ValidateQuery writes straight into m_query, so the old query has to go first. If the check
    // then fails, the old rows stay in the list but the labels are back at zero.
    self->ResetQuery();
    TransferRecordQuery& q = self->m_query;
    if (!self->ValidateQuery(q))
        return 1;
    // The start time alone decides the table, which is enough because ValidateQuery has made sure
    // that the end time lies in the same month.
    CTransferInfoTable_X::MakeTableName(q.merchantID, q.startTime.wYear, q.startTime.wMonth, q.tableName,
                                        q.subName);
    static const wchar_t* const kSortColumns[] = {
        nullptr,           L"TransferNo",        L"TransferPayMethod",
        L"TransferAmount", L"TransferBeginTime", L"TransferEndinTime",
        L"TransferStatus", L"TransferType"};
    // Entry 0 is null and must never become a string, so the default order, like a value outside 1
    // to 7, takes the column named after the table with "_ID" added. Sort item 3, for example,
    // gives TransferAmount.
    q.sortColumn = q.sortItem > 0 && q.sortItem < 8 ? kSortColumns[q.sortItem] : q.tableName + L"_ID";
    CDataBaseCtrl* connection = Connection();
    const std::wstring begin = TransferTimeText(q.startTime);
    const std::wstring end = TransferTimeText(q.endTime);
    int opened = 0, counted = 0, read = 0, total = 0;
    std::vector<TransferInfoRecord*> records;
    std::wstring error;
    // The count and the first page run while the windows keep painting; no handler runs meanwhile.
    UIRunBlockingBusy([&] {
        CTransferInfoTable_X table;
        // The early return leaves opened at 0, which the code after the call reports as a failed
        // read.
        if (connection == nullptr || !table.Open(connection, q.tableName, q.subName)) {
            error = LastErrorText(connection);
            return;
        }
        opened = 1;
        // Counts with the same conditions that ReadPage applies to the pages; the two switches
        // have to be changed together.
        switch (q.condition) {
        case kConditionNo:
            counted = table.CountByTransferNo(q.merchantID, begin, end, q.transferNo, &total);
            break;
        case kConditionPayMethod:
            counted = table.CountByPayMethod(q.merchantID, begin, end, q.payMethod, &total);
            break;
        case kConditionAmount:
            counted = table.CountByAmount(q.merchantID, begin, end, q.comparison, q.amountLow, q.amountHigh,
                                          &total);
            break;
        case kConditionAccount:
            counted = table.CountByAccount(q.merchantID, begin, end, q.account, &total);
            break;
        case kConditionState:
            counted = table.CountByStatus(q.merchantID, begin, end, q.state, &total);
            break;
        default:
            counted = table.CountAll(q.merchantID, begin, end, &total);
            break;
        }
        // Without matches no page is read. read then stays 0, which is not a failure, so the tests
        // below look at total as well.
        if (counted && total > 0) {
            q.total = static_cast<unsigned>(total);
            // Rounded up, so a last page that is not full counts too: with 20 a page, 45 records
            // give 2 + 1 = 3 pages and 40 give 2. ReadPage needs the total, so both values are set
            // before it is called.
            q.pageCount = q.total / q.pageSize + (q.total % q.pageSize != 0 ? 1 : 0);
            read = self->ReadPage(table, 0, records);
        }
        // Fetched while the table is still open, and only for a real failure; a count of zero is
        // not one.
        if (!counted || (total > 0 && !read))
            error = LastErrorText(connection);
        table.Close();
    });
    // If the table could not be opened, the former rows are left in the list.
    if (!opened) {
        self->ShowReadFailure(error);
        return 1;
    }
    // Once the table was opened, the former rows go even if the count failed, since they belong to
    // the query that has been replaced. With a total of 0 the list simply stays empty under the
    // zero texts set by ResetQuery.
    self->ClearRecordList();
    if (!counted) {
        self->ShowReadFailure(error);
    } else if (total > 0) {
        // The total is shown even when the first page could not be read. In that case ShowPage is
        // not reached, so loaded is not set and the page buttons do not respond.
        self->m_pTotalLabel->SetText(kTotalText + UIntToText(q.total));
        self->m_pTotalLabel->FitToText();
        if (read)
            self->ShowPage(records, 0);
        else
            self->ShowReadFailure(error);
    }
    return 1;
}

// Like the other page buttons it tests loaded first, because the index and page count mean
// something only once a page has been shown. A page that is already showing is not read again.
int CTransferRecordWindow::OnFirstPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    if (self->m_query.loaded && self->m_query.pageIndex != 0)
        self->TurnPage(0);
    return 1;
}

int CTransferRecordWindow::OnPrevPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    // Page 0 must be ruled out before the subtraction: TurnPage takes an unsigned index, and 0 - 1
    // would turn into a huge page number.
    if (self->m_query.loaded && self->m_query.pageIndex != 0)
        self->TurnPage(self->m_query.pageIndex - 1);
    return 1;
}

int CTransferRecordWindow::OnNextPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    // With 3 pages, index 1 moves on to 2, while index 2 stays because 2 + 1 is not less than 3.
    // Adding on the left also holds for a page count of 0, where a subtraction on the right could
    // wrap round.
    if (self->m_query.loaded && self->m_query.pageIndex + 1 < self->m_query.pageCount)
        self->TurnPage(self->m_query.pageIndex + 1);
    return 1;
}

int CTransferRecordWindow::OnLastPage(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    // The page count is tested for 0 before 1 is taken from it.
    if (self->m_query.loaded && self->m_query.pageCount > 0 &&
        self->m_query.pageIndex != self->m_query.pageCount - 1)
        self->TurnPage(self->m_query.pageCount - 1);
    return 1;
}

int CTransferRecordWindow::OnMerchantChange(CWindowsUI_ComboBox* combo, void*) {
    combo->GetSelection();
    return 1;
}

// Hides all five inputs of the third row and then shows those of the chosen condition, which is
// needed because they overlap. CreateControls and ResetFilters call it directly, so it reads the
// condition from the member and ignores the combo box passed in.
int CTransferRecordWindow::OnConditionChange(CWindowsUI_ComboBox*, void* context) {
    int found = 0;
    auto* self = static_cast<CTransferRecordWindow*>(context);
    self->m_pKeywordEdit->SetVisible(0);
    self->m_pPayMethodCombo->SetVisible(0);
    self->m_pStateCombo->SetVisible(0);
    self->m_pComparisonCombo->SetVisible(0);
    self->m_pAmountEdit->SetVisible(0);
    // No selection counts as condition 0 and so ends in the default branch.
    const int condition = self->m_pConditionCombo->GetSelection() < 0
                              ? 0
                              : static_cast<int>(SelectedComboData(self->m_pConditionCombo, found));
    switch (condition) {
    case kConditionPayMethod:
        self->m_pPayMethodCombo->SetVisible(1);
        break;
    case kConditionAmount:
        self->m_pComparisonCombo->SetVisible(1);
        self->m_pAmountEdit->SetVisible(1);
        break;
    case kConditionState:
        self->m_pStateCombo->SetVisible(1);
        break;
    // Transfer number and account are both typed into the keyword edit. It is also shown when
    // there is no condition, and ValidateQuery then ignores its text.
    default:
        self->m_pKeywordEdit->SetVisible(1);
        break;
    }
    return 1;
}

// The picker is the one shared by the application and opens over this window. Any result other
// than 1, or a missing picker, leaves the field's text as it was.
void CTransferRecordWindow::PickTime(CWindowsUI_TextEdit* edit) {
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME picked{};
    if (picker != nullptr && picker->PickDateTime(m_pWindow, 1, picked) == 1)
        edit->SetText(TransferTimeText(picked));
}

int CTransferRecordWindow::OnPickStartTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    self->PickTime(self->m_pStartEdit);
    return 1;
}

int CTransferRecordWindow::OnPickEndTime(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    self->PickTime(self->m_pEndEdit);
    return 1;
}

void CTransferRecordWindow::OnRowSelected(CWindowsUI_ListView*, int, void*) {}

// The dialog gets the row's own record, not a copy, so the row must stay until Show returns. An
// index without an item, or a row without a record, opens nothing.
int CTransferRecordWindow::OnShowDetail(CWindowsUI_ListView* list, int selected, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    if (list->GetItem(selected, text, data, image) && data != 0)
        self->m_pDetailDlg->Show(reinterpret_cast<const TransferTask*>(data));
    return 1;
}

// Exports from the records behind the list's rows, so what goes out is the page now loaded and no
// statement is run. The callback turns one row's item data into thirteen texts, which must stay in
// the order of the titles.
int CTransferRecordWindow::OnExport(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    static const std::vector<std::wstring> titles = {
        L"记录编号",     L"商户名称",     L"转账任务标识", L"转账支付方式", L"转账总计金额",
        L"转账描述信息", L"转账接收方式", L"转账接收账户", L"接收真实姓名", L"转账开始时间",
        L"转账结束时间", L"转账任务状态", L"转账任务凭据",
    };
    ExportRecordList(self->m_pRecordList, self->m_pWindow, kExportTitle, titles, [](intptr_t data) {
        const TransferTask* record = reinterpret_cast<const TransferTask*>(data);
        // Built from the record and not from the cells on screen, so a missing end time is written
        // as TransferTimeText gives it and not as "----".
        return std::vector<std::wstring>{
            UIntToText(static_cast<unsigned>(record->ID)),
            TransferMerchantName(record->MerchantID),
            std::wstring(record->TransferNo),
            TransferPayMethodText(record->TransferPayMethod),
            TransferAmountText(record->TransferAmount),
            std::wstring(record->TransferDesc),
            TransferTypeText(record->TransferType),
            std::wstring(record->TransferAccount),
            std::wstring(record->TransferRealName),
            TransferTimeText(record->TransferBeginTime),
            TransferTimeText(record->TransferEndinTime),
            TransferStatusText(record->TransferStatus),
            std::wstring(record->TransferToken),
        };
    });
    return 1;
}

// Undoes what Show and the searches left behind, so the next opening starts empty. The records are
// freed here because the window itself lives on until Uninit. The merchant entries go back through
// the main window, which filled them, and the filters are reset after that.
int CTransferRecordWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTransferRecordWindow*>(context);
    self->ResetQuery();
    self->ClearRecordList();
    self->m_pMainWindow->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->ResetFilters();
    // Ends the modal loop in which Show is waiting.
    UIPostQuitMessage(0);
    return 1;
}
