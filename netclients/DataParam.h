#pragma once

#include <string>

// One form field of an HTTP request: binary data (1), text (2) or a file (3). The record never
// owns the bytes it points at; the caller keeps them alive until the body has been sent.
class CDataParam {
public:
    int SetText(std::wstring text);
    int SetFile(std::wstring fileName, std::wstring contentType, const void* data, int size);
    int GetFile(std::wstring& fileName, std::wstring& contentType, const void*& data, int& size) const;

    int m_kind = 2;
    // A text that is already URL-encoded: in a form body its "%" escapes go as they stand.
    int m_encoded = 0;
    std::wstring m_contentType;
    std::wstring m_value;
    const void* m_data = nullptr;
    int m_size = 0;
};
