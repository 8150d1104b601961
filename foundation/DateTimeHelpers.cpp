/*
 * Converts between SYSTEMTIME fields, Unix seconds and several text forms. Most conversions meet
 * in two functions: FieldsToSeconds turns fields into seconds with plain calendar arithmetic, and
 * UnixTimeToSystemTime turns seconds back into fields, neither looking at the machine's time zone.
 * The zone enters where the current time is read, where the local offset is asked for, and in
 * ParseDateTimeToUnixTime, which uses mktime. Text is read by splitting it or by swscanf, the
 * latter under a temporary "C" locale for the calling thread.
 */
#include "foundation/DateTimeHelpers.h"

#include "foundation/TextHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <vector>

#include <locale.h>
#include <time.h>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kChinaOffset = 8 * 3600;

// C++ division truncates toward zero, which would put times before 1970 on the wrong day. This
// rounds down: -1 / 86400 gives -((1 + 86399) / 86400) = -1. The divisor must be positive.
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    return (a >= 0) ? a / b : -((-a + b - 1) / b);
}
// The result lies in 0 to b - 1 even for a negative a: -1 modulo 7 is 6.
constexpr int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date; month 1-12.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Years are counted from March, so that a leap day falls at the very end of a year and January
    // and February belong to the year before.
    year -= (month <= 2) ? 1 : 0;
    int64_t era = FloorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;
    // Gives the days before the month in a March-based year, with the uneven month lengths
    // absorbed by the rounding. For January the month index is 10, and (153 * 10 + 2) / 5 = 306.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years or 146097 days, and 719468 shifts day 0 to 1970-01-01. That date gives
    // era 4 and day 135080 of the era: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    int64_t year, month, day;
};

// The inverse of DaysFromCivil, with the same March-based years. Day 0 becomes day 135080 of era
// 4, year 369 of the era, day 306 of the year and month index 10, which is 1 January 1970.
constexpr CivilDate CivilFromDays(int64_t days) {
    days += 719468;
    int64_t era = FloorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    // The three corrections take out the leap days before dividing by 365, so that the last day of
    // a leap year does not spill into the next year.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t mp = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Months past 12 (or 0) carry into the year, days and times past their range into the next field,
// as the time functions of the C library do.
int64_t FieldsToSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                        int64_t second) {
    // Month 13 of 2023 becomes January 2024 and month 0 becomes December of the year before. The
    // day is added to the first of the month unchecked, so day 0 is the last day of the previous
    // month.
    int64_t month0 = month - 1;
    year += FloorDiv(month0, 12);
    month0 = FloorMod(month0, 12);
    int64_t days = DaysFromCivil(year, month0 + 1, 1) + day - 1;
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

int64_t WholeSeconds(const SYSTEMTIME& time) {
    return FieldsToSeconds(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// What a SYSTEMTIME can hold: 1601-01-01 00:00:00 up to 30827-12-31 23:59:59.
constexpr int64_t kFirstSecond = DaysFromCivil(1601, 1, 1) * kSecondsPerDay;
// One second before the start of year 30828. UnixTimeToSystemTime tests against both limits, which
// keeps the year within its 16-bit field.
constexpr int64_t kLastSecond = DaysFromCivil(30828, 1, 1) * kSecondsPerDay - 1;
static_assert(kFirstSecond == -11644473600, "FILETIME starts at 1601-01-01");

// The "C" rules for the readers, whatever locale the process runs in.
locale_t CLocale() {
    // Created once on first use and never freed, so any thread may still have it selected.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

class CCLocaleScope {
public:
    // uselocale changes the calling thread alone and returns the locale it replaces, which the
    // destructor puts back. If the "C" locale could not be created, m_old stays null and nothing
    // is switched or restored.
    CCLocaleScope() : m_old(CLocale() != nullptr ? uselocale(CLocale()) : nullptr) {}
    ~CCLocaleScope() {
        if (m_old != nullptr) {
            uselocale(m_old);
        }
    }
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t m_old;
};

// Integer formats only, which no locale changes. Never cuts the text.
std::wstring Print(const wchar_t* format, ...) {
    wchar_t buffer[96];
    va_list args;
    va_start(args, format);
    // Unlike snprintf, vswprintf returns a negative number when the text does not fit, and the
    // caller then gets an empty string.
    int n = vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, args);
    va_end(args);
    return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

struct NowReading {
    SYSTEMTIME local;
    int64_t unixSeconds;
};

// Takes one clock reading for all fields, so the milliseconds belong to the same second as the
// rest. If the local conversion fails, local stays all zero while unixSeconds is still set.
NowReading ReadNow() {
    NowReading now{};
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    now.unixSeconds = ts.tv_sec;
    tm local{};
    time_t seconds = ts.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) {
        return now;
    }
    now.local.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    now.local.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    now.local.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    now.local.wDay = static_cast<uint16_t>(local.tm_mday);
    now.local.wHour = static_cast<uint16_t>(local.tm_hour);
    now.local.wMinute = static_cast<uint16_t>(local.tm_min);
    // A leap second shows as 59, as the Windows clock shows it.
    now.local.wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    now.local.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return now;
}

const wchar_t* const kWeekDayNames[] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                        L"星期四", L"星期五", L"星期六"};
const wchar_t* const kHttpDayNames[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t* const kHttpMonthNames[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

} // namespace

std::wstring FormatDateTime(const SYSTEMTIME& time, int withMillis) {
    if (withMillis != 0) {
        return Print(L"%d-%02d-%02d %02d:%02d:%02d:%03d", time.wYear, time.wMonth, time.wDay, time.wHour,
                     time.wMinute, time.wSecond, time.wMilliseconds);
    }
    return Print(L"%d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                 time.wSecond);
}

// Reads what FormatDateTime writes, such as "2024-03-05 07:08:09:250", where the milliseconds are
// the fourth piece of the clock part. Values are not range-checked, and any non-empty text answers
// 1.
int ParseDateTime(std::wstring text, int withMillis, SYSTEMTIME& time) {
    time = SYSTEMTIME{};
    if (text.empty()) {
        return 0;
    }
    std::vector<std::wstring> date;
    std::vector<std::wstring> clock;
    SplitText(GetTextBefore(text, L" "), L"-", date);
    SplitText(GetTextAfter(text, L" "), L":", clock);
    // A missing piece reads as 0, so a text may stop after any field.
    auto field = [](const std::vector<std::wstring>& pieces, size_t index) {
        return index < pieces.size() ? static_cast<uint16_t>(TextToInt(pieces[index])) : uint16_t{0};
    };
    time.wYear = field(date, 0);
    time.wMonth = field(date, 1);
    time.wDay = field(date, 2);
    time.wHour = field(clock, 0);
    time.wMinute = field(clock, 1);
    time.wSecond = field(clock, 2);
    if (withMillis == 1) {
        time.wMilliseconds = field(clock, 3);
    }
    std::wstring name;
    int weekday = 0;
    // The weekday is not in the text and is worked out from the date.
    GetWeekDayText(time.wMonth, time.wYear, time.wDay, name, weekday);
    time.wDayOfWeek = static_cast<uint16_t>(weekday);
    return 1;
}

// Answers 0 for equal times, 1 when a is earlier and 2 when a is later. Milliseconds play no part.
int CompareDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    int64_t first = WholeSeconds(a);
    int64_t second = WholeSeconds(b);
    if (first == second) {
        return 0;
    }
    return first < second ? 1 : 2;
}

// Positive when to is the later one. The result is an int, so it holds spans of up to about 68
// years.
int GetSecondsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    return static_cast<int>(WholeSeconds(to) - WholeSeconds(from));
}

int GetDaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    // From the full difference, so that spans beyond 68 years keep their sign and size.
    return static_cast<int>((WholeSeconds(to) - WholeSeconds(from)) / kSecondsPerDay);
}

int GetNowTime(SYSTEMTIME& time) {
    time = ReadNow().local;
    return 1;
}

int GetNowDateTimeText(std::wstring& text, int withMillis, int zeroPadded) {
    SYSTEMTIME now = ReadNow().local;
    text = Print(zeroPadded != 0 ? L"%d-%02d-%02d %02d:%02d:%02d" : L"%d-%d-%d %d:%d:%d", now.wYear,
                 now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    // The milliseconds are appended without padding even when zeroPadded is set, so 45 ms shows as
    // ":45".
    if (withMillis == 1) {
        text += Print(L":%d", now.wMilliseconds);
    }
    return 1;
}

int GetNowTimeText(std::wstring& text, int withMillis) {
    SYSTEMTIME now = ReadNow().local;
    if (withMillis != 0) {
        text = Print(L"%d:%d:%d:%d", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    } else {
        text = Print(L"%d:%d:%d", now.wHour, now.wMinute, now.wSecond);
    }
    return 1;
}

int GetNowStampText(std::wstring& text) {
    SYSTEMTIME now = ReadNow().local;
    // Every field after the year has a fixed width, so stamps with four-digit years sort as text
    // in time order: 2024-03-05 07:08:09.045 gives 20240305070809045.
    text = Print(L"%02d%02d%02d%02d%02d%02d%03d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond, now.wMilliseconds);
    return 1;
}

int GetUnixTimeText(std::wstring& text) {
    text = Print(L"%lld", static_cast<long long>(ReadNow().unixSeconds));
    return 1;
}

int GetWeekDayText(uint16_t month, uint16_t year, uint16_t day, std::wstring& text, int& weekday) {
    int64_t m = month;
    int64_t y = year;
    // The formula counts January and February as months 13 and 14 of the year before, which puts
    // the leap day last.
    if (m == 1 || m == 2) {
        m += 12;
        y -= 1;
    }
    // Adds the shifts that days, months, years and leap years make to the weekday. For 1970-01-01,
    // 1 + 35 + 1969 + 492 - 19 + 4 = 2482, and 2482 modulo 7 is 4, Thursday when Sunday is 0.
    // January of year 0 makes y negative, hence FloorDiv.
    int64_t sum = day + (13 * m + 8) / 5 + y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
    weekday = static_cast<int>(FloorMod(sum, 7));
    text = kWeekDayNames[weekday];
    return 1;
}

int UnixTimeToSystemTime(int64_t seconds, SYSTEMTIME& time) {
    time = SYSTEMTIME{};
    // Refused seconds leave time cleared, not unchanged.
    if (seconds < kFirstSecond || seconds > kLastSecond) {
        return 0;
    }
    // Rounding down keeps rest in 0 to 86399: second -1 is day -1 with rest 86399, which is
    // 1969-12-31 23:59:59.
    int64_t days = FloorDiv(seconds, kSecondsPerDay);
    int64_t rest = seconds - days * kSecondsPerDay;
    CivilDate date = CivilFromDays(days);
    time.wYear = static_cast<uint16_t>(date.year);
    time.wMonth = static_cast<uint16_t>(date.month);
    time.wDay = static_cast<uint16_t>(date.day);
    time.wDayOfWeek = static_cast<uint16_t>(FloorMod(days + 4, 7)); // 1970-01-01 was a Thursday
    time.wHour = static_cast<uint16_t>(rest / 3600);
    time.wMinute = static_cast<uint16_t>(rest % 3600 / 60);
    time.wSecond = static_cast<uint16_t>(rest % 60);
    return 1;
}

int SystemTimeToUnixTime(const SYSTEMTIME& time, int64_t& seconds) {
    // The milliseconds count before the division, which truncates toward zero: 23:59:59.500 on the
    // last day of 1969 is second 0, not -1.
    seconds = (WholeSeconds(time) * 1000 + time.wMilliseconds) / 1000;
    return 1;
}

int ParseDateTimeToUnixTime(std::wstring text, int64_t& seconds, int addEightHours) {
    // Fields that swscanf does not reach keep 0, so a text with a date alone means midnight.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    {
        CCLocaleScope scope;
        swscanf(text.c_str(), L"%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    }
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies; the fields are read in the machine's
    // own zone.
    fields.tm_isdst = -1;
    seconds = static_cast<int64_t>(mktime(&fields));
    if (addEightHours == 1) {
        seconds += kChinaOffset;
    }
    return 1;
}

int FormatHttpDate(int64_t seconds, std::wstring& text) {
    // Only years 1970 to 9999 get through, so the year fills exactly four places. Second 0 gives
    // "Thu, 01 Jan 1970 00:00:00 GMT", with English names from the tables whatever the locale.
    if (seconds < 0) {
        return 0;
    }
    SYSTEMTIME utc;
    if (UnixTimeToSystemTime(seconds, utc) == 0 || utc.wYear > 9999) {
        return 0;
    }
    text = Print(L"%ls, %02d %ls %4d %02d:%02d:%02d GMT", kHttpDayNames[utc.wDayOfWeek], utc.wDay,
                 kHttpMonthNames[utc.wMonth - 1], utc.wYear, utc.wHour, utc.wMinute, utc.wSecond);
    return 1;
}

// Unlike FormatHttpDate it accepts seconds before 1970, back to the start of 1601. The text is
// left unchanged on failure.
int FormatIso8601UtcTime(std::wstring& text, int64_t seconds) {
    SYSTEMTIME utc;
    if (UnixTimeToSystemTime(seconds, utc) == 0) {
        return 0;
    }
    text = Print(L"%04d-%02d-%02dT%02d:%02d:%02dZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute,
                 utc.wSecond);
    return 1;
}

int ParseIso8601Time(std::wstring text, int64_t& seconds) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, zoneHours = 0, zoneMinutes = 0;
    double second = 0;
    int64_t offset = 0;
    {
        // The decimal point that %lf accepts depends on the locale; under "C" it is a full stop.
        CCLocaleScope scope;
        const wchar_t* s = text.c_str();
        if (swscanf(s, L"%04d-%02d-%02dT%02d:%02d:%lf+%02d:%02d", &year, &month, &day, &hour, &minute,
                    &second, &zoneHours, &zoneMinutes) == 8) {
            // A zone ahead of UTC shows a later clock, so its offset is subtracted:
            // 2024-01-01T08:00:00+08:00 is 00:00:00 UTC, or 1704067200.
            offset = -(static_cast<int64_t>(zoneHours) * 3600 + zoneMinutes * 60);
        } else if (swscanf(s, L"%04d-%02d-%02dT%02d:%02d:%lf-%02d:%02d", &year, &month, &day, &hour, &minute,
                           &second, &zoneHours, &zoneMinutes) == 8) {
            offset = static_cast<int64_t>(zoneHours) * 3600 + zoneMinutes * 60;
        } else if (swscanf(s, L"%04d-%02d-%02dT%02d:%02d:%lfZ", &year, &month, &day, &hour, &minute,
                           &second) == 6) {
            offset = 0;
        } else {
            return 0;
        }
    }
    // %lf also accepts "inf", "nan" and huge numbers, which must not reach the cast to an integer
    // below. A fraction of a second is cut off there.
    if (!std::isfinite(second) || std::fabs(second) > 1e9) {
        return 0;
    }
    // The fields name a wall-clock reading in the zone of the offset; read as UTC, whatever the
    // machine's zone and its daylight saving, and moved by the offset.
    seconds = FieldsToSeconds(year, month, day, hour, minute, static_cast<int64_t>(second)) + offset;
    return 1;
}

// Seconds east of UTC, including any daylight saving in force at this moment, so the answer can
// change during the year.
int64_t GetLocalUtcOffset() {
    time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return static_cast<int64_t>(local.tm_gmtoff);
}

// Shifts by a fixed eight hours, so 07:00 on 1 January becomes 23:00 on 31 December. The
// milliseconds of out are 0, and in and out may be the same object because the seconds are
// computed before out is cleared.
int ChinaTimeToUtc(const SYSTEMTIME& in, SYSTEMTIME& out) {
    return UnixTimeToSystemTime(WholeSeconds(in) - kChinaOffset, out);
}

int UtcToChinaTime(const SYSTEMTIME& in, SYSTEMTIME& out) {
    return UnixTimeToSystemTime(WholeSeconds(in) + kChinaOffset, out);
}
