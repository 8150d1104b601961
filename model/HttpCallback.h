#pragma once

#include "model/BaseAction.h"

#include <string>
#include <vector>

// The mechanics of the HTTP callback to a merchant's web server: its parameters, their encoding and
// order, the signature and the exchange. The action (CHttpAction) supplies the merchant's data.

// One callback parameter before encoding; urlEncoded marks the free texts sent as the URL encoding
// of their UTF-8 form.
struct CallbackField {
    std::wstring name;
    std::wstring value;
    int urlEncoded = 0;
};

// Where the callback goes.
struct CallbackTarget {
    std::wstring protocol; // only "HTTPS" selects TLS
    std::wstring host;
    int port = 0; // the low 16 bits are used
    std::wstring userName;
    std::wstring userPass;
    std::wstring path;
};

// 1 when the product filter lets the notice through: "NULL", "ALL" or empty pass every notice; else
// every ","-separated piece must equal the ProductID of a product of the notice.
int MatchCallbackProductFilter(const std::wstring& bodyInfo,
                               const std::vector<TradeNotifyProduct*>* products);

// The ProductIDs (quantities) of the products in order, joined by ",".
std::wstring BuildCallbackProductIds(const std::vector<TradeNotifyProduct*>* products);
std::wstring BuildCallbackQuantities(const std::vector<TradeNotifyProduct*>* products);

// The signed fields of a trade and of a refund callback. The code texts come from the caller.
std::vector<CallbackField> BuildTradeCallbackFields(const TradeNotifyInfo& notice,
                                                    const std::wstring& currencyCode,
                                                    const std::wstring& tradeStatusCode);
std::vector<CallbackField> BuildRefundCallbackFields(const RefundNotifyInfo& notice,
                                                     const std::wstring& merchantID,
                                                     const std::wstring& currencyCode,
                                                     const std::wstring& refundStatusCode);

// Unsigned byte-wise order of whole texts, a prefix first.
bool LessCallbackParam(const std::string& left, const std::string& right);
// "Name=value" texts in code page 936 (URL fields as their encoding), sorted. 0 with the message
// when a value holds a character that code page 936 cannot carry.
int EncodeCallbackFields(const std::vector<CallbackField>& fields, std::vector<std::string>& params,
                         std::wstring& errorText);
// The sorted texts joined by "&".
std::string JoinCallbackParams(const std::vector<std::string>& params);

// The sign-mode text and signature of a parameter text. keyText: the merchant's public key for mode 1,
// its private key for mode 2. 0 with the message when the key is empty or signing fails.
int SignCallbackText(int signMode, const std::string& paramText, const std::wstring& keyText,
                     std::string& modeText, std::string& signature, std::wstring& errorText);

// The JSON body: one object, every parameter a string member, members in byte order, compact.
std::string BuildCallbackJsonBody(const std::vector<std::string>& params);

// The names of the parameters whose values are URL-encoded already: the fields marked so and the
// signature parameter (signatureName, such as "TradeSignature").
std::vector<std::string> CallbackEncodedNames(const std::vector<CallbackField>& fields,
                                              const std::string& signatureName);

// One POST of the parameters (signature parameters included) as a form (format 1) or JSON (format 2)
// body; 1 when the server confirmed with status 200 and a body "succeed" or "ok" (any case). The
// values of encodedNames go into a form body exactly as they were signed (their "%" escapes are not
// encoded again); other values have the characters that could split the body percent-encoded.
int PostCallback(const CallbackTarget& target, int format, const std::vector<std::string>& params,
                 const std::vector<std::string>& encodedNames, std::wstring& errorText);
