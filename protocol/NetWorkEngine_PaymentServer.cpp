/*
 * Sends the control commands and money requests of the payment service and reads the answers. A
 * public method pairs a request builder of CNetProtocol_PaymentServer with a reply reader and
 * hands both to Run, which holds m_Lock around RunRequest of the base class. A reader returns 0 to
 * reject a reply and 1 to accept it. Apart from the reader of the service status, the success
 * readers first compare echoed values with the ones sent and only then write outputs. Init has to
 * come before the first request, as it hands the pool and the time-out to the base engine.
 */
#include "protocol/NetWorkEngine_PaymentServer.h"

#include "foundation/TextHelpers.h"

namespace {

using P = CNetProtocol_PaymentServer;

// The echoed texts and account id must be present and equal to what was sent.
int EchoMatches(const CZYKPackageCtrl& reply, int userAccountID, std::initializer_list<const wchar_t*> names,
                std::initializer_list<const std::wstring*> values) {
    // Names and values are matched by position, so both lists must have the same length. With
    // {MerchantID, TradeNo} and {&merchantID, &tradeNo} the second round compares the echoed
    // TradeNo with tradeNo; a longer list of names would step past the end of the values.
    int account = 0;
    // The result of GetInt is tested as well, so an absent UserAccountID is rejected even when the
    // id sent was 0, the start value of account.
    if (!reply.GetInt(L"UserAccountID", account) || account != userAccountID)
        return 0;
    auto value = values.begin();
    for (const wchar_t* name : names) {
        std::wstring echoed;
        if (!reply.GetString(name, echoed) || echoed != **value)
            return 0;
        ++value;
    }
    return 1;
}

// The reader of replies that echo UserAccountID and UserSessionID, then run `more`.
auto SessionEchoed(int userAccountID, const std::wstring& userSessionID) {
    // The session text is captured by reference, so the reader may run only while that string
    // lives. The request methods meet this by taking it as a by-value parameter that lasts until
    // Run has returned.
    return [userAccountID, &userSessionID](const CZYKPackageCtrl& reply) {
        return EchoMatches(reply, userAccountID, {L"UserSessionID"}, {&userSessionID});
    };
}

template <class More> auto SessionEchoed(int userAccountID, const std::wstring& userSessionID, More more) {
    // The && stops at the first 0, so more runs only after account and session have matched, and
    // its outputs are not filled from a mismatched reply. The two-argument form must stay above
    // this template, because its auto return type is known only after its body.
    return [echoed = SessionEchoed(userAccountID, userSessionID), more](const CZYKPackageCtrl& reply) {
        return echoed(reply) && more(reply);
    };
}

} // namespace

CNetWorkEngine_PaymentServer::CNetWorkEngine_PaymentServer() = default;

CNetWorkEngine_PaymentServer::~CNetWorkEngine_PaymentServer() = default;

int CNetWorkEngine_PaymentServer::Init(CVarMemoryPoolCtrl* pool) {
    return InitEngine(pool, kDefaultTimeoutMilliseconds);
}

int CNetWorkEngine_PaymentServer::SetTimeout(int milliseconds) {
    // The base class is named explicitly; a bare SetTimeout would call this method again without
    // end. A value such as 2500 passes through unchanged.
    return CNetWorkEngineBase::SetTimeout(milliseconds == 0 ? kDefaultTimeoutMilliseconds : milliseconds);
}

int CNetWorkEngine_PaymentServer::Run(const Builder& build, const ReplyReader& read, int* code,
                                      const RefusalReader& readRefusal) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // RunRequest works on a real int, while code may be null. The caller's value goes in as the
    // start value and is copied back whether the request succeeded or not; with a null pointer the
    // start is 0 and the resulting code is dropped.
    int local = code != nullptr ? *code : 0;
    int result = RunRequest(0, L"", L"", build, read, local, false, readRefusal);
    if (code != nullptr)
        *code = local;
    return result;
}

int CNetWorkEngine_PaymentServer::LoginService(int userAccountID, std::wstring userSessionID,
                                               std::wstring userMobile, std::wstring userCertificat,
                                               std::wstring& userCertificatNew, int* code) {
    // The result of GetString is ignored, so a reply without UserCertificatNew still counts as a
    // successful login, and a return of 1 does not prove that userCertificatNew was filled.
    return Run(Build(&P::BuildLoginService, userAccountID, userSessionID, userMobile, userCertificat),
               SessionEchoed(userAccountID, userSessionID,
                             [&](const CZYKPackageCtrl& reply) {
                                 reply.GetString(L"UserCertificatNew", userCertificatNew);
                                 return 1;
                             }),
               code);
}

int CNetWorkEngine_PaymentServer::StartMerchantService(int userAccountID, std::wstring userSessionID,
                                                       std::wstring merchantID, int* code) {
    // The merchant is sent, but no merchant echo is compared; the reply is accepted on account and
    // session alone.
    return Run(Build(&P::BuildStartMerchantService, userAccountID, userSessionID, merchantID),
               SessionEchoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_PaymentServer::LogoutService(int userAccountID, std::wstring userSessionID, int* code) {
    return Run(Build(&P::BuildLogoutService, userAccountID, userSessionID),
               SessionEchoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_PaymentServer::ExitService(int userAccountID, std::wstring userSessionID, int* code) {
    // Same arguments and same reply check as LogoutService; the builder alone makes it a different
    // command.
    return Run(Build(&P::BuildExitService, userAccountID, userSessionID),
               SessionEchoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_PaymentServer::GetServiceStatus(int userAccountID, std::wstring userSessionID,
                                                   std::wstring& serviceStatus, int& serviceUserAccountID,
                                                   std::wstring& serviceUserSessionID,
                                                   std::wstring& serviceMerchantID,
                                                   std::vector<std::wstring>& recentTradeNoList,
                                                   std::vector<std::wstring>& recentRefundNoList, int* code) {
    // No echo is compared here. ServiceUserAccountID and ServiceUserSessionID are handed over as
    // the service reports them, and comparing them with the own account and session is left to the
    // caller.
    return Run(
        Build(&P::BuildGetServiceStatus, userAccountID, userSessionID),
        [&](const CZYKPackageCtrl& reply) {
            reply.GetString(L"ServiceStatus", serviceStatus);
            reply.GetInt(L"ServiceUserAccountID", serviceUserAccountID);
            reply.GetString(L"ServiceUserSessionID", serviceUserSessionID);
            reply.GetString(L"ServiceMerchantID", serviceMerchantID);
            // The comparison is exact: any other state, or a spelling such as "Start", ends the
            // reading with success and leaves both number lists as they were.
            if (serviceStatus != L"START")
                return 1;
            std::wstring list;
            // An empty text is kept away from SplitText, so a service without recent trades adds
            // nothing to the list.
            if (reply.GetString(L"RecentTradeNoList", list) && !list.empty())
                SplitText(list, P::kNumberSeparator, recentTradeNoList);
            // The buffer is used again for the refund numbers; emptying it keeps trade numbers out
            // of the refund list.
            list.clear();
            if (reply.GetString(L"RecentRefundNoList", list) && !list.empty())
                SplitText(list, P::kNumberSeparator, recentRefundNoList);
            return 1;
        },
        code);
}

int CNetWorkEngine_PaymentServer::RefundTrade(int userAccountID, std::wstring userSessionID,
                                              std::wstring merchantID, std::wstring tradeNo,
                                              std::wstring tradeToken, std::wstring tradeDateTime,
                                              double refundAmount, int refundCurrency,
                                              std::wstring refundReason, std::wstring& refundNo, int* code) {
    // Many neighbouring arguments are texts, so a swapped pair would still compile; the order has
    // to follow BuildRefundTrade. A reply without RefundNo does not fail the call.
    return Run(Build(&P::BuildRefundTrade, userAccountID, userSessionID, merchantID, tradeNo, tradeToken,
                     tradeDateTime, refundAmount, refundCurrency, refundReason),
               SessionEchoed(userAccountID, userSessionID,
                             [&](const CZYKPackageCtrl& reply) {
                                 reply.GetString(L"RefundNo", refundNo);
                                 return 1;
                             }),
               code);
}

int CNetWorkEngine_PaymentServer::QueryTrade(int userAccountID, std::wstring userSessionID,
                                             std::wstring merchantID, std::wstring tradeNo, int& tradeStatus,
                                             std::wstring& tradeLink, double& totalAmount,
                                             std::wstring& tradeToken, std::wstring& tradeBuyer, int* code) {
    // A return of 1 means that the reply names the same account, merchant and trade. It says
    // nothing about the state of the trade, which the caller has to take from tradeStatus.
    return Run(
        Build(&P::BuildQueryTrade, userAccountID, userSessionID, merchantID, tradeNo),
        [&](const CZYKPackageCtrl& reply) {
            // The trade query alone is not checked for the session.
            if (!EchoMatches(reply, userAccountID, {L"MerchantID", L"TradeNo"}, {&merchantID, &tradeNo}))
                return 0;
            reply.GetInt(L"TradeStatus", tradeStatus);
            reply.GetString(L"TradeLink", tradeLink);
            reply.GetDouble(L"TotalAmount", totalAmount);
            reply.GetString(L"TradeToken", tradeToken);
            reply.GetString(L"TradeBuyer", tradeBuyer);
            return 1;
        },
        code);
}

int CNetWorkEngine_PaymentServer::DownloadBill(int userAccountID, std::wstring userSessionID,
                                               std::wstring merchantID, int billMethod, SYSTEMTIME billDate,
                                               std::wstring billSavePath, int* code) {
    // The reader takes no bill data from the reply. billSavePath only goes into the request, and
    // no file is opened or checked here.
    return Run(Build(&P::BuildDownloadBill, userAccountID, userSessionID, merchantID, billMethod, billDate,
                     billSavePath),
               SessionEchoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_PaymentServer::SubmitTransfer(int userAccountID, std::wstring userSessionID,
                                                 std::wstring merchantID, int transferPayMethod,
                                                 double transferAmount, int transferType,
                                                 int transferBankType, std::wstring transferAccount,
                                                 std::wstring transferRealName, std::wstring transferDesc,
                                                 std::wstring& transferNo, std::wstring& transferToken,
                                                 std::wstring& transferResultDesc, int* code) {
    // This request has two readers. The first accepts a reply that echoes account, session and
    // merchant and is the only place where transferNo and transferToken are set.
    return Run(
        Build(&P::BuildSubmitTransfer, userAccountID, userSessionID, merchantID, transferPayMethod,
              transferAmount, transferType, transferBankType, transferAccount, transferRealName,
              transferDesc),
        [&](const CZYKPackageCtrl& reply) {
            if (!EchoMatches(reply, userAccountID, {L"UserSessionID", L"MerchantID"},
                             {&userSessionID, &merchantID}))
                return 0;
            reply.GetString(L"TransferNo", transferNo);
            reply.GetString(L"TransferToken", transferToken);
            reply.GetString(L"TransferResultDesc", transferResultDesc);
            return 1;
        },
        code,
        [&](const CZYKPackageCtrl& reply, int) {
            // Passed to RunRequest as readRefusal. It compares no echo and ignores its int
            // argument; it fetches the explaining text, so transferResultDesc can change although
            // the transfer was not accepted.
            reply.GetString(L"TransferResultDesc", transferResultDesc);
        });
}

int CNetWorkEngine_PaymentServer::QueryTransfer(
    int userAccountID, std::wstring userSessionID, std::wstring merchantID, std::wstring transferNo,
    std::wstring& transferToken, std::wstring& transferDesc, int& transferType, int& transferBankType,
    std::wstring& transferAccount, std::wstring& transferRealName, double& transferAmount,
    int& transferPayMethod, int& transferExpire, SYSTEMTIME& transferBeginTime, SYSTEMTIME& transferEndinTime,
    int& transferStatus, int* code) {
    // TransferNo is compared too, so figures of another transfer of the same merchant are not
    // taken over. The fields after the check are read one by one with their results ignored.
    return Run(
        Build(&P::BuildQueryTransfer, userAccountID, userSessionID, merchantID, transferNo),
        [&](const CZYKPackageCtrl& reply) {
            if (!EchoMatches(reply, userAccountID, {L"UserSessionID", L"MerchantID", L"TransferNo"},
                             {&userSessionID, &merchantID, &transferNo}))
                return 0;
            reply.GetString(L"TransferToken", transferToken);
            reply.GetString(L"TransferDesc", transferDesc);
            reply.GetInt(L"TransferType", transferType);
            reply.GetInt(L"TransferBankType", transferBankType);
            reply.GetString(L"TransferAccount", transferAccount);
            reply.GetString(L"TransferRealName", transferRealName);
            reply.GetDouble(L"TransferAmount", transferAmount);
            reply.GetInt(L"TransferPayMethod", transferPayMethod);
            reply.GetInt(L"TransferExpire", transferExpire);
            reply.GetDateTime(L"TransferBeginTime", transferBeginTime);
            reply.GetDateTime(L"TransferEndinTime", transferEndinTime);
            reply.GetInt(L"TransferStatus", transferStatus);
            return 1;
        },
        code);
}
