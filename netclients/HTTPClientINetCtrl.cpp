/*
 * Probes whether a server accepts a TCP connection: Connect turns a host name into an address when
 * needed, connects a local socket and closes it at once, keeping just the outcome in m_connected.
 * Open has to come first, because SetConnectTimeout and Connect return 0 without it.
 */
#include "netclients/HTTPClientINetCtrl.h"

#include "foundation/NetworkEnvironment.h"
#include "netclients/TCPNetWorkCtrl.h"

int CHTTPClientINetCtrl::Open() {
    m_buffer.assign(4096, 0);
    m_opened = 1;
    return 1;
}

int CHTTPClientINetCtrl::Close() {
    Disconnect();
    m_opened = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return 1;
}

int CHTTPClientINetCtrl::SetConnectTimeout(int milliseconds) {
    if (!m_opened) {
        return 0;
    }
    m_connectTimeoutMillis = milliseconds < 0 ? 0 : milliseconds;
    return 1;
}

int CHTTPClientINetCtrl::Connect(std::wstring server, unsigned short port, std::wstring, std::wstring) {
    if (!m_opened) {
        return 0;
    }
    // Cleared before the lookup, so that a failed name resolution or socket creation leaves no
    // earlier success standing.
    m_connected = 0;
    std::wstring ip = server;
    if (!IsIPv4Text(server)) {
        std::wstring officialName;
        std::wstring alias;
        int addressType = 0;
        std::vector<std::wstring> addresses;
        if (!ResolveHostName(server, officialName, alias, addressType, addresses) || addresses.empty()) {
            return 0;
        }
        // A name with several addresses is tried at the first one alone.
        ip = addresses.front();
    }
    CTCPNetWorkCtrl socket;
    if (!socket.CreateSocket()) {
        return 0;
    }
    socket.SetConnectTimeout(m_connectTimeoutMillis);
    m_connected = socket.Connect(ip, port);
    socket.CloseSocket();
    return m_connected;
}

int CHTTPClientINetCtrl::Disconnect() {
    m_connected = 0;
    return 1;
}
