/*
 * Sends suggestions, service-log entries and action reports to the support server and fetches its
 * configuration list. A public method gives a builder of CNetProtocol_SupportServer and a reply
 * reader to Run, which calls RunRequest of the base class under m_Lock. The readers compare no
 * echoed values and return 1 in each case, so they never turn a reply down. Init has to come
 * first.
 */
#include "protocol/NetWorkEngine_SupportServer.h"

namespace {

using P = CNetProtocol_SupportServer;

int ReadNothing(const CZYKPackageCtrl&) {
    return 1;
}

} // namespace

CNetWorkEngine_SupportServer::CNetWorkEngine_SupportServer() = default;

CNetWorkEngine_SupportServer::~CNetWorkEngine_SupportServer() = default;

int CNetWorkEngine_SupportServer::Init(CVarMemoryPoolCtrl* pool) {
    return InitEngine(pool, kTimeoutMilliseconds);
}

int CNetWorkEngine_SupportServer::Run(const Builder& build, const ReplyReader& read, int& code) {
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return RunRequest(0, L"", L"", build, read, code, false);
}

int CNetWorkEngine_SupportServer::SubmitSuggest(int service, int suggestType, std::wstring title,
                                                std::wstring description, std::wstring version,
                                                SYSTEMTIME time, int accountId, std::wstring contact,
                                                int& suggestId, int& code) {
    return Run(
        BuildInto(&P::BuildSubmitSuggest, service, suggestType, title, description, version, time, accountId,
                  contact),
        [&](const CZYKPackageCtrl& reply) {
            // The result is ignored: a reply without ServiceSuggestID still succeeds, so 1 does
            // not prove that suggestId was set.
            reply.GetInt(L"ServiceSuggestID", suggestId);
            return 1;
        },
        code);
}

int CNetWorkEngine_SupportServer::SubmitServiceLog(int service, SYSTEMTIME time, std::wstring sessionId,
                                                   int eventType, std::wstring source, int accountId,
                                                   std::wstring version, std::wstring content, int& code) {
    return Run(BuildInto(&P::BuildSubmitServiceLog, service, time, sessionId, eventType, source, accountId,
                         version, content),
               ReadNothing, code);
}

int CNetWorkEngine_SupportServer::GetServiceConfigList(int service,
                                                       std::vector<SupportServer_ServiceConfigInfo*>& list,
                                                       int& code) {
    return Run(
        BuildInto(&P::BuildGetServiceConfigList, service),
        [&](const CZYKPackageCtrl& reply) {
            std::wstring text;
            // Presence is enough, so an empty text is parsed as well. Without the field the list
            // stays as it was and the call still succeeds.
            if (reply.GetString(L"ServiceConfigList", text)) {
                P::ParseServiceConfigList(text, list);
            }
            return 1;
        },
        code);
}

int CNetWorkEngine_SupportServer::SendActionReport(int service, std::wstring productId,
                                                   std::wstring productVersion, std::wstring accessChannel,
                                                   std::wstring actionName, std::wstring actionDesc,
                                                   std::wstring ip, std::wstring mac, SYSTEMTIME time,
                                                   int& code) {
    // Run locks m_Lock again on the same thread, which only a recursive mutex permits.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Tested before the reset below, so an engine that is not ready leaves the caller's code as it
    // was.
    if (!m_Ready) {
        return 0;
    }
    // The other methods pass the caller's value on; here an old code cannot be mistaken for the
    // result of this report.
    code = 0;
    return Run(BuildInto(&P::BuildActionReport, service, productId, productVersion, accessChannel, actionName,
                         actionDesc, ip, mac, time),
               ReadNothing, code);
}
