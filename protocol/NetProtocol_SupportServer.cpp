#include "protocol/NetProtocol_SupportServer.h"

#include "foundation/TextHelpers.h"
#include "protocol/NetProtocolCommon.h"

#include <cstdlib>
#include <cwchar>

namespace {

void CopyCut(wchar_t* field, size_t capacity, const std::wstring& text) {
    size_t n = std::min(text.size(), capacity - 1);
    wmemcpy(field, text.data(), n);
    field[n] = 0;
}

} // namespace

std::wstring CNetProtocol_SupportServer::GetResultText(int code) {
    std::wstring text;
    return GetCommonResultText(code, text) ? text : std::wstring(kNetUndefinedResultText);
}

int CNetProtocol_SupportServer::BuildSubmitSuggest(CZYKPackageCtrl& package, int code, int service,
                                                   int suggestType, const std::wstring& title,
                                                   const std::wstring& description,
                                                   const std::wstring& version, const SYSTEMTIME& time,
                                                   int accountId, const std::wstring& contact) {
    package.SetCommand(Command_SubmitSuggest);
    package.SetStatus(code);
    return package.SetInt(L"NetWorkService", service) &&
           package.SetInt(L"SupportServer_SuggestType", suggestType) &&
           package.SetString(L"ServiceSuggestTitle", title) &&
           package.SetString(L"ServiceSuggestDesc", description) &&
           package.SetString(L"ServiceSuggestVersion", version) &&
           package.SetDateTime(L"ServiceSuggestDateTime", time) &&
           package.SetInt(L"ServiceSuggestAccountID", accountId) &&
           package.SetString(L"ServiceSuggestContact", contact);
}

int CNetProtocol_SupportServer::BuildSubmitServiceLog(CZYKPackageCtrl& package, int code, int service,
                                                      const SYSTEMTIME& time, const std::wstring& sessionId,
                                                      int eventType, const std::wstring& source,
                                                      int accountId, const std::wstring& version,
                                                      const std::wstring& content) {
    package.SetCommand(Command_SubmitServiceLog);
    package.SetStatus(code);
    return package.SetInt(L"NetWorkService", service) && package.SetDateTime(L"ServiceLogDateTime", time) &&
           package.SetString(L"ServiceLogSessionID", sessionId) &&
           package.SetInt(L"ServiceLogEventType", eventType) &&
           package.SetString(L"ServiceLogSource", source) &&
           package.SetInt(L"ServiceLogAccountID", accountId) &&
           package.SetString(L"ServiceLogVersion", version) &&
           package.SetString(L"ServiceLogContent", content);
}

int CNetProtocol_SupportServer::BuildGetServiceConfigList(CZYKPackageCtrl& package, int code, int service) {
    package.SetCommand(Command_GetServiceConfigList);
    package.SetStatus(code);
    return package.SetInt(L"NetWorkService", service);
}

int CNetProtocol_SupportServer::BuildActionReport(
    CZYKPackageCtrl& package, int code, int service, const std::wstring& productId,
    const std::wstring& productVersion, const std::wstring& accessChannel, const std::wstring& actionName,
    const std::wstring& actionDesc, const std::wstring& ip, const std::wstring& mac, const SYSTEMTIME& time) {
    package.SetCommand(Command_ActionReport);
    package.SetStatus(code);
    return package.SetInt(L"NetWorkService", service) && package.SetString(L"ProductID", productId) &&
           package.SetString(L"ProductVersion", productVersion) &&
           package.SetString(L"AccessChannel", accessChannel) &&
           package.SetString(L"ActionName", actionName) && package.SetString(L"ActionDesc", actionDesc) &&
           package.SetString(L"DeployIP", ip) && package.SetString(L"DeployMAC", mac) &&
           package.SetDateTime(L"DeployDateTime", time);
}

int CNetProtocol_SupportServer::ParseServiceConfigList(const std::wstring& text,
                                                       std::vector<SupportServer_ServiceConfigInfo*>& list) {
    std::vector<std::wstring> records;
    SplitText(text, kNetListSeparator1, records);
    for (const std::wstring& record : records) {
        if (record.empty()) {
            continue;
        }
        std::vector<std::wstring> fields;
        SplitText(record, kNetListSeparator2, fields);
        if (fields.size() < 6) {
            continue;
        }
        auto* info =
            static_cast<SupportServer_ServiceConfigInfo*>(calloc(1, sizeof(SupportServer_ServiceConfigInfo)));
        if (info == nullptr) {
            break;
        }
        info->Number1 = TextToUInt(fields[0]);
        info->Number2 = TextToUInt(fields[1]);
        CopyCut(info->ShortText, 50, fields[2]);
        CopyCut(info->LongText1, 255, fields[3]);
        CopyCut(info->LongText2, 255, fields[4]);
        info->Flag = TextToBool(fields[5]);
        list.push_back(info);
    }
    return 1;
}
