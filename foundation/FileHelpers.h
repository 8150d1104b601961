#pragma once

#include <string>

// Whole-file reads and writes, file tests and GUID texts.

// 1 when the path is not empty and names an existing file or folder.
int IsPathExist(std::wstring path);
// The file's length in bytes; 0 when it cannot be opened (or is 2 GiB or more).
int GetFileLength(std::wstring path, int& length);
// Creates or truncates the file and writes the bytes; 0 when it cannot be opened or the bytes
// cannot all be written.
int WriteWholeFile(std::wstring path, const void* bytes, int length);
// Reads the whole file into a new buffer of its size (malloc; the caller frees it with free). An
// empty file gives 1, size 0 and a buffer that still has to be freed. 0 when it cannot be read.
int ReadWholeFile(std::wstring path, unsigned char*& buffer, int& size);
// A new random GUID (version 4) as upper-case hexadecimal without braces: 36 characters with
// dashes, or 32 when keepDashes is 0. 0 when no random bytes could be had.
int CreateGuidText(std::wstring& text, int keepDashes);
