/*
 * Keeps the console's settings in memory, filled from two sources: LoadSystemConfig reads the rows
 * of the local table, and LoadServiceConfigList applies the items of a cloud reply. Setters go
 * through SetSetting, which writes the row and then the field, while cloud values are kept in
 * memory only. One mutex guards the fields. It is not recursive, so the network request, the
 * password hashing and calls to methods that lock for themselves happen while it is free. Init
 * must supply the database engine before rows can be loaded or changed.
 */
#include "model/SystemConfig.h"

#include "database/DataBaseEngine.h"
#include "database/SystemConfigTable.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/LockPasswordHash.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"

#include <cwchar>

namespace {

// The link is built from the built-in address, not from m_TessmorWebset, so a new address from the
// cloud leaves this text alone; the advert changes only through its own TessmorTradeAdvert item.
std::wstring DefaultTradeAdvert() {
    return std::wstring(L"<br><a href=\"") + CSystemConfig::kDefaultWebset +
           L"\" target=\"_blank\">此交易付款采用Brisq支付实现</a>";
}

// Cuts the text to the array and always ends it with a zero. For an array of 20, a text of 25
// characters gives 19 characters and the zero at index 19. N is deduced from the array, so a plain
// pointer does not compile here.
template <size_t N> void CopyCut(wchar_t (&target)[N], const std::wstring& text) {
    const size_t count = text.size() < N - 1 ? text.size() : N - 1;
    std::wmemcpy(target, text.data(), count);
    target[count] = L'\0';
}

} // namespace

// These values have usable defaults, so their getters give a sensible answer before the first
// cloud reply, or when none arrives.
CSystemConfig::CSystemConfig()
    : m_RemoteServiceStatus(1), m_TessmorVersionExpired(VersionTextToNumber(L"1.0.0.1")),
      m_TessmorWebset(kDefaultWebset), m_TessmorPaymentURL(kDefaultPaymentURL),
      m_TessmorTradeAdvert(DefaultTradeAdvert()) {}

CSystemConfig::~CSystemConfig() {
    ClearServiceConfigList();
}

int CSystemConfig::Init(CDataBaseEngine* engine) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_engine = engine;
    // A repeated Init keeps the update server already received. A new record is zeroed by
    // make_unique, so Valid is 0 and the texts are empty until a cloud item fills them.
    if (m_UpdateServer == nullptr) {
        m_UpdateServer = std::make_unique<TessmorUpdateServerInfo>();
    }
    m_initialised = 1;
    return 1;
}

// The engine is only borrowed, so the pointer is dropped and nothing is closed. The settings read
// so far stay readable, but each setter returns 0 from here on because there is no table to write
// to.
int CSystemConfig::Uninit() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_UpdateServer.reset();
    m_engine = nullptr;
    m_initialised = 0;
    return 1;
}

int CSystemConfig::LoadSystemConfig() {
    CSystemConfigTable* table = nullptr;
    {
        // The lock covers only the lookup of the table; the rows are read into a local map without
        // it, so getters need not wait for the database.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_engine == nullptr || !m_engine->IsOpen()) {
            return 0;
        }
        table = m_engine->GetSystemConfigTable();
    }
    if (table == nullptr) {
        return 0;
    }
    CMapCtrl<std::wstring, std::wstring> rows;
    if (!table->LoadAll(&rows)) {
        return 0;
    }
    // Carries a clear password out of the locked block below. SetTessmorLockPassword takes m_lock
    // itself, so calling it inside that block would lock the same mutex twice.
    std::wstring clearPassword;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::wstring value;
        // A row that is missing leaves its field as it was, here and for each setting below, so a
        // default or an earlier value survives an incomplete table.
        if (rows.Get(L"DataBaseVersion", value)) {
            m_DataBaseVersion = value;
        }
        if (rows.Get(L"UserAccountID", value)) {
            m_UserAccountID = TextToUInt(value);
        }
        if (rows.Get(L"TessmorDomain", value)) {
            m_TessmorDomain = value;
        }
        if (rows.Get(L"TessmorServiceIP", value)) {
            m_TessmorServiceIP = value;
        }
        if (rows.Get(L"TessmorServicePort", value)) {
            m_TessmorServicePort = static_cast<int>(TextToUInt(value));
        }
        if (rows.Get(L"TessmorServiceMode", value)) {
            m_TessmorServiceMode = value;
        }
        if (rows.Get(L"TessmorTaskBarICO", value)) {
            m_TessmorTaskBarICO = TextToBool(value);
        }
        if (rows.Get(L"TessmorLockPassword", value)) {
            m_TessmorLockPassword = value;
            if (!value.empty() && !IsLockPasswordHash(value)) {
                clearPassword = value;
            }
        }
        if (rows.Get(L"TessmorAutoStart", value)) {
            m_TessmorAutoStart = TextToBool(value);
        }
        if (rows.Get(L"TessmorServiceGuard", value)) {
            m_TessmorServiceGuard = TextToBool(value);
        }
        if (rows.Get(L"TessmorServiceOpenClose", value)) {
            m_TessmorServiceOpenClose = TextToBool(value);
        }
        // This is the local row. The cloud item of the same name goes to m_RemoteServiceStatus
        // instead, so the two states do not overwrite each other.
        if (rows.Get(L"TessmorServiceStatus", value)) {
            m_TessmorServiceStatus = value;
        }
    }
    // A password of an older database is moved to its hash at once; when that write fails, the
    // clear value stays and is accepted by the check, which tries again.
    if (!clearPassword.empty()) {
        SetTessmorLockPassword(clearPassword);
    }
    return 1;
}

// Runs with m_lock already held by LoadServiceConfigList, so it must not call a getter or setter
// that locks. An item with an unknown name is ignored, and no value taken here is written to the
// table.
void CSystemConfig::ApplyServiceConfigItem(const std::wstring& name, const std::wstring& value) {
    if (name == L"TessmorUpdateServer") {
        std::vector<std::wstring> parts;
        SplitText(value, L"#", parts);
        // The text must split into exactly seven parts, otherwise the earlier server data stays
        // whole. The order is name, address, port, protocol, user, password, action, which differs
        // from the order of the struct's members: in a#b#80#c#d#e#f the port is 80 and c is the
        // protocol.
        if (parts.size() != 7 || m_UpdateServer == nullptr) {
            return;
        }
        m_UpdateServer->Valid = 1;
        CopyCut(m_UpdateServer->UpdateServerName, parts[0]);
        CopyCut(m_UpdateServer->UpdateServerIP, parts[1]);
        m_UpdateServer->UpdateServerPort = TextToUInt(parts[2]);
        CopyCut(m_UpdateServer->UpdateServerProtocol, parts[3]);
        CopyCut(m_UpdateServer->UpdateServerUserName, parts[4]);
        CopyCut(m_UpdateServer->UpdateServerUserPass, parts[5]);
        CopyCut(m_UpdateServer->UpdateServerAction, parts[6]);
    } else if (name == L"TessmorVersionExpired") {
        m_TessmorVersionExpired = VersionTextToNumber(value);
    } else if (name == L"TessmorServiceStatus") {
        m_RemoteServiceStatus = TextToBool(value);
    } else if (name == L"TessmorWebset") {
        m_TessmorWebset = value;
    } else if (name == L"TessmorPaymentURL") {
        m_TessmorPaymentURL = value;
    } else if (name == L"TessmorTradeAdvert") {
        m_TessmorTradeAdvert = value;
    } else if (name == L"TessmorFeeMinAmount") {
        m_TessmorFeeMinAmount = TextToDouble(value);
    }
}

// Frees only the kept records. The settings were copied out of them when they were applied, so
// those values stay in force.
int CSystemConfig::ClearServiceConfigList() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_ServiceConfigList.Free();
    return 1;
}

// Nothing is released here; fields and kept records stay.
int CSystemConfig::Unload() {
    return 1;
}

// Like the other text getters, this returns a copy made under the lock, so the caller's text does
// not change when another thread sets a new one.
std::wstring CSystemConfig::GetTessmorDomain() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorDomain;
}

std::wstring CSystemConfig::GetTessmorServiceIP() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorServiceIP;
}

std::wstring CSystemConfig::GetTessmorServiceMode() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorServiceMode;
}

std::wstring CSystemConfig::GetTessmorServiceStatus() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorServiceStatus;
}

std::wstring CSystemConfig::GetTessmorLockPassword() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorLockPassword;
}

int CSystemConfig::GetTessmorServicePort() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorServicePort;
}

int CSystemConfig::GetTessmorServiceOpenClose() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorServiceOpenClose;
}

int CSystemConfig::GetTessmorTaskBarICO(int& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_TessmorTaskBarICO;
    return 1;
}

int CSystemConfig::GetTessmorAutoStart(int& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_TessmorAutoStart;
    return 1;
}

int CSystemConfig::GetTessmorServiceGuard(int& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_TessmorServiceGuard;
    return 1;
}

int CSystemConfig::GetRemoteServiceStatus(int& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_RemoteServiceStatus;
    return 1;
}

int CSystemConfig::GetTessmorVersionExpired(int& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = static_cast<int>(m_TessmorVersionExpired);
    return 1;
}

int CSystemConfig::GetTessmorWebset(std::wstring& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_TessmorWebset;
    return 1;
}

int CSystemConfig::GetTessmorPaymentURL(std::wstring& value) {
    std::lock_guard<std::mutex> guard(m_lock);
    value = m_TessmorPaymentURL;
    return 1;
}

unsigned int CSystemConfig::GetUserAccountID() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_UserAccountID;
}

std::wstring CSystemConfig::GetDataBaseVersion() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_DataBaseVersion;
}

double CSystemConfig::GetTessmorFeeMinAmount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorFeeMinAmount;
}

std::wstring CSystemConfig::GetTessmorTradeAdvert() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_TessmorTradeAdvert;
}

// Returns 0 and leaves info alone before Init and after Uninit. A result of 1 means only that the
// record exists; its Valid member tells whether a server was received.
int CSystemConfig::GetUpdateServerInfo(TessmorUpdateServerInfo& info) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_UpdateServer == nullptr) {
        return 0;
    }
    info = *m_UpdateServer;
    return 1;
}

namespace {

// Gives null without an engine, which SetSetting turns into a result of 0.
CSystemConfigTable* TableOf(CDataBaseEngine* engine) {
    return engine != nullptr ? engine->GetSystemConfigTable() : nullptr;
}

} // namespace

// The row is written under the lock too, so that two threads changing one setting leave the row
// and the field with the same value.
template <class T, class Write> int CSystemConfig::SetSetting(T& field, T value, Write write) {
    std::lock_guard<std::mutex> guard(m_lock);
    CSystemConfigTable* table = TableOf(m_engine);
    // A write result other than 1 counts as a failure and leaves the field unchanged. The callback
    // runs under m_lock, so it must not call a method of this class that locks.
    if (table == nullptr || write(*table) != 1) {
        return 0;
    }
    field = std::move(value);
    return 1;
}

// SetSetting gets its own copy of the value, while the lambda reads this parameter by reference
// during the write. Moving the parameter into the call would let the lambda see an emptied text
// and write that to the row. The other text setters follow the same pattern.
int CSystemConfig::SetTessmorDomain(std::wstring value) {
    return SetSetting(m_TessmorDomain, value,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorDomain(value); });
}

int CSystemConfig::SetTessmorServiceIP(std::wstring value) {
    return SetSetting(m_TessmorServiceIP, value,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorServiceIP(value); });
}

int CSystemConfig::SetTessmorServiceMode(std::wstring value) {
    return SetSetting(m_TessmorServiceMode, value,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorServiceMode(value); });
}

int CSystemConfig::SetTessmorServiceStatus(std::wstring value) {
    return SetSetting(m_TessmorServiceStatus, value,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorServiceStatus(value); });
}

int CSystemConfig::SetTessmorServicePort(int value) {
    return SetSetting(m_TessmorServicePort, value, [&](CSystemConfigTable& t) {
        return t.UpdateTessmorServicePort(static_cast<unsigned int>(value));
    });
}

// The field holds only 0 or 1, so 5 is kept as 1; the table call receives the number as given. The
// two switches below work alike.
int CSystemConfig::SetTessmorAutoStart(int value) {
    return SetSetting(m_TessmorAutoStart, value != 0 ? 1 : 0,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorAutoStart(value); });
}

int CSystemConfig::SetTessmorServiceGuard(int value) {
    return SetSetting(m_TessmorServiceGuard, value != 0 ? 1 : 0,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorServiceGuard(value); });
}

int CSystemConfig::SetTessmorServiceOpenClose(int value) {
    return SetSetting(m_TessmorServiceOpenClose, value != 0 ? 1 : 0,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorServiceOpenClose(value); });
}

int CSystemConfig::WriteLockPasswordHash(const std::wstring& hash) {
    return SetSetting(m_TessmorLockPassword, hash,
                      [&](CSystemConfigTable& t) { return t.UpdateTessmorLockPassword(hash); });
}

int CSystemConfig::SetTessmorLockPassword(std::wstring value) {
    std::wstring stored;
    if (!value.empty()) {
        // Hashing takes a moment: it runs outside the lock.
        stored = MakeLockPasswordHash(value, kLockPasswordIterations);
        // An empty hash means that hashing failed. It must not be stored, because an empty stored
        // value means that no password is set.
        if (stored.empty()) {
            return 0;
        }
    }
    return WriteLockPasswordHash(stored);
}

int CSystemConfig::CheckTessmorLockPassword(const std::wstring& entered) {
    // Works on a copy, so the lock is free during the slow hash check and when
    // SetTessmorLockPassword takes it at the end.
    const std::wstring stored = GetTessmorLockPassword();
    // With no password set nothing matches, not even an empty entry.
    if (stored.empty()) {
        return 0;
    }
    if (IsLockPasswordHash(stored)) {
        return VerifyLockPasswordHash(entered, stored);
    }
    // A password still held in the clear: compared once, then replaced by its hash.
    const std::string a = WideToUtf8(entered);
    const std::string b = WideToUtf8(stored);
    // Differences are collected instead of stopping at the first one. For abc and abd the last
    // bytes give 0x63 ^ 0x64 = 0x07, so the check fails. For ab and abc the two shared bytes
    // match, but the unequal lengths have already set the value to 1.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    if (difference != 0) {
        return 0;
    }
    // The result is not needed: the entry was right even if the hash could not be stored, and the
    // clear value then stays for the next check.
    SetTessmorLockPassword(entered);
    return 1;
}

int CSystemConfig::LoadServiceConfigList(CNetWorkEngine_TessmorServer* engine) {
    if (engine == nullptr) {
        return 0;
    }
    // The request runs outside the lock; the items are applied under it.
    CTessmorRecordList<TessmorServer_ServiceConfigInfo> received;
    int code = 3;
    if (!engine->GetServiceConfigList(received.Items(), code)) {
        return 0;
    }
    // Held for the whole loop, so readers see the reply applied completely or not at all.
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<TessmorServer_ServiceConfigInfo*>& kept = m_ServiceConfigList.Items();
    for (TessmorServer_ServiceConfigInfo* record : received.Items()) {
        if (record == nullptr) {
            continue;
        }
        ApplyServiceConfigItem(record->ServiceConfigName, record->ServiceConfigValue);
        // For a moment both lists point to this record. Emptying the received list after the loop
        // is what prevents its destructor from freeing records that the kept list still holds.
        // Records of an earlier load remain in front of the new ones.
        kept.push_back(record);
    }
    // The kept records belong to the configuration's list now.
    received.Items().clear();
    return 1;
}
