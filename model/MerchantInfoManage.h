#pragma once

#include "foundation/MapCtrl.h"

#include <mutex>
#include <string>

class CMerchantInfo;
class CMutexCtrl;
class CNetWorkEngine_TessmorServer;
class CVarMemoryPoolCtrl;

// The merchant manager: every merchant of the logged-in account, the session of the cloud requests,
// the manager's own cloud engine through which all merchant data travels, the data key with which
// merchant secrets are held enciphered in memory, and the SMS notification texts. One instance.
// Lock order: the manager lock before a merchant's lock, never the other way.
class CMerchantInfoManage {
public:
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
    // The key (32 letters and digits) and IV (16 digits) of the texts held enciphered in memory.
    int GetDataKey(std::wstring& key, std::wstring& iv);

    // The operator's registered SMS sign name (a setting; "SMS_SIGNNAME" in the text map).
    int SetSmsSignName(std::wstring signName);
    int SetDefaultTexts();
    int GetText(std::wstring key, std::wstring& text);
    int ClearTextMap();

    // The merchant list, loaded once (one list request plus the six list requests of each merchant,
    // all under the manager lock); 1 when loaded now or before.
    int LoadMerchantList();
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
    int m_initialised = 0;
    CMutexCtrl* m_lock = nullptr;
    int m_merchantsLoaded = 0;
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
    CNetWorkEngine_TessmorServer* m_engine = nullptr;
    CMapCtrl<std::wstring, CMerchantInfo*>* m_merchants = nullptr;
    CMapCtrl<std::wstring, std::wstring> m_texts;
    std::wstring m_SmsSignName;
};
