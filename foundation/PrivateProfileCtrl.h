#pragma once

#include <memory>
#include <string>

// An INI file in code page 936 ("[section]" lines, "key=value" lines, CRLF line ends), read and
// written like the original platform's private-profile functions: sections and keys compare
// without regard to ASCII case, the first match counts, a value read back is trimmed of blanks and
// of one pair of enclosing quotes. Each write replaces the file in one rename under an flock, so a
// reader never sees half a file. Belongs to one owner.
class CPrivateProfileCtrl {
public:
    CPrivateProfileCtrl() = default;
    virtual ~CPrivateProfileCtrl() = default;

    int Init();
    int Uninit();
    // Uses the file, creating it empty (mode 0600) when missing. 0 only for an empty path; when the
    // file cannot be made the object stays closed and the result is still 1.
    int Create(std::wstring path);
    // 1 when the file exists; 0 otherwise (and the path is forgotten).
    int Open(std::wstring path);
    int Close();
    // A file saved as UTF-16 or UTF-8 with its byte-order mark (as another machine's or an editor
    // may leave it) is rewritten in code page 936, so that reads find its entries and writes keep
    // them. 1 when the file is in code page 936 now (or is not opened); 0, and the file untouched,
    // when it is not valid UTF-16 or UTF-8 or holds a character without a code page 936 form.
    int ConvertUnicodeFile();
    // 0 when not opened, the section or key is empty, or a text cannot be stored: it has no code
    // page 936 form, or it would break the file's lines (a line break anywhere, "]" in the
    // section, "=" in the key, "[" or blanks at the start of the key, blanks at its end).
    int WriteString(std::wstring section, std::wstring key, std::wstring value);
    // 1 and the value when a non-empty value was read; an empty value and a missing key both give 0.
    // Values longer than 4095 characters are cut.
    int ReadString(std::wstring section, std::wstring key, std::wstring& value);

private:
    std::wstring m_path;
    int m_opened = 0;
    std::unique_ptr<wchar_t[]> m_buffer;
    int m_bufferSize = 0;
};
