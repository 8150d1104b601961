#include "protocol/NetProtocol_SupportServer.h"

#include "foundation/TextHelpers.h"
#include "protocol/ListRecords.h"
#include "protocol/NetProtocolCommon.h"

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
    using R = SupportServer_ServiceConfigInfo;
    ParseListRecords(text, kNetListSeparator1, kNetListSeparator2, list, ListValue(&R::Number1, TextToUInt),
                     ListValue(&R::Number2, TextToUInt), ListText(&R::ShortText), ListText(&R::LongText1),
                     ListText(&R::LongText2), ListValue(&R::Flag, TextToBool));
    return 1;
}
