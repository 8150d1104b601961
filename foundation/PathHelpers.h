#pragma once

#include <string>

// Splitting paths and simple folder and file operations. The splitting functions take the
// separator to use ("/" for local paths; "\" for the paths of a remote Windows server).

// Creates every folder along the path, ignoring errors (an existing folder is fine). 1.
int CreateDirectoryTree(std::wstring path);
// 1 when the path is not empty and names an existing file or folder.
int IsFileExist(std::wstring path);
// Copies a file; with failIfExists nonzero an existing target is kept and the result is 0. The copy
// is written beside the target and renamed into place, so a reader never sees half a file.
int CopyFileTo(std::wstring source, std::wstring target, int failIfExists);

// The text behind the last separator; the whole text when there is none.
std::wstring GetFileNameFromPath(std::wstring path, wchar_t separator);
// The text up to and including the last separator; empty when there is none.
std::wstring GetFolderFromPath(std::wstring path, wchar_t separator);
// The text behind the last "." of the file name, without the dot; empty when there is none.
std::wstring GetFileExtension(std::wstring path, wchar_t separator);
// The file name without its last "." and what follows; the whole file name when it has no ".".
std::wstring GetFileTitleFromPath(std::wstring path, wchar_t separator);
