#pragma once

// A fixed-length array of pointers in one zero-filled heap block, one slot per size class of the
// memory pool. The slots' objects belong to the owner.
class CArrayCtrl {
public:
    // Allocates count zero-filled slots; when that fails the array stays uninitialised and every
    // read gives null.
    explicit CArrayCtrl(int count);
    // Frees the block when the owner has not done so with Free.
    virtual ~CArrayCtrl();

    CArrayCtrl(const CArrayCtrl&) = delete;
    CArrayCtrl& operator=(const CArrayCtrl&) = delete;

    // Null when uninitialised or the index is out of range.
    void* GetAt(int index) const;
    // 1 when stored; 0 when uninitialised or the index is out of range.
    int SetAt(int index, void* value);
    int GetCount() const { return m_Count; }
    int IsInitialized() const { return m_Initialized; }
    // Frees the block and sets the count and the flag to 0; the slots' objects are untouched. 1.
    int Free();

private:
    int m_Initialized = 0;
    int m_Count = 0;
    void** m_Block = nullptr;
};
