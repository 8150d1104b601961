/*
 * Keeps one database error as a number with three texts and joins them into one labelled text on
 * request. SetFromComError looks up the message at once and replaces the whole earlier error, so
 * the four parts belong to the same failure. A number of 0 counts as no error.
 */
#include "database/ErrorCtrl.h"

#include "foundation/TextHelpers.h"

CErrorCtrl::CErrorCtrl() = default;

CErrorCtrl::~CErrorCtrl() = default;

int CErrorCtrl::SetFromComError(HRESULT number, const std::wstring& description, const std::wstring& source) {
    m_number = number;
    m_message = MessageForNumber(number);
    m_description = description;
    m_source = source;
    return 1;
}

int CErrorCtrl::GetErrorText(std::wstring& text) {
    // The return value is 1 here too, so only the unchanged text tells a caller that nothing was
    // recorded.
    if (m_number == 0) {
        return 1;
    }
    // HRESULT is signed, so the cast prints 0x80004005 as 2147500037 and not as -2147467259.
    text = L"ErrorNumber=" + std::to_wstring(static_cast<uint32_t>(m_number)) + L"\nErrorMessage=" +
           m_message + L"\nErrorDescription=" + m_description + L"\nErrorSource=" + m_source;
    return 1;
}

std::wstring CErrorCtrl::MessageForNumber(HRESULT number) {
    switch (static_cast<uint32_t>(number)) {
    case 0x80004005u:
        return L"Unspecified error";
    case 0x80070057u:
        return L"The parameter is incorrect.";
    case 0x8002000Bu:
        return L"Invalid index.";
    case 0x80020005u:
        return L"Type mismatch.";
    case 0x80040E14u:
        return L"One or more errors occurred during processing of command.";
    case 0x80040E2Fu:
        return L"The data violates the integrity constraints of the column or table.";
    case 0x80040E31u:
        return L"Query timeout expired.";
    case 0x80040E4Du:
        return L"Authentication failed.";
    case 0x800A0BCDu:
        return L"Either BOF or EOF is True, or the current record has been deleted.";
    case 0x800A0CC1u:
        return L"Item cannot be found in the collection corresponding to the requested name or ordinal.";
    case 0x800A0CB3u:
        return L"Object or provider is not capable of performing requested operation.";
    case 0x800A0E78u:
        return L"Operation is not allowed when the object is closed.";
    case 0x800A0E7Du:
        return L"The connection cannot be used to perform this operation. It is either closed or invalid in "
               L"this context.";
    default:
        // A number without a case still reaches the reader in hexadecimal: 0x80040E37 gives
        // "Unknown error 0x80040E37".
        return FormatText(64, L"Unknown error 0x%0lX",
                          static_cast<unsigned long>(static_cast<uint32_t>(number)));
    }
}
