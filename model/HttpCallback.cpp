/*
 * Builds, signs and posts the parameters of a merchant callback. A notice becomes a list of
 * fields, the fields become sorted "Name=value" texts, and these are joined into the text that
 * gets signed. The same texts, with the signature parameters added by the caller, are then split
 * again into form fields or JSON members for the POST. The functions share no changing state; what
 * one step yields is handed on by the caller, so the steps must run in that order.
 */
#include "model/HttpCallback.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientWTPCtrl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include <json/json.h>

namespace {

// Replies longer than this are no confirmation; the rest of the body is not read.
constexpr int kReplyBufferBytes = 300;
// Room for the signature of RSA keys up to 8192 bits.
constexpr size_t kSignatureBufferBytes = 1024;

// Null entries are skipped for ids and quantities alike, so the two lists stay aligned by
// position: "P1,P2" with "2,1" means two of P1 and one of P2. A null list gives an empty text.
std::wstring JoinProducts(const std::vector<TradeNotifyProduct*>* products, bool ids) {
    std::wstring text;
    if (products != nullptr) {
        for (const TradeNotifyProduct* product : *products) {
            if (product != nullptr) {
                text += (ids ? product->ProductID : UIntToText(product->Quantity)) + L",";
            }
        }
    }
    return TrimText(text, L",", -1, 1);
}

std::string UrlEncodeText(const std::wstring& text) {
    return UrlEncode(WideToUtf8(text), 1, 1);
}

// The cut is at the first "=", so a value may hold more of them: "TradeNo=A=B" gives "TradeNo" and
// "A=B". Without any "=" the whole text is the name and the value is empty.
void SplitParam(const std::string& param, std::string& name, std::string& value) {
    size_t eq = param.find('=');
    name = param.substr(0, eq);
    value = eq == std::string::npos ? std::string() : param.substr(eq + 1);
}

} // namespace

// The filter names products that must all be present, not alternatives. "P1,P2" passes a notice
// with P1, P2 and P3 but stops one with P1 alone. With a null product list, a filter piece finds
// no match and the result is 0.
int MatchCallbackProductFilter(const std::wstring& bodyInfo,
                               const std::vector<TradeNotifyProduct*>* products) {
    if (bodyInfo.empty() || bodyInfo == L"NULL" || bodyInfo == L"ALL") {
        return 1;
    }
    std::vector<std::wstring> pieces;
    SplitText(bodyInfo, L",", pieces);
    for (const std::wstring& piece : pieces) {
        bool found = false;
        if (products != nullptr) {
            for (const TradeNotifyProduct* product : *products) {
                if (product != nullptr && product->ProductID == piece) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            return 0;
        }
    }
    return 1;
}

std::wstring BuildCallbackProductIds(const std::vector<TradeNotifyProduct*>* products) {
    return JoinProducts(products, true);
}

std::wstring BuildCallbackQuantities(const std::vector<TradeNotifyProduct*>* products) {
    return JoinProducts(products, false);
}

std::vector<CallbackField> BuildTradeCallbackFields(const TradeNotifyInfo& notice,
                                                    const std::wstring& currencyCode,
                                                    const std::wstring& tradeStatusCode) {
    // A null TradeResult falls back to a default-constructed one, so the builder can still fill
    // its list.
    static const TradeResultInfo kNoResult;
    const TradeResultInfo& result = notice.TradeResult != nullptr ? *notice.TradeResult : kNoResult;
    // The third value 1 marks a free text for URL encoding; the other fields keep the default 0
    // and must fit code page 936.
    return {
        {L"MerchantID", notice.MerchantID},
        {L"TradeAmount", DoubleToText(notice.TradeAmount, 2)},
        {L"TradeBeginTime", FormatDateTime(notice.TradeBeginTime, 0)},
        {L"TradeBuyerID", result.TradeBuyerID},
        {L"TradeCurrency", currencyCode},
        {L"TradeCustomParam", notice.TradeCustomParam},
        {L"TradeEndinTime", FormatDateTime(notice.TradeEndinTime, 0)},
        {L"TradeGuestMobile", notice.TradeGuestMobile},
        {L"TradeName", notice.TradeName, 1},
        {L"TradeNo", notice.TradeNo},
        {L"TradeProduct", BuildCallbackProductIds(notice.TradeProducts)},
        {L"TradePromotion", notice.TradePromotion, 1},
        {L"TradeQuantity", BuildCallbackQuantities(notice.TradeProducts)},
        {L"TradeStatus", tradeStatusCode},
        {L"TradeTimestamp", notice.TradeTimestamp},
        {L"TradeToken", result.TradeToken},
    };
}

std::vector<CallbackField> BuildRefundCallbackFields(const RefundNotifyInfo& notice,
                                                     const std::wstring& merchantID,
                                                     const std::wstring& currencyCode,
                                                     const std::wstring& refundStatusCode) {
    static const RefundResultInfo kNoRefund;
    const RefundResultInfo& refund = notice.RefundResult != nullptr ? *notice.RefundResult : kNoRefund;
    return {
        {L"MerchantID", merchantID},
        {L"RefundActual", DoubleToText(refund.RefundActual, 2)},
        {L"RefundAmount", DoubleToText(refund.RefundAmount, 2)},
        {L"RefundBeginTime", FormatDateTime(refund.RefundBeginTime, 0)},
        {L"RefundCurrency", currencyCode},
        {L"RefundCustomParam", notice.RefundCustomParam},
        {L"RefundEndinTime", FormatDateTime(refund.RefundEndinTime, 0)},
        {L"RefundNo", refund.RefundNo},
        {L"RefundReason", refund.RefundReason, 1},
        {L"RefundStatus", refundStatusCode},
        {L"RefundTimestamp", notice.RefundTimestamp},
        {L"TradeNo", refund.TradeNo},
        {L"TradeProduct", BuildCallbackProductIds(notice.TradeProducts)},
        {L"TradeQuantity", BuildCallbackQuantities(notice.TradeProducts)},
    };
}

// memcmp compares bytes as unsigned, which matters for code page 936 values with bytes above 0x7F.
// "TradeName=x" comes before "TradeNo=1" because "a" is below "o". When the shared length is equal
// the shorter text wins, which keeps the strict ordering std::sort requires.
bool LessCallbackParam(const std::string& left, const std::string& right) {
    size_t n = std::min(left.size(), right.size());
    int c = n == 0 ? 0 : std::memcmp(left.data(), right.data(), n);
    return c < 0 || (c == 0 && left.size() < right.size());
}

int EncodeCallbackFields(const std::vector<CallbackField>& fields, std::vector<std::string>& params,
                         std::wstring& errorText) {
    params.clear();
    for (const CallbackField& field : fields) {
        std::string value = field.urlEncoded ? UrlEncodeText(field.value) : WideToNarrow(field.value);
        // An empty result from a value that was not empty is how a failed conversion shows; a
        // value that was empty to begin with is sent as "Name=". The list is cleared on failure so
        // that no partial set can be signed.
        if (value.empty() && !field.value.empty()) {
            errorText = L"回调参数" + field.name + L"包含无法发送的字符!";
            params.clear();
            return 0;
        }
        params.push_back(WideToNarrow(field.name) + "=" + value);
    }
    std::sort(params.begin(), params.end(), LessCallbackParam);
    return 1;
}

std::string JoinCallbackParams(const std::vector<std::string>& params) {
    std::string text;
    for (const std::string& param : params) {
        text += param + "&";
    }
    return TrimTextA(text, "&", -1, 1);
}

int SignCallbackText(int signMode, const std::string& paramText, const std::wstring& keyText,
                     std::string& modeText, std::string& signature, std::wstring& errorText) {
    modeText.clear();
    signature.clear();
    // Mode 0 needs no key and leaves the signature empty, yet the caller still sends both
    // signature parameters.
    if (signMode == 0) {
        modeText = "NULL";
        return 1;
    }
    if (signMode == 1) {
        if (keyText.empty()) {
            errorText = L"商户公钥数据加载失败!请重试";
            return 0;
        }
        // The conversion gets the same string as input and output, so it works on a copy and the
        // caller's constant key text is untouched.
        std::wstring key = keyText;
        ConvertRsaKeyPem(key, key, 1);
        std::string narrowKey = WideToNarrow(key);
        if (narrowKey.empty()) {
            errorText = L"商户公钥数据加载失败!请重试";
            return 0;
        }
        modeText = "MD5";
        // The parameter text and the key are hashed separately, and their hex digests are joined
        // with "#" and hashed again: 32 + 1 + 32 = 65 characters go into the outer MD5. The
        // receiver must hash the key in the same converted form, or the results differ.
        signature = Md5StringHex(Md5StringHex(paramText) + "#" + Md5StringHex(narrowKey));
        return 1;
    }
    if (signMode == 2) {
        if (keyText.empty()) {
            errorText = L"商户私钥数据加载失败!请重试";
            return 0;
        }
        // What RSA signs is the 32-character MD5 hex text, not the parameter text itself. A
        // receiver therefore has to compute that hex text first and then verify the SHA-256
        // signature over it.
        std::string digestText = Md5StringHex(paramText);
        uint8_t buffer[kSignatureBufferBytes] = {};
        size_t length = 0;
        if (!RsaSha256Sign(keyText, reinterpret_cast<const uint8_t*>(digestText.data()), digestText.size(),
                           buffer, sizeof(buffer), length) ||
            length == 0) {
            errorText = L"回调数据签名失败!";
            return 0;
        }
        std::string base64;
        Base64EncodeBytes(length, base64, buffer);
        modeText = "RSA_SHA256";
        // Base64 can contain "+", "/" and "=", which have a meaning of their own in a form body,
        // so the signature is stored URL-encoded. CallbackEncodedNames lists it for that reason.
        signature = UrlEncode(base64, 1, 1);
        return 1;
    }
    return 1;
}

std::string BuildCallbackJsonBody(const std::vector<std::string>& params) {
    Json::Value root(Json::objectValue);
    for (const std::string& param : params) {
        std::string name;
        std::string value;
        SplitParam(param, name, value);
        root[name] = value;
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string text = Json::writeString(builder, root);
    return TrimTextA(TrimTextA(text, "\n", -1, 1), "\r\n", -1, 1);
}

// The names are converted just as in EncodeCallbackFields, because PostCallback compares them with
// the names cut from the parameter texts.
std::vector<std::string> CallbackEncodedNames(const std::vector<CallbackField>& fields,
                                              const std::string& signatureName) {
    std::vector<std::string> names;
    for (const CallbackField& field : fields) {
        if (field.urlEncoded) {
            names.push_back(WideToNarrow(field.name));
        }
    }
    names.push_back(signatureName);
    return names;
}

int PostCallback(const CallbackTarget& target, int format, const std::vector<std::string>& params,
                 const std::vector<std::string>& encodedNames, std::wstring& errorText) {
    auto client = std::make_unique<CHTTPClientWTPCtrl>();
    int result = 0;
    if (client->Open()) {
        client->SetTimeouts(3000, 5000, 3000);
        if (client->Connect(target.host, target.port & 0xFFFF, target.userName, target.userPass,
                            target.protocol == L"HTTPS" ? 1 : 0)) {
            client->PrepareRequest(1, target.path, L"HTTP/1.1", L"DUPPFEQMLDAE", 0);
            bool sent = false;
            // Two flags keep the messages apart: sendFailed is set only when a send was tried and
            // failed. With a format other than 1 or 2 nothing is sent, both stay false, and the
            // message is the one for a missing reply header.
            bool sendFailed = false;
            if (format == 1) {
                for (const std::string& param : params) {
                    std::string name;
                    std::string value;
                    SplitParam(param, name, value);
                    bool encoded =
                        std::find(encodedNames.begin(), encodedNames.end(), name) != encodedNames.end();
                    // The flag tells the client that the value is encoded already. Encoding it a
                    // second time would turn "%3D" into "%253D", and the receiver would no longer
                    // see the signed text.
                    client->AddFormField(NarrowToWide(name), NarrowToWide(value), encoded ? 1 : 0);
                }
                sent = client->SendRequest() != 0;
                sendFailed = !sent;
            } else if (format == 2) {
                std::string body = BuildCallbackJsonBody(params);
                sent = client->PostData(body.data(), static_cast<int>(body.size())) != 0;
                sendFailed = !sent;
            }
            if (sendFailed) {
                errorText = L"发送请求失败!";
            } else if (!sent || !client->ReceiveResponse()) {
                errorText = L"接收应答头部失败!";
            } else {
                char buffer[kReplyBufferBytes] = {};
                int length = 0;
                int status = 0;
                if (!client->ReadResponseData(buffer, sizeof(buffer), length)) {
                    errorText = L"接收应答体部失败!";
                } else {
                    client->GetStatusCode(status);
                    std::string reply = ToLowerTextA(std::string(buffer, static_cast<size_t>(length)));
                    // The whole reply must match after lowercasing: "OK" confirms, while "ok"
                    // followed by a line break has length 3 and does not. A confirming body with a
                    // status other than 200 is refused too.
                    result = (status == 200 && length <= 10 && (reply == "succeed" || reply == "ok")) ? 1 : 0;
                }
            }
            // Request and connection are closed only after a successful Connect, whether or not
            // the exchange worked, while Close below runs on every path.
            client->CloseRequest();
            client->Disconnect();
        }
    }
    client->Close();
    return result;
}
