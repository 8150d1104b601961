#pragma once

#include "standin/StandinHttpServer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CZYKPackageCtrl;

// Switches that make a package server misbehave the way a faulty operator server would. The HTTP
// level (cut body, no Content-Length, delay past the time-out) is in Http().Faults().
struct StandinPackageFaults {
    std::atomic<int> onlyCommand{0};        // when not 0, the switches below act on this command only
    std::atomic<int> wrongCommand{0};       // the reply carries the request's command + 1
    std::atomic<int> wrongEcho{0};          // the echoed field of the reply differs
    std::atomic<int> forceStatus{0};        // the reply carries this status instead
    std::atomic<int> badMd5{0};             // the reply's MD5 text is wrong
    std::atomic<int64_t> announceLength{0}; // when not 0, the reply head announces this Content-Length
};

// One request package as a package server received it; every field rendered as text (numbers in
// decimal, times as "Y-M-D h:m:s.ms", blocks in hexadecimal).
struct StandinPackageRecord {
    int command = 0;
    int status = 0;
    int mode = 0;
    std::wstring identity;
    std::map<std::wstring, std::wstring> fields;
    std::map<std::wstring, int> types;
};

// A loopback server of the operator's package protocol: every POST to "/API" carries one package
// in the multipart form field ZYKPROTOCOL; the reply is one package in the same cipher. Subclasses
// choose the cipher and answer the commands.
class CStandinPackageServer {
public:
    CStandinPackageServer();
    virtual ~CStandinPackageServer();
    CStandinPackageServer(const CStandinPackageServer&) = delete;
    CStandinPackageServer& operator=(const CStandinPackageServer&) = delete;

    // port 0 takes a free port.
    int Start(unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_Http.Port(); }
    CStandinHttpServer& Http() { return m_Http; }
    StandinPackageFaults& Faults() { return m_Faults; }

    std::vector<StandinPackageRecord> Received();
    void ClearReceived();
    int ReceivedCount(int command);

    // The form field ZYKPROTOCOL of a multipart/form-data body; 0 when there is none.
    static int ExtractFormField(const StandinHttpRequest& request, const std::string& name,
                                std::string& value);

protected:
    // The cipher of a request by its header (command and identity).
    virtual void ChooseCipher(int command, const std::wstring& identity, int& mode, std::wstring& key) = 0;
    // Fills the reply fields and returns the status. Called with the server's lock held.
    virtual int Answer(const CZYKPackageCtrl& request, CZYKPackageCtrl& reply) = 0;
    // Makes the echoed field of a reply differ (the wrong-echo switch).
    virtual void BreakEcho(int command, CZYKPackageCtrl& reply);

    std::mutex m_Mutex;

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);

    CStandinHttpServer m_Http;
    StandinPackageFaults m_Faults;
    std::vector<StandinPackageRecord> m_Received;
};
