#pragma once

#include "netclients/HTTPClientWTPCtrl.h"

#include <string>
#include <utility>
#include <vector>

// The cloud SMS and domain-check client: sends a templated SMS (SendSms) and asks whether a domain
// name is free (CheckDomain) with signed GET requests (RPC signature 1.0, HMAC-SHA1). The access
// key pair is given by the caller; the secret is only a signing key, never sent or logged.
class CAliyunShotMessageCtrl {
public:
    CAliyunShotMessageCtrl();
    virtual ~CAliyunShotMessageCtrl();

    int Init(std::wstring accessKeyId, std::wstring accessKeySecret);
    int Uninit();
    // The provider's API hosts: the SMS host over HTTPS, the domain host over plain HTTP.
    void SetEndpoints(std::wstring smsHost, int smsPort, std::wstring domainHost, int domainPort);

    // templateItems: "name=value" texts. resultText: "HTTP:<code> <reason>\n" when a reply was read.
    int SendShortMessage(std::wstring phoneNumbers, std::wstring signName, std::wstring templateCode,
                         const std::vector<std::wstring>* templateItems, std::wstring outId,
                         std::wstring& resultText);
    int CheckDomain(std::wstring domainName, int& available, std::wstring& resultText);
    // Adds the common parameters and the signature to the client's form fields.
    int SignRequest(CHTTPClientWTPCtrl& client);

    // The JSON object of the template items, compact, members in name order; "null" when empty.
    static std::wstring BuildTemplateParam(const std::vector<std::wstring>* templateItems);
    // The provider's percent-encoding of one name or value (UTF-8, unreserved characters kept).
    static std::string EncodeSignText(const std::wstring& text);
    // Signature (Base64, not yet percent-encoded) of the parameters; the string to sign on request.
    static std::wstring ComputeSignature(const std::vector<std::pair<std::wstring, std::wstring>>& params,
                                         const std::wstring& secret, int isPost, std::string* stringToSign);

private:
    int Exchange(int sms, const std::vector<std::pair<std::wstring, std::wstring>>& fields,
                 const char* fragment, int& found, std::wstring& resultText);

    int m_ready = 0;
    std::wstring m_accessKeyId;
    std::wstring m_accessKeySecret;
    std::wstring m_smsHost = L"dysmsapi.aliyuncs.com";
    int m_smsPort = 443;
    std::wstring m_domainHost = L"domain.aliyuncs.com";
    int m_domainPort = 80;
};
