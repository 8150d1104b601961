/*
 * Answers signed GET requests for two actions, SendSms and CheckDomain, with XML. Handle passes
 * each request through a fixed series of checks: form, access key, timestamp, signature, nonce,
 * then the action; the first that fails ends in Refuse. Only a request that passes them all is
 * counted and stored as the last accepted one. m_mutex guards the settings, nonces and results,
 * and is held for short stretches because Refuse takes it too.
 */
#include "standin/StandinCloudApiServer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <openssl/evp.h>
#include <openssl/hmac.h>

CStandinCloudApiServer::CStandinCloudApiServer() {
    m_server.SetHandler([this](const StandinHttpRequest& request, StandinHttpResponse& response) {
        Handle(request, response);
    });
}

int CStandinCloudApiServer::Start(unsigned short port, const std::string& certFile,
                                  const std::string& keyFile) {
    return m_server.Start(port, certFile, keyFile);
}

void CStandinCloudApiServer::AddAccessKey(const std::string& id, const std::string& secret) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys[id] = secret;
}

void CStandinCloudApiServer::SetTakenDomain(const std::string& domain) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_taken.insert(domain);
}

void CStandinCloudApiServer::SetSmsReplyCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_smsCode = code;
}

std::map<std::string, std::string> CStandinCloudApiServer::LastAccepted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastAccepted;
}

std::string CStandinCloudApiServer::LastRefusal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRefusal;
}

std::string CStandinCloudApiServer::LastStringToSign() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastStringToSign;
}

int CStandinCloudApiServer::AcceptedCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

// Differs from form encoding: a space is "%20", "*" is "%2A" and "~" stays. A client that encodes
// otherwise gets a signature mismatch.
std::string CStandinCloudApiServer::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '_' || ch == '.' || ch == '~') {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back('%');
            out.push_back(hex[ch >> 4]);
            out.push_back(hex[ch & 15]);
        }
    }
    return out;
}

std::string CStandinCloudApiServer::Sign(const std::string& secret, const std::string& stringToSign) {
    // The "&" belongs to the HMAC key: the secret "abc" signs with "abc&".
    std::string key = secret + "&";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(stringToSign.data()), stringToSign.size(), digest, &length);
    // A SHA-1 digest is 20 bytes, which makes 28 Base64 characters and a terminating zero, well
    // within 64.
    unsigned char encoded[64];
    int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
}

// Takes m_mutex itself, so it must not be called while the caller holds it. The reason goes both
// into the reply and to LastRefusal.
void CStandinCloudApiServer::Refuse(StandinHttpResponse& response, int status, const std::string& code,
                                    const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRefusal = why;
    }
    response.status = status;
    response.reason = status == 404 ? "Not Found" : "Bad Request";
    response.headers.emplace_back("Content-Type", "text/xml;charset=utf-8");
    response.body = "<?xml version='1.0' encoding='UTF-8'?><Error><RequestId>00000000-STANDIN</RequestId>"
                    "<Code>" +
                    code + "</Code><Message>" + why + "</Message></Error>";
}

void CStandinCloudApiServer::Handle(const StandinHttpRequest& request, StandinHttpResponse& response) {
    if (request.method != "GET" || request.path != "/") {
        Refuse(response, 404, "InvalidAction.NotFound", "only GET / is served");
        return;
    }
    std::map<std::string, std::string> params;
    for (const auto& [name, value] : StandinParseQuery(request.query, true)) {
        // The map holds one value for each name, so a repeated parameter is refused rather than
        // silently dropped from the signed text.
        if (params.count(name)) {
            Refuse(response, 400, "InvalidParameter", "parameter given twice: " + name);
            return;
        }
        params[name] = value;
    }
    for (const char* required : {"Action", "Version", "AccessKeyId", "Signature", "SignatureMethod",
                                 "SignatureVersion", "SignatureNonce", "Timestamp", "Format", "RegionId"}) {
        // Only presence is tested here; an empty value passes on to the later checks.
        if (!params.count(required)) {
            Refuse(response, 400, "MissingParameter", std::string("missing ") + required);
            return;
        }
    }
    if (params["SignatureMethod"] != "HMAC-SHA1" || params["SignatureVersion"] != "1.0" ||
        params["Format"] != "XML") {
        Refuse(response, 400, "InvalidParameter", "unsupported signature method, version or format");
        return;
    }
    // The secret is copied out so that the lock is released before Refuse. An access key stored
    // with an empty secret counts as unknown.
    std::string secret;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto key = m_keys.find(params["AccessKeyId"]);
        if (key != m_keys.end()) {
            secret = key->second;
        }
    }
    if (secret.empty()) {
        Refuse(response, 404, "InvalidAccessKeyId.NotFound", "unknown access key");
        return;
    }
    // Timestamp: UTC as yyyy-MM-ddTHH:mm:ss, optionally with "Z".
    int y, mo, d, h, mi, s;
    char zone = 0;
    int fields =
        sscanf(params["Timestamp"].c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &zone);
    // "2024-05-01T08:30:00" fills six fields and the same text with "Z" seven; with fewer than
    // six, part of the date or time is missing.
    if (fields < 6 || (fields == 7 && zone != 'Z')) {
        Refuse(response, 400, "InvalidTimeStamp.Format", "bad timestamp");
        return;
    }
    tm when{};
    // tm counts years from 1900 and months from 0, so May 2024 is 124 and 4.
    when.tm_year = y - 1900;
    when.tm_mon = mo - 1;
    when.tm_mday = d;
    when.tm_hour = h;
    when.tm_min = mi;
    when.tm_sec = s;
    // timegm reads the fields as UTC whatever the machine's time zone; mktime would shift the skew
    // by the local offset.
    long long skew = static_cast<long long>(timegm(&when)) - static_cast<long long>(time(nullptr));
    // Works in both directions, and a skew of exactly m_tolerance seconds is still accepted.
    if (skew > m_tolerance || skew < -m_tolerance) {
        Refuse(response, 400, "InvalidTimeStamp.Expired", "timestamp too far from UTC now");
        return;
    }
    std::string given = params["Signature"];
    std::vector<std::string> pairs;
    // All parameters except the signature itself are signed, including any this server does not
    // otherwise use.
    for (const auto& [name, value] : params) {
        if (name != "Signature") {
            pairs.push_back(PercentEncode(name) + "=" + PercentEncode(value));
        }
    }
    // The map is ordered by raw name, while the signature needs the order of the encoded
    // "name=value" texts.
    std::sort(pairs.begin(), pairs.end());
    std::string canonical;
    for (const auto& pair : pairs) {
        canonical += (canonical.empty() ? "" : "&") + pair;
    }
    // The joined text is encoded a second time. A value "a b" is "a%20b" in its pair and "a%2520b"
    // here, while "=" and "&" between pairs become "%3D" and "%26".
    std::string stringToSign = "GET&" + PercentEncode("/") + "&" + PercentEncode(canonical);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stored before the comparison, so after a mismatch LastStringToSign gives the text to
        // compare with the client's own.
        m_lastStringToSign = stringToSign;
    }
    if (Sign(secret, stringToSign) != given) {
        Refuse(response, 400, "SignatureDoesNotMatch", "signature does not match");
        return;
    }
    bool reused;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // insert reports false when the nonce is already there. As this comes after the signature
        // check, a wrongly signed request does not use up its nonce, but one refused later, for
        // its action say, does.
        reused = !m_nonces.insert(params["SignatureNonce"]).second;
    }
    if (reused) {
        Refuse(response, 400, "SignatureNonceUsed", "nonce used twice");
        return;
    }
    std::string action = params["Action"];
    std::string body;
    if (action == "SendSms" && params["Version"] == "2017-05-25") {
        for (const char* required : {"PhoneNumbers", "SignName", "TemplateCode"}) {
            if (params[required].empty()) {
                Refuse(response, 400, "MissingParameter", std::string("missing ") + required);
                return;
            }
        }
        // Locked only after the loop above, which may call Refuse. The lock ends with this branch
        // and is taken again below.
        std::lock_guard<std::mutex> lock(m_mutex);
        // A reply code other than "OK" changes only the XML. The request itself still counts as
        // accepted, as the refusal is the service's answer and not a fault in the call.
        body = "<?xml version='1.0' encoding='UTF-8'?><SendSmsResponse><Message>" +
               std::string(m_smsCode == "OK" ? "OK" : "refused") +
               "</Message><RequestId>00000000-STANDIN</RequestId><BizId>1234^0</BizId><Code>" + m_smsCode +
               "</Code></SendSmsResponse>";
    } else if (action == "CheckDomain" && params["Version"] == "2018-01-29") {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool taken = m_taken.count(params["DomainName"]) > 0;
        body = "<?xml version='1.0' "
               "encoding='UTF-8'?><CheckDomainResponse><RequestId>00000000-STANDIN</RequestId>"
               "<DomainName>" +
               params["DomainName"] + "</DomainName><Avail>" + (taken ? "0" : "1") +
               "</Avail><Premium>false</Premium></CheckDomainResponse>";
    } else {
        Refuse(response, 404, "InvalidAction.NotFound", "unknown action or version");
        return;
    }
    // Reached only with a finished body. Parameters, refusal text and count change together, so
    // LastRefusal is empty right after an accepted request.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastAccepted = params;
    m_lastRefusal.clear();
    m_accepted++;
    response.headers.emplace_back("Content-Type", "text/xml;charset=utf-8");
    response.body = body;
}
