#pragma once

#include "foundation/MapCtrl.h"
#include "model/TessmorRecordList.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDataBaseEngine;
class CSystemConfigTable;
class CNetWorkEngine_TessmorServer;
struct TessmorServer_ServiceConfigInfo;

// The update server that the cloud configuration names; kept, read by no other part of the console.
// Text capacities count the terminating zero.
struct TessmorUpdateServerInfo {
    int Valid;
    wchar_t UpdateServerName[50];
    wchar_t UpdateServerIP[20];
    uint32_t UpdateServerPort;
    wchar_t UpdateServerUserName[50];
    wchar_t UpdateServerUserPass[50];
    wchar_t UpdateServerProtocol[20];
    wchar_t UpdateServerAction[255];
};

// The console's settings: the rows of the local SystemConfig table and the public values that the
// cloud server sends after login. Every change is written to the table before it is kept. The
// lock password is kept as a salted PBKDF2-HMAC-SHA256 hash. The fields are guarded by an inner
// lock, so that the service threads and the user interface may read and change them at once.
class CSystemConfig {
public:
    // Built-in settings of the operator (values the cloud server replaces after login).
    static constexpr const wchar_t* kDefaultWebset = L"https://www.brisqpay.com/";
    static constexpr const wchar_t* kDefaultPaymentURL =
        L"https://www.brisqpay.com/productpay.csp?MerchantID=@MerchantID&TradeProduct=@TradeProduct"
        L"&TradeQuantity=@TradeQuantity";
    static constexpr int kLockPasswordIterations = 120000;

    CSystemConfig();
    virtual ~CSystemConfig();
    CSystemConfig(const CSystemConfig&) = delete;
    CSystemConfig& operator=(const CSystemConfig&) = delete;

    int Init(CDataBaseEngine* engine);
    int Uninit();

    // 1 when the rows were read (0: the database is not open or the read failed; nothing changes).
    // A lock password found in the clear is replaced by its hash.
    int LoadSystemConfig();
    // Cloud command 3; 1 when the list arrived, 0 when the request failed (nothing changes).
    int LoadServiceConfigList(CNetWorkEngine_TessmorServer* engine);
    int ClearServiceConfigList();
    int Unload();

    std::wstring GetTessmorDomain();
    std::wstring GetTessmorServiceIP();
    std::wstring GetTessmorServiceMode();
    std::wstring GetTessmorServiceStatus();
    // The stored form of the lock password: empty when none is set, else its hash. Use
    // CheckTessmorLockPassword to compare an entered password.
    std::wstring GetTessmorLockPassword();
    int GetTessmorServicePort();
    int GetTessmorServiceOpenClose();
    int GetTessmorTaskBarICO(int& value);
    int GetTessmorAutoStart(int& value);
    int GetTessmorServiceGuard(int& value);
    int GetRemoteServiceStatus(int& value);
    int GetTessmorVersionExpired(int& value);
    int GetTessmorWebset(std::wstring& value);
    int GetTessmorPaymentURL(std::wstring& value);

    // Each setter writes the row first and keeps the value only when the write succeeded; 1 then,
    // 0 when the row could not be written (the old value stays).
    int SetTessmorDomain(std::wstring value);
    int SetTessmorServiceIP(std::wstring value);
    int SetTessmorServiceMode(std::wstring value);
    int SetTessmorServiceStatus(std::wstring value);
    // Stores the salted hash of the password; an empty text removes the password.
    int SetTessmorLockPassword(std::wstring value);
    int SetTessmorServicePort(int value);
    int SetTessmorAutoStart(int value);
    int SetTessmorServiceGuard(int value);
    int SetTessmorServiceOpenClose(int value);

    // 1 when a lock password is set and the entered text is it. A password still stored in the
    // clear (an older database) is accepted once and then stored as its hash.
    int CheckTessmorLockPassword(const std::wstring& entered);

    // Values read by no window, kept for completeness.
    unsigned int GetUserAccountID();
    std::wstring GetDataBaseVersion();
    double GetTessmorFeeMinAmount();
    std::wstring GetTessmorTradeAdvert();
    int GetUpdateServerInfo(TessmorUpdateServerInfo& info);

private:
    void ApplyServiceConfigItem(const std::wstring& name, const std::wstring& value);
    int WriteLockPasswordHash(const std::wstring& hash);
    template <class T, class Write> int SetSetting(T& field, T value, Write write);

    std::mutex m_lock;
    int m_initialised = 0;
    CDataBaseEngine* m_engine = nullptr;
    uint32_t m_UserAccountID = 0;
    std::wstring m_DataBaseVersion;
    std::wstring m_TessmorDomain;
    std::wstring m_TessmorServiceIP;
    int m_TessmorServicePort = 0;
    std::wstring m_TessmorServiceMode;
    int m_TessmorTaskBarICO = 0;
    int m_TessmorAutoStart = 0;
    std::wstring m_TessmorLockPassword;
    int m_TessmorServiceGuard = 0;
    double m_TessmorFeeMinAmount = 0;
    int m_TessmorServiceOpenClose = 0;
    std::wstring m_TessmorServiceStatus;
    int m_RemoteServiceStatus = 1;
    uint32_t m_TessmorVersionExpired = 0;
    std::wstring m_TessmorWebset;
    std::wstring m_TessmorPaymentURL;
    std::wstring m_TessmorTradeAdvert;
    std::unique_ptr<TessmorUpdateServerInfo> m_UpdateServer;
    CTessmorRecordList<TessmorServer_ServiceConfigInfo> m_ServiceConfigList;
};
