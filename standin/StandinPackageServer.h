#pragma once

#include "standin/StandinHttpServer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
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
// decimal, floats in the shortest form that reads back as the same float, times as
// "Y-M-D h:m:s.ms", blocks in hexadecimal).
struct StandinPackageRecord {
    int command = 0;
    int status = 0;
    int mode = 0;
    std::wstring identity;
    std::map<std::wstring, std::wstring> fields;
    std::map<std::wstring, int> types;
};

// The record as one journal line: the command, then the fields as "name=value", separated by tabs,
// in UTF-8, without a line end.
std::string StandinJournalLine(const StandinPackageRecord& record);

// A loopback server of the operator's package protocol: every POST to "/API" carries one package
// in the multipart form field ZYKPROTOCOL; the reply is one package in the same cipher. Subclasses
// choose the cipher and answer the commands. Of the packages received it keeps the latest ones and
// a count per command; a listener sees each of them as it comes (a journal).
class CStandinPackageServer {
public:
    // How many of the latest packages Received() keeps.
    static constexpr size_t kKeptPackages = 256;
    using ReceivedListener = std::function<void(const StandinPackageRecord&)>;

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

    // The latest packages (at most kKeptPackages), oldest first.
    std::vector<StandinPackageRecord> Received();
    void ClearReceived();
    // The packages of this command received since the start or the last ClearReceived.
    int ReceivedCount(int command);
    // Called with every package received, in arrival order, with the server's lock held; set it
    // before Start.
    void SetReceivedListener(ReceivedListener listener);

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
    std::deque<StandinPackageRecord> m_Received;
    std::map<int, int> m_ReceivedCounts;
    ReceivedListener m_Listener;
};
