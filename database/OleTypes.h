#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The value types that the database wrappers hand around in place of OLE automation: a tagged
// VARIANT, a two-dimensional SAFEARRAY and the DATE conversions. Only the members that the
// database layer and the chart data use exist.

using VARTYPE = uint16_t;
using HRESULT = int32_t;
using DATE = double; // days since 1899-12-30 00:00:00, time as the fraction
using VARIANT_BOOL = int16_t;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_ARRAY = 0x2000;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);

struct SAFEARRAYBOUND {
    uint32_t cElements;
    int32_t lLbound;
};

// A two-dimensional (or one-dimensional) array of VT_I4 or VT_R8 elements, zero-filled when made.
struct SAFEARRAY {
    VARTYPE vt = VT_EMPTY;
    std::vector<SAFEARRAYBOUND> bounds;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
};

// A tagged value. Unlike the original union every member has its own storage, so reading another
// member than the tag names is harmless; the text member owns its text.
struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    int16_t iVal = 0;
    int32_t lVal = 0;
    int64_t llVal = 0;
    double dblVal = 0.0;
    DATE date = 0.0;
    VARIANT_BOOL boolVal = VARIANT_FALSE;
    std::wstring bstrVal;
    SAFEARRAY* parray = nullptr; // lent, never owned
};

VARIANT MakeNullVariant();
VARIANT MakeI2Variant(int16_t value);
VARIANT MakeI4Variant(int32_t value);
VARIANT MakeI8Variant(int64_t value);
VARIANT MakeR8Variant(double value);
VARIANT MakeBoolVariant(VARIANT_BOOL value);
VARIANT MakeTextVariant(const std::wstring& value);
VARIANT MakeDateVariant(DATE value);

SAFEARRAY* SafeArrayCreate(VARTYPE vt, uint32_t dims, const SAFEARRAYBOUND* bounds);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* indices, const void* value);
HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* indices, void* value);
HRESULT SafeArrayDestroy(SAFEARRAY* array);

// 1 on success, 0 for a date outside years 100 to 9999.
int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);
