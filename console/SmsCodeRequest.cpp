/*
 * Checks a mobile number locally, hands it to the account engine and turns the outcome into a
 * result and a text to show.
 */
#include "console/SmsCodeRequest.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/InputValidators.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"

SmsCodeResult RequestSmsCode(const std::wstring& mobile, int smsEvent, const wchar_t* emptyText,
                             const wchar_t* formatText, std::wstring& message) {
    message.clear();
    if (mobile.empty()) {
        message = emptyText;
        return SmsCode_Refused;
    }
    if (!IsMobileText(mobile)) {
        message = formatText;
        return SmsCode_Refused;
    }
    CNetWorkEngine_AccountAuthServer* engine = GetApplicationObjects().m_pAccountEngine;
    int code = 0;
    if (engine != nullptr && engine->SendVerifyCode(mobile, smsEvent, code))
        return SmsCode_Sent;
    // Without an engine the message stays empty, as cleared at the start, and the result is still
    // SmsCode_Failed.
    if (engine != nullptr)
        message = engine->GetResultText(code);
    return SmsCode_Failed;
}
