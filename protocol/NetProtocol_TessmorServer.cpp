/*
 * Builds the numbered requests of a payment server's console and reads its list texts back into
 * records. Every builder starts a CRequestFields with a command number and the caller's status,
 * adds named fields in a fixed order, often through a helper shared by the add and modify forms,
 * and returns what Done() gives. The parsers go the other way: each names one record member per
 * column, in column order, and ParseList adds the separators of the class. Two lookups turn result
 * codes and task states into Chinese display text. Nothing here is kept between calls, so all
 * context arrives as parameters.
 */
#include "protocol/NetProtocol_TessmorServer.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "protocol/ListRecords.h"
#include "protocol/NetProtocolCommon.h"
#include "protocol/RequestFields.h"
#include "protocol/ZYKPackageCtrl.h"

namespace {

// The pay-method code texts of the profit-sharing list: "ALP" 1, "WXP" 2, "PPP" 3, any case; else 0.
int PayMethodFromCode(const std::wstring& code) {
    // One upper-case copy serves all three comparisons, so "wxp" and "WxP" both become L"WXP" and
    // give 2. Only the exact code matches: a code with a space before or after it gives 0.
    std::wstring upper = ToUpperText(code);
    if (upper == L"ALP")
        return 1;
    if (upper == L"WXP")
        return 2;
    if (upper == L"PPP")
        return 3;
    // 0 stands for every text outside the three codes, the empty one included. The caller gets no
    // other sign of an unknown code, so 0 must stay free and not be given to a new pay method.
    return 0;
}

// Adapts ParseDateTime, which fills a reference parameter, to the form ListValue is given here:
// text in, value out. The structure starts zeroed, so a member the parser does not write stays 0
// instead of holding stray memory. An all-zero SYSTEMTIME is no calendar date, since its months
// count from 1; code that shows or compares these times can test wMonth for 0 first.
SYSTEMTIME TimeField(const std::wstring& text) {
    SYSTEMTIME time{};
    ParseDateTime(text, 0, time);
    return time;
}

// Number reader for the columns of the mail, http and smsg action lists; the other lists hand
// TextToUInt to ListValue directly. The text goes through the unsigned reader and only the result
// is cast to int, so these columns are expected to hold numbers from 0 up to the largest int.
int IntField(const std::wstring& text) {
    return static_cast<int>(TextToUInt(text));
}

} // namespace

// Looks a code up in two stages and returns the text by value. Codes with no entry in either
// stage, such as 25 if the common table does not know it, end in kNetUndefinedResultText, so the
// caller receives a text object for every int.
std::wstring CNetProtocol_TessmorServer::GetResultText(int code) {
    std::wstring text;
    // The common table is asked first, and its answer wins. A case added to the switch below
    // therefore has no effect if GetCommonResultText already accepts the same code.
    if (GetCommonResultText(code, text))
        return text;
    // Codes particular to this server. In English the texts read: 13 object does not exist, 19
    // handshake with the payment server failed, 20 wrong account session, 21 wrong merchant
    // identity, 22 wrong product identity, 23 pay channel information error, 24 error building the
    // trade protocol, 26 merchant owner does not match, 27 over the daily trade limit, 28 over the
    // limit for a single trade. The numbers skip 14 to 18 and 25.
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

// Gives the display text of a task state through the reference parameter. The return value is 1
// whether or not the state was known, so it cannot be used to detect a bad state; a caller who
// needs to know should set text to a marker beforehand and see whether it changed.
int CNetProtocol_TessmorServer::GetTaskStatusText(int status, std::wstring& text) {
    // The position in the table is the state number: 0 cancelled, 1 waiting for confirmation, 2
    // waiting for payment, 3 being processed, 4 processed, 5 completion confirmed. New states can
    // only be added at the end, because inserting one would shift the text of every later state.
    static const wchar_t* const kTexts[] = {L"已经取消", L"等待确认", L"等待支付",
                                            L"正在处理", L"处理完成", L"确认完成"};
    // The upper bound is written out and has to grow with the table: its last index is 5. State 3
    // picks the fourth text, while -1 or 6 skips the assignment and leaves text exactly as the
    // caller passed it.
    if (status >= 0 && status <= 5)
        text = kTexts[status];
    return 1;
}

// ---- console binding and merchants ----

int CNetProtocol_TessmorServer::BuildBindClient(std::wstring clientIdentity, int userAccountID,
                                                std::wstring userSessionID, std::wstring clientType,
                                                int status, CZYKPackageCtrl* package) {
    // The status argument goes into the CRequestFields constructor beside the command number and
    // is not one of the named fields. The same holds for the status parameter of the other
    // builders, which must not be confused with parameters such as productStatus that describe the
    // object being sent.
    return CRequestFields(package, 4, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"ClientIdentity", clientIdentity)
        .Done();
}

int CNetProtocol_TessmorServer::BuildUnbindClient(std::wstring clientIdentity, int userAccountID,
                                                  std::wstring userSessionID, std::wstring clientType,
                                                  int status, CZYKPackageCtrl* package) {
    // Carries the same fields as the bind request; only the command number, 5 instead of 4, tells
    // the two apart.
    return CRequestFields(package, 5, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"ClientIdentity", clientIdentity)
        .Done();
}

namespace {
// The start of a request about one merchant: the header, the common fields and MerchantID.
CRequestFields MerchantRequest(CZYKPackageCtrl* package, int command, int status, int userAccountID,
                               const std::wstring& userSessionID, const std::wstring& clientType,
                               const std::wstring& merchantID) {
    // Returns the builder still open, so the caller can append its own fields after MerchantID and
    // must end the chain with Done(). Command and status are neighbouring ints, here and in the
    // calls, so swapping them would compile and send a different request.
    return CRequestFields(package, command, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"MerchantID", merchantID);
}

// Appends the nine descriptive texts that adding and modifying a merchant have in common, so that
// both requests use the same names and order. The builder comes in and goes out by value, which
// means a copy has to carry on from where the original stopped. All nine parameters share one
// type: if a call swapped phone and email, it would still compile and send the phone number under
// MerchantEmail.
CRequestFields MerchantTexts(CRequestFields fields, const std::wstring& name, const std::wstring& desc,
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
    // Starts from the bare header and common fields instead of MerchantRequest, because a merchant
    // being added has no MerchantID to send yet. The ID can be read later from the first column in
    // ParseMerchantList.
    return MerchantTexts(CRequestFields(package, 10, status).Common(userAccountID, userSessionID, clientType),
                         merchantName, merchantDesc, merchantType, merchantPhone, merchantEmail,
                         merchantAddress, merchantCreditCode, merchantPrivateKey, merchantPublicKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyMerchant(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring merchantName, std::wstring merchantDesc, std::wstring merchantType,
    std::wstring merchantPhone, std::wstring merchantEmail, std::wstring merchantAddress,
    std::wstring merchantCreditCode, std::wstring merchantPrivateKey, std::wstring merchantPublicKey,
    int status, CZYKPackageCtrl* package) {
    // Works like the add request with MerchantID placed before the texts. The call has no way to
    // mark a text as unchanged, so the caller supplies all nine values and not just the edited
    // ones. The two keys need special care here, since ParseMerchantList does not deliver them.
    return MerchantTexts(
               MerchantRequest(package, 11, status, userAccountID, userSessionID, clientType, merchantID),
               merchantName, merchantDesc, merchantType, merchantPhone, merchantEmail, merchantAddress,
               merchantCreditCode, merchantPrivateKey, merchantPublicKey)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteMerchant(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    int status, CZYKPackageCtrl* package) {
    // The merchant is identified by its ID alone, so the request is complete as MerchantRequest
    // leaves it and only needs Done(). BuildGetMerchant has the same shape, and there the command
    // number is the sole difference: 12 deletes, 14 fetches.
    return MerchantRequest(package, 12, status, userAccountID, userSessionID, clientType, merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildGetMerchantList(int userAccountID, std::wstring userSessionID,
                                                     std::wstring clientType, int status,
                                                     CZYKPackageCtrl* package) {
    // Sends no MerchantID, as the request is about the account's merchants and not about one of
    // them. This is why it does not go through MerchantRequest.
    return CRequestFields(package, 13, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID, int status,
                                                 CZYKPackageCtrl* package) {
    return MerchantRequest(package, 14, status, userAccountID, userSessionID, clientType, merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildSetPayChannel(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    int payChannelMethod, std::wstring mchAppID, std::wstring merchantSignKey, std::wstring payChannelParam1,
    std::wstring payChannelParam2, std::wstring payChannelParam3, std::wstring payChannelConfig,
    int payChannelCurrency, double payChannelAmountLimit, double payChannelTradeLimit, int payChannelStatus,
    int status, CZYKPackageCtrl* package) {
    // A channel is addressed by the merchant and the PayChannelMethod together, the same pair that
    // BuildGetPayChannel sends. The request carries the complete settings in one go, so the caller
    // fills in every parameter even to change a single one. PayChannelStatus is written as a flag,
    // whereas method and currency are written as numbers.
    return MerchantRequest(package, 20, status, userAccountID, userSessionID, clientType, merchantID)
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
    // Spelled out instead of using MerchantRequest because PayChannelMethod is written ahead of
    // MerchantID here, while the helper would put the merchant first. Switching to the helper
    // would change the order of the fields in the package.
    return CRequestFields(package, 21, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"PayChannelMethod", payChannelMethod)
        .Text(L"MerchantID", merchantID)
        .Done();
}

// ---- products, promotions, profit-sharing rules ----

namespace {
// Shared tail of the add and modify requests for products: a field added here appears in both. The
// price is a float that passes through RoundToCents and is then cast back to float, the type this
// field is written with; the pay channel limits go through the same rounding but stay double.
CRequestFields ProductFields(CRequestFields fields, const std::wstring& name, const std::wstring& desc,
                             float price, const std::wstring& param, int productStatus) {
    return fields.Text(L"ProductName", name)
        .Text(L"ProductDesc", desc)
        .Float(L"ProductPrice", static_cast<float>(RoundToCents(price)))
        .Text(L"ProductParam", param)
        .Flag(L"ProductStatus", productStatus);
}

// Shared tail of the add and modify requests for promotions. Begin and end have the same type and
// stand next to each other, so a swapped call compiles; nothing here checks that the begin lies
// before the end. The discount is written as given, without the rounding that ProductFields
// applies to a price, so a value such as 0.885 keeps its third decimal on the way into Float.
CRequestFields PromotionFields(CRequestFields fields, const std::wstring& name, int priority,
                               const SYSTEMTIME& begin, const SYSTEMTIME& end, const std::wstring& condition,
                               float discount, int promotionStatus) {
    // The field names are plain strings that the compiler cannot check. PromotionEndinTime is the
    // spelling that goes into the package, so correcting it here alone would rename the field for
    // the receiver.
    return fields.Text(L"PromotionName", name)
        .Int(L"PromotionPriority", priority)
        .Time(L"PromotionBeginTime", begin)
        .Time(L"PromotionEndinTime", end)
        .Text(L"PromotionCondition", condition)
        .Float(L"PromotionDiscount", discount)
        .Flag(L"PromotionStatus", promotionStatus);
}

// Shared tail of the add and modify requests for profit-sharing rules. The pay method travels as a
// number in this direction, while the list that ParseTradeSettleList reads holds a letter code.
// PayMethodFromCode maps the code to the number, so a rule listed with "WXP" arrives in the record
// as 2.
CRequestFields TradeSettleFields(CRequestFields fields, const std::wstring& name, const std::wstring& desc,
                                 const std::wstring& condition, int payMethod, const std::wstring& recvConfig,
                                 int settleStatus) {
    return fields.Text(L"TradeSettleName", name)
        .Text(L"TradeSettleDesc", desc)
        .Text(L"TradeSettleCondition", condition)
        .Int(L"TradeSettlePayMethod", payMethod)
        .Text(L"TradeSettleRecvConfig", recvConfig)
        .Flag(L"TradeSettleStatus", settleStatus);
}
} // namespace

int CNetProtocol_TessmorServer::BuildAddProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productName, std::wstring productDesc,
                                                float productPrice, std::wstring productParam,
                                                int productStatus, int status, CZYKPackageCtrl* package) {
    // MerchantRequest is evaluated first, as an argument, and ProductFields continues the builder
    // it returns. The package therefore gets header, common fields, MerchantID and then the
    // product fields, with Done() last.
    return ProductFields(
               MerchantRequest(package, 30, status, userAccountID, userSessionID, clientType, merchantID),
               productName, productDesc, productPrice, productParam, productStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyProduct(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::wstring productID, std::wstring productName,
                                                   std::wstring productDesc, float productPrice,
                                                   std::wstring productParam, int productStatus, int status,
                                                   CZYKPackageCtrl* package) {
    // ProductID is added inside the first argument so that it lands between MerchantID and the
    // product fields. Appending it after ProductFields would move it to the end of the request.
    return ProductFields(
               MerchantRequest(package, 31, status, userAccountID, userSessionID, clientType, merchantID)
                   .Text(L"ProductID", productID),
               productName, productDesc, productPrice, productParam, productStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteProduct(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::wstring productID, int status,
                                                   CZYKPackageCtrl* package) {
    // The product is named by merchant and product ID together, so the caller has to keep the
    // merchant a product was listed under; the records of ParseProductList have no column for it.
    return MerchantRequest(package, 32, status, userAccountID, userSessionID, clientType, merchantID)
        .Text(L"ProductID", productID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetProductList(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    int status, CZYKPackageCtrl* package) {
    // Asks for all products of one merchant without paging fields, unlike the action lists further
    // down, which send PageIndex and PageSize. The list text of the reply belongs to
    // ParseProductList.
    return MerchantRequest(package, 33, status, userAccountID, userSessionID, clientType, merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildAddPromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionName, int promotionPriority,
                                                  SYSTEMTIME promotionBeginTime,
                                                  SYSTEMTIME promotionEndinTime,
                                                  std::wstring promotionCondition, float promotionDiscount,
                                                  int promotionStatus, int status, CZYKPackageCtrl* package) {
    // The two times are taken by value as SYSTEMTIME and handed on by reference, with no time zone
    // conversion in between. The caller decides whether they are local or UTC and has to do so the
    // same way for BuildModifyPromotion.
    return PromotionFields(
               MerchantRequest(package, 107, status, userAccountID, userSessionID, clientType, merchantID),
               promotionName, promotionPriority, promotionBeginTime, promotionEndinTime, promotionCondition,
               promotionDiscount, promotionStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyPromotion(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring promotionID, std::wstring promotionName, int promotionPriority,
    SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime, std::wstring promotionCondition,
    float promotionDiscount, int promotionStatus, int status, CZYKPackageCtrl* package) {
    // Follows the pattern of BuildModifyProduct: the object's own ID comes right after MerchantID
    // and before the shared fields. The complete promotion is sent, both times included, even if
    // only the priority changes.
    return PromotionFields(
               MerchantRequest(package, 108, status, userAccountID, userSessionID, clientType, merchantID)
                   .Text(L"PromotionID", promotionID),
               promotionName, promotionPriority, promotionBeginTime, promotionEndinTime, promotionCondition,
               promotionDiscount, promotionStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeletePromotion(int userAccountID, std::wstring userSessionID,
                                                     std::wstring clientType, std::wstring merchantID,
                                                     std::wstring promotionID, int status,
                                                     CZYKPackageCtrl* package) {
    // Promotion IDs are texts, like product and TradeSettle IDs, while the mail, http and smsg
    // actions are identified by an int.
    return MerchantRequest(package, 109, status, userAccountID, userSessionID, clientType, merchantID)
        .Text(L"PromotionID", promotionID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetPromotionList(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, std::wstring merchantID,
                                                      int status, CZYKPackageCtrl* package) {
    // The reply's list text is meant for ParsePromotionList. Its first column is the PromotionID
    // that the modify and delete requests need, so a list normally has to be fetched before either
    // of them.
    return MerchantRequest(package, 110, status, userAccountID, userSessionID, clientType, merchantID).Done();
}

int CNetProtocol_TessmorServer::BuildAddTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleName, std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
    int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig, int tradeSettleStatus, int status,
    CZYKPackageCtrl* package) {
    // tradeSettlePayMethod should be one of the numbers PayMethodFromCode yields, 1 to 3, if the
    // rule is to be compared with what the list returns later. No range check happens here; any
    // int is written as it is.
    return TradeSettleFields(
               MerchantRequest(package, 125, status, userAccountID, userSessionID, clientType, merchantID),
               tradeSettleName, tradeSettleDesc, tradeSettleCondition, tradeSettlePayMethod,
               tradeSettleRecvConfig, tradeSettleStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleID, std::wstring tradeSettleName, std::wstring tradeSettleDesc,
    std::wstring tradeSettleCondition, int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
    int tradeSettleStatus, int status, CZYKPackageCtrl* package) {
    // The rule's ID sits between MerchantID and the shared fields. A record from
    // ParseTradeSettleList has members for all the values needed here except the merchant, which
    // the caller must remember.
    return TradeSettleFields(
               MerchantRequest(package, 126, status, userAccountID, userSessionID, clientType, merchantID)
                   .Text(L"TradeSettleID", tradeSettleID),
               tradeSettleName, tradeSettleDesc, tradeSettleCondition, tradeSettlePayMethod,
               tradeSettleRecvConfig, tradeSettleStatus)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteTradeSettle(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, std::wstring merchantID,
                                                       std::wstring tradeSettleID, int status,
                                                       CZYKPackageCtrl* package) {
    // TradeSettleID is the only addition to the merchant request; the rule's name and settings are
    // not repeated, so they cannot serve as a cross-check that the right rule is meant.
    return MerchantRequest(package, 127, status, userAccountID, userSessionID, clientType, merchantID)
        .Text(L"TradeSettleID", tradeSettleID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetTradeSettleList(int userAccountID, std::wstring userSessionID,
                                                        std::wstring clientType, std::wstring merchantID,
                                                        int status, CZYKPackageCtrl* package) {
    // Command 128 closes the group 125 to 128, which runs add, modify, delete, list. Products (30
    // to 33) and promotions (107 to 110) keep the same order within their groups.
    return MerchantRequest(package, 128, status, userAccountID, userSessionID, clientType, merchantID).Done();
}

// ---- notification actions ----

namespace {
// Appends the fifteen mail fields shared by the add and modify requests. MerchantID is left out on
// purpose, because the two requests place it differently: add writes it after these fields, modify
// before them. Most parameters are texts in a row, such as sender name, sender address, receiver
// name and receiver address, so only their order in the call keeps the values under the right
// names.
CRequestFields MailFields(CRequestFields f, const std::wstring& name, int step, int priority,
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

// Counterpart of MailFields for http actions, again without MerchantID for the same reason. Sign
// mode and format are neighbouring ints, as are the maximum number of tries and the interval
// between them, so a swap compiles unnoticed: 5 tries with interval 30 would turn into 30 tries
// with interval 5. The unit of the interval is not converted here.
CRequestFields HttpFields(CRequestFields f, const std::wstring& name, int step, int priority,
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

// Counterpart of MailFields for smsg actions. It shares the leading name, step, priority and
// status with the other two kinds but has no server, port or login fields. MerchantID is again
// left to the caller.
CRequestFields SmsgFields(CRequestFields f, const std::wstring& name, int step, int priority,
                          int actionStatus, const std::wstring& phoneNumber, const std::wstring& templateCode,
                          const std::wstring& previewText, const std::wstring& signName,
                          const std::wstring& condition, const std::wstring& customParam) {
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

// Common body of the three action deletions. The name of the ID field is a parameter since each
// kind has its own, for example MailActionInfoID. The command and idName have to belong together:
// command 42 with L"HttpActionInfoID" would compile but carry the ID under another kind's name.
// The ID is written before MerchantID, unlike in the product deletion.
int ActionDelete(CZYKPackageCtrl* package, int command, int status, int userAccountID,
                 const std::wstring& userSessionID, const std::wstring& clientType, const wchar_t* idName,
                 int id, const std::wstring& merchantID) {
    return CRequestFields(package, command, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(idName, id)
        .Text(L"MerchantID", merchantID)
        .Done();
}

// Common body of the three paged action lists; only the command differs between them. Page index
// and size are written as received, so the caller must know whether pages count from 0 or 1 and
// must not swap the two ints.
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
    // MerchantID follows the mail fields here, and no MailActionInfoID is sent because the action
    // does not have one yet. The number turns up later as the first column of ParseMailActionList.
    return MailFields(CRequestFields(package, 40, status).Common(userAccountID, userSessionID, clientType),
                      mailActionName, mailActionStep, mailActionPriority, mailActionStatus,
                      mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName,
                      mailServerUserPass, mailSenderName, mailSenderAddress, mailRecverName,
                      mailRecverAddress, mailTitle, mailContent)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int mailActionInfoID,
    std::wstring merchantID, std::wstring mailActionName, int mailActionStep, int mailActionPriority,
    int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
    std::wstring mailServerUserName, std::wstring mailServerUserPass, std::wstring mailSenderName,
    std::wstring mailSenderAddress, std::wstring mailRecverName, std::wstring mailRecverAddress,
    std::wstring mailTitle, std::wstring mailContent, int status, CZYKPackageCtrl* package) {
    // Both IDs are written before the mail fields, with the action's ID first. The order differs
    // from the add request, so the two cannot be merged simply by making the ID optional.
    return MailFields(CRequestFields(package, 41, status)
                          .Common(userAccountID, userSessionID, clientType)
                          .Int(L"MailActionInfoID", mailActionInfoID)
                          .Text(L"MerchantID", merchantID),
                      mailActionName, mailActionStep, mailActionPriority, mailActionStatus,
                      mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName,
                      mailServerUserPass, mailSenderName, mailSenderAddress, mailRecverName,
                      mailRecverAddress, mailTitle, mailContent)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteMailAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int mailActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    // The command and the field name are the only things that mark this as a mail deletion; both
    // must be changed together when this call is copied for another kind of action.
    return ActionDelete(package, 42, status, userAccountID, userSessionID, clientType, L"MailActionInfoID",
                        mailActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetMailActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    // Fetches one page of the merchant's mail actions, to be read with ParseMailActionList. The
    // commands of the group run 40 add, 41 modify, 42 delete, 43 list, and the http and smsg
    // groups repeat this from 50 and 60.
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
    // Same layout as the mail add request: the shared fields first, MerchantID last. The try count
    // and interval are only settings in the request; this method itself does not send or repeat
    // anything.
    return HttpFields(CRequestFields(package, 50, status).Common(userAccountID, userSessionID, clientType),
                      httpActionName, httpActionStep, httpActionPriority, httpActionStatus,
                      httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName,
                      httpServerUserPass, httpAction, httpSignMode, httpFormat, httpBodyInfo, httpTryMaxCount,
                      httpTryInterval)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifyHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int httpActionInfoID,
    std::wstring merchantID, std::wstring httpActionName, int httpActionStep, int httpActionPriority,
    int httpActionStatus, std::wstring httpServerProtocol, std::wstring httpServerIP, int httpServerPort,
    std::wstring httpServerUserName, std::wstring httpServerUserPass, std::wstring httpAction,
    int httpSignMode, int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
    int status, CZYKPackageCtrl* package) {
    // Same layout as the mail modify request: HttpActionInfoID, then MerchantID, then the shared
    // fields. The values are replaced as a set, so login, body and retry settings have to be
    // passed even if only the status changes.
    return HttpFields(CRequestFields(package, 51, status)
                          .Common(userAccountID, userSessionID, clientType)
                          .Int(L"HttpActionInfoID", httpActionInfoID)
                          .Text(L"MerchantID", merchantID),
                      httpActionName, httpActionStep, httpActionPriority, httpActionStatus,
                      httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName,
                      httpServerUserPass, httpAction, httpSignMode, httpFormat, httpBodyInfo, httpTryMaxCount,
                      httpTryInterval)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteHttpAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int httpActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    // httpActionInfoID comes from the first column of ParseHttpActionList. An ID from the mail or
    // smsg list is also an int and would be accepted here without complaint, so callers must keep
    // the kinds apart.
    return ActionDelete(package, 52, status, userAccountID, userSessionID, clientType, L"HttpActionInfoID",
                        httpActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetHttpActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    // Parameter order in ActionList is package, command, status, account, while the public
    // builders take package last and status just before it. Keep this in mind when adding a call,
    // as several neighbours are ints.
    return ActionList(package, 53, status, userAccountID, userSessionID, clientType, pageIndex, pageSize,
                      merchantID);
}

int CNetProtocol_TessmorServer::BuildAddSmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring smsgActionName,
    int smsgActionStep, int smsgActionPriority, int smsgActionStatus, std::wstring smsgPhoneNumber,
    std::wstring smsgTemplateCode, std::wstring smsgPreviewText, std::wstring smsgSignName,
    std::wstring smsgCondition, std::wstring smsgCustomParam, std::wstring merchantID, int status,
    CZYKPackageCtrl* package) {
    // The template code, preview text and custom parameter are sent side by side as separate
    // texts. No template is filled in here, and nothing checks that the preview agrees with the
    // other two.
    return SmsgFields(CRequestFields(package, 60, status).Common(userAccountID, userSessionID, clientType),
                      smsgActionName, smsgActionStep, smsgActionPriority, smsgActionStatus, smsgPhoneNumber,
                      smsgTemplateCode, smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam)
        .Text(L"MerchantID", merchantID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildModifySmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int smsgActionInfoID,
    std::wstring merchantID, std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
    int smsgActionStatus, std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
    std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
    std::wstring smsgCustomParam, int status, CZYKPackageCtrl* package) {
    // SmsgActionInfoID and MerchantID come before the shared fields, as in the other two modify
    // requests for actions. The fields after them match columns 2 to 11 of ParseSmsgActionList, so
    // a listed record can be edited and sent back value by value.
    return SmsgFields(CRequestFields(package, 61, status)
                          .Common(userAccountID, userSessionID, clientType)
                          .Int(L"SmsgActionInfoID", smsgActionInfoID)
                          .Text(L"MerchantID", merchantID),
                      smsgActionName, smsgActionStep, smsgActionPriority, smsgActionStatus, smsgPhoneNumber,
                      smsgTemplateCode, smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam)
        .Done();
}

int CNetProtocol_TessmorServer::BuildDeleteSmsgAction(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int smsgActionInfoID,
                                                      std::wstring merchantID, int status,
                                                      CZYKPackageCtrl* package) {
    // Sends only the action's ID and its merchant; the phone number and template are not needed to
    // delete it.
    return ActionDelete(package, 62, status, userAccountID, userSessionID, clientType, L"SmsgActionInfoID",
                        smsgActionInfoID, merchantID);
}

int CNetProtocol_TessmorServer::BuildGetSmsgActionList(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int pageIndex, int pageSize,
                                                       std::wstring merchantID, int status,
                                                       CZYKPackageCtrl* package) {
    // The page received for this request is read with ParseSmsgActionList, whose columns differ
    // from those of the mail and http lists, so the reply has to be matched to its command before
    // parsing.
    return ActionList(package, 63, status, userAccountID, userSessionID, clientType, pageIndex, pageSize,
                      merchantID);
}

// ---- service configuration, packages and task orders ----

int CNetProtocol_TessmorServer::BuildGetServiceConfigList(int status, CZYKPackageCtrl* package) {
    // The only request here without the common fields: it takes no account, session or client
    // type, so it can be built before a session identity exists. The reply's list goes to
    // ParseServiceConfigList.
    return CRequestFields(package, 3, status).Done();
}

int CNetProtocol_TessmorServer::BuildGetServicePackageList(int userAccountID, std::wstring userSessionID,
                                                           std::wstring clientType, int status,
                                                           CZYKPackageCtrl* package) {
    // Needs the common fields but no merchant. Each record that ParseServicePackageList makes from
    // the reply has a ServicePackageKey, the value that the two order submissions below ask for.
    return CRequestFields(package, 105, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetUpdateServerInfo(int userAccountID, std::wstring userSessionID,
                                                         std::wstring clientType, std::wstring updateDataName,
                                                         std::wstring updateDataType, int status,
                                                         CZYKPackageCtrl* package) {
    // Both the name and the type of the update data are free text and are passed on unchecked.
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
    // The three image values are written as text like all the others; no file is opened and
    // nothing is encoded here, so the caller has to pass them in the form the server expects.
    // ServicePackageKey ties the order to a package from the package list. With more than a dozen
    // texts in a row, the argument order of the call decides which value lands under which name.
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
    // DeployServerDataBase is written as a number, so it can carry more than two choices, while
    // the optimiz and security options are written as flags. ServicePackageKey has the same role
    // as in BuildSubmitQualyOrder.
    return CRequestFields(package, 114, status)
        .Common(userAccountID, userSessionID, clientType)
        .Text(L"DeployServerDomain", deployServerDomain)
        .Int(L"DeployServerDataBase", deployServerDataBase)
        .Flag(L"DeployServerOptimiz", deployServerOptimiz)
        .Flag(L"DeployServerSecurity", deployServerSecurity)
        .Text(L"ServicePackageKey", servicePackageKey)
        .Done();
}

// Applies one new status to any number of task orders by packing their numbers into a single
// '#'-separated field. With {"A1", "", "B2"} the loop builds "A1#B2#", which holds two numbers.
// The order numbers must not contain '#' themselves, or one number would look like two. An empty
// vector does not stop the request: it is still built, with no numbers in TaskOrderNoList.
int CNetProtocol_TessmorServer::BuildUpdateTaskStatus(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType,
                                                      const std::vector<std::wstring>& taskOrderNoList,
                                                      int updateTaskStatus, int status,
                                                      CZYKPackageCtrl* package) {
    std::wstring list;
    for (const std::wstring& number : taskOrderNoList) {
        // Skipping empty entries keeps "##", which would read as a number missing in the middle,
        // out of the list.
        if (!number.empty())
            list += number + L"#";
    }
    // The loop puts a '#' after each number, the last one included, so the text is trimmed of '#'
    // before it is sent. If no number was kept, the list is already empty here.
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
    // Sends no filter and no page, so the request cannot be narrowed to one kind of task.
    // ParseTaskOrderList reads the resulting list, and the TaskOrderNo values in it are what
    // BuildUpdateTaskStatus takes.
    return CRequestFields(package, 116, status).Common(userAccountID, userSessionID, clientType).Done();
}

int CNetProtocol_TessmorServer::BuildGetQualyTaskInfo(int userAccountID, std::wstring userSessionID,
                                                      std::wstring clientType, int qualyTaskInfoID,
                                                      int status, CZYKPackageCtrl* package) {
    // Takes the numeric ID of the task's detail record, not the text number of its order.
    // BuildGetDeployTaskInfo differs only in command and field name, so the caller must know which
    // kind of task the ID belongs to.
    return CRequestFields(package, 117, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"QualyTaskInfoID", qualyTaskInfoID)
        .Done();
}

int CNetProtocol_TessmorServer::BuildGetDeployTaskInfo(int userAccountID, std::wstring userSessionID,
                                                       std::wstring clientType, int deployTaskInfoID,
                                                       int status, CZYKPackageCtrl* package) {
    // The commands of this group leave gaps: 117 is the qualy task and 119 the deploy task, just
    // as 112 and 114 submit the two orders. Do not derive one number from the other by adding 1.
    return CRequestFields(package, 119, status)
        .Common(userAccountID, userSessionID, clientType)
        .Int(L"DeployTaskInfoID", deployTaskInfoID)
        .Done();
}

// ---- list parsers ----

namespace {
// Fixes the record and field separators for all parsers, so that they cannot drift apart. Record
// is deduced from the vector; Fields takes one reader per column. No column names are passed, so
// the position of a reader is its only link to a column, and leaving one out shifts all that
// follow. The vector holds raw pointers: clearing or destroying it does not free the records,
// which their owner must delete.
template <class Record, class... Fields>
int ParseList(const std::wstring& listText, std::vector<Record*>& records, Fields... fields) {
    return ParseListRecords(listText, CNetProtocol_TessmorServer::kRecordSeparator,
                            CNetProtocol_TessmorServer::kFieldSeparator, records, fields...);
}
} // namespace

int CNetProtocol_TessmorServer::ParseMerchantList(std::wstring listText,
                                                  std::vector<TessmorServer_MerchantInfo*>& records) {
    using R = TessmorServer_MerchantInfo;
    // The first eight columns run in the order of the merchant requests, from ID to credit code.
    // The private and public keys that those requests carry have no column here; a number comes
    // ninth instead. A record from this list is therefore not enough to fill a modify request.
    return ParseList(listText, records, ListText(&R::MerchantID), ListText(&R::MerchantName),
                     ListText(&R::MerchantDesc), ListText(&R::MerchantType), ListText(&R::MerchantPhone),
                     ListText(&R::MerchantEmail), ListText(&R::MerchantAddress),
                     ListText(&R::MerchantCreditCode), ListValue(&R::MerchantTrailingNumber, TextToUInt));
}

int CNetProtocol_TessmorServer::ParseProductList(std::wstring listText,
                                                 std::vector<TessmorServer_ProductInfo*>& records) {
    using R = TessmorServer_ProductInfo;
    // A text column stands before the ID here, so ProductID is the second column and not the first
    // as in the other lists that begin with an ID. Dropping ProductLeadText because nobody reads
    // it would put its text into ProductID and move the name into the description. The price is
    // read as float, the type the product requests take.
    return ParseList(listText, records, ListText(&R::ProductLeadText), ListText(&R::ProductID),
                     ListText(&R::ProductName), ListText(&R::ProductDesc),
                     ListValue(&R::ProductPrice, TextToFloat), ListText(&R::ProductParam),
                     ListValue(&R::ProductStatus, TextToBool));
}

int CNetProtocol_TessmorServer::ParsePromotionList(std::wstring listText,
                                                   std::vector<TessmorServer_PromotionInfo*>& records) {
    using R = TessmorServer_PromotionInfo;
    // Nine columns: the ID, the seven values of PromotionFields in the same order, and a closing
    // text. Both times go through TimeField, so they end up as SYSTEMTIME as the requests need
    // them. Begin and end are read by the same function, and exchanging the two lines would go
    // unnoticed by the compiler.
    return ParseList(listText, records, ListText(&R::PromotionID), ListText(&R::PromotionName),
                     ListValue(&R::PromotionPriority, TextToUInt),
                     ListValue(&R::PromotionBeginTime, TimeField),
                     ListValue(&R::PromotionEndinTime, TimeField), ListText(&R::PromotionCondition),
                     ListValue(&R::PromotionDiscount, TextToFloat),
                     ListValue(&R::PromotionStatus, TextToBool), ListText(&R::PromotionTrailText));
}

int CNetProtocol_TessmorServer::ParseTradeSettleList(std::wstring listText,
                                                     std::vector<TessmorServer_TradeSettleInfo*>& records) {
    using R = TessmorServer_TradeSettleInfo;
    // The fifth column is a letter code, hence PayMethodFromCode where a number reader might be
    // expected: "PPP" becomes 3, an unknown code 0. After that the record holds the numeric form
    // that the add and modify requests send.
    return ParseList(listText, records, ListText(&R::TradeSettleID), ListText(&R::TradeSettleName),
                     ListText(&R::TradeSettleDesc), ListText(&R::TradeSettleCondition),
                     ListValue(&R::TradeSettlePayMethod, PayMethodFromCode),
                     ListText(&R::TradeSettleRecvConfig), ListValue(&R::TradeSettleStatus, TextToBool),
                     ListText(&R::TradeSettleTrailText));
}

int CNetProtocol_TessmorServer::ParseMailActionList(std::wstring listText,
                                                    std::vector<TessmorServer_MailActionInfo*>& records) {
    using R = TessmorServer_MailActionInfo;
    // Seventeen columns: the action's ID, the fifteen values of MailFields in the same order, and
    // a closing text. If a field is added to MailFields, this list changes only when the server
    // sends the new column too. MerchantID is not among the columns, so the caller keeps the one
    // it asked with.
    return ParseList(
        listText, records, ListValue(&R::MailActionInfoID, IntField), ListText(&R::MailActionName),
        ListValue(&R::MailActionStep, IntField), ListValue(&R::MailActionPriority, IntField),
        ListValue(&R::MailActionStatus, TextToBool), ListText(&R::MailServerProtocol),
        ListText(&R::MailServerIP), ListValue(&R::MailServerPort, IntField), ListText(&R::MailServerUserName),
        ListText(&R::MailServerUserPass), ListText(&R::MailSenderName), ListText(&R::MailSenderAddress),
        ListText(&R::MailRecverName), ListText(&R::MailRecverAddress), ListText(&R::MailTitle),
        ListText(&R::MailContent), ListText(&R::MailTrailText));
}

int CNetProtocol_TessmorServer::ParseHttpActionList(std::wstring listText,
                                                    std::vector<TessmorServer_HttpActionInfo*>& records) {
    using R = TessmorServer_HttpActionInfo;
    // Also seventeen columns, with the fifteen values of HttpFields between ID and closing text.
    // It cannot stand in for the mail parser despite the equal count: columns 11 to 16 hold
    // action, sign mode, format, body, try count and interval here, but sender, receiver, title
    // and content there.
    return ParseList(listText, records, ListValue(&R::HttpActionInfoID, IntField),
                     ListText(&R::HttpActionName), ListValue(&R::HttpActionStep, IntField),
                     ListValue(&R::HttpActionPriority, IntField), ListValue(&R::HttpActionStatus, TextToBool),
                     ListText(&R::HttpServerProtocol), ListText(&R::HttpServerIP),
                     ListValue(&R::HttpServerPort, IntField), ListText(&R::HttpServerUserName),
                     ListText(&R::HttpServerUserPass), ListText(&R::HttpAction),
                     ListValue(&R::HttpSignMode, IntField), ListValue(&R::HttpFormat, IntField),
                     ListText(&R::HttpBodyInfo), ListValue(&R::HttpTryMaxCount, IntField),
                     ListValue(&R::HttpTryInterval, IntField), ListText(&R::HttpTrailText));
}

int CNetProtocol_TessmorServer::ParseSmsgActionList(std::wstring listText,
                                                    std::vector<TessmorServer_SmsgActionInfo*>& records) {
    using R = TessmorServer_SmsgActionInfo;
    // Twelve columns: the ID, the ten values of SmsgFields in their order, and a closing text.
    // Only the first five columns, from ID to status, line up with those of the mail and http
    // lists.
    return ParseList(listText, records, ListValue(&R::SmsgActionInfoID, IntField),
                     ListText(&R::SmsgActionName), ListValue(&R::SmsgActionStep, IntField),
                     ListValue(&R::SmsgActionPriority, IntField), ListValue(&R::SmsgActionStatus, TextToBool),
                     ListText(&R::SmsgPhoneNumber), ListText(&R::SmsgTemplateCode),
                     ListText(&R::SmsgPreviewText), ListText(&R::SmsgSignName), ListText(&R::SmsgCondition),
                     ListText(&R::SmsgCustomParam), ListText(&R::SmsgTrailText));
}

int CNetProtocol_TessmorServer::ParseServiceConfigList(
    std::wstring listText, std::vector<TessmorServer_ServiceConfigInfo*>& records) {
    using R = TessmorServer_ServiceConfigInfo;
    // The configuration value stays text whatever it stands for, so the code that uses an entry
    // converts it after picking it by name or ID. The status column is a flag of its own; entries
    // are not filtered by it here.
    return ParseList(listText, records, ListValue(&R::ServiceConfigID, TextToUInt),
                     ListText(&R::ServiceConfigName), ListText(&R::ServiceConfigValue),
                     ListValue(&R::ServiceConfigStatus, TextToBool));
}

int CNetProtocol_TessmorServer::ParseServicePackageList(
    std::wstring listText, std::vector<TessmorServer_ServicePackageInfo*>& records) {
    using R = TessmorServer_ServicePackageInfo;
    // Twelve columns, and the digit in names such as PackageText5 or PackageFlag10 is the position
    // of the column, counted from 1. Moving or inserting a reader would make these names wrong as
    // well as the data. The price is read as double, unlike the float of a product. Column 7 is
    // the key for the order submissions, and the last two columns name a merchant and a product by
    // their text IDs.
    return ParseList(listText, records, ListValue(&R::ServicePackageID, TextToUInt),
                     ListText(&R::ServicePackageName), ListText(&R::ServicePackageDesc),
                     ListValue(&R::ServicePackagePrice, TextToDouble), ListText(&R::PackageText5),
                     ListText(&R::PackageText6), ListText(&R::ServicePackageKey), ListText(&R::PackageText8),
                     ListValue(&R::PackageNumber9, TextToUInt), ListValue(&R::PackageFlag10, TextToBool),
                     ListText(&R::ServicePackagePayMerchantID), ListText(&R::ServicePackagePayProductID));
}

int CNetProtocol_TessmorServer::ParseTaskOrderList(std::wstring listText,
                                                   std::vector<TessmorServer_TaskOrderInfo*>& records) {
    using R = TessmorServer_TaskOrderInfo;
    // The order number is text and the other identifiers here are not: TaskInfoID is numeric, like
    // the IDs that the two task detail requests take. The time column goes through TimeField, so
    // an order whose time could not be read still appears in the list. Status and type are kept as
    // plain numbers without a range check; GetTaskStatusText has texts for 0 to 5 only.
    return ParseList(listText, records, ListText(&R::TaskOrderNo), ListValue(&R::TaskOrderTime, TimeField),
                     ListValue(&R::TaskOrderStatus, TextToUInt), ListText(&R::TaskOrderPackageKey),
                     ListValue(&R::TaskOrderType, TextToUInt), ListValue(&R::TaskInfoID, TextToUInt));
}
