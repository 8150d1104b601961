/*
 * Keeps the account's merchants in a map by merchant ID, together with the session, the cloud
 * engine and the data key that the requests and the merchants use. Init makes the lock and the
 * engine, so it comes first, then SetSession, then the list calls. Loading, adding and deleting
 * share one path: copy the session, send the request with the manager lock free, then take the
 * lock and change the map. The manager lock guards the map, the loaded flag and the clear count;
 * m_sessionLock guards the session and the texts.
 */
#include "model/MerchantInfoManage.h"

#include "foundation/MutexCtrl.h"
#include "foundation/RandomText.h"
#include "model/MerchantInfo.h"
#include "model/TessmorRecordList.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"

#include <vector>

CMerchantInfoManage::CMerchantInfoManage() = default;

CMerchantInfoManage::~CMerchantInfoManage() {
    // Also after a failed Init, which may have made the lock and the engine.
    Uninit();
}

int CMerchantInfoManage::Init(CVarMemoryPoolCtrl* pool) {
    // Until this lock exists LockList returns 0, so the list methods that go through it fail
    // instead of touching the map.
    m_lock = std::make_unique<CMutexCtrl>();
    m_lock->Create(L"MerchantInfoManage", L"", FALSE, nullptr);
    m_engine = std::make_unique<CNetWorkEngine_TessmorServer>();
    if (!m_engine->Init(pool)) {
        return 0;
    }
    m_engine->SetServer(kDefaultCloudServerHost, kDefaultCloudServerPort, L"", L"");
    // Made anew at every start from the system's random source.
    if (!MakeRandomText(32, m_DataKey, RandomDigits | RandomUpper | RandomLower) ||
        !MakeRandomText(16, m_DataIV, RandomDigits)) {
        return 0;
    }
    // Uninit empties the text map but leaves m_SmsSignName, so a later Init puts the same sign
    // name back.
    SetDefaultTexts();
    m_merchantsLoaded = 0;
    m_initialised = 1;
    return 1;
}

int CMerchantInfoManage::Uninit() {
    ClearTextMap();
    // Must run while the lock still exists: without it LockList fails and the merchants would stay
    // in the map. A second Uninit finds both pointers null and goes straight through.
    ClearMerchantList();
    if (m_lock != nullptr) {
        m_lock->Close();
        m_lock.reset();
    }
    if (m_engine != nullptr) {
        m_engine->Uninit();
        m_engine.reset();
    }
    m_merchantsLoaded = 0;
    m_initialised = 0;
    return 1;
}

int CMerchantInfoManage::SetSession(std::wstring clientIdentity, int userAccountID,
                                    std::wstring userSessionID, std::wstring clientType, int cryptMode,
                                    std::wstring cryptKey) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    m_ClientIdentity = clientIdentity;
    m_UserAccountID = userAccountID;
    m_UserSessionID = std::move(userSessionID);
    m_ClientType = clientType;
    m_CryptMode = cryptMode;
    m_CryptKey = cryptKey;
    // Done under the session lock, so two callers cannot leave the fields of one session here and
    // those of the other in the engine. Init hands no session to the engine it makes, so
    // SetSession belongs after Init. Account and session id are not passed on: they travel as
    // arguments of each request.
    if (m_engine != nullptr) {
        m_engine->SetSession(clientIdentity, clientType, cryptKey, cryptMode);
    }
    return 1;
}

int CMerchantInfoManage::GetSessionInfo(int& userAccountID, std::wstring& userSessionID,
                                        std::wstring& clientType, int& cryptMode, std::wstring& cryptKey,
                                        CNetWorkEngine_TessmorServer*& engine) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    userAccountID = m_UserAccountID;
    userSessionID = m_UserSessionID;
    clientType = m_ClientType;
    cryptMode = m_CryptMode;
    cryptKey = m_CryptKey;
    // A borrowed pointer: m_engine stays the owner and Uninit deletes it. It may be null here
    // while the result is still 1, unlike in GetSession.
    engine = m_engine.get();
    return 1;
}

int CMerchantInfoManage::GetSession(Session& session) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    session.account = m_UserAccountID;
    session.sessionID = m_UserSessionID;
    session.clientType = m_ClientType;
    session.engine = m_engine.get();
    // The fields are filled even without an engine; the result tells the caller whether a request
    // can be sent.
    return session.engine != nullptr ? 1 : 0;
}

int CMerchantInfoManage::GetDataKey(std::wstring& key, std::wstring& iv) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    key = m_DataKey;
    iv = m_DataIV;
    return 1;
}

int CMerchantInfoManage::SetSmsSignName(std::wstring signName) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    m_SmsSignName = signName;
    // The sign name can be set while the map has no such entry, as before Init or after
    // ClearTextMap; then Set gives 0 and Add makes the entry.
    if (!m_texts.Set(L"SMS_SIGNNAME", signName)) {
        m_texts.Add(L"SMS_SIGNNAME", signName);
    }
    return 1;
}

// The texts are stored with their ${...} marks unfilled. The sale texts carry the amount as ${TM},
// the refund texts as ${RM}, and SMS_165105877 has no ${TN}. The four numbered keys are also
// constants in NotifyTexts.cpp, so a changed key must be changed there too.
int CMerchantInfoManage::SetDefaultTexts() {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    m_texts.Add(L"SMS_SIGNNAME", m_SmsSignName);
    m_texts.Add(L"SMS_165115763",
                L"您好!用户${US}购买了${MN}的${PN}产品,已经收到${TM}货款,请及时安排进行发货."
                L"此次交易编号为${TN}.谢谢您的支持!");
    m_texts.Add(L"SMS_165115765", L"您好!您购买了${MN}的${PN}产品,已经收到您支付的费用,系统正在为您准备发货."
                                  L"您的交易编号为${TN}.谢谢您的惠顾!");
    m_texts.Add(L"SMS_165105879",
                L"您好!您购买${MN}的${PN}产品交易编号为${TN}已经退款成功,退款金额为${RM}.谢谢您的惠顾!");
    m_texts.Add(L"SMS_165105877",
                L"您好,用户${US}购买${MN}的${PN}产品已经退款成功,退款金额为${RM}.谢谢您的支持!");
    return 1;
}

int CMerchantInfoManage::GetText(std::wstring key, std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    return m_texts.Get(key, text);
}

int CMerchantInfoManage::ClearTextMap() {
    std::lock_guard<std::mutex> guard(m_sessionLock);
    return m_texts.Clear();
}

// ---- the merchant list ----

int CMerchantInfoManage::LockList() {
    // An abandoned lock (its holder ended) belongs to the caller as well.
    const int result = m_lock != nullptr ? m_lock->Lock(INFINITE) : 3;
    // The 3 used for a missing lock is neither 0 nor 1, so it gives 0. Each return of 1 needs one
    // Unlock.
    return result == 0 || result == 1 ? 1 : 0;
}

std::unique_ptr<CMerchantInfo> CMerchantInfoManage::TakeMerchant(const std::wstring& merchantID,
                                                                 const CMerchantInfo* merchant) {
    auto it = m_merchants.find(merchantID);
    // Only the addresses are compared. If a clear and a new load have put another object under the
    // same ID, that object stays in the list and the caller gets null.
    if (it == m_merchants.end() || it->second.get() != merchant) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise destroy the merchant along with its map
    // entry.
    std::unique_ptr<CMerchantInfo> taken = std::move(it->second);
    m_merchants.erase(it);
    return taken;
}

int CMerchantInfoManage::LoadMerchantList(std::wstring* error) {
    // A second thread waits here while the first one loads, then finds the loaded flag set and
    // returns 1 without a request.
    std::lock_guard<std::mutex> loading(m_loadLock);
    if (!LockList()) {
        return 0;
    }
    const int loaded = m_merchantsLoaded;
    // Remembered to notice a clear during the requests. With 2 here and one clear meanwhile the
    // count is 3 at the end: the result is 0, the loaded flag stays 0 and the next call loads
    // again.
    const unsigned clearCount = m_clearCount;
    m_lock->Unlock();
    if (loaded) {
        return 1;
    }
    // The requests run without the manager lock: the list, then each merchant with its lists.
    Session s;
    CTessmorRecordList<TessmorServer_MerchantInfo> records;
    int code = 3;
    if (!GetSession(s)) {
        return 0;
    }
    if (!s.engine->GetMerchantList(s.account, s.sessionID, s.clientType, records.Items(), code)) {
        if (error != nullptr) {
            *error = s.engine->GetResultText(code);
        }
        return 0;
    }
    // Gathered outside the map first, so readers see either nothing of this load or all of it, and
    // an early return frees the merchants without a trace in the list.
    std::vector<std::unique_ptr<CMerchantInfo>> fetched;
    for (TessmorServer_MerchantInfo* r : records.Items()) {
        if (r == nullptr) {
            continue;
        }
        auto merchant = std::make_unique<CMerchantInfo>();
        merchant->Init(this);
        merchant->SetMerchantInfo(r->MerchantID, r->MerchantName, r->MerchantDesc, r->MerchantType,
                                  r->MerchantPhone, r->MerchantEmail, r->MerchantAddress,
                                  r->MerchantCreditCode, r->MerchantPrivateKey, r->MerchantPublicKey);
        fetched.push_back(std::move(merchant));
    }
    if (!LockList()) {
        return 0;
    }
    // A clear that came meanwhile wins: the fetched merchants go again (after the unlock).
    const int result = clearCount == m_clearCount ? 1 : 0;
    if (result) {
        for (std::unique_ptr<CMerchantInfo>& merchant : fetched) {
            const std::wstring id = merchant->GetMerchantID();
            // An entry already under this ID is kept: a merchant that AddMerchant listed during
            // the requests keeps its object, and pointers given out for it still hold.
            m_merchants.emplace(id, std::move(merchant));
        }
        m_merchantsLoaded = 1;
    }
    m_lock->Unlock();
    return result;
}

int CMerchantInfoManage::ClearMerchantList() {
    if (!LockList()) {
        return 0;
    }
    MerchantMap cleared;
    cleared.swap(m_merchants);
    m_merchantsLoaded = 0;
    // Counted even when the map was empty, since a load may be under way whose result must be
    // dropped. Only equality is tested, so the order of the values does not matter.
    m_clearCount++;
    // Released under the lock: a reader between LockMerchantList and UnlockMerchantList never
    // holds a merchant that goes.
    for (auto& entry : cleared) {
        entry.second->Clear();
    }
    cleared.clear();
    m_lock->Unlock();
    return 1;
}

int CMerchantInfoManage::FindMerchant(std::wstring merchantID, CMerchantInfo*& merchant) {
    if (!LockList()) {
        return 0;
    }
    auto it = m_merchants.find(merchantID);
    const int result = it != m_merchants.end() ? 1 : 0;
    if (result) {
        // The manager keeps ownership: the pointer ends with the next clear or with the merchant's
        // deletion. When nothing is found the caller's variable stays as it was.
        merchant = it->second.get();
    }
    m_lock->Unlock();
    return result;
}

int CMerchantInfoManage::FindMerchantByName(std::wstring merchantName, CMerchantInfo*& merchant) {
    if (!LockList()) {
        return 0;
    }
    int result = 0;
    // Names are not keys, so this walks the whole map; if two merchants share a name, the first in
    // ID order is returned.
    for (auto& entry : m_merchants) {
        if (entry.second->GetMerchantName() == merchantName) {
            merchant = entry.second.get();
            result = 1;
            break;
        }
    }
    m_lock->Unlock();
    return result;
}

// On 1 the lock is still held and the caller must call UnlockMerchantList; on 0 it must not. The
// count holds only until that unlock.
int CMerchantInfoManage::LockMerchantList(int& count) {
    if (!LockList()) {
        return 0;
    }
    count = static_cast<int>(m_merchants.size());
    return 1;
}

int CMerchantInfoManage::GetMerchantAt(int index, CMerchantInfo*& merchant) {
    if (index < 0 || static_cast<size_t>(index) >= m_merchants.size()) {
        return 0;
    }
    // A map has no direct index, so this steps from the start each time. With three merchants,
    // index 2 takes two steps and index 3 was refused above.
    merchant = std::next(m_merchants.begin(), index)->second.get();
    return 1;
}

int CMerchantInfoManage::UnlockMerchantList() {
    if (m_lock != nullptr) {
        m_lock->Unlock();
    }
    return 1;
}

int CMerchantInfoManage::GetMerchantCount() {
    // Read under the lock: the start-up job may be filling the map on its thread.
    if (!LockList()) {
        // A result of 0 can thus mean an empty list or no lock.
        return 0;
    }
    const int count = static_cast<int>(m_merchants.size());
    m_lock->Unlock();
    return count;
}

int CMerchantInfoManage::AddMerchant(std::wstring merchantName, std::wstring merchantDesc,
                                     std::wstring merchantType, std::wstring merchantPhone,
                                     std::wstring merchantEmail, std::wstring merchantAddress,
                                     std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                                     std::wstring merchantPublicKey, CMerchantInfo*& merchant,
                                     std::wstring& error) {
    // Tested before the request, so that the server does not create a merchant that could not be
    // listed here.
    if (m_lock == nullptr) {
        return 0;
    }
    Session s;
    int code = 3;
    std::wstring merchantID;
    // Without an engine the request is skipped and code keeps its 3, so the error is the result
    // text for that code.
    if (!GetSession(s) ||
        !s.engine->AddMerchant(s.account, s.sessionID, s.clientType, merchantName, merchantDesc, merchantType,
                               merchantPhone, merchantEmail, merchantAddress, merchantCreditCode,
                               merchantPrivateKey, merchantPublicKey, merchantID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    // A new merchant has empty lists: made without the lock, then listed unless a load listed it.
    auto created = std::make_unique<CMerchantInfo>();
    created->Init(this);
    created->SetMerchantInfo(merchantID, merchantName, merchantDesc, merchantType, merchantPhone,
                             merchantEmail, merchantAddress, merchantCreditCode, merchantPrivateKey,
                             merchantPublicKey);
    if (!LockList()) {
        return 0;
    }
    auto it = m_merchants.find(merchantID);
    // When a load has already listed the new ID, its object is the one returned, and the one made
    // here is freed on return.
    if (it == m_merchants.end()) {
        it = m_merchants.emplace(merchantID, std::move(created)).first;
    }
    merchant = it->second.get();
    m_lock->Unlock();
    return 1;
}

int CMerchantInfoManage::DeleteMerchant(CMerchantInfo* merchant, std::wstring& error) {
    if (merchant == nullptr) {
        return 0;
    }
    // The one place where the caller's pointer is read, so it must still point to a live merchant;
    // after this it is only compared.
    const std::wstring merchantID = merchant->GetMerchantID();
    CMerchantInfo* found = nullptr;
    // An ID that is not listed, or that now belongs to another object, ends here before anything
    // is deleted on the server.
    if (!FindMerchant(merchantID, found) || found != merchant) {
        return 0;
    }
    // The request runs without the lock; the merchant may have gone meanwhile (a clear), which the
    // removal below checks again.
    Session s;
    int code = 3;
    if (!GetSession(s) || !s.engine->DeleteMerchant(s.account, s.sessionID, s.clientType, merchantID, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    if (!LockList()) {
        return 0;
    }
    std::unique_ptr<CMerchantInfo> taken = TakeMerchant(merchantID, merchant);
    // Null when a clear took the merchant during the request. The result is 1 all the same,
    // because the server has deleted it.
    if (taken != nullptr) {
        taken->Clear();
        taken.reset();
    }
    m_lock->Unlock();
    return 1;
}
