#pragma once

#include <memory>
#include <string>

class CDataBaseCtrl;
class CSystemConfigTable;

// The console's one local database: owns the connection and the SystemConfig table object, keeps
// the private ODBC drivers registered and opens the database of the configured kind, creating it
// with its SystemConfig table when it does not exist yet.
class CDataBaseEngine {
public:
    static constexpr const wchar_t* kSQLiteDriverName = L"BrisqPay SQLite ODBC Driver";
    static constexpr const wchar_t* kSQLiteDriverFile = L"sqlite3odbc.so";
    static constexpr const wchar_t* kMySQLDriverName = L"BrisqPay Mysql ODBC Driver";
    static constexpr const wchar_t* kMySQLDriverFile = L"mysql5odbc.so";
    static constexpr const wchar_t* kEmptySQLiteFile = L"EmptyDB.sqlite";
    static constexpr const wchar_t* kSystemConfigTable = L"SystemConfig";

    CDataBaseEngine();
    virtual ~CDataBaseEngine();
    CDataBaseEngine(const CDataBaseEngine&) = delete;
    CDataBaseEngine& operator=(const CDataBaseEngine&) = delete;

    // programPath: the folder of the program, where the driver files lie; resourcePath: its
    // Resource folder with EmptyDB.sqlite. Both end in "/".
    int Init(std::wstring programPath, std::wstring resourcePath);
    int Uninit();
    CDataBaseCtrl* GetDataBaseCtrl() { return m_connection.get(); }
    CSystemConfigTable* GetSystemConfigTable() { return m_systemConfig.get(); }

    int RegisterSQLiteDriver();
    int RegisterMySQLDriver();
    int RegisterSQLServerDriver();

    int Open(int kind, std::wstring driverName, std::wstring serverAddress, int port, std::wstring userName,
             std::wstring password, std::wstring dataBaseName, unsigned accountId, std::wstring* errorText);
    int CreateNewDataBase(int kind, std::wstring dataBaseName, unsigned accountId);
    int CloseDataBase();
    int IsOpen() const { return m_open; }

    int GetKind() const { return m_kind; }
    const std::wstring& GetDataBaseName() const { return m_dataBaseName; }

private:
    int RegisterDriver(const wchar_t* name, const wchar_t* file);
    void ResetSettings();

    std::unique_ptr<CSystemConfigTable> m_systemConfig;
    int m_initialised = 0;
    int m_open = 0;
    int m_kind = 0;
    std::wstring m_driverName;
    std::wstring m_serverAddress;
    int m_port = 0;
    std::wstring m_userName;
    std::wstring m_password;
    std::wstring m_dataBaseName;
    std::unique_ptr<CDataBaseCtrl> m_connection;
    std::wstring m_programPath;
    std::wstring m_resourcePath;
};
