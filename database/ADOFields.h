#pragma once

#include "database/ErrorCtrl.h"

#include <memory>
#include <string>

class CADORecordset;
class CADOField;

// The columns of a recordset. One field wrapper is re-bound by every lookup; a pointer from a
// lookup stays valid as long as the fields object and names the last column looked up.
class CADOFields {
public:
    CADOFields();
    virtual ~CADOFields();
    CADOFields(const CADOFields&) = delete;
    CADOFields& operator=(const CADOFields&) = delete;

    void AttachComObject(CADORecordset* recordset) { m_recordset = recordset; }
    int GetCount();
    // Column names compare without regard to ASCII case, as ADO's do. Null for an unknown column.
    CADOField* GetItemByName(std::wstring name);
    CADOField* GetItemByIndex(int index);
    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }

private:
    CADORecordset* m_recordset = nullptr;
    std::unique_ptr<CADOField> m_field;
    std::unique_ptr<CErrorCtrl> m_error;
};
