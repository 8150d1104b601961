#include "model/MerchantInfoManage.h"

#include "foundation/MutexCtrl.h"
#include "foundation/RandomText.h"
#include "model/MerchantInfo.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"

#include <cstdlib>
#include <vector>

CMerchantInfoManage::CMerchantInfoManage() = default;

CMerchantInfoManage::~CMerchantInfoManage() {
    // Also after a failed Init, which may have made the lock and the engine.
    Uninit();
}

int CMerchantInfoManage::Init(CVarMemoryPoolCtrl* pool) {
    m_lock = new CMutexCtrl;
    m_lock->Create(L"MerchantInfoManage", L"", FALSE, nullptr);
    m_engine = new CNetWorkEngine_TessmorServer;
    if (!m_engine->Init(pool)) {
        return 0;
    }
    m_engine->SetServer(kDefaultCloudServerHost, kDefaultCloudServerPort, L"", L"");
    // Made anew at every start from the system's random source.
    if (!MakeRandomText(32, m_DataKey, RandomDigits | RandomUpper | RandomLower) ||
        !MakeRandomText(16, m_DataIV, RandomDigits)) {
        return 0;
    }
    m_merchants = new CMapCtrl<std::wstring, CMerchantInfo*>;
    SetDefaultTexts();
    m_merchantsLoaded = 0;
    m_initialised = 1;
    return 1;
}

int CMerchantInfoManage::Uninit() {
    ClearTextMap();
    if (m_merchants != nullptr) {
        ClearMerchantList();
        delete m_merchants;
        m_merchants = nullptr;
    }
    if (m_lock != nullptr) {
        m_lock->Close();
        delete m_lock;
        m_lock = nullptr;
    }
    if (m_engine != nullptr) {
        m_engine->Uninit();
        delete m_engine;
        m_engine = nullptr;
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
    engine = m_engine;
    return 1;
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
    if (!m_texts.Set(L"SMS_SIGNNAME", signName)) {
        m_texts.Add(L"SMS_SIGNNAME", signName);
    }
    return 1;
}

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

int CMerchantInfoManage::LoadMerchantList() {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    if (m_merchantsLoaded) {
        m_lock->Unlock();
        return 1;
    }
    int account = 0, mode = 0, code = 3;
    std::wstring session, clientType, cryptKey;
    CNetWorkEngine_TessmorServer* engine = nullptr;
    GetSessionInfo(account, session, clientType, mode, cryptKey, engine);
    std::vector<TessmorServer_MerchantInfo*> records;
    if (engine == nullptr || !engine->GetMerchantList(account, session, clientType, records, code)) {
        for (TessmorServer_MerchantInfo* r : records) {
            std::free(r);
        }
        m_lock->Unlock();
        return 0;
    }
    for (TessmorServer_MerchantInfo* r : records) {
        if (r == nullptr) {
            continue;
        }
        CMerchantInfo* present = nullptr;
        if (!m_merchants->Get(r->MerchantID, present)) {
            auto* merchant = new CMerchantInfo;
            merchant->Init(this);
            merchant->SetMerchantInfo(r->MerchantID, r->MerchantName, r->MerchantDesc, r->MerchantType,
                                      r->MerchantPhone, r->MerchantEmail, r->MerchantAddress,
                                      r->MerchantCreditCode, r->MerchantPrivateKey, r->MerchantPublicKey);
            m_merchants->Add(r->MerchantID, merchant);
        }
        std::free(r);
    }
    m_merchantsLoaded = 1;
    m_lock->Unlock();
    return 1;
}

int CMerchantInfoManage::ClearMerchantList() {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    for (int i = 0; m_merchants != nullptr && i < m_merchants->Size(); i++) {
        std::wstring id;
        CMerchantInfo* merchant = nullptr;
        m_merchants->GetAt(static_cast<unsigned>(i), id, merchant);
        merchant->Clear();
        merchant->Uninit();
        delete merchant;
    }
    if (m_merchants != nullptr) {
        m_merchants->Clear();
    }
    m_merchantsLoaded = 0;
    m_lock->Unlock();
    return 1;
}

int CMerchantInfoManage::FindMerchant(std::wstring merchantID, CMerchantInfo*& merchant) {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    CMerchantInfo* found = nullptr;
    const int result = m_merchants != nullptr && m_merchants->Get(merchantID, found) ? 1 : 0;
    m_lock->Unlock();
    if (result) {
        merchant = found;
    }
    return result;
}

int CMerchantInfoManage::FindMerchantByName(std::wstring merchantName, CMerchantInfo*& merchant) {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    int result = 0;
    for (int i = 0; m_merchants != nullptr && i < m_merchants->Size(); i++) {
        std::wstring id;
        CMerchantInfo* item = nullptr;
        m_merchants->GetAt(static_cast<unsigned>(i), id, item);
        if (item->GetMerchantName() == merchantName) {
            merchant = item;
            result = 1;
            break;
        }
    }
    m_lock->Unlock();
    return result;
}

int CMerchantInfoManage::LockMerchantList(int& count) {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    count = m_merchants != nullptr ? m_merchants->Size() : 0;
    return 1;
}

int CMerchantInfoManage::GetMerchantAt(int index, CMerchantInfo*& merchant) {
    std::wstring id;
    CMerchantInfo* found = nullptr;
    if (m_merchants == nullptr || index < 0 || !m_merchants->GetAt(static_cast<unsigned>(index), id, found)) {
        return 0;
    }
    merchant = found;
    return 1;
}

int CMerchantInfoManage::UnlockMerchantList() {
    if (m_lock != nullptr) {
        m_lock->Unlock();
    }
    return 1;
}

int CMerchantInfoManage::GetMerchantCount() {
    // Read under the lock: the start-up job may be loading the map on its thread.
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    const int count = m_merchants != nullptr ? m_merchants->Size() : 0;
    m_lock->Unlock();
    return count;
}

int CMerchantInfoManage::AddMerchant(std::wstring merchantName, std::wstring merchantDesc,
                                     std::wstring merchantType, std::wstring merchantPhone,
                                     std::wstring merchantEmail, std::wstring merchantAddress,
                                     std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                                     std::wstring merchantPublicKey, CMerchantInfo*& merchant,
                                     std::wstring& error) {
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    int account = 0, mode = 0, code = 3;
    std::wstring session, clientType, cryptKey, merchantID;
    CNetWorkEngine_TessmorServer* engine = nullptr;
    GetSessionInfo(account, session, clientType, mode, cryptKey, engine);
    int result = 0;
    if (engine != nullptr &&
        engine->AddMerchant(account, session, clientType, merchantName, merchantDesc, merchantType,
                            merchantPhone, merchantEmail, merchantAddress, merchantCreditCode,
                            merchantPrivateKey, merchantPublicKey, merchantID, code)) {
        CMerchantInfo* created = nullptr;
        if (!m_merchants->Get(merchantID, created)) {
            created = new CMerchantInfo;
            created->Init(this);
            created->SetMerchantInfo(merchantID, merchantName, merchantDesc, merchantType, merchantPhone,
                                     merchantEmail, merchantAddress, merchantCreditCode, merchantPrivateKey,
                                     merchantPublicKey);
            m_merchants->Add(merchantID, created);
        }
        merchant = created;
        result = 1;
    } else {
        error = CNetProtocol_TessmorServer::GetResultText(code);
    }
    m_lock->Unlock();
    return result;
}

int CMerchantInfoManage::DeleteMerchant(CMerchantInfo* merchant, std::wstring& error) {
    if (merchant == nullptr) {
        return 0;
    }
    const std::wstring merchantID = merchant->GetMerchantID();
    CMerchantInfo* found = nullptr;
    if (!FindMerchant(merchantID, found) || found != merchant) {
        return 0;
    }
    if (m_lock == nullptr || m_lock->Lock(INFINITE) != 0) {
        return 0;
    }
    int account = 0, mode = 0, code = 3;
    std::wstring session, clientType, cryptKey;
    CNetWorkEngine_TessmorServer* engine = nullptr;
    GetSessionInfo(account, session, clientType, mode, cryptKey, engine);
    int result = 0;
    if (engine != nullptr && engine->DeleteMerchant(account, session, clientType, merchantID, code)) {
        CMerchantInfo* present = nullptr;
        if (m_merchants->Get(merchantID, present) && present == merchant) {
            m_merchants->Remove(merchantID);
            merchant->Clear();
            merchant->Uninit();
            delete merchant;
        }
        result = 1;
    } else {
        error = CNetProtocol_TessmorServer::GetResultText(code);
    }
    m_lock->Unlock();
    return result;
}
