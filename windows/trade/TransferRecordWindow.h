#pragma once

#include "ui/WindowsUITypes.h"
#include "windows/trade/TransferTask.h"

#include <memory>
#include <string>
#include <vector>

class CTransferDetailDlg;
class CTransferInfoTable_X;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListView;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;

// The search that the record list shows: filled when a search starts, reused by the paging.
struct TransferRecordQuery {
    int loaded = 0;
    std::wstring tableName;
    std::wstring subName;
    unsigned pageCount = 0;
    unsigned pageSize = 20;
    unsigned pageIndex = 0;
    unsigned total = 0;
    std::wstring merchantID;
    SYSTEMTIME startTime{};
    SYSTEMTIME endTime{};
    int condition = 0;
    std::wstring transferNo;
    int payMethod = 0;
    int comparison = 0;
    double amountLow = 0;
    double amountHigh = 0;
    std::wstring account;
    int state = 0;
    int sortItem = 0;
    int sortDirection = 0;
    std::wstring sortColumn;
};

// The query window over the balance transfers the payment service made for a merchant: one
// merchant and one calendar month at a time, at most one condition, pages of 20 rows; a row opens
// the detail dialog and the page shown can be saved as the record export document. It reads
// records only.
class CTransferRecordWindow {
public:
    // The window's identifier; its controls count up from the next one.
    static constexpr int kBaseId = 36001;
    static constexpr unsigned kPageSize = 20;

    CTransferRecordWindow();
    virtual ~CTransferRecordWindow();
    CTransferRecordWindow(const CTransferRecordWindow&) = delete;
    CTransferRecordWindow& operator=(const CTransferRecordWindow&) = delete;

    int Init(IMainWindowInterface* mainWindow);
    int Show();
    int Uninit();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    const TransferRecordQuery& GetQuery() const { return m_query; }

    int ResetQuery();
    int ResetFilters();
    int ClearRecordList();
    int ValidateQuery(TransferRecordQuery& query);
    int AddRecordRow(TransferTask* record);

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnConditionChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnPickStartTime(CWindowsUI_Button* button, void* context);
    static int OnPickEndTime(CWindowsUI_Button* button, void* context);
    static void OnRowSelected(CWindowsUI_ListView* list, int item, void* context);
    static int OnShowDetail(CWindowsUI_ListView* list, int selected, void* context);
    static int OnSearch(CWindowsUI_Button* button, void* context);
    static int OnExport(CWindowsUI_Button* button, void* context);
    static int OnFirstPage(CWindowsUI_Button* button, void* context);
    static int OnPrevPage(CWindowsUI_Button* button, void* context);
    static int OnNextPage(CWindowsUI_Button* button, void* context);
    static int OnLastPage(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int Message(const std::wstring& text);
    // Shows the database's error text for a failed read.
    void ShowReadFailure(const std::wstring& error);
    // Reads the page of that index with the stored search (no control is touched: it runs while the
    // windows wait for the statement). 1 when read; on failure records is emptied.
    int ReadPage(CTransferInfoTable_X& table, unsigned pageIndex, std::vector<TransferInfoRecord*>& records);
    // Replaces the rows by a page that was read and sets the page index and label to it.
    int ShowPage(std::vector<TransferInfoRecord*>& records, unsigned pageIndex);
    // Opens the month table of the stored search and shows the page of that index; the rows stay
    // when the read fails.
    int TurnPage(unsigned pageIndex);
    void PickTime(CWindowsUI_TextEdit* edit);

    int m_bCreated = 0;
    IMainWindowInterface* m_pMainWindow = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CWindowsUI_ListView* m_pRecordList = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_TextEdit* m_pStartEdit = nullptr;
    CWindowsUI_Button* m_pStartPicker = nullptr;
    CWindowsUI_TextEdit* m_pEndEdit = nullptr;
    CWindowsUI_Button* m_pEndPicker = nullptr;
    CWindowsUI_ComboBox* m_pSortFieldCombo = nullptr;
    CWindowsUI_ComboBox* m_pSortModeCombo = nullptr;
    CWindowsUI_ComboBox* m_pConditionCombo = nullptr;
    CWindowsUI_TextEdit* m_pKeywordEdit = nullptr;
    CWindowsUI_ComboBox* m_pPayMethodCombo = nullptr;
    CWindowsUI_ComboBox* m_pStateCombo = nullptr;
    CWindowsUI_ComboBox* m_pComparisonCombo = nullptr;
    CWindowsUI_TextEdit* m_pAmountEdit = nullptr;
    CWindowsUI_Button* m_pSearchButton = nullptr;
    CWindowsUI_Button* m_pExportButton = nullptr;
    CWindowsUI_Label* m_pTotalLabel = nullptr;
    CWindowsUI_Label* m_pPageLabel = nullptr;
    std::unique_ptr<CTransferDetailDlg> m_pDetailDlg;
    TransferRecordQuery m_query;
};
