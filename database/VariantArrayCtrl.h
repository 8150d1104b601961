#pragma once

#include "database/OleTypes.h"

// A two-dimensional array of 32-bit integers or doubles handed out as a VARIANT (the chart data).
class CVariantArrayCtrl {
public:
    CVariantArrayCtrl();
    // Does not destroy the array; the owner calls Destroy.
    virtual ~CVariantArrayCtrl();
    CVariantArrayCtrl(const CVariantArrayCtrl&) = delete;
    CVariantArrayCtrl& operator=(const CVariantArrayCtrl&) = delete;

    int Create(int firstCount, int secondCount, VARTYPE type);
    int SetInt(int firstIndex, int secondIndex, int value);
    int SetDouble(int firstIndex, int secondIndex, double value);
    // The array is lent: the receiver must not destroy it.
    int GetVariant(VARIANT& out);
    int Destroy();

private:
    int m_created = 0;
    VARTYPE m_type = VT_EMPTY;
    int m_secondCount = 0;
    int m_firstCount = 0;
    SAFEARRAY* m_array = nullptr;
    SAFEARRAYBOUND m_bounds[2] = {{0, 0}, {0, 0}};
};
