#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>

// Date-times: the clock, the system's date-time text "2024-03-05 08:09:10" (":007" milliseconds
// where asked), comparisons and differences, SYSTEMTIME <-> Unix time, and the date forms of the
// outside protocols (HTTP date, ISO 8601, the fixed China time of the cloud signers). A SYSTEMTIME
// holds local time unless a function says otherwise. No function depends on the process locale;
// every one is safe to call from any thread.

// "%d-%02d-%02d %02d:%02d:%02d", and ":%03d" milliseconds when withMillis is nonzero.
std::wstring FormatDateTime(const SYSTEMTIME& time, int withMillis);

// Reads the date-time text, fields unpadded or padded, without range checks; the milliseconds
// only when withMillis is 1. Missing fields stay 0 ("abc" gives year 0 and 1). Fills the day of
// the week. An empty text returns 0 with the record zeroed.
int ParseDateTime(std::wstring text, int withMillis, SYSTEMTIME& time);

// Compares whole seconds: 0 equal, 1 a earlier, 2 a later.
int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b);
// Whole seconds of to minus those of from; negative when to is earlier.
int GetSecondsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);
// That difference in days, truncated toward zero (23 hours give 0).
int GetDaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to);

// The machine's local time now.
int GetNowTime(SYSTEMTIME& time);
// "%d-%02d-%02d %02d:%02d:%02d" when zeroPadded is nonzero, else "%d-%d-%d %d:%d:%d"; when
// withMillis is 1 followed by ":" and the unpadded milliseconds.
int GetNowDateTimeText(std::wstring& text, int withMillis, int zeroPadded);
// "%d:%d:%d", or "%d:%d:%d:%d" with the milliseconds when withMillis is nonzero.
int GetNowTimeText(std::wstring& text, int withMillis);
// 17 digits: year, month, day, hour, minute, second and three-digit milliseconds.
int GetNowStampText(std::wstring& text);
// The current Unix time in decimal.
int GetUnixTimeText(std::wstring& text);

// Zeller's congruence: weekday 0 Sunday .. 6 Saturday, text "星期日" .. "星期六".
int GetWeekDayText(uint16_t month, uint16_t year, uint16_t day, std::wstring& text, int& weekday);

// Unix time (seconds since 1970-01-01 00:00:00) and SYSTEMTIME, without any time zone: local time
// gives the Unix time of that wall-clock reading taken as UTC. Milliseconds are dropped.
// UnixTimeToSystemTime returns 0 (record zeroed) outside the years 1601 to 30827 that a
// SYSTEMTIME can hold; SystemTimeToUnixTime carries out-of-range months, days and times over.
int UnixTimeToSystemTime(int64_t seconds, SYSTEMTIME& time);
int SystemTimeToUnixTime(const SYSTEMTIME& time, int64_t& seconds);

// Reads "%d-%d-%d %d:%d:%d" as local time (missing fields count 0) and adds 28800 seconds when
// addEightHours is 1.
int ParseDateTimeToUnixTime(std::wstring text, int64_t& seconds, int addEightHours);

// RFC 1123 date of HTTP, "Tue, 05 Mar 2024 08:09:10 GMT"; 0 for a negative time or one past the
// year 9999.
int FormatHttpDate(int64_t seconds, std::wstring& text);
// "%04d-%02d-%02dT%02d:%02d:%02dZ" of the Unix time; 0 when no SYSTEMTIME can hold it.
int FormatIso8601UtcTime(std::wstring& text, int64_t seconds);
// Reads "YYYY-MM-DDThh:mm:ss[.fff]" followed by "+hh:mm", "-hh:mm" or "Z" into the Unix time of
// the moment it names; the fraction of a second is dropped. 0 when no form matches.
int ParseIso8601Time(std::wstring text, int64_t& seconds);

// Seconds east of UTC of the machine's zone now, daylight saving included (28800 in China).
int64_t GetLocalUtcOffset();

// China time is UTC+8 whatever zone the machine is set to; the milliseconds of the result are 0.
int ChinaTimeToUtc(const SYSTEMTIME& in, SYSTEMTIME& out);
int UtcToChinaTime(const SYSTEMTIME& in, SYSTEMTIME& out);
