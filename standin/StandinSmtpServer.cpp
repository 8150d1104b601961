/*
 * Plays the server side of a mail dialogue and keeps what was said and sent. The line server runs
 * Session for a connection; Session reads a line, picks the answer by its first word and collects
 * sender, receivers and data in a local mail until DATA completes it. Transcript and mail list are
 * shared with the callers that read them, so both are touched only under m_mutex.
 */
#include "standin/StandinSmtpServer.h"

#include <cctype>

#include <openssl/evp.h>

namespace {

std::string DecodeBase64(const std::string& text) {
    std::string out(text.size(), '\0');
    // EVP_DecodeBlock writes three bytes for four characters and counts padding as zero bytes,
    // hence the trimming below: "YQ==" gives n = 3, two '=' take off two, and "a" remains. A
    // negative result means invalid input and gives an empty string.
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) {
        return std::string();
    }
    size_t length = static_cast<size_t>(n);
    if (text.size() >= 1 && text[text.size() - 1] == '=') {
        --length;
    }
    if (text.size() >= 2 && text[text.size() - 2] == '=') {
        --length;
    }
    out.resize(length);
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        // The cast keeps bytes above 127 from becoming negative, which toupper does not accept.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Unstuff(const std::string& data) {
    std::string out;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find("\r\n", start);
        end = end == std::string::npos ? data.size() : end + 2;
        std::string line = data.substr(start, end - start);
        // A sender doubles a dot that starts a line so that the line cannot look like the end
        // mark. "..x" becomes ".x"; a single leading dot and dots further on stay.
        if (line.size() >= 2 && line[0] == '.' && line[1] == '.') {
            line.erase(0, 1);
        }
        out += line;
        start = end;
    }
    return out;
}

} // namespace

CStandinSmtpServer::~CStandinSmtpServer() {
    // The session handler uses this object's mutex and lists, which are destroyed before m_server,
    // so the server has to stop first.
    Stop();
}

int CStandinSmtpServer::Start(unsigned short port) {
    return m_server.Start([this](CStandinLineConnection& c) { Session(c); }, port);
}

void CStandinSmtpServer::Stop() {
    m_server.Stop();
}

std::vector<std::string> CStandinSmtpServer::Transcript() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transcript;
}

std::vector<StandinMail> CStandinSmtpServer::Mails() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mails;
}

void CStandinSmtpServer::Reply(CStandinLineConnection& c, const std::string& line) {
    {
        // The line is recorded before it is sent, so a client that has the reply finds it in the
        // transcript. The lock ends before Write, so a slow client does not block Transcript or
        // Mails.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_transcript.push_back("S: " + line);
    }
    c.Write(line + "\r\n");
}

void CStandinSmtpServer::Session(CStandinLineConnection& c) {
    Reply(c, "220 smtp.standin.example ESMTP ready");
    StandinMail mail;
    bool haveFrom = false;
    std::string line;
    auto record = [this](const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_transcript.push_back("C: " + text);
    };
    while (c.ReadLine(line)) {
        record(line);
        // Without a space find gives npos and the whole line is the verb, as with "QUIT".
        std::string verb = Upper(line.substr(0, line.find(' ')));
        if (verb == "HELO" || verb == "EHLO") {
            Reply(c, "250 smtp.standin.example");
        } else if (verb == "AUTH" && Upper(line) == "AUTH LOGIN") {
            Reply(c, "334 VXNlcm5hbWU6");
            std::string givenUser;
            std::string givenPassword;
            if (!c.ReadLine(givenUser)) {
                return;
            }
            record(givenUser);
            Reply(c, "334 UGFzc3dvcmQ6");
            if (!c.ReadLine(givenPassword)) {
                return;
            }
            record(givenPassword);
            if (DecodeBase64(givenUser) == user && DecodeBase64(givenPassword) == password) {
                Reply(c, "235 2.7.0 Authentication successful");
            } else {
                Reply(c, "535 5.7.8 Authentication credentials invalid");
            }
        } else if (verb == "MAIL") {
            mail = StandinMail();
            size_t open = line.find('<');
            size_t close = line.rfind('>');
            // Takes the text between the first '<' and the last '>': "MAIL FROM:<a@b> SIZE=9"
            // gives "a@b". The empty sender "<>" is accepted, which is why RCPT tests haveFrom and
            // not this text.
            mail.from =
                open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "";
            haveFrom = true;
            Reply(c, "250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            if (!haveFrom) {
                Reply(c, "503 5.5.1 Need MAIL command");
                continue;
            }
            size_t open = line.find('<');
            size_t close = line.rfind('>');
            mail.receivers.push_back(
                open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1) : "");
            Reply(c, "250 2.1.5 Ok");
        } else if (verb == "DATA") {
            if (mail.receivers.empty()) {
                Reply(c, "503 5.5.1 Need RCPT command");
                continue;
            }
            // Checked after the receivers, so a DATA without any still gets its 503 while the
            // stall is switched on.
            if (stallAfterData.load()) {
                c.WaitClosed(60000);
                return;
            }
            Reply(c, "354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            if (!c.ReadUntil("\r\n.\r\n", data)) {
                return;
            }
            // Cuts only the ".\r\n" of the end mark; the "\r\n" before it closes the last line of
            // the mail and stays.
            mail.rawData = data.substr(0, data.size() - 3);
            mail.message = Unstuff(mail.rawData);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Stored before the 250 goes out, so a client that was told the mail is queued can
                // find it in Mails.
                m_mails.push_back(mail);
            }
            haveFrom = false;
            Reply(c, "250 2.0.0 Ok: queued");
        } else if (verb == "QUIT") {
            if (noGoodbye.load()) {
                c.WaitClosed(60000);
                return;
            }
            Reply(c, "221 2.0.0 Bye");
            return;
        } else {
            Reply(c, "502 5.5.2 Command not recognized");
        }
    }
}
