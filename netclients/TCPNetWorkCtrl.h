#pragma once

#include <string>

// One TCP socket of an owner (the socket HTTP client, the SMTP mailer): the owner creates and
// closes the socket; this object does the bounded connect, send and receive waits on it.
class CTCPNetWorkCtrl {
public:
    CTCPNetWorkCtrl();
    virtual ~CTCPNetWorkCtrl();

    int SetRecvTimeout(int milliseconds);
    int SetSendTimeout(int milliseconds);
    // Connects the socket to a dotted IPv4 address within the connect time-out.
    int Connect(std::wstring ipText, unsigned short port);
    // Sends the whole buffer; gives up when no byte could go out for the send time-out.
    int Send(const void* data, int length, unsigned* sent);
    // Waits up to the receive time-out for data and reads once; a count of 0 means the peer closed.
    int Receive(void* buffer, int size, unsigned* received);

    // Creates a non-blocking IPv4 TCP socket into the socket field (the owner's set-up step).
    int CreateSocket();
    // Shuts the socket down and closes it (the owner's closing step).
    int CloseSocket();
    int SetBlocking(int blocking);

    int m_socket = 0;
    int m_open = 0;
    int m_connectTimeoutSeconds = 3;
    int m_connectTimeoutMillis = 0;
    int m_recvTimeoutSeconds = 3;
    int m_recvTimeoutMillis = 0;
    int m_sendTimeoutSeconds = 3;
    int m_sendTimeoutMillis = 0;

    void SetConnectTimeout(int milliseconds);
};
