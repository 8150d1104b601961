/*
 * Builds signed query requests for a text-message service and a domain-name service and reads a
 * yes or no out of each reply. SendShortMessage and CheckDomain list their own fields and pass
 * them to Exchange, which opens a connection for that one call, adds the fields, has SignRequest
 * add the common ones and the signature, and searches the reply for an XML fragment. Init and
 * SetEndpoints fill the members that Exchange and SignRequest read, so the keys must be set before
 * the first call. No connection or reply is kept between calls.
 */
#include "netclients/AliyunShotMessageCtrl.h"

#include "foundation/DateTimeHelpers.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/FileHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "netclients/NetHelpers.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include <json/json.h>

CAliyunShotMessageCtrl::CAliyunShotMessageCtrl() = default;

CAliyunShotMessageCtrl::~CAliyunShotMessageCtrl() = default;

int CAliyunShotMessageCtrl::Init(std::wstring accessKeyId, std::wstring accessKeySecret) {
    m_accessKeyId = std::move(accessKeyId);
    m_accessKeySecret = std::move(accessKeySecret);
    m_ready = 1;
    return 1;
}

int CAliyunShotMessageCtrl::Uninit() {
    m_accessKeyId.clear();
    m_accessKeySecret.clear();
    m_ready = 0;
    return 1;
}

void CAliyunShotMessageCtrl::SetEndpoints(std::wstring smsHost, int smsPort, std::wstring domainHost,
                                          int domainPort) {
    // The new hosts and ports take effect with the next call, since Exchange connects afresh each
    // time.
    m_smsHost = std::move(smsHost);
    m_smsPort = smsPort;
    m_domainHost = std::move(domainHost);
    m_domainPort = domainPort;
}

// Each item is split at its first "=", so "code=12=3" gives the member "code" with the value
// "12=3", and "code" alone gives an empty value. Empty items are skipped, a repeated name keeps
// the last value, and a null pointer counts as no items.
std::wstring CAliyunShotMessageCtrl::BuildTemplateParam(const std::vector<std::wstring>* templateItems) {
    Json::Value object;
    if (templateItems != nullptr) {
        for (const std::wstring& item : *templateItems) {
            if (item.empty()) {
                continue;
            }
            std::string bytes = WideToUtf8(item);
            size_t eq = bytes.find('=');
            std::string name = eq == std::string::npos ? bytes : bytes.substr(0, eq);
            std::string value = eq == std::string::npos ? "" : bytes.substr(eq + 1);
            object[name] = value;
        }
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string text = Json::writeString(builder, object);
    return TrimText(Utf8ToWide(text), L"\n", -1, 1);
}

// Corrects the output of UrlEncode where the signature's rules are stricter: "*" and "@" must be
// escaped, and "~" must stay as it is. A difference of one character here changes the signature,
// and the service then refuses the request.
std::string CAliyunShotMessageCtrl::EncodeSignText(const std::wstring& text) {
    std::string encoded = UrlEncode(WideToUtf8(text), 1, 1);
    encoded = ReplaceAllTextA(encoded, "*", "%2A");
    encoded = ReplaceAllTextA(encoded, "@", "%40");
    return ReplaceAllTextA(encoded, "%7E", "~");
}

// Joins the encoded pairs in sorted order and encodes the joined text once more as a whole.
// Format=XML and Action=SendSms become "Action=SendSms&Format=XML", and the string to sign is
// "GET&%2F&Action%3DSendSms%26Format%3DXML".
std::wstring
CAliyunShotMessageCtrl::ComputeSignature(const std::vector<std::pair<std::wstring, std::wstring>>& params,
                                         const std::wstring& secret, int isPost, std::string* stringToSign) {
    std::vector<std::string> pairs;
    for (const auto& [name, value] : params) {
        // The signature cannot cover itself, so a field of that name is left out.
        if (name != L"Signature") {
            pairs.push_back(EncodeSignText(name) + "=" + EncodeSignText(value));
        }
    }
    // The service rebuilds the same text from what it receives, so the order must not depend on
    // how the caller listed the fields.
    std::sort(pairs.begin(), pairs.end());
    std::string canonical;
    for (const auto& pair : pairs) {
        if (!canonical.empty()) {
            canonical += '&';
        }
        canonical += pair;
    }
    // "%2F" is the encoded path "/", the same path that Exchange requests.
    std::string toSign =
        std::string(isPost ? "POST" : "GET") + "&%2F&" + EncodeSignText(Utf8ToWide(canonical));
    if (stringToSign) {
        *stringToSign = toSign;
    }
    // HMAC-SHA1 gives 20 bytes, which become 28 Base64 characters. The "&" after the secret is
    // part of the key.
    uint8_t digest[20] = {};
    HmacSha1(WideToNarrow(secret) + "&", digest, toSign.data(), toSign.size());
    std::string base64;
    Base64Encode(sizeof(digest), digest, base64);
    return NarrowToWide(base64);
}

// Must run after all the caller's fields have been added and just before sending: it signs the
// fields the client holds at that moment, and a field added later would not be covered.
int CAliyunShotMessageCtrl::SignRequest(CHTTPClientWTPCtrl& client) {
    // The request time in UTC, read from the clock (not local time shifted by a fixed offset).
    time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. SYSTEMTIME has
    // the weekday before the day of the month.
    SYSTEMTIME st{static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint16_t>(utc.tm_mon + 1),
                  static_cast<uint16_t>(utc.tm_wday),        static_cast<uint16_t>(utc.tm_mday),
                  static_cast<uint16_t>(utc.tm_hour),        static_cast<uint16_t>(utc.tm_min),
                  static_cast<uint16_t>(utc.tm_sec),         0};
    std::wstring timestamp = ReplaceAllText(FormatDateTime(st, 0), L" ", L"T");
    client.AddFormField(L"Timestamp", timestamp);
    client.AddFormField(L"AccessKeyId", m_accessKeyId);
    client.AddFormField(L"RegionId", L"cn-hangzhou");
    client.AddFormField(L"SignatureMethod", L"HMAC-SHA1");
    // Both callers look for XML fragments such as "<Code>OK</Code>", so another reply format would
    // make their searches fail.
    client.AddFormField(L"Format", L"XML");
    // A new GUID per request, because the service takes a repeated nonce for a replay.
    std::wstring nonce;
    CreateGuidText(nonce, 0);
    client.AddFormField(L"SignatureNonce", nonce);
    client.AddFormField(L"SignatureVersion", L"1.0");
    std::vector<std::pair<std::wstring, std::wstring>> params;
    CMapCtrl<std::wstring, CDataParam*>* fields = client.FormFields();
    for (int i = 0; fields != nullptr && i < fields->Size(); ++i) {
        std::wstring name;
        CDataParam* field = nullptr;
        fields->GetAt(static_cast<unsigned>(i), name, field);
        // Only fields of kind 2 enter the signature; others in the client's list are passed over.
        if (field->m_kind == 2) {
            params.emplace_back(name, field->m_value);
        }
    }
    // The client percent-encodes the value on the way out; the server decodes it back to these bytes.
    client.AddFormField(L"Signature", ComputeSignature(params, m_accessKeySecret, 0, nullptr));
    return 1;
}

// Returns 1 only when a reply with status 200 was read; whether the fragment was in it is told
// apart through found. With another status the result is 0 but resultText still holds the status
// line, and without a reply resultText stays as it was.
int CAliyunShotMessageCtrl::Exchange(int sms,
                                     const std::vector<std::pair<std::wstring, std::wstring>>& fields,
                                     const char* fragment, int& found, std::wstring& resultText) {
    found = 0;
    std::unique_ptr<char[]> reply(new char[512]());
    auto client = std::make_unique<CHTTPClientWTPCtrl>();
    int result = 0;
    int connected = 0;
    if (client->Open()) {
        client->SetTimeouts(3000, 3000, 3000);
        connected = sms ? client->Connect(m_smsHost, m_smsPort, L"", L"", 1)
                        : client->Connect(m_domainHost, m_domainPort, L"", L"", 0);
        if (connected) {
            client->PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
            for (const auto& [name, value] : fields) {
                client->AddFormField(name, value);
            }
            SignRequest(*client);
            int size = 0;
            // A single read into the 512-byte buffer, so the fragment is looked for only in what
            // that read returns.
            if (client->SendRequest() && client->ReceiveResponse() &&
                client->ReadResponseData(reply.get(), 512, size)) {
                int code = 0;
                client->GetStatusCode(code);
                resultText = L"HTTP:" + IntToText(code) + L" " + client->GetReasonText() + L"\n";
                if (code == 200) {
                    std::string body(reply.get(), static_cast<size_t>(size));
                    found = body.find(fragment) != std::string::npos ? 1 : 0;
                    result = 1;
                }
            }
            client->CloseRequest();
        }
    }
    // Disconnect is paired with a successful Connect, while Close runs even when Open failed.
    if (connected) {
        client->Disconnect();
    }
    client->Close();
    return result;
}

int CAliyunShotMessageCtrl::SendShortMessage(std::wstring phoneNumbers, std::wstring signName,
                                             std::wstring templateCode,
                                             const std::vector<std::wstring>* templateItems,
                                             std::wstring outId, std::wstring& resultText) {
    std::vector<std::pair<std::wstring, std::wstring>> fields = {
        {L"PhoneNumbers", phoneNumbers}, {L"SignName", signName},     {L"TemplateCode", templateCode},
        {L"Action", L"SendSms"},         {L"Version", L"2017-05-25"},
    };
    // OutId is optional, and an empty one is left out of the request and so out of the signature.
    if (!outId.empty()) {
        fields.emplace_back(L"OutId", outId);
    }
    fields.emplace_back(L"TemplateParam", BuildTemplateParam(templateItems));
    int found = 0;
    // Exchange must stand left of "&&", as it sets found. A status 200 with another code in the
    // body gives 0, while resultText still shows "HTTP:200".
    return Exchange(1, fields, "<Code>OK</Code>", found, resultText) && found;
}

int CAliyunShotMessageCtrl::CheckDomain(std::wstring domainName, int& available, std::wstring& resultText) {
    std::vector<std::pair<std::wstring, std::wstring>> fields = {
        {L"DomainName", domainName},
        {L"Action", L"CheckDomain"},
        {L"FeeCommand", L"create"},
        {L"Version", L"2018-01-29"},
    };
    int found = 0;
    // available is written only after a good exchange, so on 0 the caller's old value remains. A
    // result of 1 means that the question was answered, not that the name is free.
    if (!Exchange(0, fields, "<Avail>1</Avail>", found, resultText)) {
        return 0;
    }
    available = found;
    return 1;
}
