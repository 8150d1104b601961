/*
 * Owns one ODBC connection handle and the open flag that goes with it. The handle is allocated in
 * the constructor and kept across Open and Close, but replaced after a failed connect, so its
 * value must not be stored elsewhere. Open, Close, IsOpen and Execute take the same recursive
 * lock, which lets Open call Close while holding it. ODBC failures are copied into m_error for the
 * caller to read.
 */
#include "database/ADOConnection.h"

#include "database/OdbcHelpers.h"
#include "foundation/TextHelpers.h"

#include <sql.h>
#include <sqlext.h>

CADOConnection::CADOConnection() : m_error(std::make_unique<CErrorCtrl>()) {
    SQLHENV env = static_cast<SQLHENV>(GetOdbcEnvironment());
    SQLHDBC dbc = SQL_NULL_HDBC;
    // If no handle can be allocated, m_dbc stays null; Open and Execute then return 0 without
    // recording an error.
    if (env != SQL_NULL_HENV && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        m_dbc = dbc;
    }
}

CADOConnection::~CADOConnection() {
    // ODBC does not free a handle that is still connected, so the disconnect has to come first.
    Close();
    FreeHandle();
}

void CADOConnection::FreeHandle() {
    if (m_dbc != nullptr) {
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(m_dbc));
        m_dbc = nullptr;
    }
}

// Braces keep a semicolon inside a value from ending it, and a closing brace is doubled so that it
// does not end the quoting: a;b}c becomes {a;b}}c}.
static std::wstring BraceQuote(const std::wstring& value) {
    return L"{" + ReplaceAllText(value, L"}", L"}}") + L"}";
}

int CADOConnection::Open(std::wstring connectString, std::wstring user, std::wstring password,
                         int /*options*/) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_dbc == nullptr) {
        return 0;
    }
    if (m_open) {
        // A handle carries one connection at a time, so an open one is disconnected before the new
        // connect.
        Close();
    }
    if (!user.empty()) {
        connectString += L";UID=" + BraceQuote(user);
    }
    if (!password.empty()) {
        connectString += L";PWD=" + BraceQuote(password);
    }
    SQLHDBC dbc = static_cast<SQLHDBC>(m_dbc);
    // Has to be set before connecting to take effect. ODBC takes this integer in the pointer
    // argument itself: 15 seconds.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(15)), 0);
    std::string text = WideToUtf8(connectString);
    SQLCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()), out,
                         sizeof(out), &outLength, SQL_DRIVER_NOPROMPT);
    // The filled-in string may hold the password; it is not kept.
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
    std::fill(text.begin(), text.end(), '\0');
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle and vanish with it, so they are copied before
        // FreeHandle.
        RecordOdbcError(m_error.get(), SQL_HANDLE_DBC, dbc);
        // A failed connect can leave the handle unusable for the next try: start afresh.
        FreeHandle();
        SQLHDBC fresh = SQL_NULL_HDBC;
        if (SQL_SUCCEEDED(
                SQLAllocHandle(SQL_HANDLE_DBC, static_cast<SQLHENV>(GetOdbcEnvironment()), &fresh))) {
            m_dbc = fresh;
        }
        return 0;
    }
    m_open = 1;
    return 1;
}

int CADOConnection::Close() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_open) {
        return 1;
    }
    // The flag is cleared before the disconnect, so the connection counts as closed even when the
    // disconnect fails and an error is recorded.
    m_open = 0;
    if (!SQL_SUCCEEDED(SQLDisconnect(static_cast<SQLHDBC>(m_dbc)))) {
        return RecordOdbcError(m_error.get(), SQL_HANDLE_DBC, m_dbc);
    }
    return 1;
}

int CADOConnection::IsOpen() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_dbc != nullptr && m_open ? 1 : 0;
}

int CADOConnection::Execute(std::wstring statement, long* recordsAffected, int /*options*/) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_dbc == nullptr) {
        return 0;
    }
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Connection");
        return 0;
    }
    long affected = 0;
    // The two null arguments mean no parameters and no rows wanted; only the affected count comes
    // back, and it is passed on only after success.
    if (!ExecuteOdbcStatement(m_dbc, statement, nullptr, nullptr, &affected, GetCommandTimeout(),
                              m_error.get())) {
        return 0;
    }
    if (recordsAffected != nullptr) {
        *recordsAffected = affected;
    }
    return 1;
}
