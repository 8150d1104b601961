#pragma once

#include "standin/StandinHttpServer.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

// The cloud SMS and domain-check API on loopback (plain or TLS). It recomputes the RPC signature
// (version 1.0, HMAC-SHA1) of every request from the parameters it decoded, with the secret of the
// access key, and answers SendSms and CheckDomain in XML the way the provider does.
class CStandinCloudApiServer {
public:
    CStandinCloudApiServer();

    int Start(unsigned short port = 0, const std::string& certFile = "", const std::string& keyFile = "");
    void Stop() { m_server.Stop(); }
    unsigned short Port() const { return m_server.Port(); }
    CStandinHttpServer& Server() { return m_server; }

    void AddAccessKey(const std::string& id, const std::string& secret);
    void SetTakenDomain(const std::string& domain);
    // The <Code> of accepted SendSms answers ("OK" unless set).
    void SetSmsReplyCode(const std::string& code);
    // Seconds a Timestamp may differ from the clock's UTC.
    void SetClockTolerance(int seconds) { m_tolerance = seconds; }

    // Decoded parameters of the last request whose signature verified, and why the last one failed.
    std::map<std::string, std::string> LastAccepted();
    std::string LastRefusal();
    std::string LastStringToSign();
    int AcceptedCount();

    // The provider's percent-encoding: unreserved characters stay, every other byte is %XX.
    static std::string PercentEncode(const std::string& text);
    // Base64 of the HMAC-SHA1 over the string to sign with the key secret + "&".
    static std::string Sign(const std::string& secret, const std::string& stringToSign);

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);
    void Refuse(StandinHttpResponse& response, int status, const std::string& code, const std::string& why);

    CStandinHttpServer m_server;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_keys;
    std::set<std::string> m_taken;
    std::set<std::string> m_nonces;
    std::string m_smsCode = "OK";
    int m_tolerance = 900;
    std::map<std::string, std::string> m_lastAccepted;
    std::string m_lastRefusal;
    std::string m_lastStringToSign;
    int m_accepted = 0;
};
