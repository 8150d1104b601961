#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/Utf16Less.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CMerchantInfo;
class CMutexCtrl;
class CNetWorkEngine_TessmorServer;
class CVarMemoryPoolCtrl;

// The merchant manager: every merchant of the logged-in account, the session of the cloud requests,
// the manager's own cloud engine through which all merchant data travels, the data key with which
// merchant secrets are held enciphered in memory, and the SMS notification texts. One instance.
// Lock order: the manager lock before a merchant's lock, never the other way. No request to the
// cloud server runs under the manager lock: readers of the list never wait for the network.
class CMerchantInfoManage {
public:
    // What a cloud request of the logged-in account needs: its account, session id and client
    // type, and the engine it travels through.
    struct Session {
        int account = 0;
        std::wstring sessionID;
        std::wstring clientType;
        CNetWorkEngine_TessmorServer* engine = nullptr;
    };

    // The operator's cloud server (the same endpoint as the application's own cloud engine).
    static constexpr const wchar_t* kDefaultCloudServerHost = L"cloud.brisqpay.com";
    static constexpr int kDefaultCloudServerPort = 80;

    CMerchantInfoManage();
    virtual ~CMerchantInfoManage();
    CMerchantInfoManage(const CMerchantInfoManage&) = delete;
    CMerchantInfoManage& operator=(const CMerchantInfoManage&) = delete;

    // 0 when the cloud engine or the data key cannot be made.
    int Init(CVarMemoryPoolCtrl* pool);
    int Uninit();

    int SetSession(std::wstring clientIdentity, int userAccountID, std::wstring userSessionID,
                   std::wstring clientType, int cryptMode, std::wstring cryptKey);
    int GetSessionInfo(int& userAccountID, std::wstring& userSessionID, std::wstring& clientType,
                       int& cryptMode, std::wstring& cryptKey, CNetWorkEngine_TessmorServer*& engine);
    // The session of the next cloud request; 0 when there is no engine.
    int GetSession(Session& session);
    // The key (32 letters and digits) and IV (16 digits) of the texts held enciphered in memory.
    int GetDataKey(std::wstring& key, std::wstring& iv);

    // The operator's registered SMS sign name (a setting; "SMS_SIGNNAME" in the text map).
    int SetSmsSignName(std::wstring signName);
    int SetDefaultTexts();
    int GetText(std::wstring key, std::wstring& text);
    int ClearTextMap();

    // The merchant list, loaded once (one list request plus the six list requests of each merchant,
    // made outside the manager lock; the merchants join the list together when all are loaded);
    // 1 when loaded now or before. On a failed list request the cloud server's result text goes to
    // error when asked for.
    int LoadMerchantList(std::wstring* error = nullptr);
    int ClearMerchantList();
    int FindMerchant(std::wstring merchantID, CMerchantInfo*& merchant);
    int FindMerchantByName(std::wstring merchantName, CMerchantInfo*& merchant);
    // Takes the manager lock; GetMerchantAt reads between it and UnlockMerchantList.
    int LockMerchantList(int& count);
    int GetMerchantAt(int index, CMerchantInfo*& merchant);
    int UnlockMerchantList();
    int GetMerchantCount();
    int AddMerchant(std::wstring merchantName, std::wstring merchantDesc, std::wstring merchantType,
                    std::wstring merchantPhone, std::wstring merchantEmail, std::wstring merchantAddress,
                    std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                    std::wstring merchantPublicKey, CMerchantInfo*& merchant, std::wstring& error);
    int DeleteMerchant(CMerchantInfo* merchant, std::wstring& error);

private:
    using MerchantMap = std::map<std::wstring, std::unique_ptr<CMerchantInfo>, Utf16Less>;
    // 1 when the calling thread now holds the manager lock.
    int LockList();
    // Takes the merchant of this id out of the list when it is still this object (never read: it
    // may be gone); the caller holds the lock.
    std::unique_ptr<CMerchantInfo> TakeMerchant(const std::wstring& merchantID,
                                                const CMerchantInfo* merchant);

    int m_initialised = 0;
    std::unique_ptr<CMutexCtrl> m_lock;
    // Serialises the loads, whose requests run without the manager lock.
    std::mutex m_loadLock;
    // Under the manager lock: whether the list is loaded, and a count of the clears, so that a load
    // that a clear overtook keeps nothing.
    int m_merchantsLoaded = 0;
    unsigned m_clearCount = 0;
    std::wstring m_DataKey;
    std::wstring m_DataIV;
    // Guards the session and the text map, which every thread reads.
    std::mutex m_sessionLock;
    std::wstring m_ClientIdentity;
    int m_UserAccountID = 0;
    std::wstring m_UserSessionID;
    std::wstring m_ClientType;
    int m_CryptMode = 0;
    std::wstring m_CryptKey;
    std::unique_ptr<CNetWorkEngine_TessmorServer> m_engine;
    MerchantMap m_merchants;
    CMapCtrl<std::wstring, std::wstring> m_texts;
    std::wstring m_SmsSignName;
};
