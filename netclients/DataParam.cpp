/*
 * Fills and reads one form field, whose m_kind tells which of the shared members count: m_value
 * holds the text itself or, for a file, its name.
 */
#include "netclients/DataParam.h"

int CDataParam::SetText(std::wstring text) {
    m_kind = 2;
    m_encoded = 0;
    m_value = std::move(text);
    return 1;
}

int CDataParam::SetFile(std::wstring fileName, std::wstring contentType, const void* data, int size) {
    m_kind = 3;
    m_value = std::move(fileName);
    m_contentType = std::move(contentType);
    m_data = data;
    m_size = size;
    return 1;
}

int CDataParam::GetFile(std::wstring& fileName, std::wstring& contentType, const void*& data,
                        int& size) const {
    // A field of another kind leaves the caller's variables untouched.
    if (m_kind != 3) {
        return 0;
    }
    fileName = m_value;
    contentType = m_contentType;
    data = m_data;
    size = m_size;
    return 1;
}
