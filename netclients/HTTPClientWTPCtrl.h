#pragma once

#include "foundation/MapCtrl.h"
#include "netclients/DataParam.h"

#include <cstdint>
#include <string>

// One cookie of a "Set-Cookie" response header of the second HTTP client; texts are cut to fit.
struct CookieInfoWTP {
    wchar_t name[50];
    wchar_t value[300];
    wchar_t expires[50];
    wchar_t maxAge[20];
    wchar_t path[300];
    wchar_t domain[200];
};

// The second HTTP client (over libcurl): one blocking HTTP or HTTPS exchange at a time, form
// fields sent as a GET query or a POST body, or raw POST bytes; the reply's status, headers,
// cookies and body. HTTPS verifies the certificate and host name; redirects stay on http/https.
class CHTTPClientWTPCtrl {
public:
    CHTTPClientWTPCtrl();
    virtual ~CHTTPClientWTPCtrl();
    CHTTPClientWTPCtrl(const CHTTPClientWTPCtrl&) = delete;
    CHTTPClientWTPCtrl& operator=(const CHTTPClientWTPCtrl&) = delete;

    int Open();
    void SetTimeouts(int receiveMs, int connectMs, int sendMs);
    // The user name and password are accepted and not used.
    int Connect(std::wstring host, int port, std::wstring userName, std::wstring password, int secure);
    // method 1: POST built from the form fields; any other value: GET with them as the query.
    int PrepareRequest(int method, std::wstring path, std::wstring version, std::wstring referrer,
                       unsigned flags);
    // encoded: the value is URL-encoded already and goes into a form body as it stands (its "%"
    // escapes are not encoded again).
    int AddFormField(std::wstring name, std::wstring value, int encoded = 0);
    int SendRequest();
    int PostData(const void* data, int size);
    int ReceiveResponse();
    // Copies the body, at most capacity bytes (the rest is dropped); size = bytes stored.
    int ReadResponseData(void* buffer, int capacity, int& size);
    int GetStatusCode(int& code);
    int CloseRequest();
    int Disconnect();
    int Close();

    std::wstring GetReasonText() const { return m_reasonText; }
    std::wstring GetVersionText() const { return m_versionText; }
    int GetHeader(std::wstring name, std::wstring& value);
    int GetCookie(std::wstring name, CookieInfoWTP& cookie);
    // The form fields by name; the client owns the records (null while closed).
    CMapCtrl<std::wstring, CDataParam*>* FormFields() { return m_formFields; }

    // Reply bodies beyond this size are not kept.
    static constexpr size_t kMaxBodyBytes = 1 << 20;
    static constexpr size_t kMaxHeaderBytes = 16384;

private:
    struct Exchange;
    int SetHeader(std::wstring name, std::wstring value);
    int Perform(const char* verb, const std::string& objectName, const std::string* body);
    int BuildBody(std::string& body);
    void ClearForm();
    void ClearCookies();
    int StoreSetCookie(const std::string& value);
    int FindHeader(const std::wstring& name, std::wstring& value) const;

    int m_open = 0;
    int m_secure = 0;
    void* m_session = nullptr; // the shared settings of this client's requests
    int m_connected = 0;
    void* m_request = nullptr; // CURL easy handle of the current request
    uint8_t* m_workBuffer = nullptr;
    int m_method = 0;
    std::wstring m_objectPath;
    std::wstring m_referrer;
    unsigned m_flags = 0;
    std::wstring m_versionText;
    std::wstring m_statusCodeText;
    std::wstring m_reasonText;
    std::wstring m_boundaryDelimiter;
    CMapCtrl<std::wstring, std::wstring>* m_headers = nullptr;
    CMapCtrl<std::wstring, CookieInfoWTP*>* m_cookies = nullptr;
    CMapCtrl<std::wstring, CDataParam*>* m_formFields = nullptr;

    std::string m_host;
    int m_port = 0;
    int m_receiveTimeout = 30000;
    int m_connectTimeout = 60000;
    int m_sendTimeout = 30000;
    Exchange* m_exchange = nullptr; // what the last request sent and received
};
