#pragma once

#include <string>

// Reads the version block of a program file. A program carries its block in the ELF section
// ".brisq_version" (see BRISQ_VERSION_BLOCK): UTF-8 lines "<sub-block path>=<value>", e.g.
// "\StringFileInfo\080404b0\ProductVersion=1.1.2.5". Belongs to one owner.
class CExecVersionCtrl {
public:
    CExecVersionCtrl() = default;
    virtual ~CExecVersionCtrl() = default;

    // Keeps the path and the language-codepage text ("080404b0") and reads the block; a file
    // without one leaves it empty. 1.
    int Load(std::wstring path, std::wstring language);
    int Unload();
    // The value "\StringFileInfo\" + language + "\ProductName" (and so on); empty when missing.
    std::wstring GetProductName();
    std::wstring GetProductVersion();
    std::wstring GetLegalCopyright();

private:
    std::wstring Query(const std::wstring& name);

    std::wstring m_language;
    std::wstring m_path;
    std::string m_block;
    std::wstring m_lastValue;
};

// Puts a version block into the program that this line is compiled into, e.g.
// BRISQ_VERSION_BLOCK("\\StringFileInfo\\080404b0\\ProductVersion=1.1.2.5\n");
#define BRISQ_VERSION_BLOCK(text)                                                                            \
    extern "C" __attribute__((used, section(".brisq_version"))) const char brisqVersionBlock[] = text
