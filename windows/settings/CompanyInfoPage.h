#pragma once

#include "windows/settings/QualyWizardPage.h"

#include <cstdint>
#include <string>

class CBrisqQualyWindow;
class CWindowsUI_Button;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
struct TessmorServer_TaskOrderInfo;

// The first page of the service-order wizard: the company data for the qualification agency, the
// three scans (business licence, both sides of the legal representative's identity card) and the
// contact person. With a qualification order on the server it shows that order's data, read-only
// (a cancelled order stays editable, so that it can be ordered again). Its controls live in the
// wizard's window. User-interface thread only.
class CCompanyInfoPage : public CQualyWizardPage {
public:
    // The fourteen inputs in the order of the page (and of its checks).
    enum Input {
        Input_CompanyName = 0,
        Input_CompanyOwner,
        Input_CompanyAddress,
        Input_CompanyLicense,
        Input_CompanyCreditCode,
        Input_CompanyBankName,
        Input_CompanyBankAccount,
        Input_LicenseImage,
        Input_Owner1Image,
        Input_Owner2Image,
        Input_ContactName,
        Input_ContactMail,
        Input_ContactPhone,
        Input_ContactAddress,
        Input_Count
    };
    // The largest scan that is uploaded.
    static constexpr std::uintmax_t kMaxScanBytes = 10u * 1024u * 1024u;

    // Empties the inputs and forgets the record (the wizard frees the list behind it).
    int Reset();
    // No record: editable. A record: its details (117) fill the inputs; read-only unless the order
    // was cancelled (status 0).
    int LoadTaskInfo(TessmorServer_TaskOrderInfo* record);
    int SetInputsEnabled(int enabled);
    // The checks of "下一步", in input order; 1 when the page may be left.
    int Validate();

    std::wstring GetInputText(Input input) const;
    CWindowsUI_TextEdit* GetInputEdit(Input input) const { return m_pInputs[input]; }
    TessmorServer_TaskOrderInfo* GetTaskRecord() const { return m_pTaskRecord; }

    // The unified social credit code: 18 characters of its alphabet with a matching check character.
    static int IsCreditCodeText(const std::wstring& text);
    // A scan that may be uploaded: an existing regular file named .jpg, .jpeg, .png or .bmp (any
    // letter case), not empty and at most kMaxScanBytes. 1, else 0 with the message.
    static int CheckScanFile(const std::wstring& path, std::wstring& message);
    // The extension a scan is stored under on the file server: lower-cased, "/" the only separator.
    static std::wstring GetScanExtension(const std::wstring& path);

    static int OnNextClick(CWindowsUI_Button* button, void* context);
    static int OnBrowseLicenseClick(CWindowsUI_Button* button, void* context);
    static int OnBrowseFrontClick(CWindowsUI_Button* button, void* context);
    static int OnBrowseBackClick(CWindowsUI_Button* button, void* context);

private:
    int CreateControls() override;
    int ClearInputs();
    int Browse(Input target, const wchar_t* title);

    CWindowsUI_Label* m_pLabels[Input_Count] = {};
    CWindowsUI_TextEdit* m_pInputs[Input_Count] = {};
    CWindowsUI_Button* m_pBrowseLicense = nullptr;
    CWindowsUI_Button* m_pBrowseFront = nullptr;
    CWindowsUI_Button* m_pBrowseBack = nullptr;
    TessmorServer_TaskOrderInfo* m_pTaskRecord = nullptr;
    CWindowsUI_Button* m_pNextButton = nullptr;
};
