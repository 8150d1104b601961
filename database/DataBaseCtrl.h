#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CADOConnection;
class CADORecordset;

// The kinds of database; the keys are the configuration file's words for them.
enum DataBaseKind {
    DataBaseKind_None = 0,
    DataBaseKind_Access = 1,
    DataBaseKind_SQLite = 2,
    DataBaseKind_SQLServer = 3,
    DataBaseKind_MySQL = 4,
};

// The one connection to the local database: builds the connection string of its kind, opens and
// closes it, and answers the questions whose SQL differs between the servers. Its calls are
// serialised, so the user-interface thread and the status thread may share it.
class CDataBaseCtrl {
public:
    CDataBaseCtrl();
    virtual ~CDataBaseCtrl();
    CDataBaseCtrl(const CDataBaseCtrl&) = delete;
    CDataBaseCtrl& operator=(const CDataBaseCtrl&) = delete;

    int Init(int kind);
    int Uninit();
    int SetKind(int kind);
    int GetKind() const { return m_kind; }

    // Every value is brace-quoted (the SQLite driver knows no braces: its path and password are
    // refused when they hold ";", "{" or "}"); a driver name or server holding those gives an empty
    // string (which no connection accepts).
    static std::wstring MakeSQLServerConnectString(std::wstring ip, int port, std::wstring user,
                                                   std::wstring password, std::wstring database);
    static std::wstring MakeSQLiteConnectString(std::wstring driverName, std::wstring path,
                                                std::wstring password);
    static std::wstring MakeMySQLConnectString(std::wstring driverName, std::wstring ip, int port,
                                               std::wstring user, std::wstring password,
                                               std::wstring database);

    // Opening with the string of the open connection does nothing; another string reconnects.
    int Open(std::wstring connectString);
    int Close();
    int IsOpen();
    int GetLastErrorText(std::wstring& text);

    int Execute(std::wstring statement, long* recordsAffected);
    CADORecordset* OpenRecordset(std::wstring statement);

    int CreateDataBase(std::wstring name);
    int UseDataBase(std::wstring name);
    int DataBaseExists(std::wstring name);
    int TableExists(std::wstring tableName);
    int GetTableNames(std::vector<std::wstring>& names);
    std::wstring GetDataBaseName() const { return m_dataBaseName; }

    static int GetKindKey(int kind, std::wstring& key);
    static int ParseKindKey(std::wstring key, int& kind);

    // Told the text of every statement that Execute and OpenRecordset run, before it runs (tests
    // look at the statements; empty: no one is told). Set while no other thread uses the connection.
    using StatementObserver = std::function<void(const std::wstring& statement)>;
    void SetStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

    CADOConnection* GetConnection() { return m_connection.get(); }
    // Held across calls that must not be split by another thread (an insert and its identity).
    std::recursive_mutex& GetLock();

private:
    int CountRows(const std::wstring& statement);

    int m_initialised = 0;
    std::unique_ptr<CADOConnection> m_connection;
    std::wstring m_connectString;
    int m_kind = 0;
    std::wstring m_dataBaseName;
    std::recursive_mutex m_spareLock;
    StatementObserver m_observer;
};
