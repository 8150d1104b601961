/*
 * Collects a procedure name and typed parameters and sends them as one ODBC statement over a
 * connection it does not own. The typed Create functions all end in CreateParameter, which fills a
 * new data block and attaches it to one reusable wrapper. GetParameters ties the parameter
 * collection to m_parameterList, the list from which MakeCallText writes the markers and Run binds
 * the values. Text, connection and parameters must therefore be in place before Execute or
 * ExecuteQuery; both go through Run, and failures are recorded in m_error.
 */
#include "database/ADOCommand.h"

#include "database/ADOConnection.h"
#include "database/ADOParameter.h"
#include "database/ADOParameters.h"
#include "database/ADORecordset.h"

#include <mutex>

CADOCommand::CADOCommand()
    : m_error(std::make_unique<CErrorCtrl>()), m_parameter(std::make_unique<CADOParameter>()),
      m_parameters(std::make_unique<CADOParameters>()) {}

CADOCommand::~CADOCommand() = default;

int CADOCommand::SetCommandText(std::wstring text) {
    m_text = std::move(text);
    return 1;
}

// Only the pointer is kept: the connection must outlive the last run of this command, and it need
// not be open until then.
int CADOCommand::SetActiveConnection(CADOConnection* connection) {
    m_connection = connection;
    return 1;
}

int CADOCommand::SetCommandTimeout() {
    m_timeout = 5;
    return 1;
}

int CADOCommand::SetStoredProcedure() {
    m_commandType = adCmdStoredProc;
    return 1;
}

int CADOCommand::SetNamedParameters() {
    m_named = 1;
    return 1;
}

// The collection works on the address of this command's own list, so the pointer returned is valid
// only as long as the command and must not be deleted by the caller.
CADOParameters* CADOCommand::GetParameters() {
    m_parameters->AttachComObject(&m_parameterList);
    return m_parameters.get();
}

// Every call returns the same wrapper, attached to new data. A pointer from an earlier call then
// shows the newer parameter, so finish with one parameter before creating the next. The wrapper
// belongs to the command. A direction outside the range from input to return value gives null with
// an error recorded.
CADOParameter* CADOCommand::CreateParameter(std::wstring name, int type, int direction, int size,
                                            VARIANT value) {
    if (direction < adParamInput || direction > adParamReturnValue) {
        m_error->SetFromComError(E_INVALIDARG, L"", L"ADODB.Command");
        return nullptr;
    }
    auto data = std::make_shared<CADOParameterData>();
    data->name = std::move(name);
    data->type = type;
    data->direction = direction;
    data->size = size;
    data->value = std::move(value);
    m_parameter->AttachComObject(std::move(data));
    return m_parameter.get();
}

CADOParameter* CADOCommand::CreateShortParameter(std::wstring name, int direction, short value) {
    // Size 0 is passed for the types of fixed length; only the text parameter below carries a size
    // of its own.
    return CreateParameter(std::move(name), adSmallInt, direction, 0, MakeI2Variant(value));
}

CADOParameter* CADOCommand::CreateIntParameter(std::wstring name, int direction, int value) {
    return CreateParameter(std::move(name), adInteger, direction, 0, MakeI4Variant(value));
}

CADOParameter* CADOCommand::CreateInt64Parameter(std::wstring name, int direction, int64_t value) {
    return CreateParameter(std::move(name), adBigInt, direction, 0, MakeI8Variant(value));
}

CADOParameter* CADOCommand::CreateDoubleParameter(std::wstring name, int direction, double value) {
    return CreateParameter(std::move(name), adDouble, direction, 0, MakeR8Variant(value));
}

CADOParameter* CADOCommand::CreateVarCharParameter(std::wstring name, int direction, int size,
                                                   std::wstring value) {
    // An empty text stays an empty text, not NULL.
    return CreateParameter(std::move(name), adVarChar, direction, size, MakeTextVariant(value));
}

CADOParameter* CADOCommand::CreateDateTimeParameter(std::wstring name, int direction, SYSTEMTIME value) {
    DATE date = 0;
    // A SYSTEMTIME that is no valid date cannot be converted. The caller then gets null instead of
    // a parameter with a wrong date, and must test for it.
    if (!SystemTimeToVariantTime(&value, &date)) {
        m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Command");
        return nullptr;
    }
    return CreateParameter(std::move(name), adDBTimeStamp, direction, 0, MakeDateVariant(date));
}

CADOParameter* CADOCommand::CreateBoolParameter(std::wstring name, int direction, short value) {
    return CreateParameter(std::move(name), adBoolean, direction, 0, MakeBoolVariant(value));
}

// The name is written straight into the call text and not bound as a value, so a brace, space,
// quote or semicolon would change the statement. Only ASCII letters, digits, underscore and dot
// pass, for example dbo.GetItem; a name in brackets is refused, as is one longer than 256
// characters.
static int IsProcedureName(const std::wstring& name) {
    if (name.empty() || name.size() > 256) {
        return 0;
    }
    for (wchar_t c : name) {
        bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                  c == L'_' || c == L'.';
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

// Writes one marker for each entry of the list, in list order. A return value followed by two
// parameters gives {? = call GetItem(?,?)}, and an empty list gives {call GetItem()}. Outside
// stored-procedure mode the text is sent as it was set, with no name check.
std::wstring CADOCommand::MakeCallText() const {
    if (m_commandType != adCmdStoredProc) {
        return m_text;
    }
    if (!IsProcedureName(m_text)) {
        return std::wstring();
    }
    std::wstring text = L"{";
    size_t first = 0;
    // A return value is recognised only as the first entry, because its marker stands before the
    // call and markers are matched to parameters by position.
    if (!m_parameterList.empty() && m_parameterList[0]->direction == adParamReturnValue) {
        text += L"? = ";
        first = 1;
    }
    text += L"call " + m_text + L"(";
    for (size_t i = first; i < m_parameterList.size(); i++) {
        text += i == first ? L"?" : L",?";
    }
    text += L")}";
    return text;
}

int CADOCommand::Run(int* recordsAffected, CADORowSet* rows) {
    if (m_connection == nullptr || !m_connection->IsOpen()) {
        m_error->SetFromComError(ADO_E_INVALIDCONNECTION, L"", L"ADODB.Command");
        return 0;
    }
    std::wstring text = MakeCallText();
    if (text.empty()) {
        m_error->SetFromComError(E_INVALIDARG, L"The procedure name is not usable.", L"ADODB.Command");
        return 0;
    }
    long affected = 0;
    // The lock is held for the whole statement, so other users of the connection that take it wait
    // until the rows have been read.
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    if (!ExecuteOdbcStatement(m_connection->GetComObject(), text, &m_parameterList, rows, &affected,
                              m_timeout, m_error.get())) {
        return 0;
    }
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (recordsAffected != nullptr) {
        *recordsAffected = static_cast<int>(affected);
    }
    return 1;
}

int CADOCommand::Execute(int* recordsAffected) {
    return Run(recordsAffected, nullptr);
}

CADORecordset* CADOCommand::ExecuteQuery(int* recordsAffected) {
    CADORowSet rows;
    if (!Run(recordsAffected, &rows)) {
        return nullptr;
    }
    // No columns means the call produced no result set, which is not recorded as an error;
    // recordsAffected has been filled by then. A result with columns but no rows still gives a
    // recordset.
    if (rows.columns.empty()) {
        return nullptr;
    }
    return new CADORecordset(std::move(rows));
}
