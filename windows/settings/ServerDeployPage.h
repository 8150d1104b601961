#pragma once

#include "windows/settings/QualyWizardPage.h"

#include <memory>
#include <string>

class CAliyunShotMessageCtrl;
class CBrisqQualyWindow;
class CWindowsUI_Button;
class CWindowsUI_CheckBox;
class CWindowsUI_ComboBox;
class CWindowsUI_GroupBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
struct TessmorServer_TaskOrderInfo;

// The second page of the service-order wizard: expert deployment of the merchant's payment server
// (with the H5 pay domain and its availability check, the server plan, the database
// type, optimisation and hardening) or deployment by himself. With a deployment order on the server
// it shows that order's choices, read-only (a cancelled order stays editable). Its controls live in
// the wizard's window. User-interface thread only.
class CServerDeployPage : public CQualyWizardPage {
public:
    // The domain shown at first and after a reset.
    static constexpr const wchar_t* kPlaceholderDomain = L"pay.yourdomain.com";
    // Where the domain-check API is reached instead of the provider's own host ("host" or
    // "host:port", port 80 unless named). The access key is the operator's cloud API account
    // (CNotifySettings).
    static constexpr const char* kDomainServerSetting = "BRISQPAY_DOMAIN_SERVER";
    static constexpr const wchar_t* kDefaultDomainHost = L"domain.aliyuncs.com";

    CServerDeployPage();
    ~CServerDeployPage() override;

    // Expert deployment with the placeholder domain, nothing selected, both boxes checked; forgets
    // the record.
    int Reset();
    int ResetInputs();
    int LoadTaskInfo(TessmorServer_TaskOrderInfo* record);
    int SetInputsEnabled(int enabled);
    // The checks of "下一步"; 1 when the page may be left forward.
    int Validate();

    int IsExpertDeploy() const;
    std::wstring GetDomainText() const;
    // The item data of the selected server plan (months) or database type; -1 when none.
    int GetSpecificationPeriod() const;
    int GetDataBaseType() const;
    int GetOptimise() const;
    int GetSecurity() const;
    int IsDomainChecked() const { return m_bDomainChecked; }
    TessmorServer_TaskOrderInfo* GetTaskRecord() const { return m_pTaskRecord; }
    CWindowsUI_TextEdit* GetDomainEdit() const { return m_pDomainEdit; }

    static int OnPreviousClick(CWindowsUI_Button* button, void* context);
    static int OnNextClick(CWindowsUI_Button* button, void* context);
    static int OnDomainTextChange(CWindowsUI_TextEdit* edit, void* context);
    static void OnExpertDeployClick(CWindowsUI_OptionButton* button, int checked, void* context);
    static void OnSelfDeployClick(CWindowsUI_OptionButton* button, int checked, void* context);
    static int OnCheckDomainClick(CWindowsUI_Button* button, void* context);

private:
    int CreateControls() override;
    int ExpertDeployChosen();
    int SelfDeployChosen();
    int CheckDomain();
    // Gives the domain client the current access key and endpoint.
    void PrepareDomainClient();

    CWindowsUI_Label* m_pServiceLabel = nullptr;
    CWindowsUI_Label* m_pNoteLabel = nullptr;
    CWindowsUI_OptionButton* m_pExpertOption = nullptr;
    CWindowsUI_OptionButton* m_pSelfOption = nullptr;
    CWindowsUI_Label* m_pDomainLabel = nullptr;
    CWindowsUI_TextEdit* m_pDomainEdit = nullptr;
    CWindowsUI_Button* m_pCheckButton = nullptr;
    CWindowsUI_Label* m_pSpecLabel = nullptr;
    CWindowsUI_ComboBox* m_pSpecCombo = nullptr;
    CWindowsUI_Label* m_pDataBaseLabel = nullptr;
    CWindowsUI_ComboBox* m_pDataBaseCombo = nullptr;
    CWindowsUI_Label* m_pOptimiseLabel = nullptr;
    CWindowsUI_CheckBox* m_pOptimiseCheck = nullptr;
    CWindowsUI_Label* m_pSecurityLabel = nullptr;
    CWindowsUI_CheckBox* m_pSecurityCheck = nullptr;
    CWindowsUI_Label* m_pIntroLabel = nullptr;
    CWindowsUI_Image* m_pBadge = nullptr;
    CWindowsUI_Button* m_pPreviousButton = nullptr;
    CWindowsUI_Button* m_pNextButton = nullptr;
    int m_bDomainChecked = 0;
    std::unique_ptr<CAliyunShotMessageCtrl> m_pDomainClient;
    TessmorServer_TaskOrderInfo* m_pTaskRecord = nullptr;
};
