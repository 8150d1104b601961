#pragma once

#include "database/ErrorCtrl.h"
#include "database/OleTypes.h"

#include <memory>
#include <cstdint>
#include <string>

class CADORecordset;
struct CADOColumnInfo;

// One column of the current row. Getters give the empty value (0, empty text, zero time) for NULL
// and convert between number and text forms, since drivers differ in the types they report for
// expressions.
class CADOField {
public:
    CADOField();
    virtual ~CADOField();
    CADOField(const CADOField&) = delete;
    CADOField& operator=(const CADOField&) = delete;

    void AttachComObject(CADORecordset* recordset, int column);

    int GetInt(int& value);
    int GetLong(long& value);
    int GetDouble(double& value);
    int GetString(std::wstring& value);
    int GetDateTime(SYSTEMTIME& value);
    int GetBool(int& value);
    int GetName(std::wstring& name);
    // The ADO type code and the defined size that the driver reports for the column.
    int GetType(int& type);
    int GetDefinedSize(int& size);

    int PutValue(const VARIANT& value);
    int SetString(std::wstring value);
    int SetShort(short value);
    int SetInt(int value);
    int SetInt64(int64_t value);
    int SetDouble(double value);
    int SetDateTime(const SYSTEMTIME* value);
    int SetBool(int value);

    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }

private:
    const VARIANT* ReadValue();
    // The description of the attached column; null, with the error set, when there is none.
    const CADOColumnInfo* Column();

    CADORecordset* m_recordset = nullptr;
    int m_column = -1;
    std::unique_ptr<CErrorCtrl> m_error;
};
