/*
 * Builds the support server's four requests and reads its configuration list into records. The
 * builders fill the caller's package in one chain, starting with the service number, and return
 * the value of Done(). The reply text of a list request goes to ParseServiceConfigList, which
 * leaves splitting and allocation to ParseListRecords and only states which field fills which
 * member.
 */
#include "protocol/NetProtocol_SupportServer.h"

#include "foundation/TextHelpers.h"
#include "protocol/ListRecords.h"
#include "protocol/NetProtocolCommon.h"
#include "protocol/RequestFields.h"

// This server has no codes of its own, so 13 and above give the fallback text. The condition runs
// before either branch, so text is already filled when it is returned.
std::wstring CNetProtocol_SupportServer::GetResultText(int code) {
    std::wstring text;
    return GetCommonResultText(code, text) ? text : std::wstring(kNetUndefinedResultText);
}

// The account id is an ordinary field here; no session id goes with it.
int CNetProtocol_SupportServer::BuildSubmitSuggest(CZYKPackageCtrl& package, int code, int service,
                                                   int suggestType, const std::wstring& title,
                                                   const std::wstring& description,
                                                   const std::wstring& version, const SYSTEMTIME& time,
                                                   int accountId, const std::wstring& contact) {
    return CRequestFields(&package, Command_SubmitSuggest, code)
        .Int(L"NetWorkService", service)
        .Int(L"SupportServer_SuggestType", suggestType)
        .Text(L"ServiceSuggestTitle", title)
        .Text(L"ServiceSuggestDesc", description)
        .Text(L"ServiceSuggestVersion", version)
        .Time(L"ServiceSuggestDateTime", time)
        .Int(L"ServiceSuggestAccountID", accountId)
        .Text(L"ServiceSuggestContact", contact)
        .Done();
}

// The session id belongs to the log entry being reported and is sent under its own key, not as a
// UserSessionID.
int CNetProtocol_SupportServer::BuildSubmitServiceLog(CZYKPackageCtrl& package, int code, int service,
                                                      const SYSTEMTIME& time, const std::wstring& sessionId,
                                                      int eventType, const std::wstring& source,
                                                      int accountId, const std::wstring& version,
                                                      const std::wstring& content) {
    return CRequestFields(&package, Command_SubmitServiceLog, code)
        .Int(L"NetWorkService", service)
        .Time(L"ServiceLogDateTime", time)
        .Text(L"ServiceLogSessionID", sessionId)
        .Int(L"ServiceLogEventType", eventType)
        .Text(L"ServiceLogSource", source)
        .Int(L"ServiceLogAccountID", accountId)
        .Text(L"ServiceLogVersion", version)
        .Text(L"ServiceLogContent", content)
        .Done();
}

// The service number is the only filter the request carries.
int CNetProtocol_SupportServer::BuildGetServiceConfigList(CZYKPackageCtrl& package, int code, int service) {
    return CRequestFields(&package, Command_GetServiceConfigList, code)
        .Int(L"NetWorkService", service)
        .Done();
}

// Sends product, action and machine details but no account id. The addresses are texts that the
// caller has already formatted.
int CNetProtocol_SupportServer::BuildActionReport(
    CZYKPackageCtrl& package, int code, int service, const std::wstring& productId,
    const std::wstring& productVersion, const std::wstring& accessChannel, const std::wstring& actionName,
    const std::wstring& actionDesc, const std::wstring& ip, const std::wstring& mac, const SYSTEMTIME& time) {
    return CRequestFields(&package, Command_ActionReport, code)
        .Int(L"NetWorkService", service)
        .Text(L"ProductID", productId)
        .Text(L"ProductVersion", productVersion)
        .Text(L"AccessChannel", accessChannel)
        .Text(L"ActionName", actionName)
        .Text(L"ActionDesc", actionDesc)
        .Text(L"DeployIP", ip)
        .Text(L"DeployMAC", mac)
        .Time(L"DeployDateTime", time)
        .Done();
}

// Appends without clearing the list, so a second call with the same list adds to the earlier
// records. Each new record belongs to the caller, who releases it with free, not delete.
int CNetProtocol_SupportServer::ParseServiceConfigList(const std::wstring& text,
                                                       std::vector<SupportServer_ServiceConfigInfo*>& list) {
    using R = SupportServer_ServiceConfigInfo;
    // The arguments follow the order of the fields in the text, and their number, six, is the
    // minimum a record must have: one with five fields is skipped, and a seventh field is ignored.
    // ShortText keeps at most 49 characters and the long texts 254, as the last place holds the
    // terminating zero. Swapping the separators would split the text at the wrong level.
    ParseListRecords(text, kNetListSeparator1, kNetListSeparator2, list, ListValue(&R::Number1, TextToUInt),
                     ListValue(&R::Number2, TextToUInt), ListText(&R::ShortText), ListText(&R::LongText1),
                     ListText(&R::LongText2), ListValue(&R::Flag, TextToBool));
    return 1;
}
