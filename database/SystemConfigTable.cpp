/*
 * Keeps settings as name and value text rows, reached through one table controller that Init makes
 * and Uninit destroys. Create defines the columns and then stores the defaults; LoadRows turns the
 * enabled rows into a map, and LoadAll copies that map into the caller's. The update methods turn
 * their argument into text and meet in UpdateValue, which changes the value column alone. Init has
 * to come first: without the controller the methods return 0, except Close and Uninit, which have
 * nothing to do and return 1.
 */
#include "database/SystemConfigTable.h"

#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseEngine.h"
#include "database/DataBaseTableCtrl.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/TextHelpers.h"

CSystemConfigTable::CSystemConfigTable() = default;

CSystemConfigTable::~CSystemConfigTable() = default;

// A null engine leaves an earlier controller in place; otherwise the new controller replaces and
// destroys it.
int CSystemConfigTable::Init(CDataBaseEngine* engine) {
    if (engine == nullptr) {
        return 0;
    }
    m_table = std::make_unique<CDataBaseTableCtrl>();
    return m_table->Init(engine->GetDataBaseCtrl(), L"SystemConfig", L"");
}

int CSystemConfigTable::Uninit() {
    if (m_table != nullptr) {
        m_table->Uninit();
        m_table.reset();
    }
    return 1;
}

int CSystemConfigTable::Open() {
    return m_table != nullptr ? m_table->Open() : 0;
}

int CSystemConfigTable::Close() {
    if (m_table != nullptr) {
        m_table->Close();
    }
    return 1;
}

// The columns have to be added before m_table->Create, and the default rows need the finished
// table. The result tells whether the table was made; the result of WriteDefaultRows does not
// enter into it.
int CSystemConfigTable::Create(unsigned int accountId) {
    if (m_table == nullptr) {
        return 0;
    }
    m_table->AddColumn(L"SystemConfigName", DataBaseColumnType_VarChar, 50);
    m_table->AddColumn(L"SystemConfigDesc", DataBaseColumnType_VarChar, 100);
    m_table->AddColumn(L"SystemConfigValue", DataBaseColumnType_VarChar, 200);
    m_table->AddColumn(L"SystemConfigStatus", DataBaseColumnType_Bit, 200);
    if (!m_table->Create(0)) {
        return 0;
    }
    WriteDefaultRows(accountId);
    return 1;
}

int CSystemConfigTable::WriteDefaultRows(unsigned int accountId) {
    if (m_table == nullptr) {
        return 0;
    }
    std::vector<std::wstring> addresses;
    // The loopback address stays when the local list cannot be read or is empty; otherwise the
    // first address listed is stored.
    std::wstring ip = L"127.0.0.1";
    if (GetLocalIPList(addresses) && !addresses.empty()) {
        ip = addresses.front();
    }
    const std::pair<const wchar_t*, const wchar_t*> names[] = {
        {L"DataBaseVersion", L"数据结构的版本"},       {L"UserAccountID", L"数据所属用户ID"},
        {L"TessmorDomain", L"服务绑定域名"},           {L"TessmorServiceIP", L"服务监听IP地址"},
        {L"TessmorServicePort", L"服务监听端口号"},    {L"TessmorServiceMode", L"服务运行模式"},
        {L"TessmorTaskBarICO", L"最小化任务栏"},       {L"TessmorLockPassword", L"系统锁定密码"},
        {L"TessmorAutoStart", L"开启自动启动"},        {L"TessmorServiceGuard", L"自动守护服务"},
        {L"TessmorServiceOpenClose", L"服务运行开关"}, {L"TessmorServiceStatus", L"服务运行状态"},
    };
    // Paired with names by position, so both lists must change together: index 1 stores accountId
    // under UserAccountID, index 3 stores ip under TessmorServiceIP, and index 4 stores 8888 under
    // TessmorServicePort.
    const std::wstring values[] = {L"01000001", std::to_wstring(accountId),
                                   L"",         ip,
                                   L"8888",     L"Process",
                                   L"true",     L"",
                                   L"true",     L"true",
                                   L"false",    L"NULL"};
    for (size_t i = 0; i < std::size(names); i++) {
        int identity = 0;
        // The closing 1 is SystemConfigStatus; without it LoadRows would pass over the row.
        m_table->WriteRow(DataBaseAccessMode_SQL, &identity, {names[i].first, names[i].second, values[i], 1});
    }
    return 1;
}

// Returns 0 and leaves the caller's map alone when the table cannot be read. A null map still
// gives 1 after a successful read.
int CSystemConfigTable::LoadAll(CMapCtrl<std::wstring, std::wstring>* values) {
    std::map<std::wstring, std::wstring> rows;
    if (!LoadRows(rows)) {
        return 0;
    }
    for (const auto& row : rows) {
        if (values != nullptr) {
            values->Add(row.first, row.second);
        }
    }
    return 1;
}

int CSystemConfigTable::LoadRows(std::map<std::wstring, std::wstring>& values) {
    // A table that cannot be read is reported, so that the settings keep their values instead of
    // being taken as an empty table.
    if (m_table == nullptr) {
        return 0;
    }
    CADORecordset* recordset = nullptr;
    if (!m_table->Select(&recordset, DataBaseAccessMode_SQL, L"*", L"", L" SystemConfigStatus=1", 0, 0, L"",
                         1)) {
        return 0;
    }
    int count = recordset->GetRecordCount();
    recordset->MoveFirst();
    for (int i = 0; i < count; i++) {
        CADOFields* fields = recordset->GetFields();
        std::wstring name, desc, value;
        // Starting at 0 means that a row whose status field is not found counts as disabled.
        int status = 0;
        if (fields != nullptr) {
            if (CADOField* f = fields->GetItemByName(L"SystemConfigName")) {
                f->GetString(name);
            }
            if (CADOField* f = fields->GetItemByName(L"SystemConfigDesc")) {
                f->GetString(desc);
            }
            if (CADOField* f = fields->GetItemByName(L"SystemConfigValue")) {
                f->GetString(value);
            }
            if (CADOField* f = fields->GetItemByName(L"SystemConfigStatus")) {
                f->GetBool(status);
            }
        }
        if (status) {
            // emplace does not overwrite, so of two rows with one name the first read wins; the
            // map itself is ordered by name, not by row.
            values.emplace(name, value);
        }
        recordset->MoveNext();
    }
    m_table->CloseRecordset(&recordset);
    return 1;
}

// The key is joined into the condition without quoting, so callers must pass literals that hold no
// apostrophe. The value travels apart from the condition, as UpdateRow's data.
int CSystemConfigTable::UpdateValue(const wchar_t* key, const std::wstring& value) {
    if (m_table == nullptr) {
        return 0;
    }
    // The key is one of the fixed names of this class, never outside text.
    std::wstring condition = std::wstring(L" SystemConfigName='") + key + L"'";
    return m_table->UpdateRow(condition.c_str(), L"SystemConfigValue", {value}) != 0 ? 1 : 0;
}

// Gives flags the same spelling as the default rows; any nonzero number, such as 2 or -1, becomes
// true.
static const wchar_t* FlagText(int flag) {
    return flag != 0 ? L"true" : L"false";
}

int CSystemConfigTable::UpdateTessmorLockPassword(std::wstring value) {
    return UpdateValue(L"TessmorLockPassword", value);
}

int CSystemConfigTable::UpdateTessmorServiceGuard(int flag) {
    return UpdateValue(L"TessmorServiceGuard", FlagText(flag));
}

int CSystemConfigTable::UpdateTessmorAutoStart(int flag) {
    return UpdateValue(L"TessmorAutoStart", FlagText(flag));
}

int CSystemConfigTable::UpdateTessmorServiceStatus(std::wstring value) {
    return UpdateValue(L"TessmorServiceStatus", value);
}

int CSystemConfigTable::UpdateTessmorServiceOpenClose(int flag) {
    return UpdateValue(L"TessmorServiceOpenClose", FlagText(flag));
}

int CSystemConfigTable::UpdateTessmorServiceMode(std::wstring value) {
    return UpdateValue(L"TessmorServiceMode", value);
}

int CSystemConfigTable::UpdateTessmorServicePort(unsigned int port) {
    return UpdateValue(L"TessmorServicePort", std::to_wstring(port));
}

int CSystemConfigTable::UpdateTessmorServiceIP(std::wstring value) {
    return UpdateValue(L"TessmorServiceIP", value);
}

int CSystemConfigTable::UpdateTessmorDomain(std::wstring value) {
    return UpdateValue(L"TessmorDomain", value);
}
