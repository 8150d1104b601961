/*
 * Manages a merchant's life cycle, texts and keys. Init comes first, as it sets the owner and
 * creates the list lock; SetMerchantInfo then stores the texts and loads the lists, and Uninit
 * takes everything down. m_lock guards the lists, while m_fieldLock guards texts and keys and is
 * held just for copying or assigning, not across a server call. Keys arrive from the server, are
 * enciphered with the owner's data key, and are deciphered only when a getter asks for them.
 */
#include "model/MerchantInfo.h"

#include "foundation/CipherHelpers.h"
#include "foundation/MutexCtrl.h"
#include "model/BaseAction.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/TradeSettleInfo.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

CMerchantInfo::CMerchantInfo() = default;

CMerchantInfo::~CMerchantInfo() {
    // The flag is 0 before Init and after Uninit, so an explicit Uninit is not repeated here.
    if (m_initialised.load()) {
        Uninit();
    }
}

int CMerchantInfo::Init(CMerchantInfoManage* owner) {
    m_owner = owner;
    m_lock = std::make_unique<CMutexCtrl>();
    m_lock->Create(L"MerchantInfo", L"", FALSE, nullptr);
    m_initialised = 1;
    return 1;
}

int CMerchantInfo::Uninit() {
    // The lists and pay channels are emptied while the lock still exists; once m_lock is reset,
    // Lock gives 0.
    Clear();
    if (Lock()) {
        m_payChannels.clear();
        Unlock();
    }
    if (m_lock != nullptr) {
        m_lock->Close();
        m_lock.reset();
    }
    // From here GetSession and both key setters give 0, since they need the owner.
    m_owner = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_fieldLock);
        m_MerchantID.clear();
    }
    m_initialised = 0;
    return 1;
}

int CMerchantInfo::Lock() {
    // An abandoned lock (its holder ended) belongs to the caller as well.
    const int result = m_lock != nullptr ? m_lock->Lock(INFINITE) : 3;
    // 0 and 1 mean the lock is held. Anything else, including the 3 used when there is no mutex,
    // gives 0, and the caller must then neither touch the lists nor call Unlock.
    return result == 0 || result == 1 ? 1 : 0;
}

void CMerchantInfo::Unlock() {
    if (m_lock != nullptr) {
        m_lock->Unlock();
    }
}

int CMerchantInfo::GetSession(Session& session) {
    return m_owner != nullptr && m_owner->GetSession(session) ? 1 : 0;
}

// Returns a copy made under the lock; a reference would be read after the lock is released. The
// other text getters work the same way.
std::wstring CMerchantInfo::GetMerchantID() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantID;
}

std::wstring CMerchantInfo::GetMerchantName() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantName;
}

std::wstring CMerchantInfo::GetMerchantDesc() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantDesc;
}

std::wstring CMerchantInfo::GetMerchantType() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantType;
}

std::wstring CMerchantInfo::GetMerchantPhone() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantPhone;
}

std::wstring CMerchantInfo::GetMerchantEmail() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantEmail;
}

std::wstring CMerchantInfo::GetMerchantAddress() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantAddress;
}

std::wstring CMerchantInfo::GetMerchantCreditCode() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantCreditCode;
}

int CMerchantInfo::SetMerchantPrivateKey(std::wstring key) {
    std::wstring dataKey, dataIV, held;
    // Fetching the data key and enciphering happen before m_fieldLock is taken, so readers of the
    // texts do not wait for them. On failure the key held before stays.
    if (m_owner == nullptr || !m_owner->GetDataKey(dataKey, dataIV) ||
        !AesEncryptTextBase64(key, dataKey, dataIV, held)) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_fieldLock);
    m_MerchantPrivateKey = held;
    return 1;
}

int CMerchantInfo::SetMerchantPublicKey(std::wstring key) {
    std::wstring dataKey, dataIV, held;
    if (m_owner == nullptr || !m_owner->GetDataKey(dataKey, dataIV) ||
        !AesEncryptTextBase64(key, dataKey, dataIV, held)) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_fieldLock);
    m_MerchantPublicKey = held;
    return 1;
}

std::wstring CMerchantInfo::GetHeldPrivateKey() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantPrivateKey;
}

std::wstring CMerchantInfo::GetHeldPublicKey() {
    std::lock_guard<std::mutex> guard(m_fieldLock);
    return m_MerchantPublicKey;
}

int CMerchantInfo::LoadMerchantKeys() {
    // One held key is not enough: if either is missing, both are fetched and replaced. Each getter
    // takes m_fieldLock itself and std::mutex is not recursive, so this method must not be called
    // with that lock held.
    if (!GetHeldPrivateKey().empty() && !GetHeldPublicKey().empty()) {
        return 1;
    }
    Session s;
    if (!GetSession(s)) {
        return 0;
    }
    std::wstring name, desc, type, phone, email, address, creditCode, privateKey, publicKey;
    int code = 3;
    if (!s.engine->GetMerchant(s.account, s.sessionID, s.clientType, GetMerchantID(), name, desc, type, phone,
                               email, address, creditCode, privateKey, publicKey, code)) {
        return 0;
    }
    // If the private key cannot be stored, the public one is not tried and the result is 0.
    return SetMerchantPrivateKey(privateKey) && SetMerchantPublicKey(publicKey) ? 1 : 0;
}

int CMerchantInfo::GetMerchantPrivateKey(std::wstring& key) {
    std::wstring dataKey, dataIV;
    // Loading comes first because it may fill the held form deciphered below; when both keys are
    // already held it makes no server request.
    if (!LoadMerchantKeys() || m_owner == nullptr || !m_owner->GetDataKey(dataKey, dataIV)) {
        return 0;
    }
    return AesDecryptTextBase64(GetHeldPrivateKey(), dataKey, dataIV, key) ? 1 : 0;
}

int CMerchantInfo::GetMerchantPublicKey(std::wstring& key) {
    std::wstring dataKey, dataIV;
    if (!LoadMerchantKeys() || m_owner == nullptr || !m_owner->GetDataKey(dataKey, dataIV)) {
        return 0;
    }
    return AesDecryptTextBase64(GetHeldPublicKey(), dataKey, dataIV, key) ? 1 : 0;
}

int CMerchantInfo::ModifyMerchant(std::wstring merchantName, std::wstring merchantDesc,
                                  std::wstring merchantType, std::wstring merchantPhone,
                                  std::wstring merchantEmail, std::wstring merchantAddress,
                                  std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                                  std::wstring merchantPublicKey, std::wstring& error) {
    // The request carries both keys, so an unchanged key shown as the placeholder must become the
    // real one first. Otherwise the placeholder text itself would be sent as the key. If loading
    // fails, the edit ends before anything is sent.
    if (merchantPrivateKey == kKeyPlaceholder) {
        merchantPrivateKey.clear();
        if (!GetMerchantPrivateKey(merchantPrivateKey)) {
            error = L"商户私钥数据加载失败!请重试";
            return 0;
        }
    }
    if (merchantPublicKey == kKeyPlaceholder) {
        merchantPublicKey.clear();
        if (!GetMerchantPublicKey(merchantPublicKey)) {
            error = L"商户公钥数据加载失败!请重试";
            return 0;
        }
    }
    Session s;
    // Stays 3 when there is no session, so the error text is then the one for 3.
    int code = 3;
    if (!GetSession(s) ||
        !s.engine->ModifyMerchant(s.account, s.sessionID, s.clientType, GetMerchantID(), merchantName,
                                  merchantDesc, merchantType, merchantPhone, merchantEmail, merchantAddress,
                                  merchantCreditCode, merchantPrivateKey, merchantPublicKey, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    {
        // Local texts change only after the server agreed. The block must end before the key
        // setters below, because they take the same non-recursive mutex and would deadlock inside
        // it.
        std::lock_guard<std::mutex> guard(m_fieldLock);
        m_MerchantName = std::move(merchantName);
        m_MerchantDesc = std::move(merchantDesc);
        m_MerchantType = std::move(merchantType);
        m_MerchantPhone = std::move(merchantPhone);
        m_MerchantEmail = std::move(merchantEmail);
        m_MerchantAddress = std::move(merchantAddress);
        m_MerchantCreditCode = std::move(merchantCreditCode);
    }
    SetMerchantPrivateKey(merchantPrivateKey);
    SetMerchantPublicKey(merchantPublicKey);
    return 1;
}

int CMerchantInfo::SetMerchantInfo(std::wstring merchantID, std::wstring merchantName,
                                   std::wstring merchantDesc, std::wstring merchantType,
                                   std::wstring merchantPhone, std::wstring merchantEmail,
                                   std::wstring merchantAddress, std::wstring merchantCreditCode,
                                   std::wstring /*merchantPrivateKey*/, std::wstring /*merchantPublicKey*/) {
    {
        // The lock covers only the texts and keys and is released before the lists load, so other
        // threads can read the texts meanwhile.
        std::lock_guard<std::mutex> guard(m_fieldLock);
        m_MerchantID = std::move(merchantID);
        m_MerchantName = std::move(merchantName);
        m_MerchantDesc = std::move(merchantDesc);
        m_MerchantType = std::move(merchantType);
        m_MerchantPhone = std::move(merchantPhone);
        m_MerchantEmail = std::move(merchantEmail);
        m_MerchantAddress = std::move(merchantAddress);
        m_MerchantCreditCode = std::move(merchantCreditCode);
        // The keys are fetched when first needed.
        m_MerchantPrivateKey.clear();
        // Empty held keys make the next LoadMerchantKeys fetch them for this merchant instead of
        // reusing those of an earlier one.
        m_MerchantPublicKey.clear();
    }
    // The results of the loads are not examined, so m_merchantLoaded says that this pass has run;
    // the separate list flags tell about each list.
    LoadProductList();
    LoadPromotionList();
    LoadActionList();
    LoadTradeSettleList();
    m_merchantLoaded = 1;
    return 1;
}

int CMerchantInfo::Clear() {
    // Empties the lists in the reverse of the order in which SetMerchantInfo loads them.
    ClearTradeSettleList();
    ClearActionList();
    ClearPromotionList();
    ClearProductList();
    m_merchantLoaded = 0;
    return 1;
}

bool CMerchantInfo::GreaterPromotionPriority(CPromotionInfo* a, CPromotionInfo* b) {
    // The comparison must stay strict, as sorting needs false for equal entries: priorities 2, 5,
    // 5 become 5, 5, 2, and neither 5 counts as ahead of the other. Both pointers must be
    // non-null.
    return a->GetPromotionPriority() > b->GetPromotionPriority();
}
