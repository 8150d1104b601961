/*
 * Runs a statement, keeps its whole result in memory and moves a cursor over it, and can insert
 * one new row at a time. Open fills m_rows, the Move calls change m_position, and fields reach the
 * current value through GetCurrentValue. AddNew appends a row that the field setters fill, and
 * Update turns it into a parameterised Insert. The connection is borrowed, so it must outlive any
 * Open or Update that uses it.
 */
#include "database/ADORecordset.h"

#include "database/ADOConnection.h"
#include "database/ADOFields.h"
#include "database/SQLText.h"

#include <mutex>

CADORecordset::CADORecordset()
    : m_fields(std::make_unique<CADOFields>()), m_error(std::make_unique<CErrorCtrl>()) {}

// These rows come without a connection, so Update needs SetActiveConnection first.
CADORecordset::CADORecordset(CADORowSet rows) : CADORecordset() {
    m_rows = std::move(rows);
    m_position = 0;
    m_open = 1;
}

CADORecordset::~CADORecordset() {
    Close();
}

int CADORecordset::Open(std::wstring source, CADOConnection* connection, int /*cursorType*/, int /*lockType*/,
                        int /*options*/) {
    // A null connection keeps the one set earlier, which lets a caller use SetActiveConnection and
    // then Open.
    if (connection != nullptr) {
        m_connection = connection;
    }
    // The old rows go before the connection is checked, so a failed Open leaves the recordset
    // closed.
    if (m_open) {
        Close();
    }
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        m_error->SetFromComError(ADO_E_INVALIDCONNECTION, L"", L"ADODB.Recordset");
        return 0;
    }
    CADORowSet rows;
    {
        // The lock covers the use of the raw handle and ends once the rows are in memory.
        std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
        if (!ExecuteOdbcStatement(m_connection->GetComObject(), source, nullptr, &rows, nullptr,
                                  m_connection->GetCommandTimeout(), m_error.get())) {
            return 0;
        }
    }
    if (rows.columns.empty()) {
        // A statement without rows runs and leaves the recordset closed, as ADO does.
        return 1;
    }
    m_rows = std::move(rows);
    m_position = 0;
    m_newRow = 0;
    m_open = 1;
    return 1;
}

int CADORecordset::SetActiveConnection(CADOConnection* connection) {
    m_connection = connection;
    return 1;
}

int CADORecordset::IsOpen() {
    return m_open;
}

int CADORecordset::Close() {
    if (!m_open) {
        return 1;
    }
    m_open = 0;
    m_newRow = 0;
    m_rows = CADORowSet();
    m_position = 0;
    return 1;
}

// Succeeds on an empty result too; IsEOF then reports 1 at once.
int CADORecordset::MoveFirst() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return 0;
    }
    m_position = 0;
    return 1;
}

int CADORecordset::MoveNext() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return 0;
    }
    if (m_position >= m_rows.rows.size()) {
        m_error->SetFromComError(ADO_E_NOCURRENTRECORD, L"", L"ADODB.Recordset");
        return 0;
    }
    // Stepping off the last row is allowed: with 3 rows, position 2 becomes 3, which is the end.
    // One more call fails with no current record.
    m_position++;
    return 1;
}

int CADORecordset::AddNew() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return 0;
    }
    if (m_newRow) {
        // An unsaved new row is always the last one, so a second AddNew drops it and starts
        // afresh.
        m_rows.rows.pop_back();
    }
    // Growing the row list can move its storage, so pointers from GetCurrentValue must not be kept
    // across this call.
    m_rows.rows.emplace_back(m_rows.columns.size());
    m_position = m_rows.rows.size() - 1;
    m_newRow = 1;
    return 1;
}

static int ParameterTypeOf(const VARIANT& value) {
    switch (value.vt) {
    case VT_I2:
        return adSmallInt;
    case VT_I4:
        return adInteger;
    case VT_I8:
        return adBigInt;
    case VT_R8:
        return adDouble;
    case VT_BOOL:
        return adBoolean;
    case VT_DATE:
        return adDBTimeStamp;
    // Text and NULL values both end here and are bound as text.
    default:
        return adVarChar;
    }
}

int CADORecordset::Update() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return 0;
    }
    if (!m_newRow) {
        return 1;
    }
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        m_error->SetFromComError(ADO_E_INVALIDCONNECTION, L"", L"ADODB.Recordset");
        return 0;
    }
    // The row goes into the one table that every column was selected from.
    std::wstring table;
    // The first column supplies the table name and the others must agree. Columns from t, t and u
    // clear the name at the third, and a computed column without a base table does the same.
    for (const auto& column : m_rows.columns) {
        if (table.empty()) {
            table = column.baseTable;
        }
        if (column.baseTable.empty() || column.baseTable != table) {
            table.clear();
            break;
        }
    }
    if (!IsSQLIdentifier(table)) {
        m_error->SetFromComError(ADO_E_NOTSUPPORTED, L"The rows do not come from one table.",
                                 L"ADODB.Recordset");
        return 0;
    }
    const std::vector<VARIANT>& row = m_rows.rows.back();
    std::wstring names;
    std::wstring marks;
    std::vector<std::shared_ptr<CADOParameterData>> parameters;
    for (size_t c = 0; c < m_rows.columns.size(); c++) {
        // An empty value is left out of the Insert, so the database applies the column's default.
        // A NULL value keeps its place in the list.
        if (row[c].vt == VT_EMPTY) {
            continue;
        }
        // The base column is preferred because an alias in the select is not a column of the
        // table.
        const std::wstring& name =
            m_rows.columns[c].baseColumn.empty() ? m_rows.columns[c].name : m_rows.columns[c].baseColumn;
        // Names are pasted into the statement text, so each must pass as an identifier; the values
        // travel as parameters.
        if (!IsSQLIdentifier(name)) {
            m_error->SetFromComError(ADO_E_NOTSUPPORTED, L"A column name is not usable.", L"ADODB.Recordset");
            return 0;
        }
        names += (names.empty() ? L"" : L",") + name;
        marks += marks.empty() ? L"?" : L",?";
        auto p = std::make_shared<CADOParameterData>();
        p->name = name;
        p->type = ParameterTypeOf(row[c]);
        p->value = row[c];
        parameters.push_back(std::move(p));
    }
    if (parameters.empty()) {
        m_error->SetFromComError(ADO_E_NOTSUPPORTED, L"The new row has no values.", L"ADODB.Recordset");
        return 0;
    }
    // Two filled columns id and name of table t give "Insert Into t(id,name) Values(?,?)", with
    // marks and parameters in the same order.
    std::wstring statement = L"Insert Into " + table + L"(" + names + L") Values(" + marks + L")";
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    // On failure m_newRow stays set, so the row can be corrected and Update called again.
    if (!ExecuteOdbcStatement(m_connection->GetComObject(), statement, &parameters, nullptr, nullptr,
                              m_connection->GetCommandTimeout(), m_error.get())) {
        return 0;
    }
    // The row stays in memory as an ordinary row with the values that were set; values generated
    // by the database are not read back.
    m_newRow = 0;
    return 1;
}

// A closed recordset counts as being at its end, so a read loop simply stops.
int CADORecordset::IsEOF() {
    if (!m_open) {
        return 1;
    }
    return m_position >= m_rows.rows.size() ? 1 : 0;
}

int CADORecordset::GetRecordCount() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return 0;
    }
    // The whole result is in memory, so the count is always known and the position stays.
    return static_cast<int>(m_rows.rows.size());
}

CADOFields* CADORecordset::GetFields() {
    if (!m_open) {
        m_error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Recordset");
        return nullptr;
    }
    m_fields->AttachComObject(this);
    return m_fields.get();
}

// The result points into m_rows and is good only until the rows change or the recordset closes.
// Errors go to the caller's object, so a field reports its own failures.
VARIANT* CADORecordset::GetCurrentValue(size_t column, CErrorCtrl* error) {
    if (!m_open) {
        error->SetFromComError(ADO_E_OBJECTCLOSED, L"", L"ADODB.Field");
        return nullptr;
    }
    if (m_position >= m_rows.rows.size()) {
        error->SetFromComError(ADO_E_NOCURRENTRECORD, L"", L"ADODB.Field");
        return nullptr;
    }
    if (column >= m_rows.columns.size()) {
        error->SetFromComError(ADO_E_ITEMNOTFOUND, L"", L"ADODB.Field");
        return nullptr;
    }
    return &m_rows.rows[m_position][column];
}
