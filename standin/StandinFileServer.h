#pragma once

#include "standin/StandinHttpServer.h"

#include <filesystem>
#include <string>

// The operator's file and picture server on loopback: serves the files under its root folder with
// Range support, takes "/ZYKUpdateFile" uploads and "/ZYKCreateDirectory" commands, and sets a
// session cookie on every answer. Fault switches through Server().Faults().
class CStandinFileServer {
public:
    explicit CStandinFileServer(std::filesystem::path root);

    int Start(unsigned short port = 0, const std::string& certFile = "", const std::string& keyFile = "");
    void Stop() { m_server.Stop(); }
    unsigned short Port() const { return m_server.Port(); }
    CStandinHttpServer& Server() { return m_server; }
    const std::filesystem::path& Root() const { return m_root; }

    // The root-relative local path of a remote path ("dir\sub\" or "/a/b"); empty when it would
    // leave the root.
    std::filesystem::path MapRemotePath(const std::string& remote) const;

private:
    void Handle(const StandinHttpRequest& request, StandinHttpResponse& response);
    void HandleGet(const StandinHttpRequest& request, StandinHttpResponse& response);
    void HandleUpload(const StandinHttpRequest& request, StandinHttpResponse& response);
    void HandleCreateDirectory(const StandinHttpRequest& request, StandinHttpResponse& response);

    std::filesystem::path m_root;
    CStandinHttpServer m_server;
};

// One part of a multipart/form-data body.
struct StandinFormPart {
    std::string name;     // as it stood between the quotes
    std::string fileName; // empty for plain fields
    std::string contentType;
    std::string data;
};

// Splits a multipart body by the boundary of its Content-Type value; false when malformed.
bool StandinParseMultipart(const std::string& contentType, const std::string& body,
                           std::vector<StandinFormPart>& parts);
