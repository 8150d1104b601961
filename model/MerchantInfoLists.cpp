/*
 * Keeps one merchant's pay channels, products, promotions, profit-sharing rules and notification
 * actions in memory, filled from the server when first needed. A load sends its request without
 * taking the lock, then takes it, checks the list's loaded flag again and stores the records, so
 * of two threads that fetched at once only one fills the list. Additions and deletions go to the
 * server first and reach the list only after it has answered. To walk a list, a caller uses its
 * Lock method, the At method for the indexes below count, then its Unlock method. The objects
 * belong to the lists, so a pointer handed out here is good only until its entry is deleted or the
 * list is cleared.
 */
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
#include "model/TessmorRecordList.h"
#include "model/TradeSettleInfo.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"

#include <algorithm>
#include <vector>

namespace {

// These numbers are compared with GetActionType in HasActionID and select the request in
// DeleteAction, so they have to agree with what the action classes report.
constexpr int kMailActionType = 1;
constexpr int kSmsgActionType = 2;
constexpr int kHttpActionType = 3;

// Reads every page of a paged list: page 0 first, then as many as the reply's PageCount says (at
// most maxPages). 0, with no records kept, when a page fails.
template <class Record, class Fetch>
int FetchAllPages(Fetch fetch, int maxPages, CTessmorRecordList<Record>& records) {
    // Starts at 1 so that page 0 is requested before any page count is known.
    int pageCount = 1;
    for (int page = 0; page < pageCount && page < maxPages; page++) {
        int count = 0;
        int code = 3;
        // All pages go into the same vector. A failure on a later page frees the earlier ones too,
        // so a caller gets the whole list or nothing.
        if (!fetch(page, count, records.Items(), code)) {
            records.Free();
            return 0;
        }
        // The newest reply decides how far to go. If page 0 reports 3, pages 0, 1 and 2 are read;
        // if page 1 then reports 2, the loop ends after page 1. A count of 0 ends it after page 0.
        // With maxPages at 2 and a count of 3, page 2 is not requested and the result is still 1.
        pageCount = count;
    }
    return 1;
}

// The entry of a list that is this object (never read: it may be gone), or the end.
template <class List, class T> auto FindEntry(List& list, const T* item) {
    // Only addresses are compared, so item may point to an object that no longer exists. The
    // caller holds the lock, because another thread could otherwise change the list during the
    // search.
    return std::find_if(list.begin(), list.end(), [item](const auto& entry) { return entry.get() == item; });
}

} // namespace

// ---- pay channels ----

int CMerchantInfo::GetPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel, std::wstring& error) {
    // The map is tried first, and only a method without an entry costs a request. The lock is
    // given up before LoadPayChannel, which takes it again itself once the reply is in.
    if (Lock()) {
        auto it = m_payChannels.find(method);
        CPayChannelInfo* found = it != m_payChannels.end() ? it->second.get() : nullptr;
        Unlock();
        if (found != nullptr) {
            channel = found;
            return 1;
        }
    }
    return LoadPayChannel(method, channel, error);
}

// Fetches one channel and keeps it in m_payChannels, where GetPayChannel finds it the next time.
// Without a session it returns 0 and leaves error as it was; a refused request fills error, except
// for code 13, which still produces a channel.
int CMerchantInfo::LoadPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel, std::wstring& error) {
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
            // The callers' messages end with the reason the cloud gave.
            error = CNetProtocol_TessmorServer::GetResultText(code);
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
    // The server keeps up to four key parts in one string, joined by kSignKeySeparator. They are
    // taken apart here because SetPayChannelInfo wants them one by one.
    std::vector<std::wstring> parts;
    if (!signKey.empty()) {
        SplitText(signKey, CPayChannelInfo::kSignKeySeparator, parts);
    }
    // Makes parts[0] to parts[3] valid whatever the split gave: two parts are followed by two
    // empty strings, an empty signKey gives four empty strings, and a fifth part is dropped.
    parts.resize(4);
    auto created = std::make_unique<CPayChannelInfo>();
    created->Init(this);
    created->SetPayChannelInfo(method, mchAppID, parts[0], parts[1], parts[2], parts[3], param1, param2,
                               param3, config, currency, amountLimit, tradeLimit, status);
    // The lock is taken only now, after the request and the building of the object, so other
    // threads are not held up by the network.
    if (!Lock()) {
        return 0;
    }
    // When another thread fetched it meanwhile, that one stays: one channel per method.
    channel = m_payChannels.emplace(method, std::move(created)).first->second.get();
    Unlock();
    return 1;
}

// ---- products ----

int CMerchantInfo::LoadProductList() {
    // A quick check without the lock; the one that counts is repeated under it below. The result
    // is 1 even when the session or the request fails, so m_productsLoaded, not the return value,
    // tells whether the list is there. After a failure the flag stays 0 and the next call tries
    // again.
    if (m_productsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    CTessmorRecordList<TessmorServer_ProductInfo> records;
    int code = 3;
    if (!s.engine->GetProductList(s.account, s.sessionID, s.clientType, GetMerchantID(), records.Items(),
                                  code)) {
        return 1;
    }
    if (Lock()) {
        // Another thread may have filled the list while this one waited for its reply. These
        // records are then dropped, and the objects already handed out stay in place.
        if (!m_productsLoaded.load()) {
            for (TessmorServer_ProductInfo* r : records.Items()) {
                if (r == nullptr) {
                    continue;
                }
                auto product = std::make_unique<CProductInfo>();
                product->Init(this);
                product->SetProductInfo(r->ProductID, r->ProductName, r->ProductDesc, r->ProductPrice,
                                        r->ProductParam, r->ProductStatus);
                const std::wstring id = product->GetProductID();
                // emplace keeps the entry that is already there, so of two records with the same
                // ID the first one counts.
                m_products.emplace(id, std::move(product));
            }
            // Set after the map is filled and before the lock is released, so a thread that takes
            // the lock and sees the flag set also finds the products. An empty reply sets it too:
            // a merchant without products counts as loaded and is not asked for again.
            m_productsLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// Once the lock is taken it stays held on return, so the count and the indexes remain valid until
// UnlockProductList. The load comes first so that its request does not run under this lock.
int CMerchantInfo::LockProductList(int& count) {
    LoadProductList();
    if (!Lock()) {
        return 1;
    }
    count = static_cast<int>(m_products.size());
    return 1;
}

// For use between LockProductList and UnlockProductList, as it takes no lock of its own. An index
// outside 0 to count - 1 returns 0 and leaves product unchanged.
int CMerchantInfo::GetProductAt(int index, CProductInfo*& product) {
    if (index < 0 || static_cast<size_t>(index) >= m_products.size()) {
        return 0;
    }
    // The map has no direct access by position, so std::next steps there from the start. Index 5
    // takes five steps, which makes a full walk over a long list slower than its length suggests.
    product = std::next(m_products.begin(), index)->second.get();
    return 1;
}

int CMerchantInfo::UnlockProductList() {
    Unlock();
    return 1;
}

// Returns 0 for an empty list and also when the list could not be loaded or locked, so 0 alone
// does not prove that the merchant has no products.
int CMerchantInfo::GetProductCount() {
    LoadProductList();
    if (!Lock()) {
        return 0;
    }
    const int count = static_cast<int>(m_products.size());
    Unlock();
    return count;
}

// product is written only when the ID is found. The lock is released before returning, so the
// pointer is not protected against a later DeleteProduct or ClearProductList.
int CMerchantInfo::FindProduct(std::wstring productID, CProductInfo*& product) {
    LoadProductList();
    if (!Lock()) {
        return 0;
    }
    auto it = m_products.find(productID);
    const int result = it != m_products.end() ? 1 : 0;
    if (result) {
        product = it->second.get();
    }
    Unlock();
    return result;
}

// The flag is reset together with the map, under one lock, so the next access fetches the list
// again. Were it left at 1, LoadProductList would return at once and the list would stay empty.
// Product pointers obtained earlier must not be used after this.
int CMerchantInfo::ClearProductList() {
    if (!Lock()) {
        return 1;
    }
    m_products.clear();
    m_productsLoaded = 0;
    Unlock();
    return 1;
}

// Needs a loaded list. The server assigns the ID, which is why the request comes before the object
// is made; after a refusal the list is unchanged and error holds the server's reason.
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
    // GetSession is tested first, so s.engine is used only once the session has been filled in.
    // Without a session, code is still 3 and error gets the text for 3. The other additions and
    // deletions here work the same way.
    if (!GetSession(s) ||
        !s.engine->AddProduct(s.account, s.sessionID, s.clientType, GetMerchantID(), productName, productDesc,
                              productPrice, productParam, productStatus, productID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!Lock()) {
        return 0;
    }
    // The lock was not held during the request, so a clear and a new load in another thread may
    // have brought this product in already. That entry is then returned instead of a second
    // object.
    auto it = m_products.find(productID);
    if (it == m_products.end()) {
        auto created = std::make_unique<CProductInfo>();
        created->Init(this);
        created->SetProductInfo(productID, productName, productDesc, productPrice, productParam,
                                productStatus);
        it = m_products.emplace(productID, std::move(created)).first;
    }
    product = it->second.get();
    Unlock();
    return 1;
}

// The product has to be the very object in the list, not just one with the same ID. The server is
// asked first, and the entry goes only when it agrees, so a refused deletion leaves both sides as
// they were.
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
    // FindProduct takes and releases the lock itself, so it is called before this method takes it.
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
    auto it = m_products.find(productID);
    // The list may have been cleared and loaded again during the request. The same ID can then
    // belong to a new object, which is left alone because its address differs.
    if (it != m_products.end() && it->second.get() == product) {
        m_products.erase(it);
    }
    Unlock();
    return 1;
}

// ---- promotions ----

int CMerchantInfo::HasPromotionID(const std::wstring& id) {
    // Takes no lock: LoadPromotionList calls it while holding it. It walks the whole vector, so
    // merging a reply compares each new record with the entries stored so far.
    for (const auto& promotion : m_promotions) {
        if (promotion->GetPromotionID() == id) {
            return 1;
        }
    }
    return 0;
}

// Works like LoadProductList, but a vector does not refuse duplicates as the map does, so
// HasPromotionID is asked before each append. That also drops a second record with the same ID
// within one reply, since the first is in the vector by then.
int CMerchantInfo::LoadPromotionList() {
    if (m_promotionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    CTessmorRecordList<TessmorServer_PromotionInfo> records;
    int code = 3;
    if (!s.engine->GetPromotionList(s.account, s.sessionID, s.clientType, GetMerchantID(), records.Items(),
                                    code)) {
        return 1;
    }
    if (Lock()) {
        if (!m_promotionsLoaded.load()) {
            for (TessmorServer_PromotionInfo* r : records.Items()) {
                // An entry added before the list was loaded is among the server's records already.
                if (r == nullptr || HasPromotionID(r->PromotionID)) {
                    continue;
                }
                auto promotion = std::make_unique<CPromotionInfo>();
                promotion->Init(this);
                promotion->SetPromotionInfo(r->PromotionID, r->PromotionName, r->PromotionPriority,
                                            r->PromotionBeginTime, r->PromotionEndinTime,
                                            r->PromotionCondition, r->PromotionDiscount, r->PromotionStatus);
                m_promotions.push_back(std::move(promotion));
            }
            m_promotionsLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// Leaves the lock held for GetPromotionAt, once it is taken, until UnlockPromotionList. A sort of
// 1 puts the promotions in the order of GreaterPromotionPriority; other values keep the present
// order.
int CMerchantInfo::LockPromotionList(int& count, int sort) {
    LoadPromotionList();
    if (!Lock()) {
        return 1;
    }
    if (sort == 1) {
        // Sorts the member itself, so the new order stays for later callers and positions found
        // earlier no longer apply. Only the owning pointers move, not the promotions, so
        // CPromotionInfo pointers remain valid.
        std::sort(m_promotions.begin(), m_promotions.end(),
                  [](const auto& a, const auto& b) { return GreaterPromotionPriority(a.get(), b.get()); });
    }
    count = static_cast<int>(m_promotions.size());
    return 1;
}

// Takes no lock, so the caller must still hold the one from LockPromotionList. Out of range, it
// returns 0 and leaves promotion as it was.
int CMerchantInfo::GetPromotionAt(int index, CPromotionInfo*& promotion) {
    if (index < 0 || static_cast<size_t>(index) >= m_promotions.size()) {
        return 0;
    }
    promotion = m_promotions[static_cast<size_t>(index)].get();
    return 1;
}

int CMerchantInfo::UnlockPromotionList() {
    Unlock();
    return 1;
}

// Gives the first entry with this ID and its index at that moment. The lock is gone on return, so
// a sort or a removal can make position stale while the pointer is still good. Without a match
// both outputs stay unchanged.
int CMerchantInfo::FindPromotion(std::wstring promotionID, CPromotionInfo*& promotion, int& position) {
    LoadPromotionList();
    if (!Lock()) {
        return 0;
    }
    int result = 0;
    for (size_t i = 0; i < m_promotions.size(); i++) {
        if (m_promotions[i]->GetPromotionID() == promotionID) {
            promotion = m_promotions[i].get();
            position = i;
            result = 1;
            break;
        }
    }
    Unlock();
    return result;
}

// Empties the list and resets its flag in one step, so the next LoadPromotionList asks the server
// again.
int CMerchantInfo::ClearPromotionList() {
    if (!Lock()) {
        return 1;
    }
    m_promotions.clear();
    m_promotionsLoaded = 0;
    Unlock();
    return 1;
}

// The new promotion gets its ID from the server and is appended at the end whatever its priority;
// it takes its place in the order with the next LockPromotionList that sorts.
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
    auto created = std::make_unique<CPromotionInfo>();
    created->Init(this);
    created->SetPromotionInfo(promotionID, promotionName, promotionPriority, promotionBeginTime,
                              promotionEndinTime, promotionCondition, promotionDiscount, promotionStatus);
    // Taken before the move, after which created is empty.
    promotion = created.get();
    m_promotions.push_back(std::move(created));
    Unlock();
    return 1;
}

// Accepts only a pointer that the list holds under its own ID. FindPromotion confirms this before
// the request, and the server must agree before the entry is removed.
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
    auto it = FindEntry(m_promotions, promotion);
    if (it != m_promotions.end()) {
        m_promotions.erase(it);
    }
    Unlock();
    return 1;
}

// ---- profit-sharing rules ----

int CMerchantInfo::HasTradeSettleID(const std::wstring& id) {
    // Expects the caller to hold the lock, as LoadTradeSettleList does.
    for (const auto& rule : m_tradeSettles) {
        if (rule->GetTradeSettleID() == id) {
            return 1;
        }
    }
    return 0;
}

// Returns 1 on failure too; m_tradeSettlesLoaded then stays 0 and the next call tries again. Rules
// already in the list through AddTradeSettle are kept, and the server's record with the same ID is
// skipped.
int CMerchantInfo::LoadTradeSettleList() {
    if (m_tradeSettlesLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 1;
    }
    CTessmorRecordList<TessmorServer_TradeSettleInfo> records;
    int code = 3;
    if (!s.engine->GetTradeSettleList(s.account, s.sessionID, s.clientType, GetMerchantID(), records.Items(),
                                      code)) {
        return 1;
    }
    if (Lock()) {
        if (!m_tradeSettlesLoaded.load()) {
            for (TessmorServer_TradeSettleInfo* r : records.Items()) {
                if (r == nullptr || HasTradeSettleID(r->TradeSettleID)) {
                    continue;
                }
                auto rule = std::make_unique<CTradeSettleInfo>();
                rule->Init(this);
                // The server sends the pay method as a plain number. The cast does not check it,
                // so a value outside ZYKPay_PayMethod is stored as it came.
                rule->SetTradeSettleInfo(r->TradeSettleID, r->TradeSettleName, r->TradeSettleDesc,
                                         r->TradeSettleCondition,
                                         static_cast<ZYKPay_PayMethod>(r->TradeSettlePayMethod),
                                         r->TradeSettleRecvConfig, r->TradeSettleStatus);
                m_tradeSettles.push_back(std::move(rule));
            }
            m_tradeSettlesLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// After taking the lock it returns with it held, so the rules can be read by index until
// UnlockTradeSettleList.
int CMerchantInfo::LockTradeSettleList(int& count) {
    LoadTradeSettleList();
    if (!Lock()) {
        return 1;
    }
    count = static_cast<int>(m_tradeSettles.size());
    return 1;
}

// Unlike the product and promotion versions, this one sets rule to null when the index is out of
// range, besides returning 0. The lock from LockTradeSettleList must be held.
int CMerchantInfo::GetTradeSettleAt(int index, CTradeSettleInfo*& rule) {
    if (index < 0 || static_cast<size_t>(index) >= m_tradeSettles.size()) {
        rule = nullptr;
        return 0;
    }
    rule = m_tradeSettles[static_cast<size_t>(index)].get();
    return 1;
}

int CMerchantInfo::UnlockTradeSettleList() {
    Unlock();
    return 1;
}

// Searches from the front and stops at the first match. position is only a snapshot, which is why
// DeleteTradeSettle searches again by address instead of using it.
int CMerchantInfo::FindTradeSettle(std::wstring tradeSettleID, CTradeSettleInfo*& rule, int& position) {
    LoadTradeSettleList();
    if (!Lock()) {
        return 0;
    }
    int result = 0;
    for (size_t i = 0; i < m_tradeSettles.size(); i++) {
        if (m_tradeSettles[i]->GetTradeSettleID() == tradeSettleID) {
            rule = m_tradeSettles[i].get();
            position = i;
            result = 1;
            break;
        }
    }
    Unlock();
    return result;
}

// Clearing the flag along with the rules makes the next access load them again. Rule pointers
// handed out before are no longer valid.
int CMerchantInfo::ClearTradeSettleList() {
    if (!Lock()) {
        return 1;
    }
    m_tradeSettles.clear();
    m_tradeSettlesLoaded = 0;
    Unlock();
    return 1;
}

// Does not need a loaded list. A rule added early waits in the vector, and the later load adds the
// others around it: with rule A added here and a reply of A and B, only B is appended.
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
    auto created = std::make_unique<CTradeSettleInfo>();
    created->Init(this);
    created->SetTradeSettleInfo(tradeSettleID, tradeSettleName, tradeSettleDesc, tradeSettleCondition,
                                static_cast<ZYKPay_PayMethod>(tradeSettlePayMethod), tradeSettleRecvConfig,
                                tradeSettleStatus);
    rule = created.get();
    m_tradeSettles.push_back(std::move(created));
    Unlock();
    return 1;
}

// Needs a loaded list and a rule that is still in it. error is filled when the list is not loaded
// or the server refuses, but not for a null or unlisted rule.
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
    // The lock was free during the request, so the rule may have moved or gone. If it is gone, the
    // search gives the end, nothing is erased and the deletion still counts as done.
    auto it = FindEntry(m_tradeSettles, rule);
    if (it != m_tradeSettles.end()) {
        m_tradeSettles.erase(it);
    }
    Unlock();
    return 1;
}

// ---- notification actions ----

int CMerchantInfo::IsActionListLoaded() const {
    // The three kinds share m_actions but are loaded by separate requests, each with its own flag.
    // Two of three loaded still gives 0.
    return m_httpActionsLoaded.load() && m_mailActionsLoaded.load() && m_smsgActionsLoaded.load() ? 1 : 0;
}

// Type and ID are compared together, so a mail action 7 and an HTTP action 7 are different
// entries. The load methods call it with the lock held.
int CMerchantInfo::HasActionID(int type, int id) {
    for (const auto& action : m_actions) {
        if (action->GetActionType() == type && action->GetActionInfoID() == id) {
            return 1;
        }
    }
    return 0;
}

// Returns 0 without a session or when a page fails; m_actions and the flag are then untouched, so
// a later call starts again from page 0.
int CMerchantInfo::LoadHttpActionList() {
    if (m_httpActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    CTessmorRecordList<TessmorServer_HttpActionInfo> records;
    // Adapts the server call to the form FetchAllPages expects and supplies the session and
    // merchant. The captured locals are used by reference, which is fine because the lambda runs
    // only during this call.
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_HttpActionInfo*>& list, int& code) {
                return s.engine->GetHttpActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        // Checked again because another thread may have finished the same load during the
        // requests. An action added earlier through AddHttpAction is recognised by HasActionID and
        // kept, so pointers to it stay good.
        if (!m_httpActionsLoaded.load()) {
            for (TessmorServer_HttpActionInfo* r : records.Items()) {
                if (r == nullptr || HasActionID(kHttpActionType, r->HttpActionInfoID)) {
                    continue;
                }
                auto action = std::make_unique<CHttpAction>();
                action->SetHttpAction(this, r->HttpActionInfoID, r->HttpActionName, r->HttpActionStep,
                                      r->HttpActionPriority, r->HttpActionStatus, r->HttpServerProtocol,
                                      r->HttpServerIP, r->HttpServerPort, r->HttpServerUserName,
                                      r->HttpServerUserPass, r->HttpAction, r->HttpSignMode, r->HttpFormat,
                                      r->HttpBodyInfo, r->HttpTryMaxCount, r->HttpTryInterval);
                m_actions.push_back(std::move(action));
            }
            m_httpActionsLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// Follows the same steps as LoadHttpActionList, but with its own flag, so a failure here does not
// undo or repeat the HTTP load.
int CMerchantInfo::LoadMailActionList() {
    if (m_mailActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    CTessmorRecordList<TessmorServer_MailActionInfo> records;
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_MailActionInfo*>& list, int& code) {
                return s.engine->GetMailActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        if (!m_mailActionsLoaded.load()) {
            for (TessmorServer_MailActionInfo* r : records.Items()) {
                if (r == nullptr || HasActionID(kMailActionType, r->MailActionInfoID)) {
                    continue;
                }
                auto action = std::make_unique<CMailAction>();
                action->SetMailAction(this, r->MailActionInfoID, r->MailActionName, r->MailActionStep,
                                      r->MailActionPriority, r->MailActionStatus, r->MailServerProtocol,
                                      r->MailServerIP, r->MailServerPort, r->MailServerUserName,
                                      r->MailServerUserPass, r->MailSenderName, r->MailSenderAddress,
                                      r->MailRecverName, r->MailRecverAddress, r->MailTitle, r->MailContent);
                m_actions.push_back(std::move(action));
            }
            m_mailActionsLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// The third kind, appended to the same vector under its own flag. Its IDs are compared only with
// those of other kSmsgActionType entries.
int CMerchantInfo::LoadSmsgActionList() {
    if (m_smsgActionsLoaded.load()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    const std::wstring merchantID = GetMerchantID();
    CTessmorRecordList<TessmorServer_SmsgActionInfo> records;
    if (!FetchAllPages(
            [&](int page, int& pageCount, std::vector<TessmorServer_SmsgActionInfo*>& list, int& code) {
                return s.engine->GetSmsgActionList(s.account, s.sessionID, s.clientType, page,
                                                   kActionPageSize, merchantID, pageCount, list, code);
            },
            kMaxActionPages, records)) {
        return 0;
    }
    if (Lock()) {
        if (!m_smsgActionsLoaded.load()) {
            for (TessmorServer_SmsgActionInfo* r : records.Items()) {
                if (r == nullptr || HasActionID(kSmsgActionType, r->SmsgActionInfoID)) {
                    continue;
                }
                auto action = std::make_unique<CSmsgAction>();
                action->SetSmsgAction(this, r->SmsgActionInfoID, r->SmsgActionName, r->SmsgActionStep,
                                      r->SmsgActionPriority, r->SmsgActionStatus, r->SmsgPhoneNumber,
                                      r->SmsgTemplateCode, r->SmsgPreviewText, r->SmsgSignName,
                                      r->SmsgCondition, r->SmsgCustomParam);
                m_actions.push_back(std::move(action));
            }
            m_smsgActionsLoaded = 1;
        }
        Unlock();
    }
    return 1;
}

// One kind failing does not stop the next, and the result is 1 either way; IsActionListLoaded
// tells whether all three came in. A kind already loaded returns at once, so a repeated call asks
// only for what is lacking.
int CMerchantInfo::LoadActionList() {
    LoadHttpActionList();
    LoadMailActionList();
    LoadSmsgActionList();
    return 1;
}

int CMerchantInfo::LockActionList(int& count) {
    // Loaded before the lock is taken: the requests never hold it.
    LoadActionList();
    if (!Lock()) {
        return 0;
    }
    count = static_cast<int>(m_actions.size());
    return 1;
}

// Returns 1 even for an index out of range, so callers must test action for null rather than the
// result. It takes no lock and belongs between LockActionList and UnlockActionList.
int CMerchantInfo::GetActionAt(int index, CBaseAction*& action) {
    action = index >= 0 && static_cast<size_t>(index) < m_actions.size()
                 ? m_actions[static_cast<size_t>(index)].get()
                 : nullptr;
    return 1;
}

// Call this only after LockActionList returned 1; after a 0 the lock is not held.
int CMerchantInfo::UnlockActionList() {
    Unlock();
    return 1;
}

// Calls Reset on the actions while they still exist, then drops them.
int CMerchantInfo::ClearActionList() {
    if (!Lock()) {
        return 1;
    }
    for (const auto& action : m_actions) {
        action->Reset();
    }
    m_actions.clear();
    // All three flags go back together because the vector held all three kinds. If one stayed at
    // 1, its load would return early and its actions would be absent from the refilled list.
    m_httpActionsLoaded = 0;
    m_mailActionsLoaded = 0;
    m_smsgActionsLoaded = 0;
    Unlock();
    return 1;
}

// Works before the actions are loaded, as the later load skips an ID that is already present. The
// object is made only after the server has accepted the action and given its ID.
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
    auto created = std::make_unique<CSmsgAction>();
    created->SetSmsgAction(this, id, name, step, priority, status, smsgPhoneNumber, smsgTemplateCode,
                           smsgPreviewText, smsgSignName, smsgCondition, smsgCustomParam);
    // The caller gets a plain pointer while the list keeps ownership, so the caller must not
    // delete it. It becomes invalid with DeleteSmsgAction or ClearActionList.
    action = created.get();
    m_actions.push_back(std::move(created));
    Unlock();
    return 1;
}

// Sends the mail settings to the server first and builds the local action from the same values
// plus the returned ID, so no reload is needed to see it. On refusal, error gets the reason and
// action is not set.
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
    auto created = std::make_unique<CMailAction>();
    created->SetMailAction(this, id, name, step, priority, status, mailServerProtocol, mailServerIP,
                           mailServerPort, mailServerUserName, mailServerUserPass, mailSenderName,
                           mailSenderAddress, mailRecverName, mailRecverAddress, mailTitle, mailContent);
    action = created.get();
    m_actions.push_back(std::move(created));
    Unlock();
    return 1;
}

// The same order as for the other kinds: request, lock, object, append. The new action goes to the
// end of the shared vector and is not placed by step or priority.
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
    auto created = std::make_unique<CHttpAction>();
    created->SetHttpAction(this, id, name, step, priority, status, httpServerProtocol, httpServerIP,
                           httpServerPort, httpServerUserName, httpServerUserPass, httpAction, httpSignMode,
                           httpFormat, httpBodyInfo, httpTryMaxCount, httpTryInterval);
    action = created.get();
    m_actions.push_back(std::move(created));
    Unlock();
    return 1;
}

// Common part of the three deletions. The pointer is first looked up by address and read only if
// it is listed, so one whose action has already been removed is accepted: there is nothing left to
// do, and the result is 1.
int CMerchantInfo::DeleteAction(CBaseAction* action, int type, std::wstring* error) {
    if (!Lock()) {
        return 1;
    }
    const int listed = FindEntry(m_actions, action) != m_actions.end() ? 1 : 0;
    // The ID is copied while the lock is held, because the action may be destroyed once it is
    // released and the request still needs the number.
    const int id = listed ? action->GetActionInfoID() : 0;
    Unlock();
    if (!listed) {
        return 1;
    }
    // The request runs without the lock; the action may have gone meanwhile (a clear), which the
    // removal below checks again.
    Session s;
    const std::wstring merchantID = GetMerchantID();
    int code = 3;
    int deleted = 0;
    // Without a session, deleted stays 0 and code stays 3, so the method reports the text for 3
    // and keeps the action.
    if (GetSession(s)) {
        // The request follows the type argument, not the action's own type, and any value other
        // than the first two goes to the HTTP request. The wrappers below therefore have to be
        // called with an action of their kind, since IDs are told apart by type.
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
        return 0;
    }
    if (!Lock()) {
        return 1;
    }
    // Searched afresh, as the earlier result may be outdated. If another thread has removed the
    // action meanwhile, neither Reset nor erase is called.
    auto it = FindEntry(m_actions, action);
    if (it != m_actions.end()) {
        (*it)->Reset();
        m_actions.erase(it);
    }
    Unlock();
    return 1;
}

// error may be null when the caller does not need the reason; DeleteAction checks it before
// writing.
int CMerchantInfo::DeleteSmsgAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kSmsgActionType, error);
}

int CMerchantInfo::DeleteMailAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kMailActionType, error);
}

int CMerchantInfo::DeleteHttpAction(CBaseAction* action, std::wstring* error) {
    return DeleteAction(action, kHttpActionType, error);
}
