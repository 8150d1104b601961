#pragma once

#include <vector>

// A growable array of untyped pointers. Its owners add, read, count and clear it directly through
// the vector interface and guard it with their own mutex; the pointed-to objects are theirs.
class CPtrArrayCtrl : public std::vector<void*> {
public:
    CPtrArrayCtrl() = default;
    virtual ~CPtrArrayCtrl();

    // Removes the pointer at a position (later ones move down by one) without freeing it; 0 when
    // the index is past the end.
    int RemoveAt(unsigned index);
};
