/*
 * Builds a two-dimensional SAFEARRAY of one element type, fills it cell by cell and hands it out
 * in a VARIANT. Create comes first, because the setters check indexes and type against the values
 * it stores.
 */
#include "database/VariantArrayCtrl.h"

CVariantArrayCtrl::CVariantArrayCtrl() = default;

CVariantArrayCtrl::~CVariantArrayCtrl() = default;

int CVariantArrayCtrl::Create(int firstCount, int secondCount, VARTYPE type) {
    if (m_array != nullptr) {
        Destroy();
    }
    m_type = type;
    m_firstCount = firstCount;
    m_secondCount = secondCount;
    // Bounds are unsigned: without the clamp, -1 would become 4294967295 elements.
    m_bounds[0] = {static_cast<uint32_t>(firstCount < 0 ? 0 : firstCount), 0};
    m_bounds[1] = {static_cast<uint32_t>(secondCount < 0 ? 0 : secondCount), 0};
    if (firstCount < 0 || secondCount < 0) {
        return 0;
    }
    m_array = SafeArrayCreate(type, 2, m_bounds);
    m_created = m_array != nullptr ? 1 : 0;
    return m_created;
}

int CVariantArrayCtrl::SetInt(int firstIndex, int secondIndex, int value) {
    // Indexes start at 0, so a count of 3 accepts 0 to 2. A value is never converted: an array not
    // made as VT_I4 gives 0.
    if (firstIndex < 0 || secondIndex < 0 || secondIndex >= m_secondCount || firstIndex >= m_firstCount ||
        m_type != VT_I4) {
        return 0;
    }
    int32_t indices[2] = {firstIndex, secondIndex};
    int32_t v = value;
    return SafeArrayPutElement(m_array, indices, &v) == S_OK ? 1 : 0;
}

int CVariantArrayCtrl::SetDouble(int firstIndex, int secondIndex, double value) {
    if (firstIndex < 0 || secondIndex < 0 || secondIndex >= m_secondCount || firstIndex >= m_firstCount ||
        m_type != VT_R8) {
        return 0;
    }
    int32_t indices[2] = {firstIndex, secondIndex};
    return SafeArrayPutElement(m_array, indices, &value) == S_OK ? 1 : 0;
}

int CVariantArrayCtrl::GetVariant(VARIANT& out) {
    out = VARIANT{};
    out.vt = static_cast<VARTYPE>(m_type | VT_ARRAY);
    // Shares the array pointer without copying, so out is usable only until Destroy or the next
    // Create.
    out.parray = m_array;
    return 1;
}

// Can be repeated, as the pointer is cleared after release.
int CVariantArrayCtrl::Destroy() {
    if (m_array != nullptr) {
        SafeArrayDestroy(m_array);
        m_array = nullptr;
    }
    m_bounds[0] = {0, 0};
    m_bounds[1] = {0, 0};
    m_firstCount = 0;
    m_secondCount = 0;
    m_created = 0;
    return 1;
}
