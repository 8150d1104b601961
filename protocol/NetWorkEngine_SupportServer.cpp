#include "protocol/NetWorkEngine_SupportServer.h"

CNetWorkEngine_SupportServer::CNetWorkEngine_SupportServer() = default;

CNetWorkEngine_SupportServer::~CNetWorkEngine_SupportServer() = default;

int CNetWorkEngine_SupportServer::Init(CVarMemoryPoolCtrl* pool) {
    return InitEngine(pool, kTimeoutMilliseconds);
}

int CNetWorkEngine_SupportServer::SubmitSuggest(int service, int suggestType, std::wstring title,
                                                std::wstring description, std::wstring version,
                                                SYSTEMTIME time, int accountId, std::wstring contact,
                                                int& suggestId, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(
        0, L"", L"",
        [&](CZYKPackageCtrl& p, int current) {
            return CNetProtocol_SupportServer::BuildSubmitSuggest(
                p, current, service, suggestType, title, description, version, time, accountId, contact);
        },
        [&](const CZYKPackageCtrl& reply) {
            reply.GetInt(L"ServiceSuggestID", suggestId);
            return 1;
        },
        code, false);
}

int CNetWorkEngine_SupportServer::SubmitServiceLog(int service, SYSTEMTIME time, std::wstring sessionId,
                                                   int eventType, std::wstring source, int accountId,
                                                   std::wstring version, std::wstring content, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(
        0, L"", L"",
        [&](CZYKPackageCtrl& p, int current) {
            return CNetProtocol_SupportServer::BuildSubmitServiceLog(
                p, current, service, time, sessionId, eventType, source, accountId, version, content);
        },
        [](const CZYKPackageCtrl&) { return 1; }, code, false);
}

int CNetWorkEngine_SupportServer::GetServiceConfigList(int service,
                                                       std::vector<SupportServer_ServiceConfigInfo*>& list,
                                                       int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(
        0, L"", L"",
        [&](CZYKPackageCtrl& p, int current) {
            return CNetProtocol_SupportServer::BuildGetServiceConfigList(p, current, service);
        },
        [&](const CZYKPackageCtrl& reply) {
            std::wstring text;
            if (reply.GetString(L"ServiceConfigList", text)) {
                CNetProtocol_SupportServer::ParseServiceConfigList(text, list);
            }
            return 1;
        },
        code, false);
}

int CNetWorkEngine_SupportServer::SendActionReport(int service, std::wstring productId,
                                                   std::wstring productVersion, std::wstring accessChannel,
                                                   std::wstring actionName, std::wstring actionDesc,
                                                   std::wstring ip, std::wstring mac, SYSTEMTIME time,
                                                   int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Ready) {
        return 0;
    }
    code = 0;
    return RunRequest(
        0, L"", L"",
        [&](CZYKPackageCtrl& p, int current) {
            return CNetProtocol_SupportServer::BuildActionReport(p, current, service, productId,
                                                                 productVersion, accessChannel, actionName,
                                                                 actionDesc, ip, mac, time);
        },
        [](const CZYKPackageCtrl&) { return 1; }, code, false);
}
