/*
 * Keeps a table of pointers in one calloc block; the flag is set only once the block exists, so
 * each access tests it before the index.
 */
#include "foundation/ArrayCtrl.h"

#include <cstdlib>

CArrayCtrl::CArrayCtrl(int count) {
    if (count <= 0) {
        return;
    }
    m_Block = static_cast<void**>(std::calloc(static_cast<size_t>(count), sizeof(void*)));
    if (m_Block != nullptr) {
        m_Count = count;
        m_Initialized = 1;
    }
}

CArrayCtrl::~CArrayCtrl() {
    Free();
}

void* CArrayCtrl::GetAt(int index) const {
    if (!m_Initialized || index < 0 || index >= m_Count) {
        return nullptr;
    }
    return m_Block[index];
}

int CArrayCtrl::SetAt(int index, void* value) {
    if (!m_Initialized || index < 0 || index >= m_Count) {
        return 0;
    }
    m_Block[index] = value;
    return 1;
}

int CArrayCtrl::Free() {
    std::free(m_Block);
    // Leaves null behind, so the destructor can run Free again after the owner has.
    m_Block = nullptr;
    m_Count = 0;
    m_Initialized = 0;
    return 1;
}
