/*
 * Finds a recordset's column by name or position and binds the shared field object to it. The
 * field then reads the recordset's current row, so a lookup can be made once before a loop over
 * the rows. Rebinding leaves the field's recorded error in place, so that error may stem from an
 * earlier column.
 */
#include "database/ADOFields.h"

#include "database/ADOField.h"
#include "database/ADORecordset.h"
#include "foundation/TextHelpers.h"

CADOFields::CADOFields() : m_field(std::make_unique<CADOField>()), m_error(std::make_unique<CErrorCtrl>()) {}

CADOFields::~CADOFields() = default;

int CADOFields::GetCount() {
    if (m_recordset == nullptr) {
        return 0;
    }
    return static_cast<int>(m_recordset->GetRowSet().columns.size());
}

CADOField* CADOFields::GetItemByName(std::wstring name) {
    if (m_recordset == nullptr) {
        return nullptr;
    }
    const auto& columns = m_recordset->GetRowSet().columns;
    const std::wstring wanted = ToLowerText(name);
    for (size_t i = 0; i < columns.size(); i++) {
        // The first match wins: of two columns named "id" in a join, the second is reachable only
        // by index.
        if (ToLowerText(columns[i].name) == wanted) {
            m_field->AttachComObject(m_recordset, static_cast<int>(i));
            return m_field.get();
        }
    }
    m_error->SetFromComError(ADO_E_ITEMNOTFOUND, L"", L"ADODB.Fields");
    return nullptr;
}

CADOField* CADOFields::GetItemByIndex(int index) {
    if (m_recordset == nullptr) {
        return nullptr;
    }
    if (index < 0 || index >= GetCount()) {
        m_error->SetFromComError(ADO_E_ITEMNOTFOUND, L"", L"ADODB.Fields");
        return nullptr;
    }
    m_field->AttachComObject(m_recordset, index);
    return m_field.get();
}
