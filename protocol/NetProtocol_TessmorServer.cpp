#include "protocol/NetProtocol_TessmorServer.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetProtocolCommon.h"
#include "protocol/RequestFields.h"
#include "protocol/ZYKPackageCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace {

// Copies a field text into a record array, cut to capacity - 1 characters, zero-terminated.
template <size_t N> void CopyField(wchar_t (&target)[N], const std::wstring& text) {
    size_t length = wcsnlen(text.c_str(), N - 1);
    std::wmemcpy(target, text.c_str(), length);
    target[length] = L'\0';
}

// The pay-method code texts of the profit-sharing list: "ALP" 1, "WXP" 2, "PPP" 3, any case; else 0.
int PayMethodFromCode(const std::wstring& code) {
    std::wstring upper = ToUpperText(code);
    if (upper == L"ALP")
        return 1;
    if (upper == L"WXP")
        return 2;
    if (upper == L"PPP")
        return 3;
    return 0;
}

SYSTEMTIME TimeField(const std::wstring& text) {
    SYSTEMTIME time{};
    ParseDateTime(text, 0, time);
    return time;
}

int IntField(const std::wstring& text) {
    return static_cast<int>(TextToUInt(text));
}

template <class Record, class Fill>
int ParseList(const std::wstring& listText, size_t fieldCount, std::vector<Record*>& records, Fill fill) {
    std::vector<std::wstring> pieces;
    SplitText(listText, CNetProtocol_TessmorServer::kRecordSeparator, pieces);
    for (const std::wstring& piece : pieces) {
        if (piece.empty())
            continue;
        std::vector<std::wstring> fields;
        SplitText(piece, CNetProtocol_TessmorServer::kFieldSeparator, fields);
        if (fields.size() < fieldCount)
            continue;
        auto* record = static_cast<Record*>(calloc(1, sizeof(Record)));
        if (record == nullptr)
            return 0;
        fill(*record, fields);
        records.push_back(record);
    }
    return 1;
}

} // namespace

std::wstring CNetProtocol_TessmorServer::GetResultText(int code) {
    std::wstring text;
    if (GetCommonResultText(code, text))
        return text;
    switch (code) {
    case 13:
        return L"对象不存在!";
    case 19:
        return L"Brisq支付服务器握手失败!";
    case 20:
        return L"账户会话标识不正确!";
    case 21:
        return L"商户标识不正确!";
    case 22:
        return L"产品标识不正确!";
    case 23:
        return L"支付通道信息错误!";
    case 24:
        return L"构建交易协议错误!";
    case 26:
        return L"商户所有者不匹配!";
    case 27:
        return L"超出当日交易限额!";
    case 28:
        return L"超出单笔交易限额!";
    default:
        return kNetUndefinedResultText;
    }
}

int CNetProtocol_TessmorServer::GetTaskStatusText(int status, std::wstring& text) {
    static const wchar_t* const kTexts[] = {L"已经取消", L"等待确认", L"等待支付",
                                            L"正在处理", L"处理完成", L"确认完成"};
    if (status >= 0 && status <= 5)
        text = kTexts[status];
    return 1;
}

// ---- console binding and merchants ----

int CNetProtocol_TessmorServer::BuildBindClient(std::wstring clientIdentity, int userAccountID,
                                                std::wstring userSessionID, std::wstring clientType,
                                                int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 4, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"ClientIdentity", clientIdentity)
        .Done();
}

int CNetProtocol_TessmorServer::BuildUnbindClient(std::wstring clientIdentity, int userAccountID,
                                                  std::wstring userSessionID, std::wstring clientType,
                                                  int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 5, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"ClientIdentity", clientIdentity)
        .Done();
}

namespace {
CRequestFields& MerchantTexts(CRequestFields& fields, const std::wstring& name, const std::wstring& desc,
                              const std::wstring& type, const std::wstring& phone, const std::wstring& email,
                              const std::wstring& address, const std::wstring& creditCode,
                              const std::wstring& privateKey, const std::wstring& publicKey) {
    return fields.Text(L"MerchantName", name)
        .Text(L"MerchantDesc", desc)
        .Text(L"MerchantType", type)
        .Text(L"MerchantPhone", phone)
        .Text(L"MerchantEmail", email)
        .Text(L"MerchantAddress", address)
        .Text(L"MerchantCreditCode", creditCode)
        .Text(L"MerchantPrivateKey", privateKey)
        .Text(L"MerchantPublicKey", publicKey);
}
} // namespace

int CNetProtocol_TessmorServer::BuildAddMerchant(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantName,
    std::wstring merchantDesc, std::wstring merchantType, std::wstring merchantPhone,
    std::wstring merchantEmail, std::wstring merchantAddress, std::wstring merchantCreditCode,
    std::wstring merchantPrivateKey, std::wstring merchantPublicKey, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 10, status);
    fields.Common(userAccountID, userSessionID, clientType);
    return MerchantTexts(fields, merchantName, merchantDesc, merchantType, merchantPhone, merchantEmail,
                         merchantAddress, merchantCreditCode, merchantPrivateKey, merchantPublicKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyMerchant(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring merchantName, std::wstring merchantDesc, std::wstring merchantType,
    std::wstring merchantPhone, std::wstring merchantEmail, std::wstring merchantAddress,
    std::wstring merchantCreditCode, std::wstring merchantPrivateKey, std::wstring merchantPublicKey,
    int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 11, status);
    fields.Common(userAccountID, userSessionID, clientType).Text(L"MerchantID", merchantID);
    return MerchantTexts(fields, merchantName, merchantDesc, merchantType, merchantPhone, merchantEmail,
                         merchantAddress, merchantCreditCode, merchantPrivateKey, merchantPublicKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteMerchant(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 12, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetMerchantList(int userAccountID, std::wstring userSessionID,
                                                     std::wstring clientType, int status,
                                                     CZYKPackageCtrl* package) {
    return CRequestFields(package, 13, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID, int status,
                                                 CZYKPackageCtrl* package) {
    return CRequestFields(package, 14, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildSetPayChannel(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    int payChannelMethod, std::wstring mchAppID, std::wstring merchantSignKey, std::wstring payChannelParam1,
    std::wstring payChannelParam2, std::wstring payChannelParam3, std::wstring payChannelConfig,
    int payChannelCurrency, double payChannelAmountLimit, double payChannelTradeLimit, int payChannelStatus,
    int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 20, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Int(L"PayChannelMethod", payChannelMethod)
        .Text(L"MchAppID", mchAppID)
        .Text(L"MerchantSignKey", merchantSignKey)
        .Text(L"PayChannelParam1", payChannelParam1)
        .Text(L"PayChannelParam2", payChannelParam2)
        .Text(L"PayChannelParam3", payChannelParam3)
        .Text(L"PayChannelConfig", payChannelConfig)
        .Int(L"PayChannelCurrency", payChannelCurrency)
        .Double(L"PayChannelAmountLimit", RoundToCents(payChannelAmountLimit))
        .Double(L"PayChannelTradeLimit", RoundToCents(payChannelTradeLimit))
        .Flag(L"PayChannelStatus", payChannelStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetPayChannel(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   int payChannelMethod, int status,
                                                   CZYKPackageCtrl* package) {
    return CRequestFields(package, 21, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"PayChannelMethod", payChannelMethod)
        .Text(L"MerchantID", merchantID)
        .Done();
}

// ---- products, promotions, profit-sharing rules ----

int CNetProtocol_TessmorServer::BuildAddProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productName, std::wstring productDesc,
                                                float productPrice, std::wstring productParam,
                                                int productStatus, int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 30, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"ProductName", productName)
        .Text(L"ProductDesc", productDesc)
        .Float(L"ProductPrice", static_cast<float>(RoundToCents(productPrice)))
        .Text(L"ProductParam", productParam)
        .Flag(L"ProductStatus", productStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyProduct(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::wstring productID, std::wstring productName,
                                                   std::wstring productDesc, float productPrice,
                                                   std::wstring productParam, int productStatus, int status,
                                                   CZYKPackageCtrl* package) {
    return CRequestFields(package, 31, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"ProductID", productID)
        .Text(L"ProductName", productName)
        .Text(L"ProductDesc", productDesc)
        .Float(L"ProductPrice", static_cast<float>(RoundToCents(productPrice)))
        .Text(L"ProductParam", productParam)
        .Flag(L"ProductStatus", productStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteProduct(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::wstring productID, int status,
                                                   CZYKPackageCtrl* package) {
    return CRequestFields(package, 32, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"ProductID", productID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetProductList(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 33, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Done();
}

namespace {
CRequestFields& PromotionFields(CRequestFields& fields, const std::wstring& name, int priority,
                                const SYSTEMTIME& begin, const SYSTEMTIME& end, const std::wstring& condition,
                                float discount, int promotionStatus) {
    return fields.Text(L"PromotionName", name)
        .Int(L"PromotionPriority", priority)
        .Time(L"PromotionBeginTime", begin)
        .Time(L"PromotionEndinTime", end)
        .Text(L"PromotionCondition", condition)
        .Float(L"PromotionDiscount", discount)
        .Flag(L"PromotionStatus", promotionStatus);
}

CRequestFields& TradeSettleFields(CRequestFields& fields, const std::wstring& name, const std::wstring& desc,
                                  const std::wstring& condition, int payMethod,
                                  const std::wstring& recvConfig, int settleStatus) {
    return fields.Text(L"TradeSettleName", name)
        .Text(L"TradeSettleDesc", desc)
        .Text(L"TradeSettleCondition", condition)
        .Int(L"TradeSettlePayMethod", payMethod)
        .Text(L"TradeSettleRecvConfig", recvConfig)
        .Flag(L"TradeSettleStatus", settleStatus);
}
} // namespace

int CNetProtocol_TessmorServer::BuildAddPromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionName, int promotionPriority,
                                                  SYSTEMTIME promotionBeginTime,
                                                  SYSTEMTIME promotionEndinTime,
                                                  std::wstring promotionCondition, float promotionDiscount,
                                                  int promotionStatus, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 107, status);
    fields.Common(userAccountID, userSessionID, clientType).Text(L"MerchantID", merchantID);
    return PromotionFields(fields, promotionName, promotionPriority, promotionBeginTime, promotionEndinTime,
                           promotionCondition, promotionDiscount, promotionStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyPromotion(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring promotionID, std::wstring promotionName, int promotionPriority,
    SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime, std::wstring promotionCondition,
    float promotionDiscount, int promotionStatus, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 108, status);
    fields.Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"PromotionID", promotionID);
    return PromotionFields(fields, promotionName, promotionPriority, promotionBeginTime, promotionEndinTime,
                           promotionCondition, promotionDiscount, promotionStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeletePromotion(int userAccountID, std::wstring userSessionID,
                                                     std::wstring clientType, std::wstring merchantID,
                                                     std::wstring promotionID, int status,
                                                     CZYKPackageCtrl* package) {
    return CRequestFields(package, 109, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"PromotionID", promotionID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetPromotionList(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, std::wstring merchantID,
                                                      int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 110, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildAddTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleName, std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
    int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig, int tradeSettleStatus, int status,
    CZYKPackageCtrl* package) {
    CRequestFields fields(package, 125, status);
    fields.Common(userAccountID, userSessionID, clientType).Text(L"MerchantID", merchantID);
    return TradeSettleFields(fields, tradeSettleName, tradeSettleDesc, tradeSettleCondition,
                             tradeSettlePayMethod, tradeSettleRecvConfig, tradeSettleStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleID, std::wstring tradeSettleName, std::wstring tradeSettleDesc,
    std::wstring tradeSettleCondition, int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
    int tradeSettleStatus, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 126, status);
    fields.Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"TradeSettleID", tradeSettleID);
    return TradeSettleFields(fields, tradeSettleName, tradeSettleDesc, tradeSettleCondition,
                             tradeSettlePayMethod, tradeSettleRecvConfig, tradeSettleStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteTradeSettle(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, std::wstring merchantID,
                                                       std::wstring tradeSettleID, int status,
                                                       CZYKPackageCtrl* package) {
    return CRequestFields(package, 127, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Text(L"TradeSettleID", tradeSettleID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetTradeSettleList(int userAccountID, std::wstring userSessionID,
                                                        std::wstring clientType, std::wstring merchantID,
                                                        int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 128, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID)
        .Done();
}

// ---- notification actions ----

namespace {
CRequestFields& MailFields(CRequestFields& f, const std::wstring& name, int step, int priority,
                           int actionStatus, const std::wstring& protocol, const std::wstring& ip, int port,
                           const std::wstring& userName, const std::wstring& userPass,
                           const std::wstring& senderName, const std::wstring& senderAddress,
                           const std::wstring& recverName, const std::wstring& recverAddress,
                           const std::wstring& title, const std::wstring& content) {
    return f.Text(L"MailActionName", name)
        .Int(L"MailActionStep", step)
        .Int(L"MailActionPriority", priority)
        .Flag(L"MailActionStatus", actionStatus)
        .Text(L"MailServerProtocol", protocol)
        .Text(L"MailServerIP", ip)
        .Int(L"MailServerPort", port)
        .Text(L"MailServerUserName", userName)
        .Text(L"MailServerUserPass", userPass)
        .Text(L"MailSenderName", senderName)
        .Text(L"MailSenderAddress", senderAddress)
        .Text(L"MailRecverName", recverName)
        .Text(L"MailRecverAddress", recverAddress)
        .Text(L"MailTitle", title)
        .Text(L"MailContent", content);
}

CRequestFields& HttpFields(CRequestFields& f, const std::wstring& name, int step, int priority,
                           int actionStatus, const std::wstring& protocol, const std::wstring& ip, int port,
                           const std::wstring& userName, const std::wstring& userPass,
                           const std::wstring& action, int signMode, int format, const std::wstring& bodyInfo,
                           int tryMaxCount, int tryInterval) {
    return f.Text(L"HttpActionName", name)
        .Int(L"HttpActionStep", step)
        .Int(L"HttpActionPriority", priority)
        .Flag(L"HttpActionStatus", actionStatus)
        .Text(L"HttpServerProtocol", protocol)
        .Text(L"HttpServerIP", ip)
        .Int(L"HttpServerPort", port)
        .Text(L"HttpServerUserName", userName)
        .Text(L"HttpServerUserPass", userPass)
        .Text(L"HttpAction", action)
        .Int(L"HttpSignMode", signMode)
        .Int(L"HttpFormat", format)
        .Text(L"HttpBodyInfo", bodyInfo)
        .Int(L"HttpTryMaxCount", tryMaxCount)
        .Int(L"HttpTryInterval", tryInterval);
}

CRequestFields& SmsgFields(CRequestFields& f, const std::wstring& name, int step, int priority,
                           int actionStatus, const std::wstring& phoneNumber,
                           const std::wstring& templateCode, const std::wstring& previewText,
                           const std::wstring& signName, const std::wstring& condition,
                           const std::wstring& customParam) {
    return f.Text(L"SmsgActionName", name)
        .Int(L"SmsgActionStep", step)
        .Int(L"SmsgActionPriority", priority)
        .Flag(L"SmsgActionStatus", actionStatus)
        .Text(L"SmsgPhoneNumber", phoneNumber)
        .Text(L"SmsgTemplateCode", templateCode)
        .Text(L"SmsgPreviewText", previewText)
        .Text(L"SmsgSignName", signName)
        .Text(L"SmsgCondition", condition)
        .Text(L"SmsgCustomParam", customParam);
}

int ActionDelete(CZYKPackageCtrl* package, int command, int status, int userAccountID,
                 const std::wstring& userSessionID, const std::wstring& clientType, const wchar_t* idName,
                 int id, const std::wstring& merchantID) {
    return CRequestFields(package, command, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(idName, id)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int ActionList(CZYKPackageCtrl* package, int command, int status, int userAccountID,
               const std::wstring& userSessionID, const std::wstring& clientType, int pageIndex, int pageSize,
               const std::wstring& merchantID) {
    return CRequestFields(package, command, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"PageIndex", pageIndex)
        .Int(L"PageSize", pageSize)
        .Text(L"MerchantID", merchantID)
        .Done();
}
} // namespace

int CNetProtocol_TessmorServer::BuildAddMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring mailActionName,
    int mailActionStep, int mailActionPriority, int mailActionStatus, std::wstring mailServerProtocol,
    std::wstring mailServerIP, int mailServerPort, std::wstring mailServerUserName,
    std::wstring mailServerUserPass, std::wstring mailSenderName, std::wstring mailSenderAddress,
    std::wstring mailRecverName, std::wstring mailRecverAddress, std::wstring mailTitle,
    std::wstring mailContent, std::wstring merchantID, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 40, status);
    fields.Common(userAccountID, userSessionID, clientType);
    MailFields(fields, mailActionName, mailActionStep, mailActionPriority, mailActionStatus,
               mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName, mailServerUserPass,
               mailSenderName, mailSenderAddress, mailRecverName, mailRecverAddress, mailTitle, mailContent);
    return fields.Text(L"MerchantID", merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildModifyMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int mailActionInfoID,
    std::wstring merchantID, std::wstring mailActionName, int mailActionStep, int mailActionPriority,
    int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
    std::wstring mailServerUserName, std::wstring mailServerUserPass, std::wstring mailSenderName,
    std::wstring mailSenderAddress, std::wstring mailRecverName, std::wstring mailRecverAddress,
    std::wstring mailTitle, std::wstring mailContent, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 41, status);
    fields.Common(userAccountID, userSessionID, clientType)
        .Int(L"MailActionInfoID", mailActionInfoID)
        .Text(L"MerchantID", merchantID);
    return MailFields(fields, mailActionName, mailActionStep, mailActionPriority, mailActionStatus,
                      mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName,
                      mailServerUserPass, mailSenderName, mailSenderAddress, mailRecverName,
                      mailRecverAddress, mailTitle, mailContent)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteMailAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int mailActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    return ActionDelete(package, 42, status, userAccountID, userSessionID, clientType, L"MailActionInfoID",
                        mailActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetMailActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    return ActionList(package, 43, status, userAccountID, userSessionID, clientType, pageIndex, pageSize,
                      merchantID);
}

int CNetProtocol_TessmorServer::BuildAddHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring httpActionName,
    int httpActionStep, int httpActionPriority, int httpActionStatus, std::wstring httpServerProtocol,
    std::wstring httpServerIP, int httpServerPort, std::wstring httpServerUserName,
    std::wstring httpServerUserPass, std::wstring httpAction, int httpSignMode, int httpFormat,
    std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval, std::wstring merchantID, int status,
    CZYKPackageCtrl* package) {
    CRequestFields fields(package, 50, status);
    fields.Common(userAccountID, userSessionID, clientType);
    HttpFields(fields, httpActionName, httpActionStep, httpActionPriority, httpActionStatus,
               httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName, httpServerUserPass,
               httpAction, httpSignMode, httpFormat, httpBodyInfo, httpTryMaxCount, httpTryInterval);
    return fields.Text(L"MerchantID", merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildModifyHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int httpActionInfoID,
    std::wstring merchantID, std::wstring httpActionName, int httpActionStep, int httpActionPriority,
    int httpActionStatus, std::wstring httpServerProtocol, std::wstring httpServerIP, int httpServerPort,
    std::wstring httpServerUserName, std::wstring httpServerUserPass, std::wstring httpAction,
    int httpSignMode, int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
    int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 51, status);
    fields.Common(userAccountID, userSessionID, clientType)
        .Int(L"HttpActionInfoID", httpActionInfoID)
        .Text(L"MerchantID", merchantID);
    return HttpFields(fields, httpActionName, httpActionStep, httpActionPriority, httpActionStatus,
                      httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName,
                      httpServerUserPass, httpAction, httpSignMode, httpFormat, httpBodyInfo, httpTryMaxCount,
                      httpTryInterval)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteHttpAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int httpActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    return ActionDelete(package, 52, status, userAccountID, userSessionID, clientType, L"HttpActionInfoID",
                        httpActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetHttpActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    return ActionList(package, 53, status, userAccountID, userSessionID, clientType, pageIndex, pageSize,
                      merchantID);
}

int CNetProtocol_TessmorServer::BuildAddSmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring smsgActionName,
    int smsgActionStep, int smsgActionPriority, int smsgActionStatus, std::wstring smsgPhoneNumber,
    std::wstring smsgTemplateCode, std::wstring smsgPreviewText, std::wstring smsgSignName,
    std::wstring smsgCondition, std::wstring smsgCustomParam, std::wstring merchantID, int status,
    CZYKPackageCtrl* package) {
    CRequestFields fields(package, 60, status);
    fields.Common(userAccountID, userSessionID, clientType);
    SmsgFields(fields, smsgActionName, smsgActionStep, smsgActionPriority, smsgActionStatus, smsgPhoneNumber,
               smsgTemplateCode, smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam);
    return fields.Text(L"MerchantID", merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildModifySmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int smsgActionInfoID,
    std::wstring merchantID, std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
    int smsgActionStatus, std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
    std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
    std::wstring smsgCustomParam, int status, CZYKPackageCtrl* package) {
    CRequestFields fields(package, 61, status);
    fields.Common(userAccountID, userSessionID, clientType)
        .Int(L"SmsgActionInfoID", smsgActionInfoID)
        .Text(L"MerchantID", merchantID);
    return SmsgFields(fields, smsgActionName, smsgActionStep, smsgActionPriority, smsgActionStatus,
                      smsgPhoneNumber, smsgTemplateCode, smsgPreviewText, smsgSignName, smsgCondition,
                      smsgCustomParam)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteSmsgAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int smsgActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    return ActionDelete(package, 62, status, userAccountID, userSessionID, clientType, L"SmsgActionInfoID",
                        smsgActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetSmsgActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    return ActionList(package, 63, status, userAccountID, userSessionID, clientType, pageIndex, pageSize,
                      merchantID);
}

// ---- service configuration, packages and task orders ----

int CNetProtocol_TessmorServer::BuildGetServiceConfigList(int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 3, status).Done();
}

int CNetProtocol_TessmorServer::BuildGetServicePackageList(int userAccountID, std::wstring userSessionID,
                                                           std::wstring clientType, int status,
                                                           CZYKPackageCtrl* package) {
    return CRequestFields(package, 105, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetUpdateServerInfo(int userAccountID, std::wstring userSessionID,
                                                         std::wstring clientType, std::wstring updateDataName,
                                                         std::wstring updateDataType, int status,
                                                         CZYKPackageCtrl* package) {
    return CRequestFields(package, 111, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"UpdateDataName", updateDataName)
        .Text(L"UpdateDataType", updateDataType)
        .Done();
}

int CNetProtocol_TessmorServer::BuildSubmitQualyOrder(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring companyName,
    std::wstring companyOwner, std::wstring companyAddress, std::wstring companyLicense,
    std::wstring companyCreditCode, std::wstring companyBankName, std::wstring companyBankAccount,
    std::wstring companyLicenseImage, std::wstring companyOwner1Image, std::wstring companyOwner2Image,
    std::wstring contactName, std::wstring contactMail, std::wstring contactPhone,
    std::wstring contactAddress, std::wstring servicePackageKey, int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 112, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"CompanyName", companyName)
        .Text(L"CompanyOwner", companyOwner)
        .Text(L"CompanyAddress", companyAddress)
        .Text(L"CompanyLicense", companyLicense)
        .Text(L"CompanyCreditCode", companyCreditCode)
        .Text(L"CompanyBankName", companyBankName)
        .Text(L"CompanyBankAccount", companyBankAccount)
        .Text(L"CompanyLicenseImage", companyLicenseImage)
        .Text(L"CompanyOwner1Image", companyOwner1Image)
        .Text(L"CompanyOwner2Image", companyOwner2Image)
        .Text(L"ContactName", contactName)
        .Text(L"ContactMail", contactMail)
        .Text(L"ContactPhone", contactPhone)
        .Text(L"ContactAddress", contactAddress)
        .Text(L"ServicePackageKey", servicePackageKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildSubmitDeployOrder(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring deployServerDomain,
    int deployServerDataBase, int deployServerOptimiz, int deployServerSecurity,
    std::wstring servicePackageKey, int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 114, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"DeployServerDomain", deployServerDomain)
        .Int(L"DeployServerDataBase", deployServerDataBase)
        .Flag(L"DeployServerOptimiz", deployServerOptimiz)
        .Flag(L"DeployServerSecurity", deployServerSecurity)
        .Text(L"ServicePackageKey", servicePackageKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildUpdateTaskStatus(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType,
                                                      const std::vector<std::wstring>& taskOrderNoList,
                                                      int updateTaskStatus, int status,
                                                      CZYKPackageCtrl* package) {
    std::wstring list;
    for (const std::wstring& number : taskOrderNoList) {
        if (!number.empty())
            list += number + L"#";
    }
    list = TrimText(list, L"#", -1, 1);
    return CRequestFields(package, 115, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"TaskOrderNoList", list)
        .Int(L"UpdateTaskStatus", updateTaskStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetTaskOrderList(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int status,
                                                      CZYKPackageCtrl* package) {
    return CRequestFields(package, 116, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetQualyTaskInfo(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int qualyTaskInfoID,
                                                      int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 117, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"QualyTaskInfoID", qualyTaskInfoID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetDeployTaskInfo(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int deployTaskInfoID,
                                                       int status, CZYKPackageCtrl* package) {
    return CRequestFields(package, 119, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"DeployTaskInfoID", deployTaskInfoID)
        .Done();
}

// ---- list parsers ----

int CNetProtocol_TessmorServer::ParseMerchantList(std::wstring listText,
                                                  std::vector<TessmorServer_MerchantInfo*>& records) {
    return ParseList(listText, 9, records,
                     [](TessmorServer_MerchantInfo& r, const std::vector<std::wstring>& f) {
                         CopyField(r.MerchantID, f[0]);
                         CopyField(r.MerchantName, f[1]);
                         CopyField(r.MerchantDesc, f[2]);
                         CopyField(r.MerchantType, f[3]);
                         CopyField(r.MerchantPhone, f[4]);
                         CopyField(r.MerchantEmail, f[5]);
                         CopyField(r.MerchantAddress, f[6]);
                         CopyField(r.MerchantCreditCode, f[7]);
                         r.MerchantTrailingNumber = TextToUInt(f[8]);
                     });
}

int CNetProtocol_TessmorServer::ParseProductList(std::wstring listText,
                                                 std::vector<TessmorServer_ProductInfo*>& records) {
    return ParseList(listText, 7, records,
                     [](TessmorServer_ProductInfo& r, const std::vector<std::wstring>& f) {
                         CopyField(r.ProductLeadText, f[0]);
                         CopyField(r.ProductID, f[1]);
                         CopyField(r.ProductName, f[2]);
                         CopyField(r.ProductDesc, f[3]);
                         r.ProductPrice = TextToFloat(f[4]);
                         CopyField(r.ProductParam, f[5]);
                         r.ProductStatus = TextToBool(f[6]);
                     });
}

int CNetProtocol_TessmorServer::ParsePromotionList(std::wstring listText,
                                                   std::vector<TessmorServer_PromotionInfo*>& records) {
    return ParseList(listText, 9, records,
                     [](TessmorServer_PromotionInfo& r, const std::vector<std::wstring>& f) {
                         CopyField(r.PromotionID, f[0]);
                         CopyField(r.PromotionName, f[1]);
                         r.PromotionPriority = TextToUInt(f[2]);
                         r.PromotionBeginTime = TimeField(f[3]);
                         r.PromotionEndinTime = TimeField(f[4]);
                         CopyField(r.PromotionCondition, f[5]);
                         r.PromotionDiscount = TextToFloat(f[6]);
                         r.PromotionStatus = TextToBool(f[7]);
                         CopyField(r.PromotionTrailText, f[8]);
                     });
}

int CNetProtocol_TessmorServer::ParseTradeSettleList(std::wstring listText,
                                                     std::vector<TessmorServer_TradeSettleInfo*>& records) {
    return ParseList(listText, 8, records,
                     [](TessmorServer_TradeSettleInfo& r, const std::vector<std::wstring>& f) {
                         CopyField(r.TradeSettleID, f[0]);
                         CopyField(r.TradeSettleName, f[1]);
                         CopyField(r.TradeSettleDesc, f[2]);
                         CopyField(r.TradeSettleCondition, f[3]);
                         r.TradeSettlePayMethod = PayMethodFromCode(f[4]);
                         CopyField(r.TradeSettleRecvConfig, f[5]);
                         r.TradeSettleStatus = TextToBool(f[6]);
                         CopyField(r.TradeSettleTrailText, f[7]);
                     });
}

int CNetProtocol_TessmorServer::ParseMailActionList(std::wstring listText,
                                                    std::vector<TessmorServer_MailActionInfo*>& records) {
    return ParseList(listText, 17, records,
                     [](TessmorServer_MailActionInfo& r, const std::vector<std::wstring>& f) {
                         r.MailActionInfoID = IntField(f[0]);
                         CopyField(r.MailActionName, f[1]);
                         r.MailActionStep = IntField(f[2]);
                         r.MailActionPriority = IntField(f[3]);
                         r.MailActionStatus = TextToBool(f[4]);
                         CopyField(r.MailServerProtocol, f[5]);
                         CopyField(r.MailServerIP, f[6]);
                         r.MailServerPort = IntField(f[7]);
                         CopyField(r.MailServerUserName, f[8]);
                         CopyField(r.MailServerUserPass, f[9]);
                         CopyField(r.MailSenderName, f[10]);
                         CopyField(r.MailSenderAddress, f[11]);
                         CopyField(r.MailRecverName, f[12]);
                         CopyField(r.MailRecverAddress, f[13]);
                         CopyField(r.MailTitle, f[14]);
                         CopyField(r.MailContent, f[15]);
                         CopyField(r.MailTrailText, f[16]);
                     });
}

int CNetProtocol_TessmorServer::ParseHttpActionList(std::wstring listText,
                                                    std::vector<TessmorServer_HttpActionInfo*>& records) {
    return ParseList(listText, 17, records,
                     [](TessmorServer_HttpActionInfo& r, const std::vector<std::wstring>& f) {
                         r.HttpActionInfoID = IntField(f[0]);
                         CopyField(r.HttpActionName, f[1]);
                         r.HttpActionStep = IntField(f[2]);
                         r.HttpActionPriority = IntField(f[3]);
                         r.HttpActionStatus = TextToBool(f[4]);
                         CopyField(r.HttpServerProtocol, f[5]);
                         CopyField(r.HttpServerIP, f[6]);
                         r.HttpServerPort = IntField(f[7]);
                         CopyField(r.HttpServerUserName, f[8]);
                         CopyField(r.HttpServerUserPass, f[9]);
                         CopyField(r.HttpAction, f[10]);
                         r.HttpSignMode = IntField(f[11]);
                         r.HttpFormat = IntField(f[12]);
                         CopyField(r.HttpBodyInfo, f[13]);
                         r.HttpTryMaxCount = IntField(f[14]);
                         r.HttpTryInterval = IntField(f[15]);
                         CopyField(r.HttpTrailText, f[16]);
                     });
}

int CNetProtocol_TessmorServer::ParseSmsgActionList(std::wstring listText,
                                                    std::vector<TessmorServer_SmsgActionInfo*>& records) {
    return ParseList(listText, 12, records,
                     [](TessmorServer_SmsgActionInfo& r, const std::vector<std::wstring>& f) {
                         r.SmsgActionInfoID = IntField(f[0]);
                         CopyField(r.SmsgActionName, f[1]);
                         r.SmsgActionStep = IntField(f[2]);
                         r.SmsgActionPriority = IntField(f[3]);
                         r.SmsgActionStatus = TextToBool(f[4]);
                         CopyField(r.SmsgPhoneNumber, f[5]);
                         CopyField(r.SmsgTemplateCode, f[6]);
                         CopyField(r.SmsgPreviewText, f[7]);
                         CopyField(r.SmsgSignName, f[8]);
                         CopyField(r.SmsgCondition, f[9]);
                         CopyField(r.SmsgCustomParam, f[10]);
                         CopyField(r.SmsgTrailText, f[11]);
                     });
}

int CNetProtocol_TessmorServer::ParseServiceConfigList(
    std::wstring listText, std::vector<TessmorServer_ServiceConfigInfo*>& records) {
    return ParseList(listText, 4, records,
                     [](TessmorServer_ServiceConfigInfo& r, const std::vector<std::wstring>& f) {
                         r.ServiceConfigID = TextToUInt(f[0]);
                         CopyField(r.ServiceConfigName, f[1]);
                         CopyField(r.ServiceConfigValue, f[2]);
                         r.ServiceConfigStatus = TextToBool(f[3]);
                     });
}

int CNetProtocol_TessmorServer::ParseServicePackageList(
    std::wstring listText, std::vector<TessmorServer_ServicePackageInfo*>& records) {
    return ParseList(listText, 12, records,
                     [](TessmorServer_ServicePackageInfo& r, const std::vector<std::wstring>& f) {
                         r.ServicePackageID = TextToUInt(f[0]);
                         CopyField(r.ServicePackageName, f[1]);
                         CopyField(r.ServicePackageDesc, f[2]);
                         r.ServicePackagePrice = TextToDouble(f[3]);
                         CopyField(r.PackageText5, f[4]);
                         CopyField(r.PackageText6, f[5]);
                         CopyField(r.ServicePackageKey, f[6]);
                         CopyField(r.PackageText8, f[7]);
                         r.PackageNumber9 = TextToUInt(f[8]);
                         r.PackageFlag10 = TextToBool(f[9]);
                         CopyField(r.ServicePackagePayMerchantID, f[10]);
                         CopyField(r.ServicePackagePayProductID, f[11]);
                     });
}

int CNetProtocol_TessmorServer::ParseTaskOrderList(std::wstring listText,
                                                   std::vector<TessmorServer_TaskOrderInfo*>& records) {
    return ParseList(listText, 6, records,
                     [](TessmorServer_TaskOrderInfo& r, const std::vector<std::wstring>& f) {
                         CopyField(r.TaskOrderNo, f[0]);
                         r.TaskOrderTime = TimeField(f[1]);
                         r.TaskOrderStatus = TextToUInt(f[2]);
                         CopyField(r.TaskOrderPackageKey, f[3]);
                         r.TaskOrderType = TextToUInt(f[4]);
                         r.TaskInfoID = TextToUInt(f[5]);
                     });
}
