#pragma once

#include "database/ErrorCtrl.h"

#include <memory>
#include <mutex>
#include <string>

// One database connection over unixODBC, in the manner of an ADO Connection. Its calls are
// serialised: several threads may share the one connection.
class CADOConnection {
public:
    CADOConnection();
    virtual ~CADOConnection();
    CADOConnection(const CADOConnection&) = delete;
    CADOConnection& operator=(const CADOConnection&) = delete;

    // Closes an open connection first. A user or password, when given, is added to the string.
    int Open(std::wstring connectString, std::wstring user, std::wstring password, int options);
    int Close();
    int IsOpen();
    // options: the ADO command type; statements always run as text here.
    int Execute(std::wstring statement, long* recordsAffected, int options);

    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }
    // The ODBC connection handle (null when none could be made); use it only while holding GetLock().
    void* GetComObject() { return m_dbc; }
    std::recursive_mutex& GetLock() { return m_lock; }
    // Seconds a statement may run before it is cancelled (the ADO default, 30).
    int GetCommandTimeout() const { return 30; }

private:
    void FreeHandle();

    std::recursive_mutex m_lock;
    void* m_dbc = nullptr;
    int m_open = 0;
    std::unique_ptr<CErrorCtrl> m_error;
};
