/*
 * Supplies the result texts, fallback text and list separators that the server protocols share.
 */
#include "protocol/NetProtocolCommon.h"

const wchar_t kNetListSeparator1[] = L"#@1#";
const wchar_t kNetListSeparator2[] = L"#@2#";
const wchar_t kNetUndefinedResultText[] = L"未定义!";

int GetCommonResultText(int code, std::wstring& text) {
    static const wchar_t* const kTexts[] = {
        L"操作取消!",     L"未知状态!",         L"操作成功!",       L"操作失败!",
        L"网络连接失败!", L"发送数据失败!",     L"接收数据失败!",   L"网络数据破损!",
        L"数据格式错误!", L"请求的服务不存在!", L"请求的参数错误!", L"应答的参数错误!",
    };
    if (code < 1 || code > 12) {
        return 0;
    }
    // Code 1 reads entry 0 and code 12 entry 11.
    text = kTexts[code - 1];
    return 1;
}
