#pragma once

#include <string>
#include <vector>

// The file-transfer facade's fourth transport: it only checks that the server's HTTP port takes a
// TCP connection within the time-out, and forgets it on disconnection. It transfers nothing.
class CHTTPClientINetCtrl {
public:
    CHTTPClientINetCtrl() = default;
    virtual ~CHTTPClientINetCtrl() = default;

    // Prepares the transport; the opened flag becomes 1.
    int Open();
    int Close();
    int SetConnectTimeout(int milliseconds);
    // user and password are kept out of the check: nothing is sent.
    int Connect(std::wstring server, unsigned short port, std::wstring user, std::wstring password);
    int Disconnect();

    int m_opened = 0;
    int m_connected = 0; // stands for the connection handle
    int m_connectTimeoutMillis = 5000;
    std::vector<unsigned char> m_buffer;
    int (*m_progressCallback)(int, int, int, int, void*) = nullptr;
    void* m_progressContext = nullptr;
};
