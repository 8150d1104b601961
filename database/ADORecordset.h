#pragma once

#include "database/ErrorCtrl.h"
#include "database/OdbcHelpers.h"

#include <memory>
#include <string>

class CADOConnection;
class CADOFields;

// ADO cursor and lock types, and command types, as the callers pass them.
enum AdoCursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum AdoLockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum AdoCommandType { adCmdText = 1, adCmdTable = 2, adCmdStoredProc = 4 };

// The rows of one statement, in the manner of an ADO Recordset. The whole result is read into
// memory when the recordset opens (the statements of this system are bounded: a page, a count, a
// total), so the row count is always known and the connection is free again at once.
class CADORecordset {
public:
    CADORecordset();
    // Adopts rows that a command has read.
    explicit CADORecordset(CADORowSet rows);
    virtual ~CADORecordset();
    CADORecordset(const CADORecordset&) = delete;
    CADORecordset& operator=(const CADORecordset&) = delete;

    int Open(std::wstring source, CADOConnection* connection, int cursorType, int lockType, int options);
    int SetActiveConnection(CADOConnection* connection);
    int IsOpen();
    int Close();
    int MoveFirst();
    int MoveNext();
    // Starts a new row; field setters fill it and Update inserts it into the table the recordset
    // was selected from.
    int AddNew();
    int Update();
    int IsEOF();
    int GetRecordCount();
    CADOFields* GetFields();
    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }

    // For the fields: the current row's value of a column, or null off the rows (recorded).
    VARIANT* GetCurrentValue(size_t column, CErrorCtrl* error);
    const CADORowSet& GetRowSet() const { return m_rows; }
    int IsEditingNewRow() const { return m_newRow; }

private:
    CADOConnection* m_connection = nullptr;
    CADORowSet m_rows;
    size_t m_position = 0;
    int m_open = 0;
    int m_newRow = 0;
    std::unique_ptr<CADOFields> m_fields;
    std::unique_ptr<CErrorCtrl> m_error;
};
