#pragma once

#include "database/ErrorCtrl.h"
#include "database/OleTypes.h"

#include <memory>
#include <string>
#include <vector>

// What the ADO-like wrappers share over unixODBC: the process's one ODBC environment, error
// mapping, reading a whole result into memory and binding typed parameters. Text crosses the
// ODBC boundary as UTF-8 through the narrow calls (the SQLite driver has no wide ones).

// ADO type codes that the wrappers report and take.
enum AdoDataType {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adDouble = 5,
    adBoolean = 11,
    adTinyInt = 16,
    adBigInt = 20,
    adNumeric = 131,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adVarWChar = 202,
};

// Parameter directions (ADO's numbers).
enum AdoParameterDirection {
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

struct CADOColumnInfo {
    std::wstring name;
    int type = adEmpty;
    int definedSize = 0;
    std::wstring baseTable;
    std::wstring baseColumn;
};

// One result, read whole: column descriptions and every row's values.
struct CADORowSet {
    std::vector<CADOColumnInfo> columns;
    std::vector<std::vector<VARIANT>> rows;
};

// One parameter of a command; shared between the command that made it and the collection that
// holds it.
struct CADOParameterData {
    std::wstring name;
    int type = adEmpty;
    int direction = adParamInput;
    int size = 0;
    VARIANT value;
};

// The environment handle; made on first use, after which unixODBC has read ODBCSYSINI.
void* GetOdbcEnvironment();

// Reads the diagnostics of a handle into the error record; the number follows the SQLSTATE
// (a missing or unloadable driver gives E_FAIL). Returns 0 so callers can `return RecordOdbcError(...)`.
int RecordOdbcError(CErrorCtrl* error, short handleType, void* handle);
HRESULT MapSqlState(const std::string& state);

// Executes a statement on a new statement handle of the connection handle. When rowSet is given,
// the first result with columns is read whole into it. Output and return-value parameters receive
// their values. affected receives the row count of the statement when not null.
int ExecuteOdbcStatement(void* dbc, const std::wstring& statement,
                         std::vector<std::shared_ptr<CADOParameterData>>* parameters, CADORowSet* rowSet,
                         long* affected, int timeoutSeconds, CErrorCtrl* error);

// Numeric and text conversions of a stored value, for the field getters.
int VariantToInt64(const VARIANT& value, int64_t& out);
int VariantToDouble(const VARIANT& value, double& out);
std::wstring VariantToText(const VARIANT& value);
int TextToSystemTime(const std::wstring& text, SYSTEMTIME& time);
