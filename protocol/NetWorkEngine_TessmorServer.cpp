/*
 * Carries the merchant console's commands to the server: merchants, pay channels, products,
 * promotions, settle rules, notification actions, service packages and task orders. Each command
 * method joins a request builder of CNetProtocol_TessmorServer with a reply reader put together
 * from the small helpers below, and Run sends it with the session values that SetSession stored.
 * The helpers form a chain in which identity checks come first and outputs are written last, and a
 * 0 or false from one link rejects the reply. Init and SetSession have to come before the ciphered
 * commands. One recursive lock covers both the session values and the running request.
 */
#include "protocol/NetWorkEngine_TessmorServer.h"

namespace {

using P = CNetProtocol_TessmorServer;

// Nothing more to check or read.
struct NoMore {
    // Ends a chain of checks: its 1 leaves the result of the && before it unchanged. The helpers
    // name this type as default template argument too, because a default function argument alone
    // does not tell the compiler the type of more.
    int operator()(const CZYKPackageCtrl&) const { return 1; }
};

// The reply reader of every command but 3: UserAccountID and UserSessionID echoed, then `more`.
// A missing echo reads as 0 or the empty text, so it fails unless that is what was sent.
template <class More = NoMore>
auto Echoed(int userAccountID, const std::wstring& userSessionID, More more = {}) {
    // The session text is held by reference, so the reader must not outlive the request method
    // whose parameter it refers to. more is copied into the lambda, while the outputs that more
    // refers to remain the caller's variables. The call operator is const, so a mutable lambda
    // cannot be passed as more.
    return [userAccountID, &userSessionID, more](const CZYKPackageCtrl& r) {
        int account = 0;
        r.GetInt(L"UserAccountID", account);
        std::wstring session;
        r.GetString(L"UserSessionID", session);
        // With 7 and "abc" sent, a reply that holds UserAccountID 7 but no UserSessionID compares
        // "" with "abc" and is rejected. more stands last in the &&, so no list is parsed and no
        // output is written before both values match.
        return account == userAccountID && session == userSessionID && more(r);
    };
}

// Check of one text field against the value sent. sent is kept by reference, so pass a string that
// lives as long as the reader, such as a by-value parameter of the request method, and not a
// temporary.
auto Echo(const wchar_t* name, const std::wstring& sent) {
    return [name, &sent](const CZYKPackageCtrl& r) {
        std::wstring echoed;
        r.GetString(name, echoed);
        return echoed == sent;
    };
}

// Form for numeric identifiers. The number is copied into the reader, so the lifetime rule of the
// text form does not apply. The type of the second argument picks the form, and the callers look
// the same for both.
auto Echo(const wchar_t* name, int sent) {
    return [name, sent](const CZYKPackageCtrl& r) {
        int echoed = 0;
        r.GetInt(name, echoed);
        return echoed == sent;
    };
}

// The common echo and the MerchantID echo, then `more`.
template <class More = NoMore>
auto EchoedWithMerchant(int userAccountID, const std::wstring& userSessionID, const std::wstring& merchantID,
                        More more = {}) {
    // The checks nest in the order account, session, merchant, more, and the first mismatch ends
    // the chain. The merchant check is built once, when the reader is created, and refers to the
    // caller's merchantID string.
    return Echoed(userAccountID, userSessionID,
                  [echo = Echo(L"MerchantID", merchantID), more](const CZYKPackageCtrl& r) {
                      return echo(r) && more(r);
                  });
}

// The new identifier of an add: present and not empty (not 0), else the add failed.
auto NewID(const wchar_t* name, std::wstring& id) {
    // The text is read into a local first, so id keeps its old value when the reply is rejected.
    return [name, &id](const CZYKPackageCtrl& r) {
        std::wstring value;
        if (!r.GetString(name, value) || value.empty())
            return 0;
        id = value;
        return 1;
    };
}

auto NewID(const wchar_t* name, int& id) {
    // A successful add never hands out 0, because 0 is rejected just like a missing field. As in
    // the text form, id is written only after the check.
    return [name, &id](const CZYKPackageCtrl& r) {
        int value = 0;
        if (!r.GetInt(name, value) || value == 0)
            return 0;
        id = value;
        return 1;
    };
}

// Reads a list text into records when it is present and not empty, and the page count when asked.
template <class Record>
auto List(const wchar_t* name, std::vector<Record*>& records,
          int (*parse)(std::wstring, std::vector<Record*>&), int* pageCount = nullptr) {
    // Record is deduced from the vector and from the parser, so a list paired with the parser of
    // another record type does not compile. The vector is not emptied here before parsing, and the
    // record pointers that end up in it are not freed by this reader.
    return [name, &records, parse, pageCount](const CZYKPackageCtrl& r) {
        std::wstring text;
        // The result of parse is ignored and a missing field is no failure. The reader answers 1
        // in each case, so the return value does not tell the caller whether the list was missing,
        // empty or filled.
        if (r.GetString(name, text) && !text.empty())
            parse(text, records);
        // Only the paged commands pass a pointer. The count is read apart from the list text, so a
        // page without records can still report it.
        if (pageCount != nullptr)
            r.GetInt(L"PageCount", *pageCount);
        return 1;
    };
}

} // namespace

CNetWorkEngine_TessmorServer::CNetWorkEngine_TessmorServer() = default;

CNetWorkEngine_TessmorServer::~CNetWorkEngine_TessmorServer() = default;

// Prepares the pool and the time-out but no session. SetSession is a separate step, needed before
// the first command that uses m_CryptKey and m_CryptMode.
int CNetWorkEngine_TessmorServer::Init(CVarMemoryPoolCtrl* pool) {
    return InitEngine(pool, kTimeoutMilliseconds);
}

int CNetWorkEngine_TessmorServer::SetSession(std::wstring clientIdentity, std::wstring clientType,
                                             std::wstring cryptKey, int cryptMode) {
    // Run holds the same lock for a whole request, so no request can pair the new key with the old
    // mode, and a change of session waits until the request under way has ended.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // The texts were taken by value, so they are this method's own copies and can be moved into
    // the members. None of the values is checked, and the method returns 1 in each case.
    m_ClientIdentity = std::move(clientIdentity);
    m_ClientType = std::move(clientType);
    m_CryptKey = std::move(cryptKey);
    m_CryptMode = cryptMode;
    return 1;
}

int CNetWorkEngine_TessmorServer::Run(bool unciphered, const Builder& build, const ReplyReader& read,
                                      int& code) {
    // Taken before the session members are read and kept until the reply has been handled. This
    // keeps them unchanged for the whole request and also keeps two requests on one engine apart.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Mode 0 is used here whatever SetSession stored, which lets a command go out before a key has
    // been agreed on. m_ClientIdentity is passed along in both cases, so it matters for these
    // commands too.
    if (unciphered)
        return RunRequest(0, L"", m_ClientIdentity, build, read, code, false);
    return RunRequest(m_CryptMode, m_CryptKey, m_ClientIdentity, build, read, code, false);
}

// ---- console binding and merchants ----

int CNetWorkEngine_TessmorServer::BindClient(std::wstring clientIdentity, int userAccountID,
                                             std::wstring userSessionID, std::wstring clientType, int& code) {
    // Goes out unciphered, so it does not depend on the stored key and mode. The clientIdentity
    // argument only reaches the builder, while Run passes m_ClientIdentity to RunRequest; the two
    // agree only if the caller gave SetSession the same value.
    return Run(true, Build(&P::BuildBindClient, clientIdentity, userAccountID, userSessionID, clientType),
               Echoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_TessmorServer::UnbindClient(std::wstring clientIdentity, int userAccountID,
                                               std::wstring userSessionID, std::wstring clientType,
                                               int& code) {
    // Takes the same arguments as BindClient but uses the stored key and mode, so those must still
    // be the valid ones when the client is unbound. Clear or replace the session only after this
    // call.
    return Run(false, Build(&P::BuildUnbindClient, clientIdentity, userAccountID, userSessionID, clientType),
               Echoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_TessmorServer::AddMerchant(int userAccountID, std::wstring userSessionID,
                                              std::wstring clientType, std::wstring merchantName,
                                              std::wstring merchantDesc, std::wstring merchantType,
                                              std::wstring merchantPhone, std::wstring merchantEmail,
                                              std::wstring merchantAddress, std::wstring merchantCreditCode,
                                              std::wstring merchantPrivateKey, std::wstring merchantPublicKey,
                                              std::wstring& merchantID, int& code) {
    // There is no merchant to compare yet, so the plain account and session check is used, and
    // MerchantID in the reply is read as the new identifier. If it is missing or empty the call
    // fails and merchantID stays as it was.
    return Run(false,
               Build(&P::BuildAddMerchant, userAccountID, userSessionID, clientType, merchantName,
                     merchantDesc, merchantType, merchantPhone, merchantEmail, merchantAddress,
                     merchantCreditCode, merchantPrivateKey, merchantPublicKey),
               Echoed(userAccountID, userSessionID, NewID(L"MerchantID", merchantID)), code);
}

int CNetWorkEngine_TessmorServer::ModifyMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::wstring merchantName, std::wstring merchantDesc,
                                                 std::wstring merchantType, std::wstring merchantPhone,
                                                 std::wstring merchantEmail, std::wstring merchantAddress,
                                                 std::wstring merchantCreditCode,
                                                 std::wstring merchantPrivateKey,
                                                 std::wstring merchantPublicKey, int& code) {
    // merchantID comes before the name here, a place that AddMerchant does not have. The arguments
    // from clientType on are all texts, so a shifted list could still fit the types; compare the
    // order with the builder when a field is added.
    return Run(false,
               Build(&P::BuildModifyMerchant, userAccountID, userSessionID, clientType, merchantID,
                     merchantName, merchantDesc, merchantType, merchantPhone, merchantEmail, merchantAddress,
                     merchantCreditCode, merchantPrivateKey, merchantPublicKey),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::DeleteMerchant(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 int& code) {
    // Only account and session are compared. A return of 1 therefore does not confirm by an echo
    // which merchant was deleted, unlike in ModifyMerchant.
    return Run(false, Build(&P::BuildDeleteMerchant, userAccountID, userSessionID, clientType, merchantID),
               Echoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_TessmorServer::GetMerchantList(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType,
                                                  std::vector<TessmorServer_MerchantInfo*>& merchantList,
                                                  int& code) {
    // The list belongs to the account as a whole, so no merchant echo is asked for. Records are
    // parsed only after account and session have matched.
    return Run(
        false, Build(&P::BuildGetMerchantList, userAccountID, userSessionID, clientType),
        Echoed(userAccountID, userSessionID, List(L"MerchantInfoList", merchantList, &P::ParseMerchantList)),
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
    // The reader can only answer 0 or 1, so it reports the kind of failure through fieldMissing,
    // which lives in this method and is captured by reference. It is looked at after Run has
    // returned.
    int result =
        Run(false, Build(&P::BuildGetMerchant, userAccountID, userSessionID, clientType, merchantID),
            Echoed(userAccountID, userSessionID,
                   [&](const CZYKPackageCtrl& r) {
                       // Set at the start and cleared only at the end, so each early return below
                       // leaves it true. If account or session do not match, this lambda is not
                       // entered at all, the flag stays false and the code is kept.
                       fieldMissing = true;
                       std::wstring echoed;
                       // A differing MerchantID leaves by the same way as a missing one, with the
                       // flag set, so both end in code 11 where the code was 12.
                       if (!r.GetString(L"MerchantID", echoed) || echoed.empty() || echoed != merchantID)
                           return 0;
                       // Pairs a reply field with the output it fills. The order counts: the loop
                       // stops at the first gap, so if MerchantEmail is empty, the name,
                       // description, type and phone have already been replaced and the later
                       // outputs keep their old values.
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
                           // Read into a local and tested first, so an output is never overwritten
                           // with an empty text.
                           if (!r.GetString(name, value) || value.empty())
                               return 0;
                           *output = value;
                       }
                       fieldMissing = false;
                       return 1;
                   }),
            code);
    // Both conditions are needed. The flag alone could be set while another code was reported, and
    // 12 alone is also left standing when the account or session echo differs; only the two
    // together become 11.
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
    // The reply is tied to the merchant but not to the channel: PayChannelMethod is not compared,
    // although GetPayChannel does so. The limits and the status are passed to the builder without
    // a range check.
    return Run(false,
               Build(&P::BuildSetPayChannel, userAccountID, userSessionID, clientType, merchantID,
                     payChannelMethod, mchAppID, merchantSignKey, payChannelParam1, payChannelParam2,
                     payChannelParam3, payChannelConfig, payChannelCurrency, payChannelAmountLimit,
                     payChannelTradeLimit, payChannelStatus),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetPayChannel(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    int payChannelMethod, std::wstring& mchAppID, std::wstring& merchantSignKey,
    std::wstring& payChannelParam1, std::wstring& payChannelParam2, std::wstring& payChannelParam3,
    std::wstring& payChannelConfig, int& payChannelCurrency, double& payChannelAmountLimit,
    double& payChannelTradeLimit, int& payChannelStatus, int& code) {
    // Reads one channel of one merchant and, unlike most readers here, demands that the fields are
    // present. MchAppID and the three parameters must also hold text, whereas MerchantSignKey and
    // PayChannelConfig may be empty.
    return Run(
        false,
        Build(&P::BuildGetPayChannel, userAccountID, userSessionID, clientType, merchantID, payChannelMethod),
        EchoedWithMerchant(
            userAccountID, userSessionID, merchantID,
            [&](const CZYKPackageCtrl& r) {
                // The channel is compared before an output is written, so the settings of another
                // channel are not taken over. Presence is tested as well, so a payChannelMethod of
                // 0 does not match a reply without the field.
                int method = 0;
                if (!r.GetInt(L"PayChannelMethod", method) || method != payChannelMethod)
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
                // Reached only with all the fields read. On failure the outputs can be mixed: if
                // PayChannelParam2 is missing, mchAppID, merchantSignKey and payChannelParam1 are
                // already the new ones while the limits are still the old ones. Use them only
                // after a return of 1.
                return 1;
            }),
        code);
}

// ---- products, promotions, profit-sharing rules ----

int CNetWorkEngine_TessmorServer::AddProduct(int userAccountID, std::wstring userSessionID,
                                             std::wstring clientType, std::wstring merchantID,
                                             std::wstring productName, std::wstring productDesc,
                                             float productPrice, std::wstring productParam, int productStatus,
                                             std::wstring& productID, int& code) {
    // The new identifier is taken last, after account, session and merchant have matched, so
    // productID cannot come from a reply for another merchant.
    return Run(false,
               Build(&P::BuildAddProduct, userAccountID, userSessionID, clientType, merchantID, productName,
                     productDesc, productPrice, productParam, productStatus),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID, NewID(L"ProductID", productID)),
               code);
}

int CNetWorkEngine_TessmorServer::ModifyProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productID, std::wstring productName,
                                                std::wstring productDesc, float productPrice,
                                                std::wstring productParam, int productStatus, int& code) {
    // An existing product is changed, so ProductID is compared with the one sent where AddProduct
    // would store it. No output is written apart from code.
    return Run(false,
               Build(&P::BuildModifyProduct, userAccountID, userSessionID, clientType, merchantID, productID,
                     productName, productDesc, productPrice, productParam, productStatus),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID, Echo(L"ProductID", productID)),
               code);
}

int CNetWorkEngine_TessmorServer::DeleteProduct(int userAccountID, std::wstring userSessionID,
                                                std::wstring clientType, std::wstring merchantID,
                                                std::wstring productID, int& code) {
    // The product is not confirmed by the reply: account, session and merchant are compared, but
    // not ProductID. The same holds for the other delete commands that name a merchant.
    return Run(false,
               Build(&P::BuildDeleteProduct, userAccountID, userSessionID, clientType, merchantID, productID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetProductList(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::vector<TessmorServer_ProductInfo*>& productList,
                                                 int& code) {
    // Products are kept per merchant, so MerchantID has to match before the list text is parsed. A
    // merchant without products gives success and leaves productList as it was.
    return Run(false, Build(&P::BuildGetProductList, userAccountID, userSessionID, clientType, merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  List(L"ProductInfoList", productList, &P::ParseProductList)),
               code);
}

int CNetWorkEngine_TessmorServer::AddPromotion(int userAccountID, std::wstring userSessionID,
                                               std::wstring clientType, std::wstring merchantID,
                                               std::wstring promotionName, int promotionPriority,
                                               SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                               std::wstring promotionCondition, float promotionDiscount,
                                               int promotionStatus, std::wstring& promotionID, int& code) {
    // Begin and end time are passed on as given; no order between them is checked here, nor is a
    // range for the discount or the priority. A caller that needs such rules has to apply them
    // before the call.
    return Run(
        false,
        Build(&P::BuildAddPromotion, userAccountID, userSessionID, clientType, merchantID, promotionName,
              promotionPriority, promotionBeginTime, promotionEndinTime, promotionCondition,
              promotionDiscount, promotionStatus),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID, NewID(L"PromotionID", promotionID)),
        code);
}

int CNetWorkEngine_TessmorServer::ModifyPromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionID, std::wstring promotionName,
                                                  int promotionPriority, SYSTEMTIME promotionBeginTime,
                                                  SYSTEMTIME promotionEndinTime,
                                                  std::wstring promotionCondition, float promotionDiscount,
                                                  int promotionStatus, int& code) {
    // promotionID stands between merchantID and the name, and all three are texts, so mixing them
    // up would compile. A swap of promotionID with its neighbour would also upset the echo check,
    // which compares with the parameter of this method.
    return Run(
        false,
        Build(&P::BuildModifyPromotion, userAccountID, userSessionID, clientType, merchantID, promotionID,
              promotionName, promotionPriority, promotionBeginTime, promotionEndinTime, promotionCondition,
              promotionDiscount, promotionStatus),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID, Echo(L"PromotionID", promotionID)),
        code);
}

int CNetWorkEngine_TessmorServer::DeletePromotion(int userAccountID, std::wstring userSessionID,
                                                  std::wstring clientType, std::wstring merchantID,
                                                  std::wstring promotionID, int& code) {
    // merchantID comes before promotionID. The delete commands of the mail, HTTP and message
    // actions take the identifier first and the merchant second, so do not copy an argument list
    // from one group to the other.
    return Run(
        false,
        Build(&P::BuildDeletePromotion, userAccountID, userSessionID, clientType, merchantID, promotionID),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetPromotionList(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, std::wstring merchantID,
                                                   std::vector<TessmorServer_PromotionInfo*>& promotionList,
                                                   int& code) {
    // The vector is not emptied first. A caller that refreshes its view with the same vector has
    // to release the old records and clear it before the call.
    return Run(false, Build(&P::BuildGetPromotionList, userAccountID, userSessionID, clientType, merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  List(L"PromotionInfoList", promotionList, &P::ParsePromotionList)),
               code);
}

int CNetWorkEngine_TessmorServer::AddTradeSettle(int userAccountID, std::wstring userSessionID,
                                                 std::wstring clientType, std::wstring merchantID,
                                                 std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                                                 std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                                                 std::wstring tradeSettleRecvConfig, int tradeSettleStatus,
                                                 std::wstring& tradeSettleID, int& code) {
    // tradeSettleCondition and tradeSettleRecvConfig are handed on as plain texts and are not
    // examined here. The add counts as failed if the reply brings no TradeSettleID, even when the
    // echoes match.
    return Run(
        false,
        Build(&P::BuildAddTradeSettle, userAccountID, userSessionID, clientType, merchantID, tradeSettleName,
              tradeSettleDesc, tradeSettleCondition, tradeSettlePayMethod, tradeSettleRecvConfig,
              tradeSettleStatus),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID, NewID(L"TradeSettleID", tradeSettleID)),
        code);
}

int CNetWorkEngine_TessmorServer::ModifyTradeSettle(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::wstring tradeSettleID, std::wstring tradeSettleName, std::wstring tradeSettleDesc,
    std::wstring tradeSettleCondition, int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
    int tradeSettleStatus, int& code) {
    // tradeSettlePayMethod is an int between two texts, so shifting one of the texts across it
    // does not compile, but the four texts before it can be swapped unnoticed. The echoed
    // TradeSettleID must equal the one sent.
    return Run(
        false,
        Build(&P::BuildModifyTradeSettle, userAccountID, userSessionID, clientType, merchantID, tradeSettleID,
              tradeSettleName, tradeSettleDesc, tradeSettleCondition, tradeSettlePayMethod,
              tradeSettleRecvConfig, tradeSettleStatus),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID, Echo(L"TradeSettleID", tradeSettleID)),
        code);
}

int CNetWorkEngine_TessmorServer::DeleteTradeSettle(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring merchantID,
                                                    std::wstring tradeSettleID, int& code) {
    // A return of 1 confirms the merchant, not the rule. To be sure that the rule is gone, a
    // caller can read the list again with GetTradeSettleList.
    return Run(false,
               Build(&P::BuildDeleteTradeSettle, userAccountID, userSessionID, clientType, merchantID,
                     tradeSettleID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetTradeSettleList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring merchantID,
    std::vector<TessmorServer_TradeSettleInfo*>& tradeSettleList, int& code) {
    // The parser has to belong to TessmorServer_TradeSettleInfo, which the shared template
    // parameter of List enforces; the field name is a plain text and is not checked by the
    // compiler.
    return Run(false,
               Build(&P::BuildGetTradeSettleList, userAccountID, userSessionID, clientType, merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  List(L"TradeSettleInfoList", tradeSettleList, &P::ParseTradeSettleList)),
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
    // merchantID is the last input here but comes right after the identifier in ModifyMailAction.
    // Both positions have texts next to them, so a call written after the pattern of the other
    // method needs care.
    return Run(false,
               Build(&P::BuildAddMailAction, userAccountID, userSessionID, clientType, mailActionName,
                     mailActionStep, mailActionPriority, mailActionStatus, mailServerProtocol, mailServerIP,
                     mailServerPort, mailServerUserName, mailServerUserPass, mailSenderName,
                     mailSenderAddress, mailRecverName, mailRecverAddress, mailTitle, mailContent,
                     merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  NewID(L"MailActionInfoID", mailActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::ModifyMailAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int mailActionInfoID,
    std::wstring merchantID, std::wstring mailActionName, int mailActionStep, int mailActionPriority,
    int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
    std::wstring mailServerUserName, std::wstring mailServerUserPass, std::wstring mailSenderName,
    std::wstring mailSenderAddress, std::wstring mailRecverName, std::wstring mailRecverAddress,
    std::wstring mailTitle, std::wstring mailContent, int& code) {
    // mailActionInfoID is a number, so the echo check uses the int form, which compares values and
    // not their spelling. The whole action is sent and not just the changed fields, so the caller
    // has to fill in the unchanged ones too.
    return Run(false,
               Build(&P::BuildModifyMailAction, userAccountID, userSessionID, clientType, mailActionInfoID,
                     merchantID, mailActionName, mailActionStep, mailActionPriority, mailActionStatus,
                     mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName, mailServerUserPass,
                     mailSenderName, mailSenderAddress, mailRecverName, mailRecverAddress, mailTitle,
                     mailContent),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  Echo(L"MailActionInfoID", mailActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::DeleteMailAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int mailActionInfoID,
                                                   std::wstring merchantID, int& code) {
    // The identifier is an int and the merchant a text, so swapping these two is caught by the
    // compiler. MailActionInfoID is not compared in the reply.
    return Run(false,
               Build(&P::BuildDeleteMailAction, userAccountID, userSessionID, clientType, mailActionInfoID,
                     merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetMailActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_MailActionInfo*>& mailActionList,
    int& code) {
    // pageIndex and pageSize are sent as given, without a limit here. pageCount is handed over by
    // address, which makes List read PageCount; if the reply lacks that field the call still
    // succeeds.
    return Run(
        false,
        Build(&P::BuildGetMailActionList, userAccountID, userSessionID, clientType, pageIndex, pageSize,
              merchantID),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                           List(L"MailActionInfoList", mailActionList, &P::ParseMailActionList, &pageCount)),
        code);
}

int CNetWorkEngine_TessmorServer::AddHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring httpActionName,
    int httpActionStep, int httpActionPriority, int httpActionStatus, std::wstring httpServerProtocol,
    std::wstring httpServerIP, int httpServerPort, std::wstring httpServerUserName,
    std::wstring httpServerUserPass, std::wstring httpAction, int httpSignMode, int httpFormat,
    std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval, std::wstring merchantID,
    int& httpActionInfoID, int& code) {
    // httpTryMaxCount and httpTryInterval are only sent; nothing in this method repeats a request.
    // The neighbouring ints for sign mode and format, and for count and interval, can be swapped
    // without a compile error.
    return Run(false,
               Build(&P::BuildAddHttpAction, userAccountID, userSessionID, clientType, httpActionName,
                     httpActionStep, httpActionPriority, httpActionStatus, httpServerProtocol, httpServerIP,
                     httpServerPort, httpServerUserName, httpServerUserPass, httpAction, httpSignMode,
                     httpFormat, httpBodyInfo, httpTryMaxCount, httpTryInterval, merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  NewID(L"HttpActionInfoID", httpActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::ModifyHttpAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int httpActionInfoID,
    std::wstring merchantID, std::wstring httpActionName, int httpActionStep, int httpActionPriority,
    int httpActionStatus, std::wstring httpServerProtocol, std::wstring httpServerIP, int httpServerPort,
    std::wstring httpServerUserName, std::wstring httpServerUserPass, std::wstring httpAction,
    int httpSignMode, int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
    int& code) {
    // Identifier and merchant lead, then the same fields as in AddHttpAction follow in the same
    // order. A field added to one of the two calls usually has to be added to the other as well.
    return Run(false,
               Build(&P::BuildModifyHttpAction, userAccountID, userSessionID, clientType, httpActionInfoID,
                     merchantID, httpActionName, httpActionStep, httpActionPriority, httpActionStatus,
                     httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName, httpServerUserPass,
                     httpAction, httpSignMode, httpFormat, httpBodyInfo, httpTryMaxCount, httpTryInterval),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  Echo(L"HttpActionInfoID", httpActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::DeleteHttpAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int httpActionInfoID,
                                                   std::wstring merchantID, int& code) {
    // Account, session and merchant are compared; the HttpActionInfoID sent is not looked for in
    // the reply.
    return Run(false,
               Build(&P::BuildDeleteHttpAction, userAccountID, userSessionID, clientType, httpActionInfoID,
                     merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetHttpActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_HttpActionInfo*>& httpActionList,
    int& code) {
    // Each call fetches one page. To gather all pages into one vector a caller repeats it with the
    // same vector, since List does not empty it between calls.
    return Run(
        false,
        Build(&P::BuildGetHttpActionList, userAccountID, userSessionID, clientType, pageIndex, pageSize,
              merchantID),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                           List(L"HttpActionInfoList", httpActionList, &P::ParseHttpActionList, &pageCount)),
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
    // The new number is stored only if it is present and not 0, so on a return of 0
    // smsgActionInfoID still holds what the caller had put there.
    return Run(false,
               Build(&P::BuildAddSmsgAction, userAccountID, userSessionID, clientType, smsgActionName,
                     smsgActionStep, smsgActionPriority, smsgActionStatus, smsgPhoneNumber, smsgTemplateCode,
                     smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam, merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  NewID(L"SmsgActionInfoID", smsgActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::ModifySmsgAction(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int smsgActionInfoID,
    std::wstring merchantID, std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
    int smsgActionStatus, std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
    std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
    std::wstring smsgCustomParam, int& code) {
    // Three ints in a row, step, priority and status, and then six texts: within each run a wrong
    // order compiles. The echo check covers the identifier and the merchant but none of these
    // fields.
    return Run(false,
               Build(&P::BuildModifySmsgAction, userAccountID, userSessionID, clientType, smsgActionInfoID,
                     merchantID, smsgActionName, smsgActionStep, smsgActionPriority, smsgActionStatus,
                     smsgPhoneNumber, smsgTemplateCode, smsgPreviewText, smsgSignName, smsgCondition,
                     smsgCustomParam),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                                  Echo(L"SmsgActionInfoID", smsgActionInfoID)),
               code);
}

int CNetWorkEngine_TessmorServer::DeleteSmsgAction(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType, int smsgActionInfoID,
                                                   std::wstring merchantID, int& code) {
    // Same pattern as the mail and HTTP actions: identifier first, merchant second, and success is
    // tied to the merchant echo.
    return Run(false,
               Build(&P::BuildDeleteSmsgAction, userAccountID, userSessionID, clientType, smsgActionInfoID,
                     merchantID),
               EchoedWithMerchant(userAccountID, userSessionID, merchantID), code);
}

int CNetWorkEngine_TessmorServer::GetSmsgActionList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int pageIndex, int pageSize,
    std::wstring merchantID, int& pageCount, std::vector<TessmorServer_SmsgActionInfo*>& smsgActionList,
    int& code) {
    // The merchant check runs before the page is read, so neither the list nor pageCount changes
    // on a reply for another merchant.
    return Run(
        false,
        Build(&P::BuildGetSmsgActionList, userAccountID, userSessionID, clientType, pageIndex, pageSize,
              merchantID),
        EchoedWithMerchant(userAccountID, userSessionID, merchantID,
                           List(L"SmsgActionInfoList", smsgActionList, &P::ParseSmsgActionList, &pageCount)),
        code);
}

// ---- service configuration, packages and task orders ----

int CNetWorkEngine_TessmorServer::GetServiceConfigList(
    std::vector<TessmorServer_ServiceConfigInfo*>& serviceConfigList, int& code) {
    // Stands outside the session: it takes no account, goes out unciphered and uses List without
    // an echo check around it. It can therefore be called before a user is known, and a reply
    // without the list still gives 1.
    return Run(true, Build(&P::BuildGetServiceConfigList),
               List(L"ServiceConfigList", serviceConfigList, &P::ParseServiceConfigList), code);
}

int CNetWorkEngine_TessmorServer::GetServicePackageList(
    int userAccountID, std::wstring userSessionID, std::wstring clientType,
    std::vector<TessmorServer_ServicePackageInfo*>& servicePackageList, int& code) {
    // The packages are not tied to a merchant, so account and session are the only values compared
    // before the list is parsed.
    return Run(false, Build(&P::BuildGetServicePackageList, userAccountID, userSessionID, clientType),
               Echoed(userAccountID, userSessionID,
                      List(L"ServicePackageList", servicePackageList, &P::ParseServicePackageList)),
               code);
}

int CNetWorkEngine_TessmorServer::GetUpdateServerInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring updateDataName,
    std::wstring updateDataType, std::wstring& updateServerName, std::wstring& updateServerIP,
    int& updateServerPort, std::wstring& updateServerUserName, std::wstring& updateServerUserPass,
    std::wstring& updateServerProtocol, std::wstring& updateServerAction, int& code) {
    // Asks where one kind of update data, named by updateDataName and updateDataType, can be
    // fetched. The two are not compared with the reply, and nothing is downloaded here.
    return Run(false,
               Build(&P::BuildGetUpdateServerInfo, userAccountID, userSessionID, clientType, updateDataName,
                     updateDataType),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          // The seven results are ignored, so the call succeeds even if an address
                          // or port is missing. A caller should give the outputs known start
                          // values and test the ones it needs before it connects.
                          r.GetString(L"UpdateServerName", updateServerName);
                          r.GetString(L"UpdateServerIP", updateServerIP);
                          r.GetInt(L"UpdateServerPort", updateServerPort);
                          r.GetString(L"UpdateServerUserName", updateServerUserName);
                          r.GetString(L"UpdateServerUserPass", updateServerUserPass);
                          r.GetString(L"UpdateServerProtocol", updateServerProtocol);
                          r.GetString(L"UpdateServerAction", updateServerAction);
                          return 1;
                      }),
               code);
}

int CNetWorkEngine_TessmorServer::SubmitQualyOrder(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, std::wstring companyName,
    std::wstring companyOwner, std::wstring companyAddress, std::wstring companyLicense,
    std::wstring companyCreditCode, std::wstring companyBankName, std::wstring companyBankAccount,
    std::wstring companyLicenseImage, std::wstring companyOwner1Image, std::wstring companyOwner2Image,
    std::wstring contactName, std::wstring contactMail, std::wstring contactPhone,
    std::wstring contactAddress, std::wstring servicePackageKey, std::wstring& taskOrderNo, int& code) {
    // Twelve and more texts follow one another, so the compiler cannot find a wrong order; keep it
    // in step with the builder. The three image arguments are texts like the others and are not
    // loaded or checked here.
    return Run(false,
               Build(&P::BuildSubmitQualyOrder, userAccountID, userSessionID, clientType, companyName,
                     companyOwner, companyAddress, companyLicense, companyCreditCode, companyBankName,
                     companyBankAccount, companyLicenseImage, companyOwner1Image, companyOwner2Image,
                     contactName, contactMail, contactPhone, contactAddress, servicePackageKey),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          // Not as strict as NewID: a reply without TaskOrderNo is accepted, and
                          // taskOrderNo then does not show a new order. Empty it before the call
                          // to tell the two cases apart.
                          r.GetString(L"TaskOrderNo", taskOrderNo);
                          return 1;
                      }),
               code);
}

int CNetWorkEngine_TessmorServer::SubmitDeployOrder(int userAccountID, std::wstring userSessionID,
                                                    std::wstring clientType, std::wstring deployServerDomain,
                                                    int deployServerDataBase, int deployServerOptimiz,
                                                    int deployServerSecurity, std::wstring servicePackageKey,
                                                    std::wstring& taskOrderNo, int& code) {
    // The three ints for database, optimisation and security can be swapped without a compile
    // error, so their order must follow BuildSubmitDeployOrder.
    return Run(false,
               Build(&P::BuildSubmitDeployOrder, userAccountID, userSessionID, clientType, deployServerDomain,
                     deployServerDataBase, deployServerOptimiz, deployServerSecurity, servicePackageKey),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          // Read without a test, as in SubmitQualyOrder, so success does not
                          // depend on the order number being there.
                          r.GetString(L"TaskOrderNo", taskOrderNo);
                          return 1;
                      }),
               code);
}

int CNetWorkEngine_TessmorServer::UpdateTaskStatus(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType,
                                                   std::vector<std::wstring> taskOrderNoList,
                                                   int updateTaskStatus, int& code) {
    // One status goes out for the whole list of orders in a single request. The reply is checked
    // for account and session only, so it gives no result per order, and an empty list is not
    // stopped here.
    return Run(false,
               Build(&P::BuildUpdateTaskStatus, userAccountID, userSessionID, clientType, taskOrderNoList,
                     updateTaskStatus),
               Echoed(userAccountID, userSessionID), code);
}

int CNetWorkEngine_TessmorServer::GetTaskOrderList(int userAccountID, std::wstring userSessionID,
                                                   std::wstring clientType,
                                                   std::vector<TessmorServer_TaskOrderInfo*>& taskOrderList,
                                                   int& code) {
    // Written out and not built with List, because the two differ on a missing field: List accepts
    // it, this reader rejects the reply.
    return Run(false, Build(&P::BuildGetTaskOrderList, userAccountID, userSessionID, clientType),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          std::wstring text;
                          // The field must be present but may be empty. An empty text means
                          // success without records, while a missing one returns 0 before
                          // taskOrderList is touched.
                          if (!r.GetString(L"TaskOrderInfoList", text))
                              return 0;
                          if (!text.empty())
                              P::ParseTaskOrderList(text, taskOrderList);
                          return 1;
                      }),
               code);
}

int CNetWorkEngine_TessmorServer::GetQualyTaskInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int qualyTaskInfoID,
    std::wstring& companyName, std::wstring& companyOwner, std::wstring& companyAddress,
    std::wstring& companyLicense, std::wstring& companyCreditCode, std::wstring& companyBankName,
    std::wstring& companyBankAccount, std::wstring& companyLicenseImage, std::wstring& companyOwner1Image,
    std::wstring& companyOwner2Image, std::wstring& contactName, std::wstring& contactMail,
    std::wstring& contactPhone, std::wstring& contactAddress, std::wstring& servicePackageKey, int& code) {
    // The task's identifier goes into the request but is not compared in the reply; account and
    // session are the only link between the two.
    return Run(false,
               Build(&P::BuildGetQualyTaskInfo, userAccountID, userSessionID, clientType, qualyTaskInfoID),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          // Each pair ties a field name to the output with the same meaning, so a
                          // new field needs one line here and a parameter. Unlike the table in
                          // GetMerchant, no entry is compulsory and the order has no effect on the
                          // result.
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
                          // The text is read straight into the output and the result is dropped,
                          // so one missing field does not keep the later ones from being read.
                          for (const auto& [name, output] : fields)
                              r.GetString(name, *output);
                          return 1;
                      }),
               code);
}

int CNetWorkEngine_TessmorServer::GetDeployTaskInfo(
    int userAccountID, std::wstring userSessionID, std::wstring clientType, int deployTaskInfoID,
    std::wstring& deployServerDomain, std::wstring& deployServerMachine, int& deployServerDataBase,
    int& deployServerOptimiz, int& deployServerSecurity, std::wstring& servicePackageKey, int& code) {
    // DeployServerMachine is returned here but has no counterpart among the arguments of
    // SubmitDeployOrder; the other outputs match what was submitted there.
    return Run(false,
               Build(&P::BuildGetDeployTaskInfo, userAccountID, userSessionID, clientType, deployTaskInfoID),
               Echoed(userAccountID, userSessionID,
                      [&](const CZYKPackageCtrl& r) {
                          r.GetString(L"DeployServerDomain", deployServerDomain);
                          r.GetString(L"DeployServerMachine", deployServerMachine);
                          r.GetInt(L"DeployServerDataBase", deployServerDataBase);
                          // GetBool fills an int here, as the outputs for optimisation and
                          // security are ints, while the database field before them is read with
                          // GetInt. Keep the getter that belongs to a field when the lines are
                          // rearranged.
                          r.GetBool(L"DeployServerOptimiz", deployServerOptimiz);
                          r.GetBool(L"DeployServerSecurity", deployServerSecurity);
                          r.GetString(L"ServicePackageKey", servicePackageKey);
                          return 1;
                      }),
               code);
}
