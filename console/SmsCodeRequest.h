#pragma once

#include <string>

// What came of asking the account server for an SMS verification code.
enum SmsCodeResult {
    // The number was refused before anything was sent: empty or not a mobile number.
    SmsCode_Refused = 0,
    SmsCode_Sent = 1,
    // The server refused or did not answer (or there is no account engine).
    SmsCode_Failed = 2,
};

// Asks the installed account engine to send an SMS code to mobile for smsEvent (1 login, 0
// registration), once the number passed the console's checks. Unless the code was sent, message is
// what to show: emptyText or formatText for a refused number, else the server's text.
SmsCodeResult RequestSmsCode(const std::wstring& mobile, int smsEvent, const wchar_t* emptyText,
                             const wchar_t* formatText, std::wstring& message);
