#pragma once

#include <string>

// Result codes shared by every server and the separators of list replies.
enum NetResultCode {
    NetResult_Cancelled = 1,
    NetResult_Unknown = 2,
    NetResult_Success = 3,
    NetResult_Failed = 4,
    NetResult_ConnectFailed = 5,
    NetResult_SendFailed = 6,
    NetResult_ReceiveFailed = 7,
    NetResult_DataBroken = 8,
    NetResult_FormatError = 9,
    NetResult_NoService = 10,
    NetResult_RequestParamError = 11,
    NetResult_ReplyParamError = 12,
};

// "#@1#" and "#@2#": which separates records and which fields depends on the server.
extern const wchar_t kNetListSeparator1[];
extern const wchar_t kNetListSeparator2[];

// The text of codes 1 to 12; 0 (text untouched) for any other code.
int GetCommonResultText(int code, std::wstring& text);
// "未定义!"
extern const wchar_t kNetUndefinedResultText[];
