/*
 * Builds tagged values, stores arrays of several dimensions in one flat vector, and converts
 * between calendar time and day-number dates. Array creation fixes the element type and bounds;
 * putting and getting then share one bounds-checked offset calculation, and destroying releases
 * the storage. Both date conversions rest on a pair of integer day functions that undo each other,
 * with the time of day handled separately as a fraction. No state is kept between calls.
 */
#include "database/OleTypes.h"

#include <cmath>

VARIANT MakeNullVariant() {
    VARIANT v;
    v.vt = VT_NULL;
    return v;
}

VARIANT MakeI2Variant(int16_t value) {
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

VARIANT MakeI4Variant(int32_t value) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT MakeI8Variant(int64_t value) {
    VARIANT v;
    v.vt = VT_I8;
    v.llVal = value;
    return v;
}

VARIANT MakeR8Variant(double value) {
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// The number is stored as given, so true has to be passed as VARIANT_TRUE, which is -1; a C++ true
// would be stored as 1.
VARIANT MakeBoolVariant(VARIANT_BOOL value) {
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}

VARIANT MakeTextVariant(const std::wstring& value) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value;
    return v;
}

VARIANT MakeDateVariant(DATE value) {
    VARIANT v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

// The caller owns the returned array and releases it with SafeArrayDestroy; nullptr means a
// refused type, missing bounds or too many elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds) {
    if ((vt != VT_I4 && vt != VT_R8) || dims == 0 || bounds == nullptr) {
        return nullptr;
    }
    size_t total = 1;
    for (uint32_t i = 0; i < dims; i++) {
        // Dividing the limit of 2^32 elements, rather than multiplying first, keeps the product
        // from wrapping. Bounds of 65536 by 65537 are refused because 65536 exceeds 2^32 / 65537 =
        // 65535. A dimension of zero elements skips the division and gives an array in which no
        // index is valid.
        if (bounds[i].cElements > 0 && total > (size_t(1) << 32) / bounds[i].cElements) {
            return nullptr;
        }
        total *= bounds[i].cElements;
    }
    auto* array = new SAFEARRAY;
    array->vt = vt;
    array->bounds.assign(bounds, bounds + dims);
    if (vt == VT_I4) {
        array->ints.assign(total, 0);
    } else {
        array->doubles.assign(total, 0.0);
    }
    return array;
}

// Needs one index per dimension, as no count is passed. With 3 by 4 elements and lower bounds of
// 0, indices {2, 1} give 2 + 1 * 3 = 5.
static int ElementOffset(const SAFEARRAY* array, const int32_t* indices, size_t& offset) {
    offset = 0;
    for (size_t i = 0; i < array->bounds.size(); i++) {
        // Widened to 64 bits before subtracting, so extreme indices and lower bounds cannot
        // overflow.
        int64_t index = int64_t(indices[i]) - array->bounds[i].lLbound;
        if (index < 0 || index >= int64_t(array->bounds[i].cElements)) {
            return 0;
        }
        // The first index varies fastest, as in the original column-major layout.
        size_t stride = 1;
        for (size_t j = 0; j < i; j++) {
            stride *= array->bounds[j].cElements;
        }
        offset += size_t(index) * stride;
    }
    return 1;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* indices, const void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    size_t offset = 0;
    if (!ElementOffset(array, indices, offset)) {
        return DISP_E_BADINDEX;
    }
    // The array's type decides how value is read, so it must point to an int32_t for VT_I4 and to
    // a double for VT_R8.
    if (array->vt == VT_I4) {
        array->ints[offset] = *static_cast<const int32_t*>(value);
    } else {
        array->doubles[offset] = *static_cast<const double*>(value);
    }
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* indices, void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    size_t offset = 0;
    if (!ElementOffset(array, indices, offset)) {
        return DISP_E_BADINDEX;
    }
    if (array->vt == VT_I4) {
        *static_cast<int32_t*>(value) = array->ints[offset];
    } else {
        *static_cast<double*>(value) = array->doubles[offset];
    }
    return S_OK;
}

// A null array is accepted, since deleting null does nothing. A VARIANT that was lent this array
// must not use its parray afterwards.
HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    delete array;
    return S_OK;
}

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
static int64_t DaysFromEpoch(int year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969
    // with day-of-year 306, and the result is exactly 25569.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // The -3 is converted to unsigned and wraps, yet the sum comes out right: March gives 0 and
    // February 11.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t unixDays = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return unixDays + 25569; // 1899-12-30 is 25569 days before 1970-01-01
}

static void CivilFromDays(int64_t days, int& year, unsigned& month, unsigned& day) {
    int64_t z = days - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
    if (time == nullptr || date == nullptr || time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 ||
        time->wMonth > 12 || time->wDay < 1 || time->wDay > 31 || time->wHour > 23 || time->wMinute > 59 ||
        time->wSecond > 59) {
        return 0;
    }
    const int64_t days = DaysFromEpoch(time->wYear, time->wMonth, time->wDay);
    // For 1899-12-29 06:00 the day is -1 and the fraction 0.25, stored as -1.25.
    const double fraction = (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / 86400.0;
    // Before the epoch the fraction counts forward from the (negative) day, as the original does.
    *date = days >= 0 ? double(days) + fraction : double(days) - fraction;
    return 1;
}

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    if (time == nullptr || !std::isfinite(date) || date < -657434.0 || date > 2958466.0) {
        return 0;
    }
    // Truncating toward zero matches that storage form: -1.25 splits into day -1 and 0.25, which
    // is 21600 seconds or 06:00.
    double whole = std::trunc(date);
    double fraction = std::fabs(date - whole);
    int64_t seconds = std::llround(fraction * 86400.0);
    int64_t days = static_cast<int64_t>(whole);
    // Rounding to whole seconds can reach a full day, which would give hour 24. For 1.999999 the
    // 86400 seconds become midnight of day 2.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += date >= 0 ? 1 : -1;
    }
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    *time = SYSTEMTIME{};
    time->wYear = static_cast<uint16_t>(year);
    time->wMonth = static_cast<uint16_t>(month);
    time->wDay = static_cast<uint16_t>(day);
    // Adding 7 lifts the negative remainder of days before 1970: day 25568 gives (-1 + 7 + 4) % 7
    // = 3, a Wednesday.
    time->wDayOfWeek = static_cast<uint16_t>(((days - 25569) % 7 + 7 + 4) % 7); // 1970-01-01 was Thursday
    time->wHour = static_cast<uint16_t>(seconds / 3600);
    time->wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    time->wSecond = static_cast<uint16_t>(seconds % 60);
    return 1;
}
