/*
 * Looks up version texts that are stored as lines in a section of a 64-bit ELF file. Load copies
 * the section into m_block, and the getters pass their field name to Query, which scans that copy
 * without touching the file again. Load returns 1 even when the file or section cannot be read;
 * that shows only as empty texts from the getters.
 */
#include "foundation/ExecVersionCtrl.h"

#include "foundation/TextHelpers.h"

#include <cstring>
#include <fstream>
#include <vector>

#include <elf.h>

namespace {

// The contents of the named section of a 64-bit ELF file; empty when the file has none.
std::string ReadElfSection(const std::string& path, const char* wanted) {
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    // An unopened file already fails at this read. The entry size must equal the structure because
    // the table is read straight into an array of it, and the index test keeps the later access to
    // the names section in range; it also rejects a file with no sections.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof(header)) ||
        memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) {
        return std::string();
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()),
                 static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr)))) {
        return std::string();
    }
    auto readBytes = [&in](const Elf64_Shdr& section, std::string& bytes) {
        // A NOBITS section has no bytes in the file. The limit of 64 MiB bounds the allocation,
        // since the size comes from the file.
        if (section.sh_type == SHT_NOBITS || section.sh_size > (64u << 20)) {
            return false;
        }
        bytes.assign(section.sh_size, '\0');
        in.seekg(static_cast<std::streamoff>(section.sh_offset));
        return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
    };
    std::string names;
    if (!readBytes(sections[header.e_shstrndx], names)) {
        return std::string();
    }
    for (const Elf64_Shdr& section : sections) {
        // sh_name is an offset into the names. The string's own terminator stops strcmp even when
        // the section does not end in a zero.
        if (section.sh_name < names.size() && strcmp(names.c_str() + section.sh_name, wanted) == 0) {
            std::string bytes;
            return readBytes(section, bytes) ? bytes : std::string();
        }
    }
    return std::string();
}

} // namespace

int CExecVersionCtrl::Load(std::wstring path, std::wstring language) {
    m_path = path;
    m_language = language;
    m_block = ReadElfSection(WideToUtf8(path), ".brisq_version");
    m_lastValue.clear();
    return 1;
}

int CExecVersionCtrl::Unload() {
    // The path and language are kept; without the block every query gives an empty text.
    m_block.clear();
    m_lastValue.clear();
    return 1;
}

std::wstring CExecVersionCtrl::Query(const std::wstring& name) {
    m_lastValue.clear();
    // The closing "=" makes the field name match in full. With language "040904b0" the key for
    // ProductName is "\StringFileInfo\040904b0\ProductName=".
    std::string key = WideToUtf8(L"\\StringFileInfo\\" + m_language + L"\\" + name) + "=";
    size_t start = 0;
    while (start < m_block.size()) {
        // Lines end at a newline or a zero byte. The explicit length 2 is needed because the
        // literal would otherwise stop before its zero.
        size_t end = m_block.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos) {
            end = m_block.size();
        }
        std::string line = m_block.substr(start, end - start);
        // A line shorter than the key compares unequal. The first match wins, and any further "="
        // stays part of the value.
        if (line.compare(0, key.size(), key) == 0) {
            m_lastValue = Utf8ToWide(line.substr(key.size()));
            break;
        }
        start = end + 1;
    }
    return m_lastValue;
}

std::wstring CExecVersionCtrl::GetProductName() {
    return Query(L"ProductName");
}
std::wstring CExecVersionCtrl::GetProductVersion() {
    return Query(L"ProductVersion");
}
std::wstring CExecVersionCtrl::GetLegalCopyright() {
    return Query(L"LegalCopyright");
}
