#pragma once

#include "protocol/NetProtocol_SupportServer.h"
#include "protocol/NetWorkEngineBase.h"

#include <string>
#include <vector>

// The engine of the operator's support server: suggestions, service-log entries, the service
// configuration list and the remover's action report. Mode 0 with an empty key both ways, no
// header identity, 3000 ms send and receive time-out.
class CNetWorkEngine_SupportServer : public CNetWorkEngineBase {
public:
    static constexpr int kTimeoutMilliseconds = 3000;

    CNetWorkEngine_SupportServer();
    ~CNetWorkEngine_SupportServer() override;

    // pool may be null: buffers then come from the heap.
    int Init(CVarMemoryPoolCtrl* pool);
    std::wstring GetResultText(int code) const { return CNetProtocol_SupportServer::GetResultText(code); }

    // Command 6.
    int SubmitSuggest(int service, int suggestType, std::wstring title, std::wstring description,
                      std::wstring version, SYSTEMTIME time, int accountId, std::wstring contact,
                      int& suggestId, int& code);
    // Command 4.
    int SubmitServiceLog(int service, SYSTEMTIME time, std::wstring sessionId, int eventType,
                         std::wstring source, int accountId, std::wstring version, std::wstring content,
                         int& code);
    // Command 3. Records are appended to the list (calloc'ed; the caller frees them).
    int GetServiceConfigList(int service, std::vector<SupportServer_ServiceConfigInfo*>& list, int& code);
    // Command 7, the remover's report. The code starts at 0.
    int SendActionReport(int service, std::wstring productId, std::wstring productVersion,
                         std::wstring accessChannel, std::wstring actionName, std::wstring actionDesc,
                         std::wstring ip, std::wstring mac, SYSTEMTIME time, int& code);

private:
    // One request, unciphered and without an identity.
    int Run(const Builder& build, const ReplyReader& read, int& code);
};
