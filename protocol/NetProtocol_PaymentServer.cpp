/*
 * Builds the requests to the payment service and interprets its results. Each builder starts with
 * Begin, which sets command and status and adds the account and session ids, then appends its own
 * fields and returns what Done() reports. The results come back as codes that GetResultText turns
 * into texts, and IsOutcomeUnknownText works backwards from such a text to decide whether a failed
 * request may have been carried out. A caller that moves money needs that answer before it offers
 * the operation again.
 */
#include "protocol/NetProtocol_PaymentServer.h"

#include "protocol/NetProtocolCommon.h"
#include "protocol/RequestFields.h"

// Compares the whole text with the texts of five shared codes, so the caller must pass it exactly
// as GetResultText gave it; a prefix or suffix makes the comparison fail and yields 0. The five
// texts must also stay different from those of all other codes, or a plain refusal would count as
// unknown.
int CNetProtocol_PaymentServer::IsOutcomeUnknownText(const std::wstring& resultText) {
    // A failed connection, code 5, is left out because nothing was sent then. A broken reply, code
    // 8, is in the list: the request had gone out, and only the answer was unusable.
    for (int code : {NetResult_Unknown, NetResult_SendFailed, NetResult_ReceiveFailed, NetResult_DataBroken,
                     NetResult_ReplyParamError}) {
        // Asks GetResultText instead of repeating the wording, so a changed text stays in step
        // here.
        if (resultText == GetResultText(code))
            return 1;
    }
    return 0;
}

// The shared texts take precedence, so the switch sees only codes outside 1 to 12. Code 14 gives
// the text for a service that is not started, while 17, 22 or 0 gives the fallback text.
std::wstring CNetProtocol_PaymentServer::GetResultText(int code) {
    std::wstring text;
    if (GetCommonResultText(code, text))
        return text;
    switch (code) {
    case 13:
        return L"交易不存在!";
    case 14:
        return L"支付服务未启动!";
    case 15:
        return L"支付服务登录失败!";
    case 16:
        return L"支付服务账户或商户不匹配!";
    case 18:
        return L"服务版本太低,请先更新至最新版本!";
    case 19:
        return L"Brisq支付服务握手错误!";
    case 20:
        return L"不存在交易账单,没有交易记录!";
    case 21:
        return L"不存在转账任务,没有转账记录!";
    default:
        return kNetUndefinedResultText;
    }
}

namespace {
// Puts the two ids in front of each command's own fields. Done() is left to the builder, which
// also means that a request without further fields still has to call it.
CRequestFields Begin(CZYKPackageCtrl* package, int command, int status, int userAccountID,
                     const std::wstring& userSessionID) {
    // The named object is filled first and then returned by value, so the caller's chain goes on
    // with an object of its own and not with a reference to this local.
    CRequestFields fields(package, command, status);
    fields.Int(L"UserAccountID", userAccountID).Text(L"UserSessionID", userSessionID);
    return fields;
}
} // namespace

// Adds the mobile number and certificate text to the ids; no password is part of this request.
int CNetProtocol_PaymentServer::BuildLoginService(int userAccountID, std::wstring userSessionID,
                                                  std::wstring userMobile, std::wstring userCertificat,
                                                  int status, CZYKPackageCtrl* package) {
    return Begin(package, 800, status, userAccountID, userSessionID)
        .Text(L"UserMobile", userMobile)
        .Text(L"UserCertificat", userCertificat)
        .Done();
}

// Names the merchant by its id alone; the later trade, bill and transfer requests each repeat that
// id.
int CNetProtocol_PaymentServer::BuildStartMerchantService(int userAccountID, std::wstring userSessionID,
                                                          std::wstring merchantID, int status,
                                                          CZYKPackageCtrl* package) {
    return Begin(package, 801, status, userAccountID, userSessionID).Text(L"MerchantID", merchantID).Done();
}

int CNetProtocol_PaymentServer::BuildLogoutService(int userAccountID, std::wstring userSessionID, int status,
                                                   CZYKPackageCtrl* package) {
    return Begin(package, 802, status, userAccountID, userSessionID).Done();
}

// Differs from BuildLogoutService only in the command, 888 instead of 802, so mixing up the two
// numbers would still give a well-formed request with another meaning.
int CNetProtocol_PaymentServer::BuildExitService(int userAccountID, std::wstring userSessionID, int status,
                                                 CZYKPackageCtrl* package) {
    return Begin(package, 888, status, userAccountID, userSessionID).Done();
}

int CNetProtocol_PaymentServer::BuildGetServiceStatus(int userAccountID, std::wstring userSessionID,
                                                      int status, CZYKPackageCtrl* package) {
    return Begin(package, 831, status, userAccountID, userSessionID).Done();
}

// The amount passes through RoundToCents before it is added, so a computed value with more than
// two decimals is not sent as it stands. The trade's date and time are a ready-made text here, not
// a SYSTEMTIME, and go out in the form the caller chose.
int CNetProtocol_PaymentServer::BuildRefundTrade(int userAccountID, std::wstring userSessionID,
                                                 std::wstring merchantID, std::wstring tradeNo,
                                                 std::wstring tradeToken, std::wstring tradeDateTime,
                                                 double refundAmount, int refundCurrency,
                                                 std::wstring refundReason, int status,
                                                 CZYKPackageCtrl* package) {
    return Begin(package, 830, status, userAccountID, userSessionID)
        .Text(L"MerchantID", merchantID)
        .Text(L"TradeNo", tradeNo)
        .Text(L"TradeToken", tradeToken)
        .Text(L"TradeDateTime", tradeDateTime)
        .Double(L"RefundAmount", RoundToCents(refundAmount))
        .Int(L"RefundCurrency", refundCurrency)
        .Text(L"RefundReason", refundReason)
        .Done();
}

// Needs only merchant and trade number, without the token and time that a refund carries.
int CNetProtocol_PaymentServer::BuildQueryTrade(int userAccountID, std::wstring userSessionID,
                                                std::wstring merchantID, std::wstring tradeNo, int status,
                                                CZYKPackageCtrl* package) {
    return Begin(package, 832, status, userAccountID, userSessionID)
        .Text(L"MerchantID", merchantID)
        .Text(L"TradeNo", tradeNo)
        .Done();
}

// The save path is sent to the service as plain text; this builder neither checks it nor creates
// anything there. Unlike a refund's trade time, the bill date is a SYSTEMTIME and goes through
// Time.
int CNetProtocol_PaymentServer::BuildDownloadBill(int userAccountID, std::wstring userSessionID,
                                                  std::wstring merchantID, int billMethod,
                                                  SYSTEMTIME billDate, std::wstring billSavePath, int status,
                                                  CZYKPackageCtrl* package) {
    return Begin(package, 834, status, userAccountID, userSessionID)
        .Text(L"MerchantID", merchantID)
        .Int(L"BillMethod", billMethod)
        .Time(L"BillDate", billDate)
        .Text(L"BillSavePath", billSavePath)
        .Done();
}

// Rounds the amount to cents like a refund, but sends no currency field. No transfer number is
// passed in either, whereas BuildQueryTransfer needs one.
int CNetProtocol_PaymentServer::BuildSubmitTransfer(int userAccountID, std::wstring userSessionID,
                                                    std::wstring merchantID, int transferPayMethod,
                                                    double transferAmount, int transferType,
                                                    int transferBankType, std::wstring transferAccount,
                                                    std::wstring transferRealName, std::wstring transferDesc,
                                                    int status, CZYKPackageCtrl* package) {
    return Begin(package, 835, status, userAccountID, userSessionID)
        .Text(L"MerchantID", merchantID)
        .Int(L"TransferPayMethod", transferPayMethod)
        .Double(L"TransferAmount", RoundToCents(transferAmount))
        .Int(L"TransferType", transferType)
        .Int(L"TransferBankType", transferBankType)
        .Text(L"TransferAccount", transferAccount)
        .Text(L"TransferRealName", transferRealName)
        .Text(L"TransferDesc", transferDesc)
        .Done();
}

// Same form as BuildQueryTrade, but with command 836 and the key TransferNo, so a trade number
// does not belong here.
int CNetProtocol_PaymentServer::BuildQueryTransfer(int userAccountID, std::wstring userSessionID,
                                                   std::wstring merchantID, std::wstring transferNo,
                                                   int status, CZYKPackageCtrl* package) {
    return Begin(package, 836, status, userAccountID, userSessionID)
        .Text(L"MerchantID", merchantID)
        .Text(L"TransferNo", transferNo)
        .Done();
}
