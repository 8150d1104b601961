#include "protocol/RequestFields.h"

#include "foundation/TextHelpers.h"
#include "protocol/ZYKPackageCtrl.h"

CRequestFields::CRequestFields(CZYKPackageCtrl* package, int command, int status)
    : m_package(package), m_ok(0) {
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

std::wstring GetCommonResultText(int code) {
    switch (code) {
    case 1:
        return L"操作取消!";
    case 2:
        return L"未知状态!";
    case 3:
        return L"操作成功!";
    case 4:
        return L"操作失败!";
    case 5:
        return L"网络连接失败!";
    case 6:
        return L"发送数据失败!";
    case 7:
        return L"接收数据失败!";
    case 8:
        return L"网络数据破损!";
    case 9:
        return L"数据格式错误!";
    case 10:
        return L"请求的服务不存在!";
    case 11:
        return L"请求的参数错误!";
    case 12:
        return L"应答的参数错误!";
    default:
        return L"";
    }
}
