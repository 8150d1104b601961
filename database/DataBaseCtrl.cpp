/*
 * Builds connection strings, opens the one database connection and runs statements on it, adapting
 * the SQL to the chosen database kind. Init creates the connection object and must come before
 * Open; the kind should be set by then too, because Open uses it to prepare the session.
 * UseDataBase records the database name that the MySQL table queries filter on. Statements from
 * Execute and OpenRecordset are shown to the observer, while the internal ones go straight to the
 * connection. Changes to the recorded names during Open, Close and UseDataBase happen under the
 * connection's lock.
 */
#include "database/DataBaseCtrl.h"

#include "database/ADOConnection.h"
#include "database/ADORecordset.h"
#include "database/ADOFields.h"
#include "database/ADOField.h"
#include "database/SQLText.h"
#include "foundation/TextHelpers.h"

#ifndef BRISQ_TDS_ODBC_DRIVER
// The default when the build defines no driver; it becomes the DRIVER part of SQL Server strings.
#define BRISQ_TDS_ODBC_DRIVER "libtdsodbc.so"
#endif

CDataBaseCtrl::CDataBaseCtrl() = default;

CDataBaseCtrl::~CDataBaseCtrl() = default;

// The spare lock gives callers something to hold before Init. Afterwards the lock belongs to the
// connection and dies with it, so Init and Uninit must not run while a thread holds or waits for
// it.
std::recursive_mutex& CDataBaseCtrl::GetLock() {
    return m_connection != nullptr ? m_connection->GetLock() : m_spareLock;
}

int CDataBaseCtrl::Init(int kind) {
    // A second Init replaces the connection, so recordsets that still point to the old one must
    // not use it again.
    m_connection = std::make_unique<CADOConnection>();
    m_kind = kind;
    m_initialised = 1;
    return 1;
}

int CDataBaseCtrl::Uninit() {
    m_kind = 0;
    m_connection.reset();
    m_connectString.clear();
    m_dataBaseName.clear();
    m_initialised = 0;
    return 1;
}

// Changes only how later statements are written; session settings made by an earlier Open stay as
// they are.
int CDataBaseCtrl::SetKind(int kind) {
    m_kind = kind;
    return 1;
}

// Braces let a value hold ";" without ending the attribute. A closing brace is doubled, so a}b
// becomes {a}}b}.
static std::wstring Brace(const std::wstring& value) {
    return L"{" + ReplaceAllText(value, L"}", L"}}") + L"}";
}

static bool HasConnectionSyntax(const std::wstring& value) {
    // NUL needs its own search, because the character list is a C string and would end at it.
    return value.find_first_of(L";{}") != std::wstring::npos || value.find(L'\0') != std::wstring::npos;
}

std::wstring CDataBaseCtrl::MakeSQLServerConnectString(std::wstring ip, int port, std::wstring user,
                                                       std::wstring password, std::wstring database) {
    // A refused value gives an empty string, which callers must check before Open. User, password
    // and database are not tested here since Brace escapes them.
    if (HasConnectionSyntax(ip)) {
        return std::wstring();
    }
    // FreeTDS with the attributes of the OLE DB string: TCP to address and port, SQL login.
    std::wstring text = L"DRIVER=" + Brace(Utf8ToWide(BRISQ_TDS_ODBC_DRIVER)) + L";Server=" + Brace(ip) +
                        L";Port=" + std::to_wstring(static_cast<unsigned>(port)) + L";UID=" + Brace(user) +
                        L";PWD=" + Brace(password) + L";TDS_Version=7.4;ClientCharset=UTF-8";
    // Without a database the attribute is left out, and the server picks the login's default.
    if (!database.empty()) {
        text += L";Database=" + Brace(database);
    }
    return text;
}

std::wstring CDataBaseCtrl::MakeSQLiteConnectString(std::wstring driverName, std::wstring path,
                                                    std::wstring password) {
    if (driverName.empty()) {
        driverName = L"SQLite3 ODBC Driver";
    }
    // The SQLite driver reads its values up to the next ";" and knows no braces: a path or password
    // that holds ";", "{" or "}" could not be passed whole, so it is refused.
    if (HasConnectionSyntax(driverName) || HasConnectionSyntax(path) || HasConnectionSyntax(password)) {
        return std::wstring();
    }
    // The path goes in without braces, so /data/a.db appears as Database=/data/a.db; and ends at
    // the semicolon.
    std::wstring text = L"DRIVER=" + Brace(driverName) +
                        L";Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;Database=" + path + L";";
    if (!password.empty()) {
        text += L"PWD=" + password + L";";
    }
    return text;
}

std::wstring CDataBaseCtrl::MakeMySQLConnectString(std::wstring driverName, std::wstring ip, int port,
                                                   std::wstring user, std::wstring password,
                                                   std::wstring database) {
    if (HasConnectionSyntax(driverName) || HasConnectionSyntax(ip)) {
        return std::wstring();
    }
    std::wstring text = L"DRIVER=" + Brace(driverName) + L";Server=" + Brace(ip) + L";Port=" +
                        std::to_wstring(static_cast<unsigned>(port)) + L";Uid=" + Brace(user) + L";Pwd=" +
                        Brace(password) + L";";
    // With no database given, the session starts without one until UseDataBase selects it.
    if (!database.empty()) {
        text += L"Database=" + Brace(database) + L";";
    }
    // Text crosses the connection as UTF-8.
    text += L"CHARSET=utf8mb4;";
    return text;
}

int CDataBaseCtrl::Open(std::wstring connectString) {
    if (m_connection == nullptr) {
        return 0;
    }
    // Held over the whole sequence, so other users of the lock do not see a connection whose
    // session is only half prepared. The connection's own calls take the same lock again, which is
    // why it is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    if (m_connection->IsOpen()) {
        // Asking for the same string again keeps the live connection and the database selected on
        // it.
        if (connectString == m_connectString) {
            return 1;
        }
        // Cleared before connecting, so a failed attempt does not leave the old connection's names
        // behind.
        m_connectString.clear();
        m_dataBaseName.clear();
    }
    if (!m_connection->Open(connectString, L"", L"", -1)) {
        return 0;
    }
    if (m_connection->IsOpen() != 1) {
        return 0;
    }
    if (m_kind == DataBaseKind_MySQL) {
        // Backslashes in literals are plain characters, so that a doubled quote is the whole escape.
        if (!m_connection->Execute(
                L"SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')", nullptr,
                adCmdText)) {
            // Text quoted for this mode could be read differently without it, so the connection is
            // given up rather than kept.
            m_connection->Close();
            return 0;
        }
    }
    if (m_kind == DataBaseKind_SQLite) {
        // The file is shared with the payment service, which writes while the console reads: in WAL
        // mode a read never holds up its commits. The mode is kept in the file; a file that cannot
        // change it now (another connection in the middle of a transaction) opens all the same.
        m_connection->Execute(L"PRAGMA journal_mode=WAL", nullptr, adCmdText);
    }
    m_connectString = connectString;
    // The selection belongs to the session, so UseDataBase has to be called again after a new
    // connection.
    m_dataBaseName.clear();
    return 1;
}

int CDataBaseCtrl::Close() {
    if (m_connection == nullptr) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    m_connectString.clear();
    m_dataBaseName.clear();
    if (m_connection->IsOpen()) {
        m_connection->Close();
    }
    return 1;
}

int CDataBaseCtrl::IsOpen() {
    return m_connection != nullptr && m_connection->IsOpen() ? 1 : 0;
}

// Returns 1 whenever a connection object exists, even if no error was recorded; the text tells
// which.
int CDataBaseCtrl::GetLastErrorText(std::wstring& text) {
    if (m_connection == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    m_connection->GetErrorCtrl()->GetErrorText(text);
    return 1;
}

int CDataBaseCtrl::Execute(std::wstring statement, long* recordsAffected) {
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        return 0;
    }
    // The observer runs before the statement, so it also sees statements that then fail.
    if (m_observer) {
        m_observer(statement);
    }
    return m_connection->Execute(statement, recordsAffected, adCmdText);
}

// Returns null for a failed statement and also for one that yields no columns, since such a
// recordset stays closed. The result keeps a raw pointer to this connection, so its Update must
// not be called after Uninit.
CADORecordset* CDataBaseCtrl::OpenRecordset(std::wstring statement) {
    if (m_connection == nullptr) {
        return nullptr;
    }
    if (m_observer) {
        m_observer(statement);
    }
    auto recordset = std::make_unique<CADORecordset>();
    recordset->SetActiveConnection(m_connection.get());
    // The null connection argument keeps the one set just above.
    if (!recordset->Open(statement, nullptr, adOpenStatic, adLockOptimistic, adCmdText) ||
        !recordset->IsOpen()) {
        // The statement's error is the connection's, for GetLastErrorText.
        CErrorCtrl* error = recordset->GetErrorCtrl();
        // The recordset is about to be destroyed, so its error is copied out first.
        if (error->GetNumber() != 0) {
            std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
            m_connection->GetErrorCtrl()->SetFromComError(error->GetNumber(), error->GetDescription(),
                                                          error->GetSource());
        }
        return nullptr;
    }
    // The caller owns the recordset.
    return recordset.release();
}

// The closing quote is doubled inside the name: a]b becomes [a]]b] for SQL Server, and a`b becomes
// `a``b` otherwise.
static std::wstring QuoteIdentifier(int kind, const std::wstring& name) {
    if (kind == DataBaseKind_SQLServer) {
        return L"[" + ReplaceAllText(name, L"]", L"]]") + L"]";
    }
    return L"`" + ReplaceAllText(name, L"`", L"``") + L"`";
}

int CDataBaseCtrl::CreateDataBase(std::wstring name) {
    if (m_connection == nullptr || !m_connection->IsOpen() || name.empty() ||
        name.find(L'\0') != std::wstring::npos) {
        return 0;
    }
    if (m_kind == DataBaseKind_SQLServer) {
        return m_connection->Execute(L"CREATE DATABASE " + QuoteIdentifier(m_kind, name), nullptr, adCmdText);
    }
    if (m_kind == DataBaseKind_MySQL) {
        return m_connection->Execute(L"CREATE DATABASE " + QuoteIdentifier(m_kind, name) +
                                         L" CHARACTER SET utf8mb4",
                                     nullptr, adCmdText);
    }
    // For SQLite the file is the database, so there is nothing to create by statement.
    return 0;
}

int CDataBaseCtrl::UseDataBase(std::wstring name) {
    if (m_connection == nullptr || !m_connection->IsOpen() || name.empty() ||
        name.find(L'\0') != std::wstring::npos) {
        return 0;
    }
    if (m_kind != DataBaseKind_SQLServer && m_kind != DataBaseKind_MySQL) {
        return 0;
    }
    // The lock joins the switch and the recorded name, so TableExists, which takes it too, sees
    // both or neither.
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    int result = m_connection->Execute(L"USE " + QuoteIdentifier(m_kind, name), nullptr, adCmdText);
    // After a failed switch the session stays where it was, and so does the recorded name.
    if (result) {
        m_dataBaseName = name;
    }
    return result;
}

// Answers whether there are rows, not how many: 3 rows give 1. A failed query gives 0, the same as
// no rows, and its error stays in the local recordset.
int CDataBaseCtrl::CountRows(const std::wstring& statement) {
    CADORecordset recordset;
    if (!recordset.Open(statement, m_connection.get(), adOpenForwardOnly, adLockReadOnly, adCmdText)) {
        return 0;
    }
    int count = recordset.GetRecordCount();
    recordset.Close();
    return count != 0 ? 1 : 0;
}

int CDataBaseCtrl::DataBaseExists(std::wstring name) {
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        return 0;
    }
    if (m_kind == DataBaseKind_SQLServer) {
        return CountRows(L"SELECT Name FROM master.dbo.sysdatabases WHERE Name = " + QuoteSQLText(name));
    }
    if (m_kind == DataBaseKind_MySQL) {
        // BINARY compares the bytes, so the letter case of the name must match whatever the
        // collation.
        return CountRows(L"SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE BINARY SCHEMA_NAME = " +
                         QuoteSQLText(name));
    }
    return 0;
}

int CDataBaseCtrl::TableExists(std::wstring tableName) {
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    if (m_kind == DataBaseKind_SQLServer) {
        return CountRows(L"select name from sysobjects where name = " + QuoteSQLText(tableName) +
                         L" and type='u'");
    }
    if (m_kind == DataBaseKind_MySQL) {
        // Relies on the name recorded by UseDataBase; a database named only in the connection
        // string is not recorded.
        return CountRows(L"select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA = " +
                         QuoteSQLText(m_dataBaseName) + L" and TABLE_NAME = " + QuoteSQLText(tableName));
    }
    if (m_kind == DataBaseKind_SQLite) {
        // SQLite table names ignore letter case.
        return CountRows(L"select name from sqlite_master where type = 'table' and name = " +
                         QuoteSQLText(tableName) + L" COLLATE NOCASE");
    }
    return 0;
}

// Appends to names without clearing it. A database without tables returns 1 and adds nothing,
// while 0 means that the query could not run.
int CDataBaseCtrl::GetTableNames(std::vector<std::wstring>& names) {
    std::wstring statement;
    if (m_kind == DataBaseKind_SQLite) {
        // Each kind's query aliases its column to TableName, so one loop can read them all.
        statement = L"SELECT tbl_name as TableName FROM sqlite_master WHERE type = 'table';";
    } else if (m_kind == DataBaseKind_SQLServer) {
        statement = L"select name as TableName from sysobjects where type='u'";
    } else if (m_kind == DataBaseKind_MySQL) {
        statement = L"select TABLE_NAME as TableName from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA=" +
                    QuoteSQLText(m_dataBaseName);
    } else {
        return 0;
    }
    // OpenRecordset hands over ownership, and the smart pointer frees the recordset on every way
    // out.
    std::unique_ptr<CADORecordset> recordset(OpenRecordset(statement));
    if (recordset == nullptr) {
        return 0;
    }
    recordset->MoveFirst();
    while (!recordset->IsEOF()) {
        CADOFields* fields = recordset->GetFields();
        CADOField* field = fields != nullptr ? fields->GetItemByName(L"TableName") : nullptr;
        std::wstring name;
        // A name that cannot be read is skipped and the loop goes on to the next row.
        if (field != nullptr && field->GetString(name)) {
            names.push_back(name);
        }
        // Stops if the cursor cannot advance, which would otherwise repeat the same row forever.
        if (!recordset->MoveNext()) {
            break;
        }
    }
    recordset->Close();
    return 1;
}

// An unknown kind leaves key untouched and still returns 1, so the caller should set a default
// beforehand.
int CDataBaseCtrl::GetKindKey(int kind, std::wstring& key) {
    switch (kind) {
    case DataBaseKind_Access:
        key = L"db_access";
        break;
    case DataBaseKind_SQLite:
        key = L"db_sqlite";
        break;
    case DataBaseKind_SQLServer:
        key = L"db_sqlserver";
        break;
    case DataBaseKind_MySQL:
        key = L"db_mysql";
        break;
    default:
        break;
    }
    return 1;
}

// The reverse of GetKindKey, matching letter case exactly. An unknown key leaves kind as it was
// and still returns 1.
int CDataBaseCtrl::ParseKindKey(std::wstring key, int& kind) {
    if (key == L"db_access") {
        kind = DataBaseKind_Access;
    } else if (key == L"db_sqlite") {
        kind = DataBaseKind_SQLite;
    } else if (key == L"db_sqlserver") {
        kind = DataBaseKind_SQLServer;
    } else if (key == L"db_mysql") {
        kind = DataBaseKind_MySQL;
    }
    return 1;
}
