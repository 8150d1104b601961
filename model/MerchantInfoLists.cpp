#include "model/MerchantInfo.h"

#include "foundation/MutexCtrl.h"
#include "foundation/TextHelpers.h"
#include "model/BaseAction.h"
#include "model/HttpAction.h"
#include "model/MailAction.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/SmsgAction.h"
#include "model/TradeSettleInfo.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMailActionType = 1;
constexpr int kSmsgActionType = 2;
constexpr int kHttpActionType = 3;

template <class Record> void FreeRecords(std::vector<Record*>& records) {
    for (Record* record : records) {
        std::free(record);
    }
    records.clear();
}

// Reads every page of a paged list: page 0 first, then as many as the reply's PageCount says (at
// most maxPages). 0, with no records kept, when a page fails.
template <class Record, class Fetch>
int FetchAllPages(Fetch fetch, int maxPages, std::vector<Record*>& records) {
    int pageCount = 1;
    for (int page = 0; page < pageCount && page < maxPages; page++) {
        int count = 0;
        int code = 3;
        if (!fetch(page, count, records, code)) {
            FreeRecords(records);
            return 0;
        }
        pageCount = count;
    }
    return 1;
}

} // namespace

// ---- pay channels ----

int CMerchantInfo::GetPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel, std::wstring& error) {
    if (Lock()) {
        CPayChannelInfo* found = nullptr;
        const int present = m_payChannels != nullptr && m_payChannels->Get(method, found);
        Unlock();
        if (present) {
            channel = found;
            return 1;
        }
    }
    return LoadPayChannel(method, channel, error);
}

int CMerchantInfo::LoadPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel,
                                  std::wstring& /*error*/) {
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    std::wstring mchAppID, signKey, param1, param2, param3, config;
    int currency = 0, status = 0, code = 3;
    double amountLimit = 0, tradeLimit = 0;
    if (!s.engine->GetPayChannel(s.account, s.sessionID, s.clientType, GetMerchantID(), method, mchAppID,
                                 signKey, param1, param2, param3, config, currency, amountLimit, tradeLimit,
                                 status, code)) {
        if (code != 13) {
            return 0;
        }
        // No channel of this method is stored yet: an empty one.
        mchAppID.clear();
        signKey.clear();
        param1.clear();
        param2.clear();
        param3.clear();
        config.clear();
        currency = status = 0;
        amountLimit = tradeLimit = 0;
    }
    std::vector<std::wstring> parts;
    if (!signKey.empty()) {
        SplitText(signKey, CPayChannelInfo::kSignKeySeparator, parts);
    }
    parts.resize(4);
    auto* created = new CPayChannelInfo;
    created->Init(this);
    created->SetPayChannelInfo(method, mchAppID, parts[0], parts[1], parts[2], parts[3], param1, param2,
                               param3, config, currency, amountLimit, tradeLimit, status);
    if (!Lock()) {
        delete created;
        return 0;
    }
    CPayChannelInfo* present = nullptr;
    if (m_payChannels == nullptr) {
        Unlock();
        delete created;
        return 0;
    }
    if (m_payChannels->Get(method, present)) {
        // Another thread fetched it meanwhile: one channel per method.
        delete created;
        created = present;
    } else {
        m_payChannels->Add(method, created);
    }
    Unlock();
    channel = created;
    return 1;
}

// ---- products ----

int CMerchantInfo::LoadProductList() {
    if (m_productsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    std::vector<TessmorServer_ProductInfo*> records;
    int code = 3;
    if (!s.engine->GetProductList(s.account, s.sessionID, s.clientType, GetMerchantID(), records, code)) {
        FreeRecords(records);
        return 1;
    }
    if (Lock()) {
        if (!m_productsLoaded.load() && m_products != nullptr) {
            for (TessmorServer_ProductInfo* r : records) {
                if (r == nullptr) {
                    continue;
                }
                auto* product = new CProductInfo;
                product->Init(this);
                product->SetProductInfo(r->ProductID, r->ProductName, r->ProductDesc, r->ProductPrice,
                                        r->ProductParam, r->ProductStatus);
                if (!m_products->Add(product->GetProductID(), product)) {
                    product->Clear();
                    product->Uninit();
                    delete product;
                }
            }
            m_productsLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LockProductList(int& count) {
    LoadProductList();
    if (!Lock()) {
        return 1;
    }
    count = m_products != nullptr ? m_products->Size() : 0;
    return 1;
}

int CMerchantInfo::GetProductAt(int index, CProductInfo*& product) {
    std::wstring id;
    CProductInfo* found = nullptr;
    if (m_products == nullptr || index < 0 || !m_products->GetAt(static_cast<unsigned>(index), id, found)) {
        return 0;
    }
    product = found;
    return 1;
}

int CMerchantInfo::UnlockProductList() {
    Unlock();
    return 1;
}

int CMerchantInfo::GetProductCount() {
    LoadProductList();
    if (!Lock()) {
        return 0;
    }
    const int count = m_products != nullptr ? m_products->Size() : 0;
    Unlock();
    return count;
}

int CMerchantInfo::FindProduct(std::wstring productID, CProductInfo*& product) {
    LoadProductList();
    if (!Lock()) {
        return 0;
    }
    CProductInfo* found = nullptr;
    const int result = m_products != nullptr && m_products->Get(productID, found) ? 1 : 0;
    Unlock();
    if (result) {
        product = found;
    }
    return result;
}

int CMerchantInfo::ClearProductList() {
    if (!Lock()) {
        return 1;
    }
    if (m_products != nullptr) {
        for (int i = 0; i < m_products->Size(); i++) {
            std::wstring id;
            CProductInfo* product = nullptr;
            m_products->GetAt(static_cast<unsigned>(i), id, product);
            product->Clear();
            product->Uninit();
            delete product;
        }
        m_products->Clear();
    }
    m_productsLoaded = 0;
    Unlock();
    return 1;
}

int CMerchantInfo::AddProduct(std::wstring productName, std::wstring productDesc, float productPrice,
                              std::wstring productParam, int productStatus, CProductInfo*& product,
                              std::wstring& error) {
    if (!m_productsLoaded.load()) {
        error = kNotLoadedText;
        return 0;
    }
    Session s;
    std::wstring productID;
    int code = 3;
    if (!GetSession(s) ||
        !s.engine->AddProduct(s.account, s.sessionID, s.clientType, GetMerchantID(), productName, productDesc,
                              productPrice, productParam, productStatus, productID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    CProductInfo* created = nullptr;
    if (m_products == nullptr || !m_products->Get(productID, created)) {
        created = new CProductInfo;
        created->Init(this);
        created->SetProductInfo(productID, productName, productDesc, productPrice, productParam,
                                productStatus);
        if (m_products != nullptr) {
            m_products->Add(productID, created);
        }
    }
    Unlock();
    product = created;
    return 1;
}

int CMerchantInfo::DeleteProduct(CProductInfo* product, std::wstring& error) {
    if (!m_productsLoaded.load()) {
        error = kNotLoadedText;
        return 0;
    }
    if (product == nullptr) {
        return 0;
    }
    const std::wstring productID = product->GetProductID();
    CProductInfo* found = nullptr;
    if (!FindProduct(productID, found) || found != product) {
        return 0;
    }
    Session s;
    int code = 3;
    if (!GetSession(s) ||
        !s.engine->DeleteProduct(s.account, s.sessionID, s.clientType, GetMerchantID(), productID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    CProductInfo* present = nullptr;
    if (m_products != nullptr && m_products->Get(productID, present) && present == product) {
        m_products->Remove(productID);
        product->Clear();
        product->Uninit();
        delete product;
    }
    Unlock();
    return 1;
}

// ---- promotions ----

int CMerchantInfo::HasPromotionID(const std::wstring& id) {
    for (int i = 0; m_promotions != nullptr && i < m_promotions->Size(); i++) {
        if (m_promotions->GetAt(static_cast<unsigned>(i))->GetPromotionID() == id) {
            return 1;
        }
    }
    return 0;
}

int CMerchantInfo::LoadPromotionList() {
    if (m_promotionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    std::vector<TessmorServer_PromotionInfo*> records;
    int code = 3;
    if (!s.engine->GetPromotionList(s.account, s.sessionID, s.clientType, GetMerchantID(), records, code)) {
        FreeRecords(records);
        return 1;
    }
    if (Lock()) {
        if (!m_promotionsLoaded.load() && m_promotions != nullptr) {
            for (TessmorServer_PromotionInfo* r : records) {
                // An entry added before the list was loaded is among the server's records already.
                if (r == nullptr || HasPromotionID(r->PromotionID)) {
                    continue;
                }
                auto* promotion = new CPromotionInfo;
                promotion->Init(this);
                promotion->SetPromotionInfo(r->PromotionID, r->PromotionName, r->PromotionPriority,
                                            r->PromotionBeginTime, r->PromotionEndinTime,
                                            r->PromotionCondition, r->PromotionDiscount, r->PromotionStatus);
                m_promotions->Add(promotion);
            }
            m_promotionsLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LockPromotionList(int& count, int sort) {
    LoadPromotionList();
    if (!Lock()) {
        return 1;
    }
    if (m_promotions == nullptr) {
        count = 0;
        return 1;
    }
    if (sort == 1) {
        std::vector<CPromotionInfo*> items;
        for (int i = 0; i < m_promotions->Size(); i++) {
            items.push_back(m_promotions->GetAt(static_cast<unsigned>(i)));
        }
        std::sort(items.begin(), items.end(), GreaterPromotionPriority);
        m_promotions->Clear();
        for (CPromotionInfo* item : items) {
            m_promotions->Add(item);
        }
    }
    count = m_promotions->Size();
    return 1;
}

int CMerchantInfo::GetPromotionAt(int index, CPromotionInfo*& promotion) {
    if (m_promotions == nullptr || index < 0 || index >= m_promotions->Size()) {
        return 0;
    }
    promotion = m_promotions->GetAt(static_cast<unsigned>(index));
    return 1;
}

int CMerchantInfo::UnlockPromotionList() {
    Unlock();
    return 1;
}

int CMerchantInfo::FindPromotion(std::wstring promotionID, CPromotionInfo*& promotion, int& position) {
    LoadPromotionList();
    if (!Lock()) {
        return 0;
    }
    int result = 0;
    for (int i = 0; m_promotions != nullptr && i < m_promotions->Size(); i++) {
        CPromotionInfo* item = m_promotions->GetAt(static_cast<unsigned>(i));
        if (item->GetPromotionID() == promotionID) {
            promotion = item;
            position = i;
            result = 1;
            break;
        }
    }
    Unlock();
    return result;
}

int CMerchantInfo::ClearPromotionList() {
    if (!Lock()) {
        return 1;
    }
    if (m_promotions != nullptr) {
        for (int i = 0; i < m_promotions->Size(); i++) {
            CPromotionInfo* promotion = m_promotions->GetAt(static_cast<unsigned>(i));
            promotion->Clear();
            promotion->Uninit();
            delete promotion;
        }
        m_promotions->Clear();
    }
    m_promotionsLoaded = 0;
    Unlock();
    return 1;
}

int CMerchantInfo::AddPromotion(std::wstring promotionName, unsigned int promotionPriority,
                                SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                std::wstring promotionCondition, float promotionDiscount, int promotionStatus,
                                CPromotionInfo*& promotion, std::wstring& error) {
    if (!m_productsLoaded.load()) {
        error = kNotLoadedText;
        return 0;
    }
    Session s;
    std::wstring promotionID;
    int code = 3;
    if (!GetSession(s) ||
        !s.engine->AddPromotion(s.account, s.sessionID, s.clientType, GetMerchantID(), promotionName,
                                static_cast<int>(promotionPriority), promotionBeginTime, promotionEndinTime,
                                promotionCondition, promotionDiscount, promotionStatus, promotionID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    auto* created = new CPromotionInfo;
    created->Init(this);
    created->SetPromotionInfo(promotionID, promotionName, promotionPriority, promotionBeginTime,
                              promotionEndinTime, promotionCondition, promotionDiscount, promotionStatus);
    m_promotions->Add(created);
    Unlock();
    promotion = created;
    return 1;
}

int CMerchantInfo::DeletePromotion(CPromotionInfo* promotion, std::wstring& error) {
    if (!m_promotionsLoaded.load()) {
        error = kNotLoadedText;
        return 0;
    }
    if (promotion == nullptr) {
        return 0;
    }
    const std::wstring promotionID = promotion->GetPromotionID();
    CPromotionInfo* found = nullptr;
    int position = 0;
    if (!FindPromotion(promotionID, found, position) || found != promotion) {
        return 0;
    }
    Session s;
    int code = 3;
    if (!GetSession(s) || !s.engine->DeletePromotion(s.account, s.sessionID, s.clientType, GetMerchantID(),
                                                     promotionID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    // The position is looked up again: the list may have been sorted meanwhile.
    for (int i = 0; i < m_promotions->Size(); i++) {
        if (m_promotions->GetAt(static_cast<unsigned>(i)) == promotion) {
            m_promotions->RemoveAt(static_cast<unsigned>(i));
            promotion->Clear();
            promotion->Uninit();
            delete promotion;
            break;
        }
    }
    Unlock();
    return 1;
}

// ---- profit-sharing rules ----

int CMerchantInfo::HasTradeSettleID(const std::wstring& id) {
    for (int i = 0; m_tradeSettles != nullptr && i < m_tradeSettles->Size(); i++) {
        if (m_tradeSettles->GetAt(static_cast<unsigned>(i))->GetTradeSettleID() == id) {
            return 1;
        }
    }
    return 0;
}

int CMerchantInfo::LoadTradeSettleList() {
    if (m_tradeSettlesLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    std::vector<TessmorServer_TradeSettleInfo*> records;
    int code = 3;
    if (!s.engine->GetTradeSettleList(s.account, s.sessionID, s.clientType, GetMerchantID(), records, code)) {
        FreeRecords(records);
        return 1;
    }
    if (Lock()) {
        if (!m_tradeSettlesLoaded.load() && m_tradeSettles != nullptr) {
            for (TessmorServer_TradeSettleInfo* r : records) {
                if (r == nullptr || HasTradeSettleID(r->TradeSettleID)) {
                    continue;
                }
                auto* rule = new CTradeSettleInfo;
                rule->Init(this);
                rule->SetTradeSettleInfo(r->TradeSettleID, r->TradeSettleName, r->TradeSettleDesc,
                                         r->TradeSettleCondition,
                                         static_cast<ZYKPay_PayMethod>(r->TradeSettlePayMethod),
                                         r->TradeSettleRecvConfig, r->TradeSettleStatus);
                m_tradeSettles->Add(rule);
            }
            m_tradeSettlesLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LockTradeSettleList(int& count) {
    LoadTradeSettleList();
    if (!Lock()) {
        return 1;
    }
    count = m_tradeSettles != nullptr ? m_tradeSettles->Size() : 0;
    return 1;
}

int CMerchantInfo::GetTradeSettleAt(int index, CTradeSettleInfo*& rule) {
    if (m_tradeSettles == nullptr || index < 0 || index >= m_tradeSettles->Size()) {
        rule = nullptr;
        return 0;
    }
    rule = m_tradeSettles->GetAt(static_cast<unsigned>(index));
    return 1;
}

int CMerchantInfo::UnlockTradeSettleList() {
    Unlock();
    return 1;
}

int CMerchantInfo::FindTradeSettle(std::wstring tradeSettleID, CTradeSettleInfo*& rule, int& position) {
    LoadTradeSettleList();
    if (!Lock()) {
        return 0;
    }
    int result = 0;
    for (int i = 0; m_tradeSettles != nullptr && i < m_tradeSettles->Size(); i++) {
        CTradeSettleInfo* item = m_tradeSettles->GetAt(static_cast<unsigned>(i));
        if (item->GetTradeSettleID() == tradeSettleID) {
            rule = item;
            position = i;
            result = 1;
            break;
        }
    }
    Unlock();
    return result;
}

int CMerchantInfo::ClearTradeSettleList() {
    if (!Lock()) {
        return 1;
    }
    if (m_tradeSettles != nullptr) {
        for (int i = 0; i < m_tradeSettles->Size(); i++) {
            CTradeSettleInfo* rule = m_tradeSettles->GetAt(static_cast<unsigned>(i));
            rule->Clear();
            rule->Uninit();
            delete rule;
        }
        m_tradeSettles->Clear();
    }
    m_tradeSettlesLoaded = 0;
    Unlock();
    return 1;
}

int CMerchantInfo::AddTradeSettle(std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                                  std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                                  std::wstring tradeSettleRecvConfig, int tradeSettleStatus,
                                  CTradeSettleInfo*& rule, std::wstring& error) {
    Session s;
    std::wstring tradeSettleID;
    int code = 3;
    if (!GetSession(s) ||
        !s.engine->AddTradeSettle(s.account, s.sessionID, s.clientType, GetMerchantID(), tradeSettleName,
                                  tradeSettleDesc, tradeSettleCondition, tradeSettlePayMethod,
                                  tradeSettleRecvConfig, tradeSettleStatus, tradeSettleID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    auto* created = new CTradeSettleInfo;
    created->Init(this);
    created->SetTradeSettleInfo(tradeSettleID, tradeSettleName, tradeSettleDesc, tradeSettleCondition,
                                static_cast<ZYKPay_PayMethod>(tradeSettlePayMethod), tradeSettleRecvConfig,
                                tradeSettleStatus);
    m_tradeSettles->Add(created);
    Unlock();
    rule = created;
    return 1;
}

int CMerchantInfo::DeleteTradeSettle(CTradeSettleInfo* rule, std::wstring& error) {
    if (!m_tradeSettlesLoaded.load()) {
        error = kNotLoadedText;
        return 0;
    }
    if (rule == nullptr) {
        return 0;
    }
    const std::wstring tradeSettleID = rule->GetTradeSettleID();
    CTradeSettleInfo* found = nullptr;
    int position = 0;
    if (!FindTradeSettle(tradeSettleID, found, position) || found != rule) {
        return 0;
    }
    Session s;
    int code = 3;
    if (!GetSession(s) || !s.engine->DeleteTradeSettle(s.account, s.sessionID, s.clientType, GetMerchantID(),
                                                       tradeSettleID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    for (int i = 0; i < m_tradeSettles->Size(); i++) {
        if (m_tradeSettles->GetAt(static_cast<unsigned>(i)) == rule) {
            m_tradeSettles->RemoveAt(static_cast<unsigned>(i));
            rule->Clear();
            rule->Uninit();
            delete rule;
            break;
        }
    }
    Unlock();
    return 1;
}

// ---- notification actions ----

int CMerchantInfo::IsActionListLoaded() const {
    return m_httpActionsLoaded.load() && m_mailActionsLoaded.load() && m_smsgActionsLoaded.load() ? 1 : 0;
}

int CMerchantInfo::HasActionID(int type, int id) {
    for (int i = 0; m_actions != nullptr && i < m_actions->Size(); i++) {
        CBaseAction* action = m_actions->GetAt(static_cast<unsigned>(i));
        if (action->GetActionType() == type && action->GetActionInfoID() == id) {
            return 1;
        }
    }
    return 0;
}

int CMerchantInfo::LoadHttpActionList() {
    if (m_httpActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    std::vector<TessmorServer_HttpActionInfo*> records;
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_HttpActionInfo*>& list, int& code) {
                return s.engine->GetHttpActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        if (!m_httpActionsLoaded.load() && m_actions != nullptr) {
            for (TessmorServer_HttpActionInfo* r : records) {
                if (r == nullptr || HasActionID(kHttpActionType, r->HttpActionInfoID)) {
                    continue;
                }
                auto* action = new CHttpAction;
                action->SetHttpAction(this, r->HttpActionInfoID, r->HttpActionName, r->HttpActionStep,
                                      r->HttpActionPriority, r->HttpActionStatus, r->HttpServerProtocol,
                                      r->HttpServerIP, r->HttpServerPort, r->HttpServerUserName,
                                      r->HttpServerUserPass, r->HttpAction, r->HttpSignMode, r->HttpFormat,
                                      r->HttpBodyInfo, r->HttpTryMaxCount, r->HttpTryInterval);
                m_actions->Add(action);
            }
            m_httpActionsLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LoadMailActionList() {
    if (m_mailActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    std::vector<TessmorServer_MailActionInfo*> records;
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_MailActionInfo*>& list, int& code) {
                return s.engine->GetMailActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        if (!m_mailActionsLoaded.load() && m_actions != nullptr) {
            for (TessmorServer_MailActionInfo* r : records) {
                if (r == nullptr || HasActionID(kMailActionType, r->MailActionInfoID)) {
                    continue;
                }
                auto* action = new CMailAction;
                action->SetMailAction(this, r->MailActionInfoID, r->MailActionName, r->MailActionStep,
                                      r->MailActionPriority, r->MailActionStatus, r->MailServerProtocol,
                                      r->MailServerIP, r->MailServerPort, r->MailServerUserName,
                                      r->MailServerUserPass, r->MailSenderName, r->MailSenderAddress,
                                      r->MailRecverName, r->MailRecverAddress, r->MailTitle, r->MailContent);
                m_actions->Add(action);
            }
            m_mailActionsLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LoadSmsgActionList() {
    if (m_smsgActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    std::vector<TessmorServer_SmsgActionInfo*> records;
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_SmsgActionInfo*>& list, int& code) {
                return s.engine->GetSmsgActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        if (!m_smsgActionsLoaded.load() && m_actions != nullptr) {
            for (TessmorServer_SmsgActionInfo* r : records) {
                if (r == nullptr || HasActionID(kSmsgActionType, r->SmsgActionInfoID)) {
                    continue;
                }
                auto* action = new CSmsgAction;
                action->SetSmsgAction(this, r->SmsgActionInfoID, r->SmsgActionName, r->SmsgActionStep,
                                      r->SmsgActionPriority, r->SmsgActionStatus, r->SmsgPhoneNumber,
                                      r->SmsgTemplateCode, r->SmsgPreviewText, r->SmsgSignName,
                                      r->SmsgCondition, r->SmsgCustomParam);
                m_actions->Add(action);
            }
            m_smsgActionsLoaded = 1;
        }
        Unlock();
    }
    FreeRecords(records);
    return 1;
}

int CMerchantInfo::LoadActionList() {
    LoadHttpActionList();
    LoadMailActionList();
    LoadSmsgActionList();
    return 1;
}

int CMerchantInfo::LockActionList(int& count) {
    if (!Lock()) {
        return 0;
    }
    LoadActionList();
    count = m_actions != nullptr ? m_actions->Size() : 0;
    return 1;
}

int CMerchantInfo::GetActionAt(int index, CBaseAction*& action) {
    action = m_actions != nullptr && index >= 0 ? m_actions->GetAt(static_cast<unsigned>(index)) : nullptr;
    return 1;
}

int CMerchantInfo::UnlockActionList() {
    Unlock();
    return 1;
}

int CMerchantInfo::ClearActionList() {
    if (!Lock()) {
        return 1;
    }
    if (m_actions != nullptr) {
        for (int i = 0; i < m_actions->Size(); i++) {
            CBaseAction* action = m_actions->GetAt(static_cast<unsigned>(i));
            action->Reset();
            delete action;
        }
        m_actions->Clear();
    }
    m_httpActionsLoaded = 0;
    m_mailActionsLoaded = 0;
    m_smsgActionsLoaded = 0;
    Unlock();
    return 1;
}

int CMerchantInfo::AddSmsgAction(std::wstring name, int step, int priority, int status,
                                 std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
                                 std::wstring smsgPreviewText, std::wstring smsgSignName,
                                 std::wstring smsgCondition, std::wstring smsgCustomParam,
                                 CBaseAction*& action, std::wstring& error) {
    Session s;
    const std::wstring merchantID = GetMerchantID();
    int id = 0, code = 3;
    if (!GetSession(s) ||
        !s.engine->AddSmsgAction(s.account, s.sessionID, s.clientType, name, step, priority, status,
                                 smsgPhoneNumber, smsgTemplateCode, smsgPreviewText, smsgSignName,
                                 smsgCondition, smsgCustomParam, merchantID, id, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    auto* created = new CSmsgAction;
    created->SetSmsgAction(this, id, name, step, priority, status, smsgPhoneNumber, smsgTemplateCode,
                           smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam);
    m_actions->Add(created);
    Unlock();
    action = created;
    return 1;
}

int CMerchantInfo::AddMailAction(std::wstring name, int step, int priority, int status,
                                 std::wstring mailServerProtocol, std::wstring mailServerIP,
                                 int mailServerPort, std::wstring mailServerUserName,
                                 std::wstring mailServerUserPass, std::wstring mailSenderName,
                                 std::wstring mailSenderAddress, std::wstring mailRecverName,
                                 std::wstring mailRecverAddress, std::wstring mailTitle,
                                 std::wstring mailContent, CBaseAction*& action, std::wstring& error) {
    Session s;
    const std::wstring merchantID = GetMerchantID();
    int id = 0, code = 3;
    if (!GetSession(s) ||
        !s.engine->AddMailAction(s.account, s.sessionID, s.clientType, name, step, priority, status,
                                 mailServerProtocol, mailServerIP, mailServerPort, mailServerUserName,
                                 mailServerUserPass, mailSenderName, mailSenderAddress, mailRecverName,
                                 mailRecverAddress, mailTitle, mailContent, merchantID, id, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    auto* created = new CMailAction;
    created->SetMailAction(this, id, name, step, priority, status, mailServerProtocol, mailServerIP,
                           mailServerPort, mailServerUserName, mailServerUserPass, mailSenderName,
                           mailSenderAddress, mailRecverName, mailRecverAddress, mailTitle, mailContent);
    m_actions->Add(created);
    Unlock();
    action = created;
    return 1;
}

int CMerchantInfo::AddHttpAction(std::wstring name, int step, int priority, int status,
                                 std::wstring httpServerProtocol, std::wstring httpServerIP,
                                 int httpServerPort, std::wstring httpServerUserName,
                                 std::wstring httpServerUserPass, std::wstring httpAction, int httpSignMode,
                                 int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount,
                                 int httpTryInterval, CBaseAction*& action, std::wstring& error) {
    Session s;
    const std::wstring merchantID = GetMerchantID();
    int id = 0, code = 3;
    if (!GetSession(s) ||
        !s.engine->AddHttpAction(s.account, s.sessionID, s.clientType, name, step, priority, status,
                                 httpServerProtocol, httpServerIP, httpServerPort, httpServerUserName,
                                 httpServerUserPass, httpAction, httpSignMode, httpFormat, httpBodyInfo,
                                 httpTryMaxCount, httpTryInterval, merchantID, id, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    auto* created = new CHttpAction;
    created->SetHttpAction(this, id, name, step, priority, status, httpServerProtocol, httpServerIP,
                           httpServerPort, httpServerUserName, httpServerUserPass, httpAction, httpSignMode,
                           httpFormat, httpBodyInfo, httpTryMaxCount, httpTryInterval);
    m_actions->Add(created);
    Unlock();
    action = created;
    return 1;
}

int CMerchantInfo::DeleteAction(CBaseAction* action, int type, std::wstring* error) {
    if (!Lock()) {
        return 1;
    }
    int position = -1;
    for (int i = 0; m_actions != nullptr && i < m_actions->Size(); i++) {
        if (m_actions->GetAt(static_cast<unsigned>(i)) == action) {
            position = i;
            break;
        }
    }
    if (position < 0) {
        Unlock();
        return 1;
    }
    Session s;
    const std::wstring merchantID = GetMerchantID();
    int code = 3;
    int deleted = 0;
    if (GetSession(s)) {
        const int id = action->GetActionInfoID();
        if (type == kSmsgActionType) {
            deleted = s.engine->DeleteSmsgAction(s.account, s.sessionID, s.clientType, id, merchantID, code);
        } else if (type == kMailActionType) {
            deleted = s.engine->DeleteMailAction(s.account, s.sessionID, s.clientType, id, merchantID, code);
        } else {
            deleted = s.engine->DeleteHttpAction(s.account, s.sessionID, s.clientType, id, merchantID, code);
        }
    }
    // 13: the server has no such action (any more); the list follows it.
    if (!deleted && code != 13) {
        // The server keeps the action: so does the list.
        if (error != nullptr) {
            *error = CNetProtocol_TessmorServer::GetResultText(code);
        }
        Unlock();
        return 0;
    }
    m_actions->RemoveAt(static_cast<unsigned>(position));
    action->Reset();
    delete action;
    Unlock();
    return 1;
}

int CMerchantInfo::DeleteSmsgAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kSmsgActionType, error);
}

int CMerchantInfo::DeleteMailAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kMailActionType, error);
}

int CMerchantInfo::DeleteHttpAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kHttpActionType, error);
}
