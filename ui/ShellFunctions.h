#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

// File and folder pickers and opening addresses with the desktop's handler, through the toolkit's
// replaceable services. Only http, https and mailto addresses are ever opened.

// The folder picker; 1 and the chosen folder, 0 when cancelled (path kept) or when the choice is
// no folder of the file system (path emptied).
int BrowseForFolder(const std::wstring& title, HWND owner, std::wstring& path);
// The open dialog for one existing file. filter: description and pattern pairs separated by "|",
// the first preselected; filterLength: how many of its characters are used (-1 all).
int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, int filterLength, std::wstring& path);
int SelectOpenFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, std::wstring& path);
// The save dialog (it asks before an existing file is overwritten); path as chosen and the
// extension of its file name (the text after the last ".", without it; empty when none).
int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, int filterLength, std::wstring* path, std::wstring* extension);
int SelectSaveFile(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                   const std::wstring& filter, std::wstring& path, std::wstring& extension);

// Opens a web or mail address; anything else is refused with 0.
int ShellOpen(const std::wstring& target, HWND owner);
// asIs 0 puts "http://" in front unless the address begins with "http://" or "https://" (any
// letter case); 1 when the handler took the address.
int ShellOpenUrl(const std::wstring& url, int asIs);
// Opens "mailto:" + address.
int ShellOpenMail(const std::wstring& address);
// Shows (1) or hides (other values) a window; 1.
int ShowHostWindow(int show, HWND window);

// The extension of the file name after the last "/": the text after its last ".", empty when none.
std::wstring GetPathExtension(const std::wstring& path);
