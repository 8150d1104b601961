#pragma once

#include "foundation/WinTypes.h"
#include "protocol/ZYKPackageCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

// One record of the support server's service configuration list. Allocated zeroed with calloc
// by the list reader; the caller frees it with free.
struct SupportServer_ServiceConfigInfo {
    uint32_t Number1;
    uint32_t Number2;
    wchar_t ShortText[50];
    wchar_t LongText1[255];
    wchar_t LongText2[255];
    int Flag;
};

// Request builders, the list reader and the result texts of the operator's support server. Every
// builder sets the command, the status (the current result code) and its fields, and returns 0
// when a text cannot be carried in code page 936.
class CNetProtocol_SupportServer {
public:
    enum Command {
        Command_GetServiceConfigList = 3,
        Command_SubmitServiceLog = 4,
        Command_SubmitSuggest = 6,
        Command_ActionReport = 7,
    };

    // Codes 1 to 12; "未定义!" for every other code.
    static std::wstring GetResultText(int code);

    static int BuildSubmitSuggest(CZYKPackageCtrl& package, int code, int service, int suggestType,
                                  const std::wstring& title, const std::wstring& description,
                                  const std::wstring& version, const SYSTEMTIME& time, int accountId,
                                  const std::wstring& contact);
    static int BuildSubmitServiceLog(CZYKPackageCtrl& package, int code, int service, const SYSTEMTIME& time,
                                     const std::wstring& sessionId, int eventType, const std::wstring& source,
                                     int accountId, const std::wstring& version, const std::wstring& content);
    static int BuildGetServiceConfigList(CZYKPackageCtrl& package, int code, int service);
    static int BuildActionReport(CZYKPackageCtrl& package, int code, int service,
                                 const std::wstring& productId, const std::wstring& productVersion,
                                 const std::wstring& accessChannel, const std::wstring& actionName,
                                 const std::wstring& actionDesc, const std::wstring& ip,
                                 const std::wstring& mac, const SYSTEMTIME& time);

    // Records joined by "#@1#", six fields by "#@2#"; empty pieces and records with fewer than six
    // fields are skipped, longer texts cut to their field. Appends to the list; 1.
    static int ParseServiceConfigList(const std::wstring& text,
                                      std::vector<SupportServer_ServiceConfigInfo*>& list);
};
