#pragma once

#include "database/OleTypes.h"

#include <string>

// The last error of one database wrapper: its number (an HRESULT), the message for the number,
// and the description and source that came with it. Read as one text by GetErrorText.
class CErrorCtrl {
public:
    CErrorCtrl();
    virtual ~CErrorCtrl();

    // Records an error: the number and what the failing layer said about it (either may be empty).
    int SetFromComError(HRESULT number, const std::wstring& description, const std::wstring& source);
    // "ErrorNumber=<unsigned decimal>\nErrorMessage=...\nErrorDescription=...\nErrorSource=...";
    // leaves text unchanged while no error has been recorded.
    int GetErrorText(std::wstring& text);

    HRESULT GetNumber() const { return m_number; }
    const std::wstring& GetMessage() const { return m_message; }
    const std::wstring& GetDescription() const { return m_description; }
    const std::wstring& GetSource() const { return m_source; }

    // The system's message for an error number; "Unknown error 0x..." for numbers it does not know.
    static std::wstring MessageForNumber(HRESULT number);

private:
    std::wstring m_message;
    std::wstring m_description;
    std::wstring m_source;
    HRESULT m_number = 0;
};

// Error numbers of the database layer beyond the generic ones of OleTypes.h.
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
constexpr HRESULT DB_E_INTEGRITYVIOLATION = static_cast<HRESULT>(0x80040E2Fu);
constexpr HRESULT DB_E_TIMEOUT = static_cast<HRESULT>(0x80040E31u);
constexpr HRESULT DB_SEC_E_AUTH_FAILED = static_cast<HRESULT>(0x80040E4Du);
constexpr HRESULT ADO_E_NOCURRENTRECORD = static_cast<HRESULT>(0x800A0BCDu);
constexpr HRESULT ADO_E_ITEMNOTFOUND = static_cast<HRESULT>(0x800A0CC1u);
constexpr HRESULT ADO_E_NOTSUPPORTED = static_cast<HRESULT>(0x800A0CB3u);
constexpr HRESULT ADO_E_OBJECTCLOSED = static_cast<HRESULT>(0x800A0E78u);
constexpr HRESULT ADO_E_INVALIDCONNECTION = static_cast<HRESULT>(0x800A0E7Du);
