/*
 * Runs SQL statements through ODBC and translates between its C types and the ADO-style variants,
 * column types and error codes that callers see. ExecuteOdbcStatement drives the work: it binds
 * the parameters to buffers, executes, fetches the first result that has columns, drains the
 * remaining results and then reads output parameters back. ODBC failures pass through
 * RecordOdbcError, which turns the SQLSTATE into an HRESULT and returns 0, so that the failing
 * function can return its result directly. The variant conversions at the end serve parameter
 * binding and can be called on their own. The one process-wide state is the ODBC environment, made
 * on first use.
 */
#include "database/OdbcHelpers.h"

#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <mutex>

#include <sql.h>
#include <sqlext.h>

// Gives the one environment of the process, made by the first caller while others wait in
// call_once. If the allocation fails, the result is null on this and every later call, since the
// attempt is not repeated.
void* GetOdbcEnvironment() {
    static SQLHENV env = SQL_NULL_HENV;
    static std::once_flag once;
    std::call_once(once, [] {
        // This must come before the handle is allocated, because it sets the ODBCSYSINI from which
        // unixODBC finds its driver list.
        PrepareODBCDriverList();
        SQLHENV handle = SQL_NULL_HENV;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
            // ODBC requires the version to be declared before a connection handle is allocated on
            // the environment, so it is set before the handle is given out.
            SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            env = handle;
        }
    });
    return env;
}

// The first two characters of a SQLSTATE are its class, and most choices rest on them: "42S02"
// (table not found) has class 42 and gives DB_E_ERRORSINCOMMAND. Class HY is too broad for that,
// so its states are compared in full: "HYT00" gives DB_E_TIMEOUT, while "HY000" falls through to
// E_FAIL.
HRESULT MapSqlState(const std::string& state) {
    if (state.size() < 2) {
        return E_FAIL;
    }
    const std::string cls = state.substr(0, 2);
    if (cls == "28") {
        return DB_SEC_E_AUTH_FAILED;
    }
    if (cls == "42" || cls == "37" || cls == "21" || cls == "22" || state == "HY004") {
        return DB_E_ERRORSINCOMMAND;
    }
    if (cls == "23") {
        return DB_E_INTEGRITYVIOLATION;
    }
    if (state == "HYT00" || state == "HYT01") {
        return DB_E_TIMEOUT;
    }
    // IM (driver manager: driver missing or not loadable), 08 (connection) and the general ones.
    return E_FAIL;
}

// Always returns 0. It must be called straight after the failing call, because the next ODBC call
// on the same handle discards the diagnostics. The first record's state decides the HRESULT, and
// the messages of up to eight records are joined, one per line.
int RecordOdbcError(CErrorCtrl* error, short handleType, void* handle) {
    if (error == nullptr) {
        return 0;
    }
    std::string firstState;
    std::wstring description;
    for (SQLSMALLINT record = 1; record <= 8; record++) {
        // A SQLSTATE has five characters; the sixth byte is for the terminator.
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof(message), &length);
        if (!SQL_SUCCEEDED(rc)) {
            break;
        }
        if (firstState.empty()) {
            firstState = reinterpret_cast<char*>(state);
        }
        std::wstring text = Utf8ToWide(reinterpret_cast<char*>(message));
        // An empty result for a message that has text means it was not valid UTF-8, so it is
        // converted by the other route and not lost.
        if (text.empty()) {
            text = NarrowToWide(reinterpret_cast<char*>(message));
        }
        if (!description.empty()) {
            description += L"\n";
        }
        description += text;
    }
    // Without any diagnostic record the general error state is used, which MapSqlState turns into
    // E_FAIL.
    if (firstState.empty()) {
        firstState = "HY000";
    }
    error->SetFromComError(MapSqlState(firstState), description, L"ODBC " + Utf8ToWide(firstState));
    return 0;
}

// The type chosen here also decides how ReadCell fetches the column. Date types are listed under
// both their ODBC 3 and ODBC 2 codes, as a driver may report either. A type not listed becomes
// adVarChar and is read as text.
static int MapSqlType(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_SMALLINT:
        return adSmallInt;
    case SQL_INTEGER:
        return adInteger;
    case SQL_TINYINT:
        return adTinyInt;
    case SQL_BIGINT:
        return adBigInt;
    case SQL_BIT:
        return adBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return adDouble;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return adNumeric;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
        return adDBTimeStamp;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return adVarWChar;
    default:
        return adVarChar;
    }
}

// Gives an empty text when the driver cannot tell, which is normal for the base table or base
// column of a computed value.
static std::wstring ColumnAttributeText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(stmt, column, field, buffer, sizeof(buffer), &length, nullptr))) {
        return std::wstring();
    }
    return Utf8ToWide(reinterpret_cast<char*>(buffer));
}

// Reads a text value of any length. 1 with the text, 2 for NULL, 0 on failure.
static int ReadText(SQLHSTMT stmt, SQLUSMALLINT column, std::string& out) {
    // Bytes are gathered here and converted by the caller only when complete, since a chunk border
    // may fall inside a multi-byte UTF-8 character.
    out.clear();
    char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        if (rc == SQL_NO_DATA) {
            return 1;
        }
        if (!SQL_SUCCEEDED(rc)) {
            return 0;
        }
        if (indicator == SQL_NULL_DATA) {
            return 2;
        }
        // Each SQLGetData call continues where the last one stopped, and the indicator gives the
        // bytes left before that call. A chunk holds 4095 bytes plus a terminator: a text of 10000
        // bytes gives 4095 (10000 left), 4095 (5905 left) and a last piece of 1810.
        if (rc == SQL_SUCCESS_WITH_INFO &&
            (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof(buffer)))) {
            out.append(buffer, sizeof(buffer) - 1);
            continue;
        }
        out.append(buffer, strnlen(buffer, sizeof(buffer)));
        return 1;
    }
}

// Fetches a cell in the C type that suits the column and falls back to text when the driver
// reports an error. SQL NULL becomes a null variant. A column of a numeric or date type can
// therefore still yield a text variant, so readers must look at the variant's own type.
static int ReadCell(SQLHSTMT stmt, SQLUSMALLINT column, int type, VARIANT& value) {
    SQLLEN indicator = 0;
    // Text types take no branch of the switch, and this starting value then leads them to the text
    // read below.
    SQLRETURN rc = SQL_ERROR;
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adBigInt: {
        SQLBIGINT number = 0;
        rc = SQLGetData(stmt, column, SQL_C_SBIGINT, &number, sizeof(number), &indicator);
        if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
            if (type == adSmallInt) {
                value = MakeI2Variant(static_cast<int16_t>(number));
            } else if (type == adBigInt) {
                value = MakeI8Variant(number);
            } else {
                value = MakeI4Variant(static_cast<int32_t>(number));
            }
        }
        break;
    }
    case adBoolean: {
        SQLCHAR bit = 0;
        rc = SQLGetData(stmt, column, SQL_C_BIT, &bit, sizeof(bit), &indicator);
        if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
            value = MakeBoolVariant(bit != 0 ? VARIANT_TRUE : VARIANT_FALSE);
        }
        break;
    }
    case adDouble:
    // Exact decimals pass through a double too, which holds about 15 significant digits.
    case adNumeric: {
        double number = 0;
        rc = SQLGetData(stmt, column, SQL_C_DOUBLE, &number, sizeof(number), &indicator);
        if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
            value = MakeR8Variant(number);
        }
        break;
    }
    case adDBTimeStamp: {
        // Fractions of a second are not carried over: SYSTEMTIME is filled down to whole seconds.
        SQL_TIMESTAMP_STRUCT stamp = {};
        rc = SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof(stamp), &indicator);
        if (SQL_SUCCEEDED(rc) && indicator != SQL_NULL_DATA) {
            SYSTEMTIME time = {};
            time.wYear = static_cast<uint16_t>(stamp.year);
            time.wMonth = stamp.month;
            time.wDay = stamp.day;
            time.wHour = stamp.hour;
            time.wMinute = stamp.minute;
            time.wSecond = stamp.second;
            DATE date = 0;
            if (SystemTimeToVariantTime(&time, &date)) {
                value = MakeDateVariant(date);
            } else {
                value = MakeNullVariant(); // a zero date of the server reads as no date
            }
            return 1;
        }
        break;
    }
    default:
        break;
    }
    if (SQL_SUCCEEDED(rc)) {
        if (indicator == SQL_NULL_DATA) {
            value = MakeNullVariant();
        }
        return 1;
    }
    // Only SQL_ERROR lets a non-text column try again as text. Other outcomes, such as an invalid
    // handle, end the read.
    if (type != adVarChar && type != adVarWChar && rc != SQL_ERROR) {
        return 0;
    }
    // Text columns, and a value that the driver cannot give in the column's own type (a date text
    // SQLite cannot parse, for one): read it as text.
    std::string text;
    int got = ReadText(stmt, column, text);
    if (got == 0) {
        return 0;
    }
    value = got == 2 ? MakeNullVariant() : MakeTextVariant(Utf8ToWide(text));
    return 1;
}

// Describes the columns first, since their types steer ReadCell, then reads row by row until
// SQL_NO_DATA. On failure the row set keeps the columns and rows gathered so far, so callers must
// go by the result.
static int FetchRowSet(SQLHSTMT stmt, SQLSMALLINT columnCount, CADORowSet& rowSet, CErrorCtrl* error) {
    rowSet.columns.clear();
    rowSet.rows.clear();
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); c++) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, c, name, sizeof(name), &nameLength, &sqlType, &size, &digits,
                                          &nullable))) {
            return RecordOdbcError(error, SQL_HANDLE_STMT, stmt);
        }
        CADOColumnInfo info;
        info.name = Utf8ToWide(reinterpret_cast<char*>(name));
        info.type = MapSqlType(sqlType);
        // Drivers may report huge sizes for unbounded text: 4294967295 would not fit an int and is
        // held at 2147483647.
        info.definedSize = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
        info.baseTable = ColumnAttributeText(stmt, c, SQL_DESC_BASE_TABLE_NAME);
        info.baseColumn = ColumnAttributeText(stmt, c, SQL_DESC_BASE_COLUMN_NAME);
        rowSet.columns.push_back(std::move(info));
    }
    for (;;) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            return RecordOdbcError(error, SQL_HANDLE_STMT, stmt);
        }
        std::vector<VARIANT> row(rowSet.columns.size());
        // Cells are read from left to right, as many drivers allow SQLGetData only in rising
        // column order. ODBC counts columns from 1, the vectors from 0.
        for (size_t c = 0; c < rowSet.columns.size(); c++) {
            if (!ReadCell(stmt, SQLUSMALLINT(c + 1), rowSet.columns[c].type, row[c])) {
                return RecordOdbcError(error, SQL_HANDLE_STMT, stmt);
            }
        }
        rowSet.rows.push_back(std::move(row));
    }
    return 1;
}

namespace {

// Buffers that stay in place while a statement with bound parameters runs.
struct ParameterBuffer {
    // SQLBindParameter stores only addresses, which the driver reads at execution and writes for
    // output parameters. The parameter's type decides which of these members is used; the
    // indicator carries the length or the NULL mark in both directions.
    SQLBIGINT integer = 0;
    double number = 0;
    SQLCHAR bit = 0;
    SQL_TIMESTAMP_STRUCT stamp = {};
    std::string text;
    SQLLEN indicator = 0;
};

// Frees the statement on every way out of ExecuteOdbcStatement, which also closes an open cursor
// and drops the bindings.
struct StatementHandle {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    ~StatementHandle() {
        if (handle != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
        }
    }
};

} // namespace

// Copies one value into its buffer and binds that buffer at the 1-based index. The buffer must
// neither move nor go away until the statement has run and output values have been read back.
static int BindParameter(SQLHSTMT stmt, SQLUSMALLINT index, CADOParameterData& p, ParameterBuffer& b,
                         CErrorCtrl* error) {
    SQLSMALLINT io = SQL_PARAM_INPUT;
    if (p.direction == adParamOutput || p.direction == adParamReturnValue) {
        io = SQL_PARAM_OUTPUT;
    } else if (p.direction == adParamInputOutput) {
        io = SQL_PARAM_INPUT_OUTPUT;
    }
    const bool isNull = p.value.vt == VT_NULL || p.value.vt == VT_EMPTY;
    b.indicator = isNull && io == SQL_PARAM_INPUT ? SQL_NULL_DATA : 0;
    SQLRETURN rc = SQL_ERROR;
    switch (p.type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adBigInt: {
        int64_t v = 0;
        VariantToInt64(p.value, v);
        b.integer = v;
        SQLSMALLINT sqlType =
            p.type == adBigInt ? SQL_BIGINT : (p.type == adInteger ? SQL_INTEGER : SQL_SMALLINT);
        rc = SQLBindParameter(stmt, index, io, SQL_C_SBIGINT, sqlType, 0, 0, &b.integer, 0, &b.indicator);
        break;
    }
    case adDouble:
    case adNumeric:
        VariantToDouble(p.value, b.number);
        rc = SQLBindParameter(stmt, index, io, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.number, 0, &b.indicator);
        break;
    case adBoolean: {
        int64_t v = 0;
        VariantToInt64(p.value, v);
        b.bit = v != 0 ? 1 : 0;
        rc = SQLBindParameter(stmt, index, io, SQL_C_BIT, SQL_BIT, 0, 0, &b.bit, 0, &b.indicator);
        break;
    }
    case adDBTimeStamp: {
        SYSTEMTIME t = {};
        if (p.value.vt == VT_DATE) {
            VariantTimeToSystemTime(p.value.date, &t);
        } else if (p.value.vt == VT_BSTR) {
            TextToSystemTime(p.value.bstrVal, t);
        }
        b.stamp.year = static_cast<SQLSMALLINT>(t.wYear);
        b.stamp.month = t.wMonth;
        b.stamp.day = t.wDay;
        b.stamp.hour = t.wHour;
        b.stamp.minute = t.wMinute;
        b.stamp.second = t.wSecond;
        // 19 is the length of a timestamp text without fraction, such as "2024-01-31 12:30:00";
        // the 0 after it says there are no fractional digits.
        rc = SQLBindParameter(stmt, index, io, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &b.stamp,
                              sizeof(b.stamp), &b.indicator);
        break;
    }
    default: {
        b.text = WideToUtf8(VariantToText(p.value));
        // One character takes up to four bytes in UTF-8, so the buffer has room for an output
        // value of the declared size. With size 10 and the text "abc" it is max(3, 40) + 1 = 41
        // bytes, the last one for the terminator.
        size_t capacity = std::max<size_t>(b.text.size(), size_t(p.size > 0 ? p.size * 4 : 0)) + 1;
        b.text.resize(capacity, '\0');
        if (b.indicator != SQL_NULL_DATA) {
            // The length is measured up to the first zero byte because the text has just been
            // padded: "abc" sends 3, not 41.
            b.indicator = io == SQL_PARAM_OUTPUT ? 0 : SQLLEN(strlen(b.text.c_str()));
        }
        // Without a declared size the byte length serves. An empty text still declares 1, since
        // drivers may reject a VARCHAR of size 0.
        SQLULEN columnSize = p.size > 0 ? SQLULEN(p.size) : std::max<SQLULEN>(1, SQLULEN(b.indicator));
        rc = SQLBindParameter(stmt, index, io, SQL_C_CHAR, SQL_VARCHAR, columnSize, 0, b.text.data(),
                              SQLLEN(b.text.size()), &b.indicator);
        break;
    }
    }
    if (!SQL_SUCCEEDED(rc)) {
        return RecordOdbcError(error, SQL_HANDLE_STMT, stmt);
    }
    return 1;
}

// Input parameters keep the caller's value. For the others the driver has replaced the indicator,
// so NULL is checked before the buffer is looked at.
static void ReadBackParameter(CADOParameterData& p, const ParameterBuffer& b) {
    if (p.direction == adParamInput) {
        return;
    }
    if (b.indicator == SQL_NULL_DATA) {
        p.value = MakeNullVariant();
        return;
    }
    switch (p.type) {
    case adSmallInt:
        p.value = MakeI2Variant(static_cast<int16_t>(b.integer));
        break;
    case adInteger:
    case adTinyInt:
        p.value = MakeI4Variant(static_cast<int32_t>(b.integer));
        break;
    case adBigInt:
        p.value = MakeI8Variant(b.integer);
        break;
    case adDouble:
    case adNumeric:
        p.value = MakeR8Variant(b.number);
        break;
    case adBoolean:
        p.value = MakeBoolVariant(b.bit ? VARIANT_TRUE : VARIANT_FALSE);
        break;
    case adDBTimeStamp:
        break;
    default:
        // The buffer is longer than the value, so the text is cut at its first zero byte.
        p.value = MakeTextVariant(Utf8ToWide(std::string(b.text.c_str())));
        break;
    }
}

// Returns 1 on success and 0 on failure. rowSet and affected may be null when the caller does not
// want them. The steps depend on their order: bind, execute, row count, fetch, drain, read back.
int ExecuteOdbcStatement(void* dbc, const std::wstring& statement,
                         std::vector<std::shared_ptr<CADOParameterData>>* parameters, CADORowSet* rowSet,
                         long* affected, int timeoutSeconds, CErrorCtrl* error) {
    StatementHandle stmt;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc), &stmt.handle))) {
        return RecordOdbcError(error, SQL_HANDLE_DBC, dbc);
    }
    if (timeoutSeconds > 0) {
        SQLSetStmtAttr(stmt.handle, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
    }
    std::vector<ParameterBuffer> buffers;
    if (parameters != nullptr) {
        // The vector gets its full size before the first binding. Growing it later would move the
        // buffers and leave the driver with stale addresses.
        buffers.resize(parameters->size());
        for (size_t i = 0; i < parameters->size(); i++) {
            if (!BindParameter(stmt.handle, SQLUSMALLINT(i + 1), *(*parameters)[i], buffers[i], error)) {
                return 0;
            }
        }
    }
    std::string text = WideToUtf8(statement);
    // An empty conversion of a statement that is not empty means it could not be turned into
    // UTF-8, and it is refused before reaching the driver.
    if (text.empty() && !statement.empty()) {
        error->SetFromComError(E_INVALIDARG, L"The statement is not valid text.", L"ODBC");
        return 0;
    }
    SQLRETURN rc =
        SQLExecDirect(stmt.handle, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()));
    // SQL_NO_DATA is no error here: ODBC 3 gives it for an UPDATE or DELETE that matched no row,
    // and affected is then 0.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
        return RecordOdbcError(error, SQL_HANDLE_STMT, stmt.handle);
    }
    // The count belongs to the first result only, so it is taken before SQLMoreResults moves on.
    // For a SELECT many drivers give -1.
    if (affected != nullptr) {
        SQLLEN count = 0;
        if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLRowCount(stmt.handle, &count))) {
            *affected = static_cast<long>(count);
        } else {
            *affected = 0;
        }
    }
    bool haveRows = false;
    // Read the first result that has columns (when asked), then drain the others so that output
    // parameters arrive. Bounded: a procedure gives a handful of results at most.
    for (int result = 0; result < 64; result++) {
        SQLSMALLINT columns = 0;
        if (rc != SQL_NO_DATA && SQL_SUCCEEDED(SQLNumResultCols(stmt.handle, &columns)) && columns > 0 &&
            rowSet != nullptr && !haveRows) {
            if (!FetchRowSet(stmt.handle, columns, *rowSet, error)) {
                return 0;
            }
            haveRows = true;
        }
        // Moving on discards what is left of the current result, so its rows must have been
        // fetched by now. An error in a later result fails the whole call, even when rows were
        // already read.
        rc = SQLMoreResults(stmt.handle);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            return RecordOdbcError(error, SQL_HANDLE_STMT, stmt.handle);
        }
    }
    // Drivers may fill output parameters only once all results have been consumed, so this stays
    // behind the loop.
    if (parameters != nullptr) {
        for (size_t i = 0; i < parameters->size(); i++) {
            ReadBackParameter(*(*parameters)[i], buffers[i]);
        }
    }
    // Clears what the caller's row set held before. A SELECT without matches still has its
    // columns, so a set with no columns tells that the statement gave no result set.
    if (rowSet != nullptr && !haveRows) {
        rowSet->columns.clear();
        rowSet->rows.clear();
    }
    return 1;
}

// Gives 1 and sets out, or 0 and leaves out as it was: for null, empty and other types, for text
// that is no number and for values out of range.
int VariantToInt64(const VARIANT& value, int64_t& out) {
    switch (value.vt) {
    case VT_I2:
        out = value.iVal;
        return 1;
    case VT_I4:
        out = value.lVal;
        return 1;
    case VT_I8:
        out = value.llVal;
        return 1;
    case VT_R8:
        // The bound lies just under the int64 maximum of about 9.223e18, so llround cannot
        // overflow. Halves round away from zero: 2.5 gives 3.
        if (!std::isfinite(value.dblVal) || std::fabs(value.dblVal) > 9.2e18) {
            return 0;
        }
        out = std::llround(value.dblVal);
        return 1;
    case VT_DATE:
        // The whole part of a DATE is the day, so the time is cut off: 45000.75 gives 45000.
        out = static_cast<int64_t>(value.date);
        return 1;
    case VT_BOOL:
        out = value.boolVal != 0 ? 1 : 0;
        return 1;
    case VT_BSTR: {
        const wchar_t* start = value.bstrVal.c_str();
        wchar_t* end = nullptr;
        // wcstoll sets errno only on overflow or error, so an old value left in it would pass for
        // a failure.
        errno = 0;
        long long number = wcstoll(start, &end, 10);
        // Text without leading digits and text too large for the type both get here: ".5" is read
        // as 0.5 and rounds to 1, while "99999999999999999999" is about 1e20 and is refused.
        if (end == start || errno != 0) {
            // A decimal text such as a SUM read as text.
            double d = wcstod(start, &end);
            if (end == start || !std::isfinite(d) || std::fabs(d) > 9.2e18) {
                return 0;
            }
            number = std::llround(d);
        }
        while (end != nullptr && *end == L' ') {
            end++;
        }
        // After the number only spaces, the end or a decimal point may follow: "1250.00" gives
        // 1250 and "12 " gives 12, but "12abc" is refused.
        if (end != nullptr && *end != L'\0' && *end != L'.') {
            return 0;
        }
        out = number;
        return 1;
    }
    default:
        return 0;
    }
}

// Text is read as far as it forms a number, and what follows is ignored, so "3.5 kg" gives 3.5.
// Integers and booleans go through VariantToInt64; beyond 2^53 they may lose their last digits. On
// 0, out is unchanged.
int VariantToDouble(const VARIANT& value, double& out) {
    switch (value.vt) {
    case VT_R8:
        out = value.dblVal;
        return 1;
    case VT_DATE:
        out = value.date;
        return 1;
    case VT_BSTR: {
        const wchar_t* start = value.bstrVal.c_str();
        wchar_t* end = nullptr;
        double d = wcstod(start, &end);
        if (end == start) {
            return 0;
        }
        out = d;
        return 1;
    }
    default: {
        int64_t number = 0;
        if (!VariantToInt64(value, number)) {
            return 0;
        }
        out = static_cast<double>(number);
        return 1;
    }
    }
}

// Gives the text that BindParameter sends for text parameters. Null and types not listed give an
// empty text, so the result alone does not tell NULL from "".
std::wstring VariantToText(const VARIANT& value) {
    switch (value.vt) {
    case VT_BSTR:
        return value.bstrVal;
    case VT_I2:
        return std::to_wstring(value.iVal);
    case VT_I4:
        return std::to_wstring(value.lVal);
    case VT_I8:
        return std::to_wstring(value.llVal);
    case VT_R8:
        // Fifteen significant digits hide the binary rounding of a double: 0.1 comes out as "0.1".
        // Trailing zeros go too, so 12.50 becomes "12.5".
        return FormatText(64, L"%.15g", value.dblVal);
    case VT_BOOL:
        return value.boolVal != 0 ? L"True" : L"False";
    case VT_DATE: {
        SYSTEMTIME t = {};
        if (!VariantTimeToSystemTime(value.date, &t)) {
            return std::wstring();
        }
        // TextToSystemTime reads this same layout, so a date turned into text here can be parsed
        // again.
        return FormatText(64, L"%d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                          t.wSecond);
    }
    default:
        return std::wstring();
    }
}

// Accepts a date alone, taken as midnight, or a date with a full time. On 0, time is left as it
// was.
int TextToSystemTime(const std::wstring& text, SYSTEMTIME& time) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int n = swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    // swscanf returns how many numbers it read: "2024-05-01" gives 3 and "2024-05-01 10:30:15"
    // gives 6, while "2024-05-01 10:30" gives 5 and is refused. Text after the sixth number is
    // ignored.
    if (n != 3 && n != 6) {
        return 0;
    }
    SYSTEMTIME t = {};
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    t.wSecond = static_cast<uint16_t>(second);
    DATE check = 0;
    // The conversion serves as the validity check, and its result is turned back into the fields
    // below.
    if (!SystemTimeToVariantTime(&t, &check)) {
        return 0;
    }
    VariantTimeToSystemTime(check, &t); // fills the day of the week
    time = t;
    return 1;
}
