/*
 * Fills a request package through chained calls. The constructor writes the command and status,
 * and the field methods then pass each value to the package setter of its type. One flag, m_ok,
 * carries a failure through the chain, so a builder need only test Done at the end.
 */
#include "protocol/RequestFields.h"

#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cmath>

CRequestFields::CRequestFields(CZYKPackageCtrl* package, int command, int status)
    : m_package(package), m_ok(0) {
    // With no package m_ok stays 0, which keeps the field methods from touching the null pointer.
    if (m_package == nullptr)
        return;
    m_ok = m_package->SetCommand(command) && m_package->SetStatus(status) ? 1 : 0;
}

CRequestFields& CRequestFields::Text(const wchar_t* name, const std::wstring& value) {
    if (m_ok)
        m_ok = m_package->SetString(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Int(const wchar_t* name, int value) {
    if (m_ok)
        m_ok = m_package->SetInt(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Flag(const wchar_t* name, int value) {
    if (m_ok)
        m_ok = m_package->SetBool(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Float(const wchar_t* name, float value) {
    if (m_ok)
        m_ok = m_package->SetFloat(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Double(const wchar_t* name, double value) {
    if (m_ok)
        m_ok = m_package->SetDouble(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Time(const wchar_t* name, const SYSTEMTIME& value) {
    if (m_ok)
        m_ok = m_package->SetDateTime(name, value) ? 1 : 0;
    return *this;
}

CRequestFields& CRequestFields::Common(int userAccountID, const std::wstring& userSessionID,
                                       const std::wstring& clientType) {
    return Int(L"UserAccountID", userAccountID)
        .Text(L"UserSessionID", userSessionID)
        .Text(L"ClientType", clientType);
}

double RoundToCents(double amount) {
    // Halves go away from zero: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 gives -0.13.
    return std::round(amount * 100.0) / 100.0;
}
