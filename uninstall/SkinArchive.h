#pragma once

#include <cstdint>
#include <string>

// A ZIP archive held in memory, from which the remover's window reads its pictures. Entries are
// inflated on demand; an entry larger than the cap is refused rather than read.
class CSkinArchive {
public:
    static constexpr uint64_t kMaxEntrySize = 16u * 1024u * 1024u;

    CSkinArchive() = default;
    virtual ~CSkinArchive() = default;

    // Keeps a copy of the archive bytes; 0 when they do not form a readable ZIP archive.
    int Open(const std::string& bytes);
    int IsOpen() const { return m_open; }
    // The bytes of the entry with that name ("Skin/Banner1.png"); 0 when it is missing, damaged or
    // too large.
    int ReadEntry(const std::string& name, std::string& bytes) const;

private:
    std::string m_bytes;
    int m_open = 0;
};
