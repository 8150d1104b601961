#pragma once

#include "standin/StandinHttpServer.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// One callback as the merchant's server understood it.
struct StandinCallback {
    std::string contentType;
    std::string referer;
    std::string rawBody;
    // In body order: form values decoded (the free texts as their UTF-8 text), JSON values as they
    // stand (the free texts URL-encoded).
    std::vector<std::pair<std::string, std::string>> params;
    std::string signMode;
    std::string signature;  // as signed: the RSA signature is URL-encoded Base64
    std::string signedText; // the parameters other than the two signature ones, sorted, joined by "&"
    bool verified = false;
    std::string why; // why verification failed
};

// A merchant's web server that receives trade and refund callbacks on 127.0.0.1, written as the
// callback's description tells merchants to: it decodes a form body (and URL-encodes TradeName,
// TradePromotion, RefundReason and the signature again) or reads a JSON body as it stands, rebuilds
// the signed text from the parameters and checks the signature ("MD5" with the merchant's public key
// text, "RSA_SHA256" with the public key) with OpenSSL alone. A verified callback gets the configured
// reply ("succeed" unless set); any other gets 400 "sign error".
class CStandinCallbackReceiver {
public:
    CStandinCallbackReceiver();
    virtual ~CStandinCallbackReceiver();

    int Start(unsigned short port = 0, const std::string& certFile = "", const std::string& keyFile = "");
    void Stop() { m_server.Stop(); }
    unsigned short Port() const { return m_server.Port(); }
    CStandinHttpServer& Server() { return m_server; }

    // The merchant's RSA public key (PKCS#1 or X.509 PEM). 1, or 0 when it does not load.
    int SetMerchantPublicKey(const std::string& pem);
    // Whether a callback signed "NULL" is accepted (off unless set).
    void AcceptUnsigned(bool accept);
    void SetReply(int status, const std::string& body);

    std::vector<StandinCallback> Callbacks();
    void Clear();

    // MD5 of the bytes as 32 upper-case hexadecimal characters.
    static std::string Md5Upper(const std::string& bytes);
    // The callback's URL encoding: letters, digits and ".@*-_" stay, every other byte is "%XX".
    static std::string UrlEncode(const std::string& bytes);

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);
    bool Verify(StandinCallback& callback);

    CStandinHttpServer m_server;
    std::mutex m_mutex;
    void* m_publicKey = nullptr; // EVP_PKEY
    std::string m_spkiPem;       // the key as OpenSSL writes an X.509 public key PEM
    bool m_acceptUnsigned = false;
    int m_replyStatus = 200;
    std::string m_replyBody = "succeed";
    std::vector<StandinCallback> m_callbacks;
};
