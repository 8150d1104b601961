/*
 * Reads a command parameter's value as an int through data shared with the command's collection,
 * so a value stored there later is seen without attaching again.
 */
#include "database/ADOParameter.h"

#include <climits>

CADOParameter::CADOParameter() : m_error(std::make_unique<CErrorCtrl>()) {}

CADOParameter::~CADOParameter() = default;

int CADOParameter::GetInt(int& value) {
    if (!m_parameter) {
        return 0;
    }
    value = 0;
    const VARIANT& v = m_parameter->value;
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) {
        return 1;
    }
    int64_t number = 0;
    // Values outside the int range are refused before the cast could cut them short.
    if (!VariantToInt64(v, number) || number < INT_MIN || number > INT_MAX) {
        m_error->SetFromComError(DISP_E_TYPEMISMATCH, L"", L"ADODB.Parameter");
        return 0;
    }
    value = static_cast<int>(number);
    return 1;
}
