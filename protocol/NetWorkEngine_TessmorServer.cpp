#include "protocol/NetWorkEngine_TessmorServer.h"

namespace {

using P = CNetProtocol_TessmorServer;

// A missing echo reads as 0 or the empty text, so it fails unless that is what was sent.
int EchoCommon(const CZYKPackageCtrl& reply, int userAccountID, const std::wstring& userSessionID) {
    int account = 0;
    reply.GetInt(L"UserAccountID", account);
    std::wstring session;
    reply.GetString(L"UserSessionID", session);
    return account == userAccountID && session == userSessionID;
}

int EchoText(const CZYKPackageCtrl& reply, const wchar_t* name, const std::wstring& sent) {
    std::wstring echoed;
    reply.GetString(name, echoed);
    return echoed == sent;
}

int EchoInt(const CZYKPackageCtrl& reply, const wchar_t* name, int sent) {
    int echoed = 0;
    reply.GetInt(name, echoed);
    return echoed == sent;
}

// The new identifier of an add: present and not empty, else the add failed.
int NewTextID(const CZYKPackageCtrl& reply, const wchar_t* name, std::wstring& id) {
    std::wstring value;
    if (!reply.GetString(name, value) || value.empty())
        return 0;
    id = value;
    return 1;
}

int NewIntID(const CZYKPackageCtrl& reply, const wchar_t* name, int& id) {
    int value = 0;
    if (!reply.GetInt(name, value) || value == 0)
        return 0;
    id = value;
    return 1;
}

// Reads a list text into records when it is present and not empty.
template <class Record>
void ReadList(const CZYKPackageCtrl& reply, const wchar_t* name, std::vector<Record*>& records,
              int (*parse)(std::wstring, std::vector<Record*>&)) {
    std::wstring text;
    if (reply.GetString(name, text) && !text.empty())
        parse(text, records);
}

} // namespace

CNetWorkEngine_TessmorServer::CNetWorkEngine_TessmorServer() = default;

CNetWorkEngine_TessmorServer::~CNetWorkEngine_TessmorServer() = default;

int CNetWorkEngine_TessmorServer::Init(CVarMemoryPoolCtrl* pool) {
    return InitEngine(pool, kTimeoutMilliseconds);
}

int CNetWorkEngine_TessmorServer::SetSession(std::wstring clientIdentity, std::wstring clientType,
                                             std::wstring cryptKey, int cryptMode) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_ClientIdentity = std::move(clientIdentity);
    m_ClientType = std::move(clientType);
    m_CryptKey = std::move(cryptKey);
    m_CryptMode = cryptMode;
    return 1;
}

int CNetWorkEngine_TessmorServer::Run(bool unciphered, const Builder& build, const ReplyReader& read,
                                      int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (unciphered)
        return RunRequest(0, L"", m_ClientIdentity, build, read, code, false);
    return RunRequest(m_CryptMode, m_CryptKey, m_ClientIdentity, build, read, code, false);
}

// ---- console binding and merchants ----

int CNetWorkEngine_TessmorServer::BindClient(std::wstring clientIdentity, int userAccountID,
                                             std::wstring userSessionID, std::wstring clientType, int& code) {
    return Run(
        true,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildBindClient(clientIdentity, userAccountID, userSessionID, clientType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) { return EchoCommon(r, userAccountID, userSessionID); }, code);
}

int CNetWorkEngine_TessmorServer::UnbindClient(std::wstring clientIdentity, int userAccountID,
                                               std::wstring userSessionID, std::wstring clientType,
                                               int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildUnbindClient(clientIdentity, userAccountID, userSessionID, clientType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) { return EchoCommon(r, userAccountID, userSessionID); }, code);
}

int CNetWorkEngine_TessmorServer::AddMerchant(int userAccountID, std::wstring userSessionID,
                                              std::wstring clientType, std::wstring merchantName,
                                              std::wstring merchantDesc, std::wstring merchantType,
                                              std::wstring merchantPhone, std::wstring merchantEmail,
                                              std::wstring merchantAddress, std::wstring merchantCreditCode,
                                              std::wstring merchantPrivateKey, std::wstring merchantPublicKey,
                                              std::wstring& merchantID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddMerchant(userAccountID, userSessionID, clientType, merchantName, merchantDesc,
                                       merchantType, merchantPhone, merchantEmail, merchantAddress,
                                       merchantCreditCode, merchantPrivateKey, merchantPublicKey, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && NewTextID(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::wstring merchantName, std::wstring merchantDesc,
                                                 std::wstring merchantType, std::wstring merchantPhone,
                                                 std::wstring merchantEmail, std::wstring merchantAddress,
                                                 std::wstring merchantCreditCode,
                                                 std::wstring merchantPrivateKey,
                                                 std::wstring merchantPublicKey, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyMerchant(userAccountID, userSessionID, clientType, merchantID, merchantName,
                                          merchantDesc, merchantType, merchantPhone, merchantEmail,
                                          merchantAddress, merchantCreditCode, merchantPrivateKey,
                                          merchantPublicKey, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteMerchant(userAccountID, userSessionID, clientType, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) { return EchoCommon(r, userAccountID, userSessionID); }, code);
}

int CNetWorkEngine_TessmorServer::GetMerchantList(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType,
                                                  std::vector<TessmorServer_MerchantInfo*>& merchantList,
                                                  int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetMerchantList(userAccountID, userSessionID, clientType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            ReadList(r, L"MerchantInfoList", merchantList, &P::ParseMerchantList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetMerchant(int userAccountID, std::wstring userSessionID,
                                              std::wstring clientType, std::wstring merchantID,
                                              std::wstring& merchantName, std::wstring& merchantDesc,
                                              std::wstring& merchantType, std::wstring& merchantPhone,
                                              std::wstring& merchantEmail, std::wstring& merchantAddress,
                                              std::wstring& merchantCreditCode,
                                              std::wstring& merchantPrivateKey,
                                              std::wstring& merchantPublicKey, int& code) {
    // The merchant's fields must all be there: a gap is the request's fault (11), not the echo's.
    bool fieldMissing = false;
    int result = Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetMerchant(userAccountID, userSessionID, clientType, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            fieldMissing = true;
            std::wstring echoed;
            if (!r.GetString(L"MerchantID", echoed) || echoed.empty() || echoed != merchantID)
                return 0;
            const std::pair<const wchar_t*, std::wstring*> fields[] = {
                {L"MerchantName", &merchantName},
                {L"MerchantDesc", &merchantDesc},
                {L"MerchantType", &merchantType},
                {L"MerchantPhone", &merchantPhone},
                {L"MerchantEmail", &merchantEmail},
                {L"MerchantAddress", &merchantAddress},
                {L"MerchantCreditCode", &merchantCreditCode},
                {L"MerchantPrivateKey", &merchantPrivateKey},
                {L"MerchantPublicKey", &merchantPublicKey}};
            for (const auto& [name, output] : fields) {
                std::wstring value;
                if (!r.GetString(name, value) || value.empty())
                    return 0;
                *output = value;
            }
            fieldMissing = false;
            return 1;
        },
        code);
    if (!result && fieldMissing && code == 12)
        code = 11;
    return result;
}

int CNetWorkEngine_TessmorServer::SetPayChannel(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                int payChannelMethod, std::wstring mchAppID,
                                                std::wstring merchantSignKey, std::wstring payChannelParam1,
                                                std::wstring payChannelParam2, std::wstring payChannelParam3,
                                                std::wstring payChannelConfig, int payChannelCurrency,
                                                double payChannelAmountLimit, double payChannelTradeLimit,
                                                int payChannelStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildSetPayChannel(
                userAccountID, userSessionID, clientType, merchantID, payChannelMethod, mchAppID,
                merchantSignKey, payChannelParam1, payChannelParam2, payChannelParam3, payChannelConfig,
                payChannelCurrency, payChannelAmountLimit, payChannelTradeLimit, payChannelStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetPayChannel(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    int payChannelMethod, std::wstring& mchAppID, std::wstring& merchantSignKey,
    std::wstring& payChannelParam1, std::wstring& payChannelParam2, std::wstring& payChannelParam3,
    std::wstring& payChannelConfig, int& payChannelCurrency, double& payChannelAmountLimit,
    double& payChannelTradeLimit, int& payChannelStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetPayChannel(userAccountID, userSessionID, clientType, merchantID,
                                         payChannelMethod, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            int method = 0;
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID) ||
                !r.GetInt(L"PayChannelMethod", method) || method != payChannelMethod)
                return 0;
            // In order; the first gap ends the request, the outputs read before it keep their values.
            if (!r.GetString(L"MchAppID", mchAppID) || mchAppID.empty() ||
                !r.GetString(L"MerchantSignKey", merchantSignKey) ||
                !r.GetString(L"PayChannelParam1", payChannelParam1) || payChannelParam1.empty() ||
                !r.GetString(L"PayChannelParam2", payChannelParam2) || payChannelParam2.empty() ||
                !r.GetString(L"PayChannelParam3", payChannelParam3) || payChannelParam3.empty() ||
                !r.GetString(L"PayChannelConfig", payChannelConfig) ||
                !r.GetBool(L"PayChannelStatus", payChannelStatus) ||
                !r.GetInt(L"PayChannelCurrency", payChannelCurrency) ||
                !r.GetDouble(L"PayChannelAmountLimit", payChannelAmountLimit) ||
                !r.GetDouble(L"PayChannelTradeLimit", payChannelTradeLimit))
                return 0;
            return 1;
        },
        code);
}

// ---- products, promotions, profit-sharing rules ----

int CNetWorkEngine_TessmorServer::AddProduct(int userAccountID, std::wstring userSessionID,
                                             std::wstring clientType, std::wstring merchantID,
                                             std::wstring productName, std::wstring productDesc,
                                             float productPrice, std::wstring productParam, int productStatus,
                                             std::wstring& productID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddProduct(userAccountID, userSessionID, clientType, merchantID, productName,
                                      productDesc, productPrice, productParam, productStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewTextID(r, L"ProductID", productID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productID, std::wstring productName,
                                                std::wstring productDesc, float productPrice,
                                                std::wstring productParam, int productStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyProduct(userAccountID, userSessionID, clientType, merchantID, productID,
                                         productName, productDesc, productPrice, productParam, productStatus,
                                         s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoText(r, L"ProductID", productID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteProduct(userAccountID, userSessionID, clientType, merchantID, productID, s,
                                         &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetProductList(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::vector<TessmorServer_ProductInfo*>& productList,
                                                 int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetProductList(userAccountID, userSessionID, clientType, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"ProductInfoList", productList, &P::ParseProductList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::AddPromotion(int userAccountID, std::wstring userSessionID,
                                               std::wstring clientType, std::wstring merchantID,
                                               std::wstring promotionName, int promotionPriority,
                                               SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                               std::wstring promotionCondition, float promotionDiscount,
                                               int promotionStatus, std::wstring& promotionID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddPromotion(userAccountID, userSessionID, clientType, merchantID, promotionName,
                                        promotionPriority, promotionBeginTime, promotionEndinTime,
                                        promotionCondition, promotionDiscount, promotionStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewTextID(r, L"PromotionID", promotionID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyPromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionID, std::wstring promotionName,
                                                  int promotionPriority, SYSTEMTIME promotionBeginTime,
                                                  SYSTEMTIME promotionEndinTime,
                                                  std::wstring promotionCondition, float promotionDiscount,
                                                  int promotionStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyPromotion(userAccountID, userSessionID, clientType, merchantID, promotionID,
                                           promotionName, promotionPriority, promotionBeginTime,
                                           promotionEndinTime, promotionCondition, promotionDiscount,
                                           promotionStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoText(r, L"PromotionID", promotionID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeletePromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeletePromotion(userAccountID, userSessionID, clientType, merchantID, promotionID,
                                           s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetPromotionList(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::vector<TessmorServer_PromotionInfo*>& promotionList,
                                                   int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetPromotionList(userAccountID, userSessionID, clientType, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"PromotionInfoList", promotionList, &P::ParsePromotionList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::AddTradeSettle(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                                                 std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                                                 std::wstring tradeSettleRecvConfig, int tradeSettleStatus,
                                                 std::wstring& tradeSettleID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddTradeSettle(
                userAccountID, userSessionID, clientType, merchantID, tradeSettleName, tradeSettleDesc,
                tradeSettleCondition, tradeSettlePayMethod, tradeSettleRecvConfig, tradeSettleStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewTextID(r, L"TradeSettleID", tradeSettleID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleID, std::wstring tradeSettleName, std::wstring tradeSettleDesc,
    std::wstring tradeSettleCondition, int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
    int tradeSettleStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyTradeSettle(userAccountID, userSessionID, clientType, merchantID,
                                             tradeSettleID, tradeSettleName, tradeSettleDesc,
                                             tradeSettleCondition, tradeSettlePayMethod,
                                             tradeSettleRecvConfig, tradeSettleStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoText(r, L"TradeSettleID", tradeSettleID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteTradeSettle(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    std::wstring tradeSettleID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteTradeSettle(userAccountID, userSessionID, clientType, merchantID,
                                             tradeSettleID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetTradeSettleList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::vector<TessmorServer_TradeSettleInfo*>& tradeSettleList, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetTradeSettleList(userAccountID, userSessionID, clientType, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"TradeSettleInfoList", tradeSettleList, &P::ParseTradeSettleList);
            return 1;
        },
        code);
}

// ---- notification actions ----

int CNetWorkEngine_TessmorServer::AddMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring mailActionName,
    int mailActionStep, int mailActionPriority, int mailActionStatus, std::wstring mailServerProtocol,
    std::wstring mailServerIP, int mailServerPort, std::wstring mailServerUserName,
    std::wstring mailServerUserPass, std::wstring mailSenderName, std::wstring mailSenderAddress,
    std::wstring mailRecverName, std::wstring mailRecverAddress, std::wstring mailTitle,
    std::wstring mailContent, std::wstring merchantID, int& mailActionInfoID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddMailAction(
                userAccountID, userSessionID, clientType, mailActionName, mailActionStep, mailActionPriority,
                mailActionStatus, mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName,
                mailServerUserPass, mailSenderName, mailSenderAddress, mailRecverName, mailRecverAddress,
                mailTitle, mailContent, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewIntID(r, L"MailActionInfoID", mailActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int mailActionInfoID,
    std::wstring merchantID, std::wstring mailActionName, int mailActionStep, int mailActionPriority,
    int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
    std::wstring mailServerUserName, std::wstring mailServerUserPass, std::wstring mailSenderName,
    std::wstring mailSenderAddress, std::wstring mailRecverName, std::wstring mailRecverAddress,
    std::wstring mailTitle, std::wstring mailContent, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyMailAction(
                userAccountID, userSessionID, clientType, mailActionInfoID, merchantID, mailActionName,
                mailActionStep, mailActionPriority, mailActionStatus, mailServerProtocol, mailServerIP,
                mailServerPort, mailServerUserName, mailServerUserPass, mailSenderName, mailSenderAddress,
                mailRecverName, mailRecverAddress, mailTitle, mailContent, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoInt(r, L"MailActionInfoID", mailActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteMailAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int mailActionInfoID,
                                                   std::wstring merchantID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteMailAction(userAccountID, userSessionID, clientType, mailActionInfoID,
                                            merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetMailActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_MailActionInfo*>& mailActionList,
    int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetMailActionList(userAccountID, userSessionID, clientType, pageIndex, pageSize,
                                             merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"MailActionInfoList", mailActionList, &P::ParseMailActionList);
            r.GetInt(L"PageCount", pageCount);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::AddHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring httpActionName,
    int httpActionStep, int httpActionPriority, int httpActionStatus, std::wstring httpServerProtocol,
    std::wstring httpServerIP, int httpServerPort, std::wstring httpServerUserName,
    std::wstring httpServerUserPass, std::wstring httpAction, int httpSignMode, int httpFormat,
    std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval, std::wstring merchantID,
    int& httpActionInfoID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddHttpAction(userAccountID, userSessionID, clientType, httpActionName,
                                         httpActionStep, httpActionPriority, httpActionStatus,
                                         httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName,
                                         httpServerUserPass, httpAction, httpSignMode, httpFormat,
                                         httpBodyInfo, httpTryMaxCount, httpTryInterval, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewIntID(r, L"HttpActionInfoID", httpActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifyHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int httpActionInfoID,
    std::wstring merchantID, std::wstring httpActionName, int httpActionStep, int httpActionPriority,
    int httpActionStatus, std::wstring httpServerProtocol, std::wstring httpServerIP, int httpServerPort,
    std::wstring httpServerUserName, std::wstring httpServerUserPass, std::wstring httpAction,
    int httpSignMode, int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
    int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifyHttpAction(
                userAccountID, userSessionID, clientType, httpActionInfoID, merchantID, httpActionName,
                httpActionStep, httpActionPriority, httpActionStatus, httpServerProtocol, httpServerIP,
                httpServerPort, httpServerUserName, httpServerUserPass, httpAction, httpSignMode, httpFormat,
                httpBodyInfo, httpTryMaxCount, httpTryInterval, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoInt(r, L"HttpActionInfoID", httpActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteHttpAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int httpActionInfoID,
                                                   std::wstring merchantID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteHttpAction(userAccountID, userSessionID, clientType, httpActionInfoID,
                                            merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetHttpActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_HttpActionInfo*>& httpActionList,
    int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetHttpActionList(userAccountID, userSessionID, clientType, pageIndex, pageSize,
                                             merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"HttpActionInfoList", httpActionList, &P::ParseHttpActionList);
            r.GetInt(L"PageCount", pageCount);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::AddSmsgAction(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring smsgActionName,
                                                int smsgActionStep, int smsgActionPriority,
                                                int smsgActionStatus, std::wstring smsgPhoneNumber,
                                                std::wstring smsgTemplateCode, std::wstring smsgPreviewText,
                                                std::wstring smsgSignName, std::wstring smsgCondition,
                                                std::wstring smsgCustomParam, std::wstring merchantID,
                                                int& smsgActionInfoID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildAddSmsgAction(userAccountID, userSessionID, clientType, smsgActionName,
                                         smsgActionStep, smsgActionPriority, smsgActionStatus,
                                         smsgPhoneNumber, smsgTemplateCode, smsgPreviewText, smsgSignName,
                                         smsgCondition, smsgCustomParam, merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   NewIntID(r, L"SmsgActionInfoID", smsgActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::ModifySmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int smsgActionInfoID,
    std::wstring merchantID, std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
    int smsgActionStatus, std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
    std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
    std::wstring smsgCustomParam, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildModifySmsgAction(
                userAccountID, userSessionID, clientType, smsgActionInfoID, merchantID, smsgActionName,
                smsgActionStep, smsgActionPriority, smsgActionStatus, smsgPhoneNumber, smsgTemplateCode,
                smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID) &&
                   EchoInt(r, L"SmsgActionInfoID", smsgActionInfoID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::DeleteSmsgAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int smsgActionInfoID,
                                                   std::wstring merchantID, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildDeleteSmsgAction(userAccountID, userSessionID, clientType, smsgActionInfoID,
                                            merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            return EchoCommon(r, userAccountID, userSessionID) && EchoText(r, L"MerchantID", merchantID);
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetSmsgActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_SmsgActionInfo*>& smsgActionList,
    int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetSmsgActionList(userAccountID, userSessionID, clientType, pageIndex, pageSize,
                                             merchantID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID) || !EchoText(r, L"MerchantID", merchantID))
                return 0;
            ReadList(r, L"SmsgActionInfoList", smsgActionList, &P::ParseSmsgActionList);
            r.GetInt(L"PageCount", pageCount);
            return 1;
        },
        code);
}

// ---- service configuration, packages and task orders ----

int CNetWorkEngine_TessmorServer::GetServiceConfigList(
    std::vector<TessmorServer_ServiceConfigInfo*>& serviceConfigList, int& code) {
    return Run(
        true, [&](CZYKPackageCtrl& p, int s) { return P::BuildGetServiceConfigList(s, &p); },
        [&](const CZYKPackageCtrl& r) {
            ReadList(r, L"ServiceConfigList", serviceConfigList, &P::ParseServiceConfigList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetServicePackageList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType,
    std::vector<TessmorServer_ServicePackageInfo*>& servicePackageList, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetServicePackageList(userAccountID, userSessionID, clientType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            ReadList(r, L"ServicePackageList", servicePackageList, &P::ParseServicePackageList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetUpdateServerInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring updateDataName,
    std::wstring updateDataType, std::wstring& updateServerName, std::wstring& updateServerIP,
    int& updateServerPort, std::wstring& updateServerUserName, std::wstring& updateServerUserPass,
    std::wstring& updateServerProtocol, std::wstring& updateServerAction, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetUpdateServerInfo(userAccountID, userSessionID, clientType, updateDataName,
                                               updateDataType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            r.GetString(L"UpdateServerName", updateServerName);
            r.GetString(L"UpdateServerIP", updateServerIP);
            r.GetInt(L"UpdateServerPort", updateServerPort);
            r.GetString(L"UpdateServerUserName", updateServerUserName);
            r.GetString(L"UpdateServerUserPass", updateServerUserPass);
            r.GetString(L"UpdateServerProtocol", updateServerProtocol);
            r.GetString(L"UpdateServerAction", updateServerAction);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::SubmitQualyOrder(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring companyName,
    std::wstring companyOwner, std::wstring companyAddress, std::wstring companyLicense,
    std::wstring companyCreditCode, std::wstring companyBankName, std::wstring companyBankAccount,
    std::wstring companyLicenseImage, std::wstring companyOwner1Image, std::wstring companyOwner2Image,
    std::wstring contactName, std::wstring contactMail, std::wstring contactPhone,
    std::wstring contactAddress, std::wstring servicePackageKey, std::wstring& taskOrderNo, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildSubmitQualyOrder(userAccountID, userSessionID, clientType, companyName,
                                            companyOwner, companyAddress, companyLicense, companyCreditCode,
                                            companyBankName, companyBankAccount, companyLicenseImage,
                                            companyOwner1Image, companyOwner2Image, contactName, contactMail,
                                            contactPhone, contactAddress, servicePackageKey, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            r.GetString(L"TaskOrderNo", taskOrderNo);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::SubmitDeployOrder(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring deployServerDomain,
                                                    int deployServerDataBase, int deployServerOptimiz,
                                                    int deployServerSecurity, std::wstring servicePackageKey,
                                                    std::wstring& taskOrderNo, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildSubmitDeployOrder(userAccountID, userSessionID, clientType, deployServerDomain,
                                             deployServerDataBase, deployServerOptimiz, deployServerSecurity,
                                             servicePackageKey, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            r.GetString(L"TaskOrderNo", taskOrderNo);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::UpdateTaskStatus(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType,
                                                   std::vector<std::wstring> taskOrderNoList,
                                                   int updateTaskStatus, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildUpdateTaskStatus(userAccountID, userSessionID, clientType, taskOrderNoList,
                                            updateTaskStatus, s, &p);
        },
        [&](const CZYKPackageCtrl& r) { return EchoCommon(r, userAccountID, userSessionID); }, code);
}

int CNetWorkEngine_TessmorServer::GetTaskOrderList(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType,
                                                   std::vector<TessmorServer_TaskOrderInfo*>& taskOrderList,
                                                   int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetTaskOrderList(userAccountID, userSessionID, clientType, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            std::wstring text;
            if (!EchoCommon(r, userAccountID, userSessionID) || !r.GetString(L"TaskOrderInfoList", text))
                return 0;
            if (!text.empty())
                P::ParseTaskOrderList(text, taskOrderList);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetQualyTaskInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int qualyTaskInfoID,
    std::wstring& companyName, std::wstring& companyOwner, std::wstring& companyAddress,
    std::wstring& companyLicense, std::wstring& companyCreditCode, std::wstring& companyBankName,
    std::wstring& companyBankAccount, std::wstring& companyLicenseImage, std::wstring& companyOwner1Image,
    std::wstring& companyOwner2Image, std::wstring& contactName, std::wstring& contactMail,
    std::wstring& contactPhone, std::wstring& contactAddress, std::wstring& servicePackageKey, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetQualyTaskInfo(userAccountID, userSessionID, clientType, qualyTaskInfoID, s, &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            const std::pair<const wchar_t*, std::wstring*> fields[] = {
                {L"CompanyName", &companyName},
                {L"CompanyOwner", &companyOwner},
                {L"CompanyAddress", &companyAddress},
                {L"CompanyLicense", &companyLicense},
                {L"CompanyCreditCode", &companyCreditCode},
                {L"CompanyBankName", &companyBankName},
                {L"CompanyBankAccount", &companyBankAccount},
                {L"CompanyLicenseImage", &companyLicenseImage},
                {L"CompanyOwner1Image", &companyOwner1Image},
                {L"CompanyOwner2Image", &companyOwner2Image},
                {L"ContactName", &contactName},
                {L"ContactMail", &contactMail},
                {L"ContactPhone", &contactPhone},
                {L"ContactAddress", &contactAddress},
                {L"ServicePackageKey", &servicePackageKey}};
            for (const auto& [name, output] : fields)
                r.GetString(name, *output);
            return 1;
        },
        code);
}

int CNetWorkEngine_TessmorServer::GetDeployTaskInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int deployTaskInfoID,
    std::wstring& deployServerDomain, std::wstring& deployServerMachine, int& deployServerDataBase,
    int& deployServerOptimiz, int& deployServerSecurity, std::wstring& servicePackageKey, int& code) {
    return Run(
        false,
        [&](CZYKPackageCtrl& p, int s) {
            return P::BuildGetDeployTaskInfo(userAccountID, userSessionID, clientType, deployTaskInfoID, s,
                                             &p);
        },
        [&](const CZYKPackageCtrl& r) {
            if (!EchoCommon(r, userAccountID, userSessionID))
                return 0;
            r.GetString(L"DeployServerDomain", deployServerDomain);
            r.GetString(L"DeployServerMachine", deployServerMachine);
            r.GetInt(L"DeployServerDataBase", deployServerDataBase);
            r.GetBool(L"DeployServerOptimiz", deployServerOptimiz);
            r.GetBool(L"DeployServerSecurity", deployServerSecurity);
            r.GetString(L"ServicePackageKey", servicePackageKey);
            return 1;
        },
        code);
}
