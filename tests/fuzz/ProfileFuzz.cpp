// The INI reader and writer on any file and any writes. The input is the file's first bytes, then
// writes of a section, a key and a value each. Every write the writer reports as done must read back
// as written, and every earlier one must still read as it was written.
//   input: [n] [n bytes of file] then per write: [flags] [section] [key] [value]
//   a text: [length] then characters, a byte below 0x80 for itself, else two bytes for one character
//   from U+0080 up; flags bit 0 / bit 1 reuse the section / key of an earlier write.
#include "foundation/PrivateProfileCtrl.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

std::wstring TrimBlanks(const std::wstring& text) {
    size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring::npos) {
        return std::wstring();
    }
    return text.substr(start, text.find_last_not_of(L" \t") - start + 1);
}

std::wstring FoldAscii(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') {
            c = wchar_t(c - L'A' + L'a');
        }
    }
    return text;
}

// What reading gives for a written value: trimmed of blanks, one pair of enclosing quotes removed,
// at most 4095 characters.
std::wstring AsRead(const std::wstring& value) {
    std::wstring read = TrimBlanks(value);
    if (read.size() >= 2 && (read.front() == L'"' || read.front() == L'\'') && read.back() == read.front()) {
        read = read.substr(1, read.size() - 2);
    }
    return read.substr(0, 4095);
}

struct Written {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

void Check(CPrivateProfileCtrl& ini, const Written& entry) {
    std::wstring value = L"stale";
    int result = ini.ReadString(entry.section, entry.key, value);
    std::wstring expected = AsRead(entry.value);
    if (result != (expected.empty() ? 0 : 1) || value != expected) {
        fprintf(stderr, "written value does not read back (result %d, %zu characters instead of %zu)\n",
                result, value.size(), expected.size());
        abort();
    }
}

// A file in a private temporary folder, both removed when the run ends.
class CTempFile {
public:
    CTempFile() {
        char folder[] = "/tmp/brisq-profile-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            abort();
        }
        m_folder = folder;
        m_path = m_folder + "/Config.ini";
    }
    ~CTempFile() {
        unlink(m_path.c_str());
        rmdir(m_folder.c_str());
    }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CTempFile temp;
    const std::string& path = temp.Path();
    CFuzzInput input(data, size);
    std::string file = input.Bytes(input.Byte());
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        abort();
    }

    CPrivateProfileCtrl ini;
    ini.Init();
    if (ini.Open(std::wstring(path.begin(), path.end())) != 1) {
        abort();
    }
    std::vector<Written> written;
    for (int writes = 0; writes < 16 && !input.Empty(); ++writes) {
        uint8_t flags = input.Byte();
        Written entry;
        entry.section = input.Text();
        entry.key = input.Text();
        entry.value = input.Text();
        if (!written.empty() && (flags & 1) != 0) {
            entry.section = written[flags % written.size()].section;
        }
        if (!written.empty() && (flags & 2) != 0) {
            entry.key = written[(flags >> 2) % written.size()].key;
        }
        if (ini.WriteString(entry.section, entry.key, entry.value) != 1) {
            continue;
        }
        // A later write of the same section and key (as the file compares them) replaces an earlier one.
        const std::wstring section = FoldAscii(TrimBlanks(entry.section));
        const std::wstring key = FoldAscii(entry.key);
        std::erase_if(written, [&](const Written& w) {
            return FoldAscii(TrimBlanks(w.section)) == section && FoldAscii(w.key) == key;
        });
        written.push_back(entry);
        for (const Written& w : written) {
            Check(ini, w);
        }
    }
    ini.Uninit();
    return 0;
}
