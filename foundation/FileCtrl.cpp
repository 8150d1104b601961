/*
 * Wraps one C stream: Open builds the mode text and gets the stream, ReadLine copies text out
 * through a buffer made once in the constructor, and Close ends it. Opening again closes the
 * earlier stream first.
 */
#include "foundation/FileCtrl.h"

#include "foundation/TextHelpers.h"

#include <cstring>

CFileCtrl::CFileCtrl() : m_line(std::make_unique<char[]>(1024)) {}

CFileCtrl::~CFileCtrl() {
    Close();
}

std::string CFileCtrl::ModeText(int binary, int mode) {
    std::string text;
    switch (mode) {
    case 2:
    case 5:
        text = "w";
        break;
    case 3:
    case 6:
        text = "a";
        break;
    default:
        text = "r";
        break;
    }
    if (binary == 2) {
        text += "b";
    }
    if (mode >= 4 && mode <= 6) {
        text += "+";
    }
    return text;
}

int CFileCtrl::Open(std::wstring path, int binary, int mode) {
    Close();
    std::string narrow = WideToUtf8(path);
    if (narrow.empty()) {
        return 0;
    }
    m_file = fopen(narrow.c_str(), (ModeText(binary, mode) + "e").c_str());
    return m_file != nullptr ? 1 : 0;
}

int CFileCtrl::Close() {
    if (m_file != nullptr) {
        fclose(m_file);
        m_file = nullptr;
    }
    return 1;
}

int CFileCtrl::ReadLine(std::string& line) {
    if (m_file == nullptr) {
        return 0;
    }
    // Cleared because fgets leaves the buffer untouched when the end comes before any byte, and
    // line must then be empty. A 3000-byte line arrives as 1023, 1023 and 954 bytes.
    memset(m_line.get(), 0, static_cast<size_t>(m_lineSize));
    bool read = fgets(m_line.get(), m_lineSize, m_file) != nullptr;
    line.assign(m_line.get());
    return read ? 1 : 0;
}

bool CFileCtrl::IsEnd() {
    // feof turns true only after a read has met the end, so a file whose last line is terminated
    // needs one more ReadLine, which gives 0.
    return m_file == nullptr || feof(m_file) != 0;
}
