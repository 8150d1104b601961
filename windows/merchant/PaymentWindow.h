#pragma once

#include "model/PaymentEnums.h"
#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <string>

class IMainWindowInterface;
class CMerchantInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_CheckBox;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The pay-link generator: for a merchant's product, a pay method and mode, a quantity and a few
// trade options it builds the link that payers open (the local payment service, or the domain
// bound to it), shows it, copies it to the clipboard, opens it in the browser or saves it as a QR
// code picture. Nothing is sent or stored. Values that could split the link are percent-encoded;
// plain identifiers go in as they are.
class CPaymentWindow {
public:
    CPaymentWindow();
    virtual ~CPaymentWindow();
    CPaymentWindow(const CPaymentWindow&) = delete;
    CPaymentWindow& operator=(const CPaymentWindow&) = delete;

    int Init(IMainWindowInterface* owner);
    // 0 when not created, else 1 once the modal window is closed (a window already showing is raised).
    int Show();
    int Uninit();
    // The window's handle; null when not created.
    HWND GetHwnd();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    // The link for these inputs with the service address or domain of the settings now; 1.
    static int BuildPayLink(const std::wstring& merchantID, const std::wstring& tradeProduct,
                            ZYKPay_PayMethod payMethod, ZYKPay_PayMode payMode, const std::wstring& tradeName,
                            uint32_t tradeQuantity, const std::wstring& tradeGuestInput,
                            const std::wstring& tradeReturnURL, const std::wstring& tradeCustomParam,
                            int showDetail, std::wstring& link);

    static int OnClose(CWindowsUI_Window* window, void* context);
    static int OnMerchantSelected(CWindowsUI_ComboBox* combo, void* context);
    static int OnProductSelected(CWindowsUI_ListBox* list, void* context);
    static int OnPayMethodSelected(CWindowsUI_ComboBox* combo, void* context);
    static int OnGenerateLink(CWindowsUI_Button* button, void* context);
    static int OnOpenLink(CWindowsUI_Button* button, void* context);
    static int OnCopyLink(CWindowsUI_Button* button, void* context);
    static int OnSaveQRCode(CWindowsUI_Button* button, void* context);
    static int OnMoreParameters(CWindowsUI_Button* button, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int ShowServiceAddress();
    int FillProductList(CMerchantInfo* merchant);
    int ClearProductList();
    int ClearTradeFields();
    int CheckTradeFields();
    CMerchantInfo* SelectedMerchant();
    int Message(const std::wstring& text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_ComboBox* m_pMerchantCombo = nullptr;
    CWindowsUI_ListBox* m_pProductList = nullptr;
    CWindowsUI_TextEdit* m_pDomainEdit = nullptr;
    CWindowsUI_TextEdit* m_pMerchantIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pProductIdEdit = nullptr;
    CWindowsUI_TextEdit* m_pProductNameEdit = nullptr;
    CWindowsUI_TextEdit* m_pPriceEdit = nullptr;
    CWindowsUI_ComboBox* m_pPayMethodCombo = nullptr;
    CWindowsUI_ComboBox* m_pPayModeCombo = nullptr;
    CWindowsUI_TextEdit* m_pQuantityEdit = nullptr;
    CWindowsUI_TextEdit* m_pTradeNameEdit = nullptr;
    CWindowsUI_ComboBox* m_pGuestCombo = nullptr;
    CWindowsUI_TextEdit* m_pReturnUrlEdit = nullptr;
    CWindowsUI_CheckBox* m_pShowDetailCheck = nullptr;
    CWindowsUI_Button* m_pGenerateButton = nullptr;
    CWindowsUI_Label* m_pNotice = nullptr;
    CWindowsUI_TextArea* m_pLinkArea = nullptr;
    CWindowsUI_Button* m_pOpenButton = nullptr;
    CWindowsUI_Button* m_pCopyButton = nullptr;
    CWindowsUI_Button* m_pQRCodeButton = nullptr;
    CWindowsUI_Button* m_pMoreButton = nullptr;
};
