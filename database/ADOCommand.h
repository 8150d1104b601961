#pragma once

#include "database/ErrorCtrl.h"
#include "database/OdbcHelpers.h"
#include "database/OleTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CADOConnection;
class CADOParameter;
class CADOParameters;
class CADORecordset;

// A stored-procedure call with typed parameters, in the manner of an ADO Command. The call is
// sent in the ODBC call form ({? = call Name(?, ...)}); parameters go by position in the order
// they were appended, and keep their names for the lookups.
class CADOCommand {
public:
    CADOCommand();
    virtual ~CADOCommand();
    CADOCommand(const CADOCommand&) = delete;
    CADOCommand& operator=(const CADOCommand&) = delete;

    int SetCommandText(std::wstring text);
    int SetActiveConnection(CADOConnection* connection);
    int SetCommandTimeout(); // 5 seconds
    int SetStoredProcedure();
    int SetNamedParameters();
    CADOParameters* GetParameters();

    CADOParameter* CreateParameter(std::wstring name, int type, int direction, int size, VARIANT value);
    CADOParameter* CreateShortParameter(std::wstring name, int direction, short value);
    CADOParameter* CreateIntParameter(std::wstring name, int direction, int value);
    CADOParameter* CreateInt64Parameter(std::wstring name, int direction, int64_t value);
    CADOParameter* CreateDoubleParameter(std::wstring name, int direction, double value);
    CADOParameter* CreateVarCharParameter(std::wstring name, int direction, int size, std::wstring value);
    CADOParameter* CreateDateTimeParameter(std::wstring name, int direction, SYSTEMTIME value);
    CADOParameter* CreateBoolParameter(std::wstring name, int direction, short value);

    int Execute(int* recordsAffected);
    // The rows of the call in a new recordset that the caller closes and deletes; null on failure or
    // when the call gave no rows.
    CADORecordset* ExecuteQuery(int* recordsAffected);

    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }
    // The statement text that Execute sends (empty when the procedure name is not usable).
    std::wstring MakeCallText() const;

private:
    int Run(int* recordsAffected, CADORowSet* rows);

    CADOConnection* m_connection = nullptr;
    std::wstring m_text;
    int m_timeout = 30;
    int m_commandType = 1;
    int m_named = 0;
    std::vector<std::shared_ptr<CADOParameterData>> m_parameterList;
    std::unique_ptr<CErrorCtrl> m_error;
    std::unique_ptr<CADOParameter> m_parameter;
    std::unique_ptr<CADOParameters> m_parameters;
};
