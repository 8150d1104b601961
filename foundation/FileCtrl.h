#pragma once

#include <cstdio>
#include <memory>
#include <string>

// A file read line by line or written through the C library's streams. Belongs to one owner.
class CFileCtrl {
public:
    CFileCtrl();
    // Closes the file when the owner did not.
    virtual ~CFileCtrl();
    CFileCtrl(const CFileCtrl&) = delete;
    CFileCtrl& operator=(const CFileCtrl&) = delete;

    // mode 1 and 4 read, 2 and 5 write, 3 and 6 append ("+" for 4 to 6), any other mode reads;
    // binary 2 adds "b" (r, b, + in that order). 1 when opened.
    int Open(std::wstring path, int binary, int mode);
    int Close();
    // One line of at most 1023 bytes, with its line end when it had one; 1 when a line was read,
    // else 0 and an empty line.
    int ReadLine(std::string& line);
    bool IsEnd();

    // The mode text Open uses, e.g. "rb+".
    static std::string ModeText(int binary, int mode);

private:
    FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_line;
    int m_lineSize = 1024;
};
