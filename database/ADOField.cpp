/*
 * Reads and writes one value of a recordset's current row, converting between the stored VARIANT
 * and plain C++ types. It holds no row data: AttachComObject names a recordset and a column, and
 * each access goes back to the recordset, so the same object follows the cursor as it moves.
 * Getters go from ReadValue through a NULL check to a conversion; setters build a VARIANT and meet
 * in PutValue. With no recordset attached, calls return 0 and record no error. Other failures go
 * to m_error, which a later success does not clear, so test the return value first.
 */
#include "database/ADOField.h"

#include "database/ADORecordset.h"
#include "database/OdbcHelpers.h"

#include <climits>

CADOField::CADOField() : m_error(std::make_unique<CErrorCtrl>()) {}

CADOField::~CADOField() = default;

void CADOField::AttachComObject(CADORecordset* recordset, int column) {
    m_recordset = recordset;
    m_column = column;
}

// An unset column of -1 becomes a huge size_t here, so the recordset's upper bound check refuses
// it like a column past the end.
const VARIANT* CADOField::ReadValue() {
    return m_recordset->GetCurrentValue(static_cast<size_t>(m_column), m_error.get());
}

const CADOColumnInfo* CADOField::Column() {
    const auto& columns = m_recordset->GetRowSet().columns;
    if (m_column < 0 || size_t(m_column) >= columns.size()) {
        m_error->SetFromComError(ADO_E_ITEMNOTFOUND, L"", L"ADODB.Field");
        return nullptr;
    }
    return &columns[size_t(m_column)];
}

static bool IsEmptyValue(const VARIANT* v) {
    return v->vt == VT_EMPTY || v->vt == VT_NULL;
}

int CADOField::GetInt(int& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    value = 0;
    const VARIANT* v = ReadValue();
    if (v == nullptr) {
        return 0;
    }
    if (IsEmptyValue(v)) {
        return 1;
    }
    int64_t number = 0;
    // The range is tested before the cast: 3000000000 fits int64_t but exceeds INT_MAX, so it is a
    // type mismatch and value stays 0.
    if (!VariantToInt64(*v, number) || number < INT_MIN || number > INT_MAX) {
        m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Field");
        return 0;
    }
    value = static_cast<int>(number);
    return 1;
}

// Goes through GetInt, so the int range applies even where long is 64 bits wide.
int CADOField::GetLong(long& value) {
    int number = 0;
    if (m_recordset == nullptr) {
        return 0;
    }
    value = 0;
    if (!GetInt(number)) {
        return 0;
    }
    value = number;
    return 1;
}

int CADOField::GetDouble(double& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    value = 0.0;
    const VARIANT* v = ReadValue();
    if (v == nullptr) {
        return 0;
    }
    if (IsEmptyValue(v)) {
        return 1;
    }
    if (!VariantToDouble(*v, value)) {
        // Resets whatever the failed conversion may have written, so a failure gives 0.0.
        value = 0.0;
        m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Field");
        return 0;
    }
    return 1;
}

int CADOField::GetString(std::wstring& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    value.clear();
    const VARIANT* v = ReadValue();
    if (v == nullptr) {
        return 0;
    }
    if (!IsEmptyValue(v)) {
        value = VariantToText(*v);
    }
    return 1;
}

int CADOField::GetDateTime(SYSTEMTIME& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    value = SYSTEMTIME{};
    const VARIANT* v = ReadValue();
    if (v == nullptr) {
        return 0;
    }
    if (IsEmptyValue(v)) {
        return 1;
    }
    // Stays 0 for types other than date and text, so a plain number ends as a type mismatch.
    int ok = 0;
    if (v->vt == VT_DATE) {
        ok = VariantTimeToSystemTime(v->date, &value);
    } else if (v->vt == VT_BSTR) {
        // Empty text counts as no date and succeeds with the zero time.
        ok = v->bstrVal.empty() ? 1 : TextToSystemTime(v->bstrVal, value);
    }
    if (!ok) {
        value = SYSTEMTIME{};
        m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Field");
        return 0;
    }
    return 1;
}

int CADOField::GetBool(int& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    value = 0;
    const VARIANT* v = ReadValue();
    if (v == nullptr) {
        return 0;
    }
    if (IsEmptyValue(v)) {
        return 1;
    }
    if (v->vt == VT_BOOL) {
        value = v->boolVal == VARIANT_TRUE ? 1 : 0;
        return 1;
    }
    // The words are matched exactly; another spelling such as "TRUE" falls through to the numeric
    // conversion.
    if (v->vt == VT_BSTR && (v->bstrVal == L"true" || v->bstrVal == L"True")) {
        value = 1;
        return 1;
    }
    int64_t number = 0;
    if (VariantToInt64(*v, number)) {
        // Any non-zero number is true, so 5 gives 1.
        value = number != 0 ? 1 : 0;
        return 1;
    }
    // value is already 0 here, so recognising the word is enough to succeed.
    if (v->vt == VT_BSTR && (v->bstrVal == L"false" || v->bstrVal == L"False")) {
        return 1;
    }
    m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Field");
    return 0;
}

int CADOField::GetName(std::wstring& name) {
    name.clear();
    if (m_recordset == nullptr) {
        return 0;
    }
    const CADOColumnInfo* column = Column();
    if (column == nullptr) {
        return 0;
    }
    name = column->name;
    return 1;
}

// On failure type keeps the caller's value, whereas GetName clears its output first.
int CADOField::GetType(int& type) {
    if (m_recordset == nullptr) {
        return 0;
    }
    const CADOColumnInfo* column = Column();
    if (column == nullptr) {
        return 0;
    }
    type = column->type;
    return 1;
}

int CADOField::GetDefinedSize(int& size) {
    if (m_recordset == nullptr) {
        return 0;
    }
    const CADOColumnInfo* column = Column();
    if (column == nullptr) {
        return 0;
    }
    size = column->definedSize;
    return 1;
}

// Changes only the row in memory; the recordset's Update sends it to the database. The new row
// must have been started with AddNew.
int CADOField::PutValue(const VARIANT& value) {
    if (m_recordset == nullptr) {
        return 0;
    }
    if (!m_recordset->IsEditingNewRow()) {
        m_error->SetFromComError(ADO_E_NOTSUPPORTED, L"Only a new row can be written.", L"ADODB.Field");
        return 0;
    }
    VARIANT* target = m_recordset->GetCurrentValue(static_cast<size_t>(m_column), m_error.get());
    if (target == nullptr) {
        return 0;
    }
    *target = value;
    return 1;
}

// Empty text is stored as NULL, which GetString gives back as empty text.
int CADOField::SetString(std::wstring value) {
    return PutValue(value.empty() ? MakeNullVariant() : MakeTextVariant(value));
}

int CADOField::SetShort(short value) {
    return PutValue(MakeI2Variant(value));
}

int CADOField::SetInt(int value) {
    return PutValue(MakeI4Variant(value));
}

int CADOField::SetInt64(int64_t value) {
    return PutValue(MakeI8Variant(value));
}

int CADOField::SetDouble(double value) {
    return PutValue(MakeR8Variant(value));
}

int CADOField::SetDateTime(const SYSTEMTIME* value) {
    DATE date = 0;
    if (value == nullptr || !SystemTimeToVariantTime(value, &date)) {
        // A bad date is recorded only when a recordset is attached, in line with the other calls.
        if (m_recordset != nullptr) {
            m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Field");
        }
        return 0;
    }
    return PutValue(MakeDateVariant(date));
}

int CADOField::SetBool(int value) {
    return PutValue(MakeBoolVariant(value == 1 ? VARIANT_TRUE : VARIANT_FALSE));
}
