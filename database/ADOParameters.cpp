/*
 * Adds parameters to a command's list and finds them by name. The list belongs to whoever attached
 * it and must outlive this object, while the parameter data is shared between the list and the
 * wrappers.
 */
#include "database/ADOParameters.h"

#include "database/ADOParameter.h"
#include "foundation/TextHelpers.h"

CADOParameters::CADOParameters()
    : m_parameter(std::make_unique<CADOParameter>()), m_error(std::make_unique<CErrorCtrl>()) {}

CADOParameters::~CADOParameters() = default;

int CADOParameters::Append(CADOParameter* parameter) {
    if (m_parameters == nullptr || parameter == nullptr) {
        return 0;
    }
    auto data = parameter->GetComObject();
    if (!data) {
        m_error->SetFromComError(E_INVALIDARG, L"", L"ADODB.Parameters");
        return 0;
    }
    // Duplicate names are accepted, and GetItemByName then returns the one appended first.
    m_parameters->push_back(std::move(data));
    return 1;
}

CADOParameter* CADOParameters::GetItemByName(std::wstring name) {
    if (m_parameters == nullptr) {
        return nullptr;
    }
    const std::wstring wanted = ToLowerText(name);
    for (const auto& p : *m_parameters) {
        if (ToLowerText(p->name) == wanted) {
            // One wrapper serves every lookup, so the next successful lookup redirects a pointer
            // returned earlier.
            m_parameter->AttachComObject(p);
            return m_parameter.get();
        }
    }
    m_error->SetFromComError(ADO_E_ITEMNOTFOUND, L"", L"ADODB.Parameters");
    return nullptr;
}
