#pragma once

#include <functional>
#include <memory>
#include <mutex>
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

    // A second connection to the open database for the payment-service status thread, so that its
    // readings and the user-interface thread's statements never wait on each other: opened on first
    // use with the settings of the last successful Open, kept until the database is closed or opened
    // again (or the engine uninitialised). fn runs with it, one caller at a time; its result is the
    // result. 0 without calling fn when no database is open or the connection fails (errorText then
    // gets the connection's error text).
    int WithWorkerConnection(const std::function<int(CDataBaseCtrl& connection)>& fn,
                             std::wstring* errorText = nullptr);

    int GetKind() const { return m_kind; }
    const std::wstring& GetDataBaseName() const { return m_dataBaseName; }

private:
    int RegisterDriver(const wchar_t* name, const wchar_t* file);
    void ResetSettings();
    std::wstring MakeConnectString(int kind, const std::wstring& driverName,
                                   const std::wstring& serverAddress, int port, const std::wstring& userName,
                                   const std::wstring& password, const std::wstring& dataBaseName) const;
    void CloseWorkerConnection();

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
    // Guards the worker connection, and the settings and the open flag against its opening.
    std::mutex m_workerLock;
    std::unique_ptr<CDataBaseCtrl> m_worker;
};
