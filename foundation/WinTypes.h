#pragma once

#include <cstdint>

// The few record types of the system's original platform that travel in files, packages and
// records unchanged. Field order and widths are those of the original platform.

// A calendar date and time; local time unless a function says otherwise. 16 bytes, carried raw in
// packages.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;     // 1-12
    uint16_t wDayOfWeek; // 0 Sunday .. 6 Saturday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME is carried raw");

// 100-nanosecond intervals since 1601-01-01 00:00:00, split in two 32-bit halves.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

using DWORD = uint32_t;
using UINT = uint32_t;

// Opaque handles of the original platform: a window (the toolkit maps it to its widget) and a
// kernel object (here a process id or descriptor, as the function that hands it out says).
using HWND = void*;
using HANDLE = void*;

// A length-prefixed wide string owned by whoever received it; freed with SysFreeString.
using BSTR = wchar_t*;

BSTR SysAllocStringLen(const wchar_t* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

// Each of the following may be declared again by another header of ours: the repeated
// declarations are identical and therefore harmless.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// Wait without time-out.
#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif
// Access rights of a kernel object; nothing here reads them, so the type stays incomplete.
struct SECURITY_ATTRIBUTES;
