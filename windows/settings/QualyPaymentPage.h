#pragma once

#include "windows/settings/QualyWizardPage.h"

#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBrisqQualyWindow;
class CCompanyInfoPage;
class CNetWorkEngine_AccountAuthServer;
class CNetWorkEngine_TessmorServer;
class COrderLoadWindow;
class CServerDeployPage;
class CVarMemoryPoolCtrl;
class CWebBrowserCtrl;
class CWindowsUI_Button;
class CWindowsUI_GroupBox;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_Window;

// The last page of the service-order wizard: the summary of the order, its submission (a job on a
// worker thread under the loading window: the scans to the operator's file server, the
// qualification and deployment orders, both set to awaiting payment), the operator's pay page in
// the embedded browser with a once-a-second look at its trade status, and acceptance or
// abandonment of the task orders. User-interface thread only, except the job, which works on a copy
// of the inputs taken before it starts and reports back with the wizard's message 6001.
class CQualyPaymentPage : public CQualyWizardPage {
public:
    using SleepFunction = std::function<void(int milliseconds)>;

    // The name of the once-a-second callback that asks the pay page for the trade status.
    static constexpr const wchar_t* kTimerName = L"DetectTradeStatusTimer";
    static constexpr int kPauseMilliseconds = 1000;

    // What the job needs, read on the user-interface thread before it starts; the job writes only
    // the two task-order numbers.
    struct SubmitOrder {
        int accountId = 0;
        std::wstring sessionId;
        std::wstring clientType;
        std::wstring clientIdentity;
        std::wstring mobile;
        std::wstring cloudHost;
        int cloudPort = 0;
        CVarMemoryPoolCtrl* pool = nullptr;
        CNetWorkEngine_AccountAuthServer* accountEngine = nullptr;
        std::wstring company[14];
        int qualyPackageFound = 0;
        std::wstring qualyPackageKey;
        int expert = 0;
        std::wstring domain;
        int dataBase = 0;
        int optimise = 0;
        int security = 0;
        int deployPackageFound = 0;
        std::wstring deployPackageKey;
        std::wstring qualyOrderNo;
        std::wstring deployOrderNo;
    };

    CQualyPaymentPage();
    ~CQualyPaymentPage() override;

    // Takes the status callback out of the timer list. 1.
    int Uninit();
    int Show() override;
    int Reset();
    int LoadTaskInfo() { return 1; }
    int TakeOrderValues();
    int ShowNewOrderSummary();
    int ShowExistingOrderSummary();
    int OpenPayPage();
    // The pay page's address for the order's items (the template's placeholders and the appended
    // values percent-encoded).
    std::wstring BuildPayPageAddress();
    // Acts on 6001 (the submission job ended); 1 for it, 0 for any other message.
    int OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The pauses of the job (tests pass one that does not wait).
    void SetSleepFunction(SleepFunction sleep);

    // The job's steps on its own cloud engine. Each gives 1, or 0 with the error text.
    static int UploadImages(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                            const SleepFunction& sleep, std::wstring& licenseName, std::wstring& frontName,
                            std::wstring& backName, std::wstring& error);
    static int SubmitQualyOrder(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                                const std::wstring& licenseName, const std::wstring& frontName,
                                const std::wstring& backName, std::wstring& taskOrderNo, std::wstring& error);
    static int SubmitDeployOrder(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                                 std::wstring& taskOrderNo, std::wstring& error);
    static int UpdateTaskStatus(CNetWorkEngine_TessmorServer& engine, int accountId,
                                const std::wstring& sessionId, const std::wstring& clientType,
                                const std::vector<std::wstring>& taskOrderNoList, int status,
                                std::wstring& error);

    int IsPaymentPending() const { return m_bPaymentPending; }
    std::wstring GetQualyTaskOrderNo() const { return m_QualyTaskOrderNo; }
    std::wstring GetDeployTaskOrderNo() const { return m_DeployTaskOrderNo; }
    std::wstring GetQualyPackageKey() const { return m_QualyPackageKey; }
    std::wstring GetDeployPackageKey() const { return m_DeployPackageKey; }
    CWindowsUI_TextArea* GetSummary() const { return m_pSummary; }
    CWebBrowserCtrl* GetBrowser() const { return m_pBrowser.get(); }
    COrderLoadWindow* GetLoadWindow() const { return m_pLoadWindow.get(); }

    static int OnPreviousClick(CWindowsUI_Button* button, void* context);
    static int OnSubmitClick(CWindowsUI_Button* button, void* context);
    static int OnPayClick(CWindowsUI_Button* button, void* context);
    static int OnAcceptClick(CWindowsUI_Button* button, void* context);
    static int OnAbandonClick(CWindowsUI_Button* button, void* context);
    static int OnTaskConfirmClick(CWindowsUI_Button* button, void* context);
    static void OnTradeStatusTimer(uintptr_t argument, uintptr_t context);
    // The job routine; 0, so that the worker runs it once.
    static int SubmitWorker(void* context);

private:
    int CreateControls() override;
    int CreatePageControls();
    int TakeSubmitOrder(SubmitOrder& order);
    // Runs the steps; the failed step (0 for success).
    int RunSubmitSteps(SubmitOrder& order);
    // Sets the order's tasks to the status through the application's cloud engine.
    int ChangeTaskStatus(int status, std::wstring& error);
    int TradeStatusTick();

    CWindowsUI_TextArea* m_pSummary = nullptr;
    std::unique_ptr<CWebBrowserCtrl> m_pBrowser;
    std::wstring m_QualyTaskOrderNo;
    std::wstring m_DeployTaskOrderNo;
    std::wstring m_QualyPackageKey;
    std::wstring m_DeployPackageKey;
    CCompanyInfoPage* m_pCompanyInfoPage = nullptr;
    CServerDeployPage* m_pServerDeployPage = nullptr;
    int m_bPaymentPending = 0;
    CWindowsUI_Button* m_pPreviousButton = nullptr;
    CWindowsUI_Button* m_pSubmitButton = nullptr;
    CWindowsUI_Button* m_pAbandonButton = nullptr;
    CWindowsUI_Button* m_pPayButton = nullptr;
    CWindowsUI_Button* m_pAcceptButton = nullptr;
    CWindowsUI_Button* m_pConfirmButton = nullptr;

    int m_bTimerRegistered = 0;
    int m_bPolling = 0;
    std::unique_ptr<COrderLoadWindow> m_pLoadWindow;
    std::unique_ptr<SubmitOrder> m_pSubmitOrder;
    SleepFunction m_Sleep;
};
