#pragma once

#include <string>

class IMainWindowInterface;
class CMerchantInfo;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The merchants of the account: listed by name, added, modified and deleted one at a time through
// the cloud server, each with its RSA key pair, which the window generates and whose public key it
// shows only as its fingerprint. Either key of a merchant can be exported as a PEM file; the
// private key only when chosen as such and confirmed, into a file readable by its owner only.
// While the payment service runs the window only shows (the service lock).
class CMerchantWindow {
public:
    static constexpr int kMaxMerchants = 10;

    CMerchantWindow();
    virtual ~CMerchantWindow();
    CMerchantWindow(const CMerchantWindow&) = delete;
    CMerchantWindow& operator=(const CMerchantWindow&) = delete;

    // Builds the window and its controls owned by the main window's toolkit window; 1.
    int Init(IMainWindowInterface* owner);
    // Fills the list, empties the fields, applies the service lock and runs the window modally;
    // 0 when not created, else 1 once it is closed. A window already showing is raised.
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    static int OnMerchantSelected(CWindowsUI_ListBox* list, void* context);
    static int OnGenerateKeyPair(CWindowsUI_Button* button, void* context);
    static int OnExportKey(CWindowsUI_Button* button, void* context);
    static int OnAddMerchant(CWindowsUI_Button* button, void* context);
    static int OnModifyMerchant(CWindowsUI_Button* button, void* context);
    static int OnDeleteMerchant(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

private:
    int CreateControls();
    int DestroyWindow();
    int ClearMerchantFields();
    // privateKey/publicKey: the key texts the request will carry.
    int CheckMerchantFields(const std::wstring& privateKey, const std::wstring& publicKey);
    CMerchantInfo* SelectedMerchant(int inSelChange, int& index);
    void ShowStoredFingerprint(CMerchantInfo* merchant);
    int ExportKey(CMerchantInfo* merchant, const std::wstring& path, int privateKey);
    int Message(const std::wstring& text);
    int Ask(const std::wstring& text);

    int m_bCreated = 0;
    IMainWindowInterface* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitle = nullptr;
    CWindowsUI_Label* m_pListLabel = nullptr;
    CWindowsUI_ListBox* m_pMerchantList = nullptr;
    CWindowsUI_Label* m_pNameLabel = nullptr;
    CWindowsUI_TextEdit* m_pNameEdit = nullptr;
    CWindowsUI_Label* m_pDescLabel = nullptr;
    CWindowsUI_TextArea* m_pDescArea = nullptr;
    CWindowsUI_Label* m_pTypeLabel = nullptr;
    CWindowsUI_ComboBox* m_pTypeCombo = nullptr;
    CWindowsUI_Label* m_pPhoneLabel = nullptr;
    CWindowsUI_TextEdit* m_pPhoneEdit = nullptr;
    CWindowsUI_Label* m_pEmailLabel = nullptr;
    CWindowsUI_TextEdit* m_pEmailEdit = nullptr;
    CWindowsUI_Label* m_pAddressLabel = nullptr;
    CWindowsUI_TextEdit* m_pAddressEdit = nullptr;
    CWindowsUI_Label* m_pCreditLabel = nullptr;
    CWindowsUI_TextEdit* m_pCreditEdit = nullptr;
    CWindowsUI_Label* m_pKeyLabel = nullptr;
    CWindowsUI_TextEdit* m_pKeyEdit = nullptr;
    CWindowsUI_Button* m_pGenerateButton = nullptr;
    CWindowsUI_Button* m_pExportButton = nullptr;
    CWindowsUI_Label* m_pServiceNotice = nullptr;
    CWindowsUI_Button* m_pAddButton = nullptr;
    CWindowsUI_Button* m_pModifyButton = nullptr;
    CWindowsUI_Button* m_pDeleteButton = nullptr;

    // The key pair generated here and not yet used by an add or a modify.
    std::wstring m_HeldPrivateKey;
    std::wstring m_HeldPublicKey;
};
