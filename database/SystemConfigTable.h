#pragma once

#include "foundation/MapCtrl.h"

#include <memory>
#include <map>
#include <string>

class CDataBaseEngine;
class CDataBaseTableCtrl;

// The SystemConfig table: the console's local settings, one row per key. Creates the table with
// its twelve default rows, loads the enabled rows and writes single values.
class CSystemConfigTable {
public:
    CSystemConfigTable();
    virtual ~CSystemConfigTable();
    CSystemConfigTable(const CSystemConfigTable&) = delete;
    CSystemConfigTable& operator=(const CSystemConfigTable&) = delete;

    int Init(CDataBaseEngine* engine);
    int Uninit();
    int Open();
    int Close();
    int Create(unsigned int accountId);
    int WriteDefaultRows(unsigned int accountId);
    // Adds every enabled row to the map; a key already in the map keeps its value. Always 1.
    int LoadAll(CMapCtrl<std::wstring, std::wstring>* values);
    // The rows in database order, first value of a key kept.
    int LoadRows(std::map<std::wstring, std::wstring>& values);

    int UpdateTessmorLockPassword(std::wstring value);
    int UpdateTessmorServiceGuard(int flag);
    int UpdateTessmorAutoStart(int flag);
    int UpdateTessmorServiceStatus(std::wstring value);
    int UpdateTessmorServiceOpenClose(int flag);
    int UpdateTessmorServiceMode(std::wstring value);
    int UpdateTessmorServicePort(unsigned int port);
    int UpdateTessmorServiceIP(std::wstring value);
    int UpdateTessmorDomain(std::wstring value);

    CDataBaseTableCtrl* GetTable() { return m_table.get(); }

private:
    int UpdateValue(const wchar_t* key, const std::wstring& value);

    std::unique_ptr<CDataBaseTableCtrl> m_table;
};
