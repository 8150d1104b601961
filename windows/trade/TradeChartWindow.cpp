/*
 * Turns the choices made in a modal window into one database statement and a grid of numbers for a
 * chart. Init builds the controls once; Show then reads the table names and merchants and blocks
 * until OnClose posts the quit. Choosing a merchant fills the product list, and the buttons copy
 * ids and names from there into m_SelectedProducts. A query passes through ValidateInput, the
 * table search, the statement and the chart calls, in that order. The static handlers get the
 * window back from their context pointer, and m_bQuerying keeps a second query out while one runs.
 */
#include "windows/trade/TradeChartWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/SQLText.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/RegisteryCtrl.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "ui/AxHost.h"
#include "ui/ChartControl.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeChartQuery.h"

#include <QGuiApplication>
#include <QListWidget>

#include <cstdio>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易图表统计";
const wchar_t* const kMerchantLabel = L"选择统计商户:";
const wchar_t* const kProductLabel = L"选择统计产品:";
const wchar_t* const kFigureLabel = L"选择统计数据:";
// The position in this array is the item data of the figure combo and goes to CTradeChartQuery as
// the figure number. The sales amount has to stay at index 5, where IsAmountFigure looks for it; a
// reordering would change what is counted.
const wchar_t* const kFigures[] = {L"交易订单数量", L"交易成功数量", L"交易未成数量",
                                   L"交易退款数量", L"产品销售数量", L"产品销售金额"};
const wchar_t* const kUnitLabel = L"统计时间单位:";
const wchar_t* const kStartLabel = L"选择开始时间:";
const wchar_t* const kPick = L"选择";
const wchar_t* const kEndLabel = L"选择结束时间:";
const wchar_t* const kAddProduct = L"添加产品";
const wchar_t* const kRemoveProduct = L"移除产品";
const wchar_t* const kClearProducts = L"清除";
const wchar_t* const kSelectionLabel = L"待统计的产品:";
const wchar_t* const kViewLabel = L"视图显示模式:";
const wchar_t* const kStartQuery = L"开始统计数据";
const wchar_t* const kQuerying = L"正在统计数据";
const wchar_t* const kRepairQuestion =
    L"检测到图形统计控件未成功注册,需要通过手动修复注册.\n您确定要进行修复吗?";
const wchar_t* const kRepairFile = L"MSCHRT20.REG";
// The limit is written out in this text, so a change of kMaxProducts has to be made here as well.
const wchar_t* const kTooManyProducts = L"最多只能同时统计3个产品!";
const wchar_t* const kNoMerchant = L"请选择统计商户!";
const wchar_t* const kNoProduct = L"请选择统计产品!";
const wchar_t* const kNoFigure = L"请选择统计数据!";
const wchar_t* const kNoUnit = L"请选择统计时间单位!";
const wchar_t* const kNoStart = L"请选择统计开始日期!";
const wchar_t* const kNoEnd = L"请选择统计结束日期!";
const wchar_t* const kBadMonthRange = L"按月统计数据开始与结束时间应大于30天并小于365天!";
const wchar_t* const kBadWeekRange = L"按周统计数据开始与结束时间应大于7天并小于90天!";
const wchar_t* const kBadDayRange = L"按天统计数据开始与结束时间应大于1天并小于30天!";
const wchar_t* const kNoView = L"请选择图表显示模式!";
const wchar_t* const kNoTrades = L"未找到相关交易数据!";
const wchar_t* const kQueryFailed = L"统计交易数据失败!";
const wchar_t* const kNoChart = L"图形统计控件不可用,无法显示统计图表!";
const wchar_t* const kMessageCaption = L"信息";

// A combo row whose number travels with its text, so rows can be shown in another order than their
// values.
struct ComboItem {
    const wchar_t* text;
    int data;
};
// The data are the values of CTradeChartQuery::Unit: the day row stands first but carries 2.
const ComboItem kUnits[] = {{L"按天统计", 2}, {L"按周统计", 1}, {L"按月份统计", 0}};
// The data are indexes into the table of ChartTypeOf, not chart types; index 4 has a type there
// but no row here.
const ComboItem kViews[] = {{L"3D柱状图(CTRL键旋转)", 0},
                            {L"2D柱状图", 1},
                            {L"3D曲线图(CTRL键旋转)", 2},
                            {L"2D曲线图", 3},
                            {L"2D圆饼图", 5}};

// The controls take the ids that follow this one.
constexpr int kWindowId = 16001;
constexpr int kWidth = 1024;
constexpr int kHeight = 730;
// Given to the chart as it is, without ChartTypeOf. It holds until the user picks a view, since
// the view combo starts empty.
constexpr int kInitialChartType = 2;
// How often the query button's text moves on while a statement runs.
constexpr DWORD kBusyTickMs = 400;

// The chart type of a view item's data.
int ChartTypeOf(int data) {
    // Data 3 gives type 3 and data 5 gives type 14, so the two numberings part after 3. Data
    // outside 0 to 5 gives -1, on which OnViewChange leaves the chart alone.
    static const int kTypes[] = {0, 1, 2, 3, 13, 14};
    return data >= 0 && data <= 5 ? kTypes[data] : -1;
}

} // namespace

CTradeChartWindow::CTradeChartWindow() = default;

// Uninit may already have run: a second pass finds null pointers and empty members and does no
// harm.
CTradeChartWindow::~CTradeChartWindow() {
    Uninit();
}

// A second call or a null owner gives 0 and changes nothing.
int CTradeChartWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    // Set before CreateControls, which asks the owner for the parent window.
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        // CreateControls may have stopped half way. Taking down what exists and nulling the
        // pointers lets Init be tried again.
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Stops at the first control that can't be made and returns 0; the clearing up is left to Init. A
// missing chart is no such failure.
int CTradeChartWindow::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight, 1);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    // Without the chart the window still opens; queries then say why nothing is drawn.
    if (CreateChartHost(m_pWindow->GetHwnd(), RECT{20, 10, 980, 400}, &m_pChart,
                        WS_CHILD | WS_VISIBLE | WS_BORDER, &m_pChartHost) &&
        m_pChart != nullptr) {
        m_pChart->SetBorderStyle(1);
        m_pChart->SetChartType(kInitialChartType);
    }

    // Ids are handed out in the order of creation, so a control put in between shifts the ids of
    // those after it.
    int id = kWindowId + 1;
    // These helpers store the new control in its member and tell whether it was made, so that a
    // row of the layout can be one chain of conditions.
    auto label = [&](CWindowsUI_Label*& target, const wchar_t* text, int x, int y) {
        return (target = AddLabel(m_pWindow, id++, text, x, y)) != nullptr;
    };
    auto combo = [&](CWindowsUI_ComboBox*& target, int x, int y, int width) {
        return (target = AddCombo(m_pWindow, id++, x, y, width, 100)) != nullptr;
    };
    auto field = [&](CWindowsUI_TextEdit*& target, int x, int y, int width) {
        return MakeValueField(target = AddEdit(m_pWindow, id++, x, y, width, 25, 40)) != 0;
    };
    auto button = [&](CWindowsUI_Button*& target, const wchar_t* text, int x, int y, int width, int height,
                      WINDOWSUI_BUTTON_CLICKPROC click) {
        return (target = AddButton(m_pWindow, id++, text, x, y, width, height, click, this)) != nullptr;
    };

    if (!label(m_pMerchantLabel, kMerchantLabel, 20, 418) || !combo(m_pMerchantCombo, 20, 440, 230))
        return 0;
    // The merchants themselves are added by Show, so the list is read anew at an opening.
    m_pMerchantCombo->SetOnSelChange(OnMerchantChange, this);
    if (!label(m_pProductLabel, kProductLabel, 20, 476))
        return 0;
    m_pProductList = ui->CreateListBox(m_pWindow, id++, L"VistaListBox", 20, 498, 230, 180);
    if (m_pProductList == nullptr)
        return 0;
    m_pWindow->AddControl(m_pProductList);
    m_pProductList->SetFont(ui->GetFontType(L"宋体16"));
    m_pProductList->SetBorder(1);

    if (!label(m_pFigureLabel, kFigureLabel, 390, 422) || !combo(m_pFigureCombo, 490, 418, 190))
        return 0;
    // The bound is the length of kFigures and has to grow with it.
    for (int i = 0; i < 6; ++i)
        m_pFigureCombo->AddItem(kFigures[i], i);
    if (!label(m_pUnitLabel, kUnitLabel, 700, 422) || !combo(m_pUnitCombo, 800, 418, 180))
        return 0;
    for (const ComboItem& item : kUnits)
        m_pUnitCombo->AddItem(item.text, item.data);
    if (!label(m_pStartLabel, kStartLabel, 390, 462) || !field(m_pStartEdit, 490, 458, 125) ||
        !button(m_pPickStart, kPick, 620, 456, 60, 29, OnPickStart))
        return 0;
    if (!label(m_pEndLabel, kEndLabel, 700, 462) || !field(m_pEndEdit, 800, 458, 115) ||
        !button(m_pPickEnd, kPick, 920, 456, 60, 29, OnPickEnd))
        return 0;
    if (!button(m_pAddButton, kAddProduct, 265, 498, 100, 30, OnAddProduct) ||
        !button(m_pRemoveButton, kRemoveProduct, 265, 536, 100, 30, OnRemoveProduct) ||
        !button(m_pClearButton, kClearProducts, 265, 574, 100, 30, OnClearProducts))
        return 0;
    if (!label(m_pSelectionLabel, kSelectionLabel, 390, 502) || !field(m_pSelectionEdit, 490, 498, 490))
        return 0;
    if (!label(m_pViewLabel, kViewLabel, 390, 542) || !combo(m_pViewCombo, 490, 538, 190))
        return 0;
    for (const ComboItem& item : kViews)
        m_pViewCombo->AddItem(item.text, item.data);
    m_pViewCombo->SetOnSelChange(OnViewChange, this);
    if (!button(m_pQueryButton, kStartQuery, 800, 590, 180, 40, OnStartQuery))
        return 0;
    // Nothing is chosen in advance: a choice left open is reported by ValidateInput instead of
    // being queried with a default.
    for (CWindowsUI_ComboBox* box : {m_pMerchantCombo, m_pFigureCombo, m_pUnitCombo, m_pViewCombo})
        box->SetSelection(-1);
    return 1;
}

// Works on a half-built window too. The chart host goes first because it was created inside the
// window that is destroyed next.
int CTradeChartWindow::DestroyWindow() {
    if (m_pChartHost != nullptr || m_pChart != nullptr)
        DestroyAxHost(&m_pChartHost, &m_pChart);
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    // The controls are not destroyed one by one; clearing the pointers keeps later code from
    // reaching controls of a window that is gone.
    m_pMerchantLabel = m_pProductLabel = m_pFigureLabel = m_pUnitLabel = m_pStartLabel = m_pEndLabel =
        nullptr;
    m_pSelectionLabel = m_pViewLabel = nullptr;
    m_pMerchantCombo = m_pFigureCombo = m_pUnitCombo = m_pViewCombo = nullptr;
    m_pProductList = nullptr;
    m_pStartEdit = m_pEndEdit = m_pSelectionEdit = nullptr;
    m_pPickStart = m_pPickEnd = m_pAddButton = m_pRemoveButton = m_pClearButton = m_pQueryButton = nullptr;
    return 1;
}

int CTradeChartWindow::Uninit() {
    // Cleared before the window goes down: OnClose tests this pointer, so a close arriving from
    // here on leaves the owner's merchant list alone.
    m_pOwner = nullptr;
    DestroyWindow();
    // The place where the selection is dropped for good; OnClose keeps it for the next opening.
    m_SelectedProducts.Clear();
    m_strProductIds.clear();
    m_strProductNames.clear();
    ClearTradeTables();
    m_bCreated = 0;
    return 1;
}

int CTradeChartWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A second call during the modal loop must not refill the lists, which would reset the
    // merchant the user has just chosen.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    // Runs on each fresh opening, so the repair question comes back as long as the chart does not
    // answer.
    CheckChartControl();
    // A failed load does not stop the opening. The name list is then empty, FindTradeTables finds
    // no pair and a query ends with kNoTrades.
    LoadTradeTables();
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    // With no merchant chosen, OnMerchantChange returns before it clears anything, so the products
    // kept from the last opening survive the refill.
    m_pMerchantCombo->SetSelection(-1);
    m_pSelectionEdit->SetText(m_strProductNames);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    return 1;
}

// The result 1 lets a button handler return the call directly. Checks that must fail write
// "Message(...), 0": the comma operator shows the box first and then yields 0.
int CTradeChartWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

// SetEnabled doubles as the test whether the chart answers. The result is 1 on each path, so it
// does not tell whether a chart exists.
int CTradeChartWindow::CheckChartControl() {
    if (m_pChart != nullptr && m_pChart->SetEnabled(1))
        return 1;
    if (UIMessageBox(m_pWindow->GetHwnd(), kRepairQuestion, kMessageCaption, MB_YESNO) == IDYES) {
        CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
        CRegisteryCtrl registry;
        // The import does not create a chart in this window: m_pChart is set in CreateControls and
        // stays as it was until the window is built again.
        if (env != nullptr)
            registry.ImportRegFile(env->GetProgramPath() + kRepairFile, 0);
    }
    return 1;
}

// The names are read once per opening: m_bTablesLoaded skips further calls until OnClose clears it
// through ClearTradeTables.
int CTradeChartWindow::LoadTradeTables() {
    if (m_bTablesLoaded)
        return 1;
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    CDataBaseCtrl* db = engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
    if (db == nullptr)
        return 0;
    // Filled apart from the member, so that a failed listing leaves the flag at 0 and the next
    // call tries again.
    std::vector<std::wstring> names;
    int listed = 0;
    // The connection is shared with the status thread: the windows keep painting while it waits.
    UIRunBlockingBusy([&] { listed = db->GetTableNames(names); });
    if (!listed)
        return 0;
    m_TableNames = std::move(names);
    m_bTablesLoaded = 1;
    return 1;
}

int CTradeChartWindow::ClearTradeTables() {
    m_TableNames.clear();
    m_bTablesLoaded = 0;
    return 1;
}

// Appends to the list without emptying it; callers run ClearProductList first or products would
// appear twice. The items carry the CProductInfo pointers themselves, not copies, and the list
// does not own them.
int CTradeChartWindow::FillProductList(CMerchantInfo* merchant) {
    int count = 0;
    // Without the lock there is nothing to unlock, so this way out skips UnlockProductList.
    if (merchant == nullptr || merchant->LockProductList(count) != 1)
        return 0;
    for (int i = 0; i < count; ++i) {
        CProductInfo* product = nullptr;
        if (merchant->GetProductAt(i, product) && product != nullptr)
            m_pProductList->AddItem(product->GetProductName(), reinterpret_cast<intptr_t>(product));
    }
    // Released before the message box, which would otherwise hold the lock for as long as the user
    // leaves it open. The products read so far stay listed.
    merchant->UnlockProductList();
    if (!merchant->IsProductListLoaded())
        Message(CMerchantInfo::kNotLoadedText);
    return 1;
}

int CTradeChartWindow::ClearProductList() {
    return m_pProductList->Clear();
}

// Rebuilds both texts from the map, so it has to follow each change of m_SelectedProducts. Names X
// and Y become "X,Y"; the ids are joined the same way after QuoteSQLText. The comma is put in
// front of an entry when the text already has content, so none is left at either end.
int CTradeChartWindow::UpdateSelectionTexts() {
    m_strProductIds.clear();
    m_strProductNames.clear();
    for (int i = 0; i < m_SelectedProducts.Size(); ++i) {
        std::wstring id;
        std::wstring name;
        if (!m_SelectedProducts.GetAt(static_cast<unsigned>(i), id, name))
            continue;
        m_strProductIds += (m_strProductIds.empty() ? L"" : L",") + QuoteSQLText(id);
        m_strProductNames += (m_strProductNames.empty() ? L"" : L",") + name;
    }
    // The field is null when no window has been built; the two strings are brought up to date all
    // the same.
    if (m_pSelectionEdit != nullptr)
        m_pSelectionEdit->SetText(m_strProductNames);
    return 1;
}

int CTradeChartWindow::ClearSelection() {
    m_SelectedProducts.Clear();
    return UpdateSelectionTexts();
}

// Finds the marked product from the list box's own selection or, failing that, from the Qt widget
// beneath it. Returns null when nothing is marked. The pointer belongs to the merchant's records,
// so callers read id and name at once and don't keep it.
CProductInfo* CTradeChartWindow::SelectedListProduct() {
    int index = m_pProductList->GetSelection();
    if (index < 0) {
        // In Qt the current item need not be a selected one, hence the isSelected test: without it
        // a row that merely has the focus would be added or removed. If the handle is no
        // QListWidget the cast gives null and the index stays negative.
        if (auto* widget = qobject_cast<QListWidget*>(m_pProductList->GetHwnd()))
            index = widget->currentItem() != nullptr && widget->currentItem()->isSelected()
                        ? widget->currentRow()
                        : -1;
    }
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !m_pProductList->GetItem(index, text, data))
        return nullptr;
    return reinterpret_cast<CProductInfo*>(data);
}

// Checks the inputs one after another and stops with a message at the first that is missing. On 0
// the output arguments may be partly filled and are not to be used.
int CTradeChartWindow::ValidateInput(std::wstring& merchantId, int& figure, int& unit, SYSTEMTIME& start,
                                     SYSTEMTIME& end, int& days) {
    auto* merchant = ChosenMerchant(m_pMerchantCombo);
    if (merchant == nullptr)
        return Message(kNoMerchant), 0;
    merchantId = merchant->GetMerchantID();
    if (m_SelectedProducts.Size() == 0)
        return Message(kNoProduct), 0;
    int found = 0;
    figure = static_cast<int>(SelectedComboData(m_pFigureCombo, found));
    if (!found)
        return Message(kNoFigure), 0;
    unit = static_cast<int>(SelectedComboData(m_pUnitCombo, found));
    if (!found)
        return Message(kNoUnit), 0;
    const std::wstring startText = m_pStartEdit->GetText();
    if (startText.empty())
        return Message(kNoStart), 0;
    ParseDateTime(startText, 0, start);
    const std::wstring endText = m_pEndEdit->GetText();
    if (endText.empty())
        return Message(kNoEnd), 0;
    ParseDateTime(endText, 0, end);
    days = GetDaysBetween(start, end);
    // Months take 31 to 365 days, weeks 8 to 90, days 1 to 31: a week query over 7 days is turned
    // away, one over 8 passes. StartQuery sizes the grid from the same number of days, so these
    // bounds also limit its rows.
    if (unit == CTradeChartQuery::Unit_Month && (days < 31 || days > 365))
        return Message(kBadMonthRange), 0;
    if (unit == CTradeChartQuery::Unit_Week && (days < 8 || days > 90))
        return Message(kBadWeekRange), 0;
    if (unit == CTradeChartQuery::Unit_Day && (days < 1 || days > 31))
        return Message(kBadDayRange), 0;
    // The view has to be chosen, but its value is not handed out: OnViewChange has already set the
    // chart type.
    SelectedComboData(m_pViewCombo, found);
    if (!found)
        return Message(kNoView), 0;
    return 1;
}

// Returns 1 for a cancelled choice too; the field then keeps its text.
int CTradeChartWindow::PickDate(CWindowsUI_TextEdit* field) {
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME chosen{};
    if (picker == nullptr || picker->PickDateTime(m_pWindow, 0, chosen) != 1)
        return 1;
    wchar_t text[32] = {};
    // ValidateInput parses this text back. Month 3 and day 5 are written as 03 and 05; three
    // numbers of at most five digits and two dashes fit well into 32 characters.
    std::swprintf(text, 32, L"%d-%02d-%02d", chosen.wYear, chosen.wMonth, chosen.wDay);
    field->SetText(text);
    return 1;
}

// Each stage that fails shows its own message and returns 0. The chart is first touched after the
// grid has been filled.
int CTradeChartWindow::StartQuery() {
    std::wstring merchantId;
    int figure = 0, unit = 0, days = 0;
    SYSTEMTIME start{}, end{};
    if (!ValidateInput(merchantId, figure, unit, start, end, days))
        return 0;
    std::vector<CTradeChartQuery::TablePair> tables;
    if (!CTradeChartQuery::FindTradeTables(m_TableNames, merchantId, start, end, tables))
        return Message(kNoTrades), 0;
    // Asked before the database is, so that no long statement runs for a result that can't be
    // drawn.
    if (m_pChart == nullptr)
        return Message(kNoChart), 0;

    // Ids and names are collected in one pass: the index of a product is its column in the grid,
    // in Fill and in the labels. An entry that can't be read is left out of both lists.
    std::vector<std::wstring> productIds;
    std::vector<std::wstring> productNames;
    for (int i = 0; i < m_SelectedProducts.Size(); ++i) {
        std::wstring id;
        std::wstring name;
        if (m_SelectedProducts.GetAt(static_cast<unsigned>(i), id, name)) {
            productIds.push_back(id);
            productNames.push_back(name);
        }
    }
    const int rows = CTradeChartQuery::GetRowCount(unit, days);
    const int columns = static_cast<int>(productIds.size());
    // Fill adds to what is there, so the cells start at 0.0, and a unit without trades stays at
    // zero. Twelve rows and three products make 12 vectors of 3 numbers.
    std::vector<std::vector<double>> grid(static_cast<size_t>(rows),
                                          std::vector<double>(productIds.size(), 0.0));

    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    CDataBaseCtrl* db = engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
    std::wstring statement, error;
    // Stays 0 when there is no database or BuildStatement refuses; error is then empty and the
    // message has no second line.
    int filled = 0;
    if (db != nullptr && CTradeChartQuery::BuildStatement(db->GetKind(), tables, merchantId, productIds,
                                                          figure, start, end, statement)) {
        // A year of trades takes seconds: the windows keep painting and the button shows the work.
        CQueryBusy busy(*this);
        UIRunBlockingPainted(
            [&] {
                // Works on locals of StartQuery; the query button is left to the second function.
                filled = CTradeChartQuery::Fill(db, statement, unit, start, productIds, figure, grid, error);
            },
            [&] { busy.Tick(); }, kBusyTickMs);
    }
    // The busy object is gone by now, so button and cursor are back to normal before a message box
    // opens.
    if (!filled) {
        // The chart keeps what it showed: zeros would read as a range without trades.
        Message(error.empty() ? std::wstring(kQueryFailed) : std::wstring(kQueryFailed) + L"\n" + error);
        return 0;
    }

    m_pChart->SetTitleText(L"统计<" + m_strProductNames + L"> " + m_pStartEdit->GetText() + L" ~ " +
                           m_pEndEdit->GetText() + L" " + m_pFigureCombo->GetText());
    m_pChart->SetColumnCount(columns);
    m_pChart->SetChartData(grid);
    // The chart counts rows and columns from 1, the grid and GetRowLabel from 0: grid row 0 is
    // chart row 1. SetRow picks the row that SetRowLabel then names, so the two calls belong
    // together.
    for (int i = 0; i < rows; ++i) {
        m_pChart->SetRow(i + 1);
        m_pChart->SetRowLabel(CTradeChartQuery::GetRowLabel(unit, start, i));
    }
    for (int j = 0; j < columns; ++j) {
        m_pChart->SetColumn(j + 1);
        m_pChart->SetColumnLabel(productNames[static_cast<size_t>(j)]);
    }
    m_pChart->SetShowLegend(1);
    return 1;
}

// Qt keeps override cursors on a stack, so the one set here needs exactly one restore, which the
// destructor does.
CTradeChartWindow::CQueryBusy::CQueryBusy(CTradeChartWindow& window) : m_window(window) {
    m_window.m_bQuerying = 1;
    m_window.m_pQueryButton->SetEnabled(0);
    m_window.m_pQueryButton->SetText(kQuerying);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

// Undoes the constructor's steps, also when the query is left by an exception; otherwise
// m_bQuerying would block later queries.
CTradeChartWindow::CQueryBusy::~CQueryBusy() {
    QGuiApplication::restoreOverrideCursor();
    m_window.m_pQueryButton->SetText(kStartQuery);
    m_window.m_pQueryButton->SetEnabled(1);
    m_window.m_bQuerying = 0;
}

void CTradeChartWindow::CQueryBusy::Tick() {
    // Runs 1, 2, 3 and then 1 again: 0 % 3 + 1 is 1, and 3 % 3 + 1 is 1.
    m_nDots = m_nDots % 3 + 1;
    m_window.m_pQueryButton->SetText(kQuerying + std::wstring(size_t(m_nDots), L'.'));
}

// A query covers one merchant, so the products chosen for another are dropped along with the list.
int CTradeChartWindow::OnMerchantChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    auto* merchant = ChosenMerchant(self->m_pMerchantCombo);
    if (merchant == nullptr)
        return 1;
    self->ClearProductList();
    self->FillProductList(merchant);
    self->ClearSelection();
    return 1;
}

// Takes effect at once on what the chart holds, without a new query.
int CTradeChartWindow::OnViewChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    int found = 0;
    const int data = static_cast<int>(SelectedComboData(self->m_pViewCombo, found));
    if (!found || self->m_pChart == nullptr)
        return 1;
    const int type = ChartTypeOf(data);
    if (type >= 0)
        self->m_pChart->SetChartType(type);
    return 1;
}

int CTradeChartWindow::OnPickStart(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    return self->PickDate(self->m_pStartEdit);
}

int CTradeChartWindow::OnPickEnd(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    return self->PickDate(self->m_pEndEdit);
}

int CTradeChartWindow::OnAddProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    CProductInfo* product = self->SelectedListProduct();
    if (product == nullptr)
        return 1;
    // Asked before adding, so with three products chosen the message comes even for one that is
    // already among them.
    if (self->m_SelectedProducts.Size() >= kMaxProducts)
        return self->Message(kTooManyProducts);
    self->m_SelectedProducts.Add(product->GetProductID(), product->GetProductName());
    return self->UpdateSelectionTexts();
}

// Removes the product marked in the list of the merchant; the text of chosen products is for
// display.
int CTradeChartWindow::OnRemoveProduct(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    CProductInfo* product = self->SelectedListProduct();
    if (product == nullptr)
        return 1;
    self->m_SelectedProducts.Remove(product->GetProductID());
    return self->UpdateSelectionTexts();
}

int CTradeChartWindow::OnClearProducts(CWindowsUI_Button*, void* context) {
    return static_cast<CTradeChartWindow*>(context)->ClearSelection();
}

int CTradeChartWindow::OnStartQuery(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    // One statement at a time: a start while one runs is not taken.
    if (!self->m_bQuerying)
        self->StartQuery();
    return 1;
}

// Takes out the merchants and the product pointers, so the closed window holds no list entries
// that point to records. Dropping the table names makes the next Show read them again. The dates
// and the chosen products stay.
int CTradeChartWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeChartWindow*>(context);
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->ClearProductList();
    self->ClearTradeTables();
    self->UpdateSelectionTexts();
    // Ends the modal loop in which Show is waiting.
    UIPostQuitMessage(0);
    return 1;
}
