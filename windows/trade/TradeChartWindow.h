#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/WinTypes.h"

#include <string>
#include <vector>

class CChartControl;
class CMerchantInfo;
class CProductInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IMainWindowInterface;
struct CAxHostWindow;

// The trade statistics: one merchant, up to three of its products, a figure, a time unit and a date
// range; the trades of the local database are counted or summed per product and time unit and
// drawn as a bar, line or pie chart. The window changes nothing.
class CTradeChartWindow {
public:
    static constexpr int kMaxProducts = 3;

    CTradeChartWindow();
    virtual ~CTradeChartWindow();
    CTradeChartWindow(const CTradeChartWindow&) = delete;
    CTradeChartWindow& operator=(const CTradeChartWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    // The chart (null when it could not be made).
    CChartControl* GetChart() const { return m_pChart; }

    int CheckChartControl();
    int LoadTradeTables();
    int ClearTradeTables();
    int FillProductList(CMerchantInfo* merchant);
    int ClearProductList();
    int UpdateSelectionTexts();
    int ClearSelection();
    int ValidateInput(std::wstring& merchantId, int& figure, int& unit, SYSTEMTIME& start, SYSTEMTIME& end,
                      int& days);
    const std::wstring& GetProductIdsText() const { return m_strProductIds; }
    const std::wstring& GetProductNamesText() const { return m_strProductNames; }
    // 1 while the statement of a query runs (the windows keep painting meanwhile).
    int IsQuerying() const { return m_bQuerying; }

    static int OnMerchantChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnViewChange(CWindowsUI_ComboBox* combo, void* context);
    static int OnPickStart(CWindowsUI_Button* button, void* context);
    static int OnPickEnd(CWindowsUI_Button* button, void* context);
    static int OnAddProduct(CWindowsUI_Button* button, void* context);
    static int OnRemoveProduct(CWindowsUI_Button* button, void* context);
    static int OnClearProducts(CWindowsUI_Button* button, void* context);
    static int OnStartQuery(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    // The window's working state for the time a statement runs: the query button disabled and
    // telling that it works, the wait cursor shown.
    class CQueryBusy {
    public:
        explicit CQueryBusy(CTradeChartWindow& window);
        ~CQueryBusy();
        CQueryBusy(const CQueryBusy&) = delete;
        CQueryBusy& operator=(const CQueryBusy&) = delete;
        // Moves the button's dots on.
        void Tick();

    private:
        CTradeChartWindow& m_window;
        int m_nDots = 0;
    };

    int CreateControls();
    int DestroyWindow();
    int PickDate(CWindowsUI_TextEdit* field);
    int StartQuery();
    CProductInfo* SelectedListProduct();
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CAxHostWindow* m_pChartHost = nullptr;
    CChartControl* m_pChart = nullptr;
    CWindowsUI_Label* m_pMerchantLabel = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_Label* m_pProductLabel = nullptr;
    CWindowsUI_ListBox* m_pProductList = nullptr;
    CWindowsUI_Label* m_pFigureLabel = nullptr;
    CWindowsUI_ComboBox* m_pFigureCombo = nullptr;
    CWindowsUI_Label* m_pUnitLabel = nullptr;
    CWindowsUI_ComboBox* m_pUnitCombo = nullptr;
    CWindowsUI_Label* m_pStartLabel = nullptr;
    CWindowsUI_TextEdit* m_pStartEdit = nullptr;
    CWindowsUI_Button* m_pPickStart = nullptr;
    CWindowsUI_Label* m_pEndLabel = nullptr;
    CWindowsUI_TextEdit* m_pEndEdit = nullptr;
    CWindowsUI_Button* m_pPickEnd = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pRemoveButton = nullptr;
    CWindowsUI_Button* m_pClearButton = nullptr;
    CWindowsUI_Label* m_pSelectionLabel = nullptr;
    CWindowsUI_TextEdit* m_pSelectionEdit = nullptr;
    CWindowsUI_Label* m_pViewLabel = nullptr;
    CWindowsUI_ComboBox* m_pViewCombo = nullptr;
    CWindowsUI_Button* m_pQueryButton = nullptr;

    // ProductID -> product name; at most kMaxProducts. The selection outlives a closing, and the
    // products may be deleted meanwhile: it keeps their ids and names, never the records.
    CMapCtrl<std::wstring, std::wstring> m_SelectedProducts;
    std::wstring m_strProductIds;
    std::wstring m_strProductNames;
    // Every table of the database as it lists them (the trade tables among them).
    std::vector<std::wstring> m_TableNames;
    int m_bTablesLoaded = 0;
    int m_bQuerying = 0;
};
