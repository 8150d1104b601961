#pragma once

#include "standin/StandinLineServer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// One mail as the SMTP stand-in accepted it.
struct StandinMail {
    std::string from;
    std::vector<std::string> receivers;
    std::string rawData; // the data as it came, dot-stuffed, without the final ".\r\n"
    std::string message; // the data with the doubled leading dots undone
};

// An SMTP server on 127.0.0.1 that records the whole dialogue: HELO/EHLO, AUTH LOGIN (535 on a
// wrong login), MAIL, RCPT, DATA (503 without receivers), QUIT, with a switch that stalls after DATA.
class CStandinSmtpServer {
public:
    CStandinSmtpServer() = default;
    virtual ~CStandinSmtpServer();

    int Start(unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_server.Port(); }

    // "C: " + a client line or "S: " + a reply line, in order; the mail data is not in it.
    std::vector<std::string> Transcript();
    std::vector<StandinMail> Mails();

    std::string user = "merchant@shop.example";
    std::string password = "secret";
    std::atomic<bool> stallAfterData{false}; // DATA gets no reply
    std::atomic<bool> noGoodbye{false};      // QUIT gets no reply

private:
    void Session(CStandinLineConnection& connection);
    void Reply(CStandinLineConnection& connection, const std::string& line);

    CStandinLineServer m_server;
    std::mutex m_mutex;
    std::vector<std::string> m_transcript;
    std::vector<StandinMail> m_mails;
};
