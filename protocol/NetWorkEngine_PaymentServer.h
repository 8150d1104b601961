#pragma once

#include "foundation/WinTypes.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "protocol/NetWorkEngineBase.h"

#include <string>
#include <vector>

// The console's engine of the local payment service BrisqPayService: service control (login,
// merchant start, status, logout, exit) and the money requests (refund, trade query, bill download,
// transfer submit and query). Packages travel unciphered (mode 0, empty key) without a header
// identity; reply bodies come from the heap. Requests on one engine wait for each other.
class CNetWorkEngine_PaymentServer : public CNetWorkEngineBase {
public:
    static constexpr int kDefaultTimeoutMilliseconds = 10000;

    CNetWorkEngine_PaymentServer();
    ~CNetWorkEngine_PaymentServer() override;

    int Init(CVarMemoryPoolCtrl* pool);
    // 0 stands for 10000 ms. 1, or 0 before Init.
    int SetTimeout(int milliseconds);
    std::wstring GetResultText(int code) const { return CNetProtocol_PaymentServer::GetResultText(code); }

    // Service control. Outputs are written only on success.
    int LoginService(int userAccountID, std::wstring userSessionID, std::wstring userMobile,
                     std::wstring userCertificat, std::wstring& userCertificatNew, int* code);
    int StartMerchantService(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                             int* code);
    int LogoutService(int userAccountID, std::wstring userSessionID, int* code);
    int ExitService(int userAccountID, std::wstring userSessionID, int* code);
    // Appends the recent numbers (only for the state "START") without emptying the lists first.
    int GetServiceStatus(int userAccountID, std::wstring userSessionID, std::wstring& serviceStatus,
                         int& serviceUserAccountID, std::wstring& serviceUserSessionID,
                         std::wstring& serviceMerchantID, std::vector<std::wstring>& recentTradeNoList,
                         std::vector<std::wstring>& recentRefundNoList, int* code);

    // Money requests. A reply field that is missing leaves its output as it was.
    int RefundTrade(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                    std::wstring tradeNo, std::wstring tradeToken, std::wstring tradeDateTime,
                    double refundAmount, int refundCurrency, std::wstring refundReason,
                    std::wstring& refundNo, int* code);
    int QueryTrade(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                   std::wstring tradeNo, int& tradeStatus, std::wstring& tradeLink, double& totalAmount,
                   std::wstring& tradeToken, std::wstring& tradeBuyer, int* code);
    int DownloadBill(int userAccountID, std::wstring userSessionID, std::wstring merchantID, int billMethod,
                     SYSTEMTIME billDate, std::wstring billSavePath, int* code);
    int SubmitTransfer(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                       int transferPayMethod, double transferAmount, int transferType, int transferBankType,
                       std::wstring transferAccount, std::wstring transferRealName, std::wstring transferDesc,
                       std::wstring& transferNo, std::wstring& transferToken,
                       std::wstring& transferResultDesc, int* code);
    int QueryTransfer(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                      std::wstring transferNo, std::wstring& transferToken, std::wstring& transferDesc,
                      int& transferType, int& transferBankType, std::wstring& transferAccount,
                      std::wstring& transferRealName, double& transferAmount, int& transferPayMethod,
                      int& transferExpire, SYSTEMTIME& transferBeginTime, SYSTEMTIME& transferEndinTime,
                      int& transferStatus, int* code);

private:
    // One unciphered request; the code goes to *code when a code pointer is given.
    int Run(const Builder& build, const ReplyReader& read, int* code);
};
