#pragma once

#include "database/MonthRecords.h"
#include "windows/trade/TradeRecordQuery.h"

#include <string>

class CRefundTradeWindow;
class CTradeDetailWindow;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class CMerchantInfo;
class IMainWindowInterface;

// The window "交易记录查询": the trades of one merchant in one month, found by one of seven
// conditions, sorted by one of eleven fields and shown 20 a page from the database's count and page
// queries; from a row it opens the trade detail (double-click) and the refund dialog, and it saves
// the page shown as the record export document.
class CTradeRecordWindow {
public:
    CTradeRecordWindow();
    virtual ~CTradeRecordWindow();
    CTradeRecordWindow(const CTradeRecordWindow&) = delete;
    CTradeRecordWindow& operator=(const CTradeRecordWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // Fills the merchants and runs modally; 0 when not created. A Show while the window shows
    // raises it.
    int Show();
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    // After an accepted refund: when the selected row's trade has that number, its state becomes
    // status and the row's state cell shows it. 1.
    int UpdateSelectedTrade(const std::wstring& tradeNo, int status);

    static int OnMerchantChanged(CWindowsUI_ComboBox* combo, void* context);
    static int OnConditionChanged(CWindowsUI_ComboBox* combo, void* context);
    static int OnPickBeginTime(CWindowsUI_Button* button, void* context);
    static int OnPickEndTime(CWindowsUI_Button* button, void* context);
    static int OnSearch(CWindowsUI_Button* button, void* context);
    static int OnExportTradeList(CWindowsUI_Button* button, void* context);
    static int OnRefund(CWindowsUI_Button* button, void* context);
    static int OnFirstPage(CWindowsUI_Button* button, void* context);
    static int OnPrevPage(CWindowsUI_Button* button, void* context);
    static int OnNextPage(CWindowsUI_Button* button, void* context);
    static int OnLastPage(CWindowsUI_Button* button, void* context);
    static int OnTradeDoubleClick(CWindowsUI_ListView* list, int selected, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    int FillProductList(CMerchantInfo* merchant);
    int CheckQueryInput();
    int ExportTradeList();
    int ClearTradeList();
    int ClearProductList();
    int ClearFilters();
    int ResetQuery();

    // For tests and pictures.
    CWindowsUI_ListView* GetTradeList() const { return m_pTradeList; }
    CTradeDetailWindow* GetDetailWindow() const { return m_pDetailWindow; }
    CRefundTradeWindow* GetRefundWindow() const { return m_pRefundWindow; }
    const CTradeRecordQuery& GetQuery() const { return m_Query; }

private:
    int CreateControls();
    int DestroyWindow();
    // Reads the page of the query's page index into the list; on a failure the page index goes
    // back to before. 1 when shown.
    int GoToPage(unsigned pageIndex);
    int AddTradeRow(TradeInfoRecord* trade);
    void ShowPageLabel();
    void ShowTotalLabel();
    // The record of a row (null when the row cannot be read or carries none).
    TradeInfoRecord* GetRowTrade(int row);
    void ShowMessage(const std::wstring& text);
    int PickTime(CWindowsUI_TextEdit* edit);

    int m_bCreated = 0;
    int m_bShowing = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_ListView* m_pTradeList = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pProductLabel = nullptr;
    CWindowsUI_ComboBox* m_pProductCombo = nullptr;
    CWindowsUI_Label* m_pBeginLabel = nullptr;
    CWindowsUI_TextEdit* m_pBeginEdit = nullptr;
    CWindowsUI_Button* m_pBeginButton = nullptr;
    CWindowsUI_Label* m_pEndLabel = nullptr;
    CWindowsUI_TextEdit* m_pEndEdit = nullptr;
    CWindowsUI_Button* m_pEndButton = nullptr;
    CWindowsUI_Label* m_pSortFieldLabel = nullptr;
    CWindowsUI_ComboBox* m_pSortFieldCombo = nullptr;
    CWindowsUI_Label* m_pSortModeLabel = nullptr;
    CWindowsUI_ComboBox* m_pSortModeCombo = nullptr;
    CWindowsUI_Label* m_pConditionLabel = nullptr;
    CWindowsUI_ComboBox* m_pConditionCombo = nullptr;
    CWindowsUI_Label* m_pKeywordLabel = nullptr;
    CWindowsUI_TextEdit* m_pKeywordEdit = nullptr;
    CWindowsUI_ComboBox* m_pPayMethodCombo = nullptr;
    CWindowsUI_ComboBox* m_pPayModeCombo = nullptr;
    CWindowsUI_ComboBox* m_pStatusCombo = nullptr;
    CWindowsUI_ComboBox* m_pCompareCombo = nullptr;
    CWindowsUI_TextEdit* m_pAmountEdit = nullptr;
    CWindowsUI_Button* m_pSearchButton = nullptr;
    CWindowsUI_Button* m_pSaveButton = nullptr;
    CWindowsUI_Button* m_pRefundButton = nullptr;
    CWindowsUI_Label* m_pTotalLabel = nullptr;
    CWindowsUI_Label* m_pPageLabel = nullptr;
    CWindowsUI_Button* m_pFirstButton = nullptr;
    CWindowsUI_Button* m_pPrevButton = nullptr;
    CWindowsUI_Button* m_pNextButton = nullptr;
    CWindowsUI_Button* m_pLastButton = nullptr;

    CTradeDetailWindow* m_pDetailWindow = nullptr;
    CRefundTradeWindow* m_pRefundWindow = nullptr;

    CTradeRecordQuery m_Query;
    int m_bResultShown = 0;
};
