#pragma once

#include "foundation/WinTypes.h"

#include <string>

class CZYKPackageCtrl;

// Request builders and result texts of the local payment service. Never instantiated. Each builder
// sets the command code, the status to send, UserAccountID and UserSessionID and the fields of its
// command; it returns 1, or 0 when a value is refused (a text that code page 936 cannot carry).
// Amounts go out rounded to cents.
class CNetProtocol_PaymentServer {
public:
    virtual ~CNetProtocol_PaymentServer() = default;
    CNetProtocol_PaymentServer() = delete;

    static std::wstring GetResultText(int code);
    // 1 when a request that failed with this result text may still have reached the service and
    // been carried out: its sending broke off, it was sent and no usable answer came back, or the
    // service could not say how it ended. A money operation must not be offered again then.
    static int IsOutcomeUnknownText(const std::wstring& resultText);

    static int BuildLoginService(int userAccountID, std::wstring userSessionID, std::wstring userMobile,
                                 std::wstring userCertificat, int status, CZYKPackageCtrl* package);
    static int BuildStartMerchantService(int userAccountID, std::wstring userSessionID,
                                         std::wstring merchantID, int status, CZYKPackageCtrl* package);
    static int BuildLogoutService(int userAccountID, std::wstring userSessionID, int status,
                                  CZYKPackageCtrl* package);
    static int BuildExitService(int userAccountID, std::wstring userSessionID, int status,
                                CZYKPackageCtrl* package);
    static int BuildGetServiceStatus(int userAccountID, std::wstring userSessionID, int status,
                                     CZYKPackageCtrl* package);

    static int BuildRefundTrade(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                                std::wstring tradeNo, std::wstring tradeToken, std::wstring tradeDateTime,
                                double refundAmount, int refundCurrency, std::wstring refundReason,
                                int status, CZYKPackageCtrl* package);
    static int BuildQueryTrade(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                               std::wstring tradeNo, int status, CZYKPackageCtrl* package);
    static int BuildDownloadBill(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                                 int billMethod, SYSTEMTIME billDate, std::wstring billSavePath, int status,
                                 CZYKPackageCtrl* package);
    static int BuildSubmitTransfer(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                                   int transferPayMethod, double transferAmount, int transferType,
                                   int transferBankType, std::wstring transferAccount,
                                   std::wstring transferRealName, std::wstring transferDesc, int status,
                                   CZYKPackageCtrl* package);
    static int BuildQueryTransfer(int userAccountID, std::wstring userSessionID, std::wstring merchantID,
                                  std::wstring transferNo, int status, CZYKPackageCtrl* package);

    // Separator of the recent trade and refund numbers in a status reply.
    static constexpr const wchar_t* kNumberSeparator = L"#@1#";
};
