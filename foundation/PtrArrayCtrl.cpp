/*
 * Implements the out-of-line destructor and a bounds-checked removal that keeps order.
 */
#include "foundation/PtrArrayCtrl.h"

CPtrArrayCtrl::~CPtrArrayCtrl() = default;

int CPtrArrayCtrl::RemoveAt(unsigned index) {
    if (index >= size()) {
        return 0;
    }
    erase(begin() + index);
    return 1;
}
