#pragma once

#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"
#include "windows/settings/ServiceOrderWindow.h"
#include "windows/settings/SettingsWindow.h"

#include <string>
#include <vector>

class CCompanyInfoPage;
class CQualyApplyWindow;
class CQualyPaymentPage;
class CServerDeployPage;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;
struct TessmorServer_ServicePackageInfo;
struct TessmorServer_TaskOrderInfo;

// The service-order wizard: the merchant orders the operator's qualification agency and the set-up
// of his payment server, pays for them and accepts or abandons the task orders. One modal window
// with a banner and three pages stacked in it (company information, server deployment, payment);
// one page is visible at a time. Every showing starts from the cloud server's task orders.
// User-interface thread only; the payment page's submission job reports back with message 6001.
class CBrisqQualyWindow : public CSettingsWindow, public IServiceOrderWindow {
public:
    // Posted by the submission job to the wizard's window when it ends; wParam and lParam carry the
    // step that failed (0 for success).
    static constexpr UINT kSubmitDoneMessage = 6001;

    ~CBrisqQualyWindow() override;

    // Builds the hidden window owned by the hub's window and the three pages in it. 1 when built.
    int Init(CQualyApplyWindow* owner) override;
    // Synchronises the task orders and runs the wizard modally; 1 once closed (also when the
    // synchronisation failed and only its message was shown), 0 when not built.
    int Show() override;
    // Frees the pages (their timer registration goes with them), the window and both lists. 1.
    int Uninit() override;

    // The package list (105, once per showing) and the task orders (116); the pages load the
    // details of the last order of their type.
    int SyncTaskInfo();
    int LoadServicePackages();
    int LoadTaskOrders(TessmorServer_TaskOrderInfo*& qualyRecord, TessmorServer_TaskOrderInfo*& deployRecord);
    // The status of the first task order (0 for none); 0 when the orders are not loaded.
    int GetOrderStatus(int& status);
    // The first package whose key equals the given key exactly.
    int FindServicePackage(const std::wstring& packageKey, TessmorServer_ServicePackageInfo*& record);
    int ClearTaskOrders();
    int ClearServicePackages();
    int ResetPages();

    CCompanyInfoPage* GetCompanyInfoPage() const { return m_pCompanyInfoPage; }
    CServerDeployPage* GetServerDeployPage() const { return m_pServerDeployPage; }
    CQualyPaymentPage* GetPaymentPage() const { return m_pPaymentPage; }
    // The hub's toolkit window (the owner of this one).
    CWindowsUI_Window* GetOwnerWindow() const { return m_pOwnerWindow; }
    // The account values every cloud request of the wizard carries.
    static void GetAccountValues(int& accountId, std::wstring& sessionId, std::wstring& clientType);

    static int OnClose(CWindowsUI_Window* window, void* context);
    static void OnUserMessage(CWindowsUI_Window* window, UINT message, WPARAM wParam, LPARAM lParam,
                              void* context);

private:
    int CreateControls() override;
    void ForgetControls() override;
    void ShowMessage(const std::wstring& text, UINT type);

    int m_bPackagesLoaded = 0;
    std::vector<TessmorServer_ServicePackageInfo*> m_ServicePackages;
    CWindowsUI_Image* m_pBanner = nullptr;
    CWindowsUI_Label* m_pHeading = nullptr;
    CCompanyInfoPage* m_pCompanyInfoPage = nullptr;
    CServerDeployPage* m_pServerDeployPage = nullptr;
    CQualyPaymentPage* m_pPaymentPage = nullptr;
    int m_bOrdersLoaded = 0;
    std::vector<TessmorServer_TaskOrderInfo*> m_TaskOrders;
};
