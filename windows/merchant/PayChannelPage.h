#pragma once

#include <cstdint>
#include <string>

class CMerchantInfo;
class CPayChannelInfo;
class CPayChannelWindow;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;

// What the three pay-channel pages share: a page is a group box in the pay-channel window holding
// rows of a label and a field, the file field of a key or certificate with its "浏览" button, the
// daily and per-trade limits, the status options and "保存设置". A page shows one channel and saves
// it for the merchant selected in the window's list, only when that merchant owns it. A stored
// sign-key part is never shown: its file field shows "(已设置)", which sent back keeps the part.
class CPayChannelPage {
public:
    static constexpr const wchar_t* kPlaceholder = L"(已设置)";

    virtual ~CPayChannelPage();
    CPayChannelPage(const CPayChannelPage&) = delete;
    CPayChannelPage& operator=(const CPayChannelPage&) = delete;

    // Builds the group box and its controls in the owner's window; 1.
    int Init(CPayChannelWindow* owner);
    int Uninit();
    int ShowPage(int visible);
    // Shows or hides "保存设置".
    int EnableEdit(int on);
    // Shows that channel (kept as the one shown); 1.
    int Load(CPayChannelInfo* channel);
    // Forgets the channel shown: the window closes, and its merchant may be deleted before the next
    // showing. The fields keep their texts. 1.
    int ForgetChannel();

    static int OnBrowse(CWindowsUI_Button* button, void* context);
    static int OnSave(CWindowsUI_Button* button, void* context);

protected:
    // What a page puts into the channel record besides the limits, status and configuration.
    struct Request {
        std::wstring mchAppID;
        std::wstring parts[4];
        std::wstring param1 = L"NULL", param2 = L"NULL", param3 = L"NULL";
        int currency = 0;
    };

    // firstId: the group box's identifier; filePart: the sign-key part (0 to 3) of the file field;
    // startEnabled: "启用" selected at start (else "停用").
    CPayChannelPage(int firstId, int filePart, int startEnabled, const wchar_t* browseTitle,
                    const wchar_t* browseFilter);

    // The page's own rows, top to bottom (before the limits and status).
    virtual int CreateFields() = 0;
    // Empties the fields a load might not overwrite.
    virtual int ClearFields() = 0;
    // Shows the channel's application id, parameters and currency.
    virtual void LoadFields(CPayChannelInfo* channel) = 0;
    // The page's checks in order; 1 and the sign-key part taken from the file, 0 after a message.
    virtual int CheckFields(std::wstring& filePart) = 0;
    // Fills the request from the fields; 0 after a message when it cannot be made.
    virtual int Collect(CMerchantInfo* merchant, const std::wstring& filePart, Request& request) = 0;

    // Row helpers for CreateFields: one row each, 40 pixels apart.
    CWindowsUI_TextEdit* AddTextRow(const wchar_t* label, int maxChars, int password);
    CWindowsUI_TextEdit* AddFileRow(const wchar_t* label);
    CWindowsUI_ComboBox* AddComboRow(const wchar_t* label);
    int Message(const std::wstring& text);
    // Refuses a text that code page 936 cannot carry with the field's name; 1 when it passes.
    int CheckGbk(const std::wstring& text, const wchar_t* fieldName);
    // The limit fields' check: empty or a decimal number; 1 when both pass.
    int CheckLimits();
    // The file's whole bytes after the path checks; 0 after the page's message.
    int ReadChosenFile(const std::wstring& path, const wchar_t* missing, const wchar_t* unreadable,
                       std::string& bytes);
    // The refusals of a certificate row, in the order they are checked.
    struct CertificateTexts {
        const wchar_t* none;
        const wchar_t* missing;
        const wchar_t* unreadable;
        const wchar_t* invalid;
    };
    // The certificate row of a channel that signs with a PKCS#12 file: kPlaceholder for the file
    // already stored, else the chosen file, which must open with password, as Base64. 1 and the
    // file part, 0 after the page's message.
    int ReadCertificateFile(const std::wstring& password, const CertificateTexts& texts,
                            std::wstring& filePart);
    // Selects "启用" (1) or "停用".
    void SelectStatus(int enabled);

    CPayChannelWindow* m_pOwner = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    CWindowsUI_GroupBox* m_pGroup = nullptr;
    CWindowsUI_TextEdit* m_pFileEdit = nullptr;
    CWindowsUI_TextEdit* m_pDailyLimitEdit = nullptr;
    CWindowsUI_TextEdit* m_pTradeLimitEdit = nullptr;

private:
    int CreateControls();
    CWindowsUI_Label* AddRowLabel(const wchar_t* label);

    int m_bCreated = 0;
    CPayChannelInfo* m_pChannel = nullptr;
    int m_nFirstId;
    int m_nNextId;
    int m_nRowY;
    int m_nFilePart;
    int m_bStartEnabled;
    const wchar_t* m_pBrowseTitle;
    const wchar_t* m_pBrowseFilter;
    CWindowsUI_OptionButton* m_pEnabledOption = nullptr;
    CWindowsUI_OptionButton* m_pDisabledOption = nullptr;
    CWindowsUI_Button* m_pSaveButton = nullptr;
};

// 1 when the bytes open as a PKCS#12 file with that password (older algorithms included).
int IsPkcs12File(const std::string& bytes, const std::wstring& password);
// The Base64 text of the bytes (with padding, no line breaks).
std::wstring Base64Text(const std::string& bytes);
