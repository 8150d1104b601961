/*
 * Checks the conversions between date text, SYSTEMTIME records, Unix seconds and the HTTP and ISO
 * 8601 forms. Tables of fixed moments pin exact results, and a sweep over 900 years compares the
 * helpers with each other and with the C library. Cases that depend on local time first put a
 * ZoneScope in place, because the helpers read the process-wide zone. Readings of the current
 * clock cannot be predicted, so they are checked to fall between two samples taken before and
 * after the calls.
 */
#include "foundation/DateTimeHelpers.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// Builds a record from plain ints. The weekday stays 0 whatever the date is, so a correct weekday
// in a result must have been computed by the helper under test. Fields are 16 bits wide and are
// not range-checked, which lets a test store 65535 or day 0.
SYSTEMTIME MakeTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int millis = 0) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    time.wHour = static_cast<uint16_t>(hour);
    time.wMinute = static_cast<uint16_t>(minute);
    time.wSecond = static_cast<uint16_t>(second);
    time.wMilliseconds = static_cast<uint16_t>(millis);
    return time;
}

// Compares all eight fields, so a stale value in one the helper should have reset is caught.
// Weekdays count from 0 for Sunday to 6 for Saturday.
void ExpectTime(const SYSTEMTIME& t, int year, int month, int day, int hour, int minute, int second,
                int millis, int weekday) {
    EXPECT_EQ(t.wYear, year);
    EXPECT_EQ(t.wMonth, month);
    EXPECT_EQ(t.wDay, day);
    EXPECT_EQ(t.wHour, hour);
    EXPECT_EQ(t.wMinute, minute);
    EXPECT_EQ(t.wSecond, second);
    EXPECT_EQ(t.wMilliseconds, millis);
    EXPECT_EQ(t.wDayOfWeek, weekday);
}

// Cuts each wide character down to one char, which is correct for ASCII text only. It serves the
// regex checks and failure messages on digits and punctuation.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Runs a test in a given zone (a POSIX TZ rule, so that no zone database is needed) and restores
// the process's zone afterwards.
class ZoneScope {
public:
    // The old value is copied into a string before setenv, since the pointer from getenv may stop
    // being valid once the variable changes. tzset makes the C library take up the new rule.
    explicit ZoneScope(const char* zone) {
        if (const char* old = getenv("TZ")) {
            m_old = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (m_old) {
            setenv("TZ", m_old->c_str(), 1);
        } else {
            // A variable that was unset must be removed again and not set to an empty text,
            // because an empty TZ selects UTC instead of the system's default zone.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// The clock the helpers read; time() may lag it by a tick.
int64_t RealSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

// POSIX rules count hours west of Greenwich as positive, so the -8 here means local time is UTC
// plus 8 hours, or 28800 seconds.
constexpr const char* kChinaZone = "CST-8";
// Standard time is UTC+1. Summer time, UTC+2, runs from the last Sunday of March to the last
// Sunday of October, where it ends at 03:00 local time.
constexpr const char* kBerlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace

TEST(DateTimeHelpers, FormatsTheSystemText) {
    SYSTEMTIME t = MakeTime(2024, 3, 5, 8, 9, 10, 7);
    // The second argument switches milliseconds on for any non-zero value tried here, 1 as well as
    // 5. Month to second are padded to two digits and milliseconds to three, while the year 987
    // stays at three digits.
    EXPECT_EQ(FormatDateTime(t, 0), L"2024-03-05 08:09:10");
    EXPECT_EQ(FormatDateTime(t, 1), L"2024-03-05 08:09:10:007");
    EXPECT_EQ(FormatDateTime(t, 5), L"2024-03-05 08:09:10:007");
    EXPECT_EQ(FormatDateTime(MakeTime(987, 12, 31, 23, 59, 59, 999), 1), L"987-12-31 23:59:59:999");
    // Out-of-range fields are written whole, never cut.
    EXPECT_EQ(FormatDateTime(MakeTime(65535, 65535, 65535, 65535, 65535, 65535, 65535), 1),
              L"65535-65535-65535 65535:65535:65535:65535");
}

TEST(DateTimeHelpers, ParsesTheSystemText) {
    SYSTEMTIME t;
    // Parsing accepts unpadded fields and works out the weekday itself: 5 March 2024 gives 2, a
    // Tuesday.
    EXPECT_EQ(ParseDateTime(L"2024-3-5 8:9:10:7", 1, t), 1);
    ExpectTime(t, 2024, 3, 5, 8, 9, 10, 7, 2);
    EXPECT_EQ(ParseDateTime(L"2024-3-5 8:9:10:7", 0, t), 1);
    ExpectTime(t, 2024, 3, 5, 8, 9, 10, 0, 2);
    EXPECT_EQ(ParseDateTime(L"2024-3-5 8:9:10:7", 2, t), 1); // only 1 asks for the milliseconds
    EXPECT_EQ(t.wMilliseconds, 0);
    EXPECT_EQ(ParseDateTime(L"2024-02-29", 1, t), 1);
    ExpectTime(t, 2024, 2, 29, 0, 0, 0, 0, 4);
    EXPECT_EQ(ParseDateTime(L"2024-02", 1, t), 1);
    // The missing day stays 0 and is not raised to 1. The weekday is then that of the day before 1
    // February, Wednesday 31 January 2024, hence 3.
    ExpectTime(t, 2024, 2, 0, 0, 0, 0, 0, 3);
    // A text without digits still returns 1 and yields year 0, so the return value does not prove
    // that a date was found. Only the empty text below gives 0.
    EXPECT_EQ(ParseDateTime(L"abc", 1, t), 1);
    EXPECT_EQ(t.wYear, 0);

    // Fills the fields with non-zero values first, so the check after the failed parse proves that
    // the record was cleared.
    t = MakeTime(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(ParseDateTime(L"", 1, t), 0);
    ExpectTime(t, 0, 0, 0, 0, 0, 0, 0, 0);

    SYSTEMTIME written = MakeTime(1999, 12, 31, 23, 59, 58, 120);
    // Formatting with milliseconds and parsing in mode 1 must give back the same moment, with the
    // weekday filled in on the way.
    EXPECT_EQ(ParseDateTime(FormatDateTime(written, 1), 1, t), 1);
    ExpectTime(t, 1999, 12, 31, 23, 59, 58, 120, 5);
}

TEST(DateTimeHelpers, WeekDayNames) {
    struct Case {
        int year, month, day, weekday;
        std::wstring name;
    } cases[] = {
        {2000, 1, 1, 6, L"星期六"},  {2024, 2, 29, 4, L"星期四"}, {2024, 3, 3, 0, L"星期日"},
        {2024, 3, 4, 1, L"星期一"},  {2024, 3, 5, 2, L"星期二"},  {2024, 3, 6, 3, L"星期三"},
        {2024, 3, 8, 5, L"星期五"},  {1601, 1, 1, 1, L"星期一"},  {1900, 3, 1, 4, L"星期四"},
        {2100, 2, 28, 0, L"星期日"},
    };
    // The dates cover all seven names, a leap day, the first day of 1601 and days near the end of
    // February in 1900 and 2100, which are not leap years although divisible by four.
    for (const auto& c : cases) {
        std::wstring name;
        int weekday = -1;
        // The arguments run month, year, day. All three share one type, so a swapped pair would
        // compile without complaint.
        EXPECT_EQ(GetWeekDayText(static_cast<uint16_t>(c.month), static_cast<uint16_t>(c.year),
                                 static_cast<uint16_t>(c.day), name, weekday),
                  1);
        EXPECT_EQ(weekday, c.weekday) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(name, c.name);
    }
}

TEST(DateTimeHelpers, UnixTimeMatchesFileTimeArithmetic) {
    // seconds = (FILETIME - 116444736000000000) / 10000000
    struct Case {
        SYSTEMTIME time;
        int64_t seconds;
        int weekday;
    } cases[] = {
        {MakeTime(1970, 1, 1), 0, 4},
        {MakeTime(1601, 1, 1), -116444736000000000 / 10000000, 1},
        {MakeTime(2024, 3, 5, 8, 9, 10), 1709626150, 2},
        {MakeTime(2038, 1, 19, 3, 14, 8), 2147483648, 2},
        {MakeTime(1969, 12, 31, 23, 59, 59), -1, 3},
        {MakeTime(30827, 12, 31, 23, 59, 59), 910670515199, 5},
    };
    for (const auto& c : cases) {
        int64_t seconds = 0;
        EXPECT_EQ(SystemTimeToUnixTime(c.time, seconds), 1);
        EXPECT_EQ(seconds, c.seconds);
        // The way back starts from the expected seconds, not the computed ones, so an error in one
        // direction cannot cancel an error in the other. Milliseconds must come back as 0.
        SYSTEMTIME back;
        EXPECT_EQ(UnixTimeToSystemTime(c.seconds, back), 1);
        ExpectTime(back, c.time.wYear, c.time.wMonth, c.time.wDay, c.time.wHour, c.time.wMinute,
                   c.time.wSecond, 0, c.weekday);
    }
    // Milliseconds are dropped by a division that truncates toward zero, before 1970 too.
    struct Millis {
        SYSTEMTIME time;
        int64_t seconds;
    } millis[] = {
        {MakeTime(2024, 3, 5, 8, 9, 10, 999), 1709626150},
        {MakeTime(1969, 12, 31, 23, 59, 59, 500), 0},
        {MakeTime(1969, 12, 31, 23, 59, 58, 1), -1},
        {MakeTime(1601, 1, 1, 0, 0, 0, 999), -11644473599},
    };
    // Half a second before 1970 is -0.5 and truncates to 0, not -1. Likewise 23:59:58.001 is
    // -1.999 seconds and gives -1. Rounding down would shift moments before 1970 by one second.
    for (const auto& m : millis) {
        int64_t seconds = 7;
        EXPECT_EQ(SystemTimeToUnixTime(m.time, seconds), 1);
        EXPECT_EQ(seconds, m.seconds) << m.time.wYear << " " << m.time.wMilliseconds;
    }

    SYSTEMTIME out = MakeTime(1, 1, 1);
    // -11644473600 is the first second of 1601, so one less is refused. The record is zeroed on
    // refusal, unlike the outputs of FormatHttpDate and ParseIso8601Time, which keep their old
    // value.
    EXPECT_EQ(UnixTimeToSystemTime(-11644473601, out), 0); // before 1601
    ExpectTime(out, 0, 0, 0, 0, 0, 0, 0, 0);
    // 910670515199, the last second of the year 30827, converts in the table above. One second
    // more is refused.
    EXPECT_EQ(UnixTimeToSystemTime(910670515200, out), 0); // past 30827
}

TEST(DateTimeHelpers, ZellerAndUnixTimeAgreeOnEveryDay) {
    // Every day from 1601 to 2500, each at a different time of day; glibc's timegm is the
    // independent judge of the seconds.
    int64_t first = -11644473600;
    // 900 years hold 900 * 365 = 328500 days plus 218 leap days, which makes 328718. The leap days
    // are 225 multiples of four, less 9 century years, plus 2000 and 2400.
    for (int64_t day = 0; day < 328718; ++day) {
        // 7919 shares no factor with 86400, so the time of day takes 86400 different values before
        // it repeats. Day 1, for example, falls at 02:11:59.
        int64_t seconds = first + day * 86400 + (day * 7919) % 86400;
        SYSTEMTIME t;
        ASSERT_EQ(UnixTimeToSystemTime(seconds, t), 1);
        std::wstring name;
        int weekday = -1;
        // GetWeekDayText computes the weekday from the calendar fields, while UnixTimeToSystemTime
        // stored its own in the record. The two must agree.
        GetWeekDayText(t.wMonth, t.wYear, t.wDay, name, weekday);
        ASSERT_EQ(weekday, t.wDayOfWeek) << seconds;
        int64_t back = 0;
        SystemTimeToUnixTime(t, back);
        ASSERT_EQ(back, seconds);
        tm fields{};
        // A tm counts years from 1900 and months from 0, so both need shifting. timegm also fills
        // in tm_wday, which provides a third opinion on the weekday.
        fields.tm_year = t.wYear - 1900;
        fields.tm_mon = t.wMonth - 1;
        fields.tm_mday = t.wDay;
        fields.tm_hour = t.wHour;
        fields.tm_min = t.wMinute;
        fields.tm_sec = t.wSecond;
        ASSERT_EQ(static_cast<int64_t>(timegm(&fields)), seconds);
        ASSERT_EQ(fields.tm_wday, t.wDayOfWeek);
    }
}

TEST(DateTimeHelpers, ComparesWholeSeconds) {
    SYSTEMTIME a = MakeTime(2024, 3, 5, 8, 9, 10, 0);
    SYSTEMTIME b = MakeTime(2024, 3, 5, 8, 9, 10, 500);
    // The result is 0 for equal, 1 when the first moment is earlier and 2 when it is later, so it
    // cannot be used like the negative, zero or positive result of strcmp. The 500 milliseconds
    // are dropped before comparing.
    EXPECT_EQ(CompareDateTime(a, b), 0);
    EXPECT_EQ(CompareDateTime(a, MakeTime(2024, 3, 5, 8, 9, 11)), 1);
    EXPECT_EQ(CompareDateTime(MakeTime(2025, 1, 1), a), 2);
    EXPECT_EQ(CompareDateTime(MakeTime(2024, 2, 29, 23, 59, 59), MakeTime(2024, 3, 1)), 1);
}

TEST(DateTimeHelpers, DifferencesAreToMinusFrom) {
    struct Case {
        SYSTEMTIME from, to;
        int seconds, days;
    } cases[] = {
        {MakeTime(2024, 3, 5), MakeTime(2024, 3, 4, 1), -82800, 0},
        {MakeTime(2024, 3, 4, 1), MakeTime(2024, 3, 5), 82800, 0},
        {MakeTime(2024, 3, 1), MakeTime(2024, 3, 5), 345600, 4},
        {MakeTime(2024, 3, 5), MakeTime(2024, 3, 1), -345600, -4},
        {MakeTime(2024, 2, 28), MakeTime(2024, 3, 1), 172800, 2},
        {MakeTime(2023, 2, 28), MakeTime(2023, 3, 1), 86400, 1},
        {MakeTime(2023, 12, 31, 23, 59, 59, 999), MakeTime(2024, 1, 1, 0, 0, 0, 0), 1, 0},
        {MakeTime(2024, 1, 1, 12), MakeTime(2024, 1, 3, 11, 59, 59), 172799, 1},
    };
    // Days are whole spans of 86400 seconds truncated toward zero, not calendar dates crossed:
    // -82800 seconds gives 0 days and 172799 gives 1. Milliseconds go before the subtraction, so
    // from 23:59:59.999 to midnight counts as a full second.
    for (const auto& c : cases) {
        EXPECT_EQ(GetSecondsBetween(c.from, c.to), c.seconds);
        EXPECT_EQ(GetDaysBetween(c.from, c.to), c.days);
    }
    // Spans whose seconds pass the 32-bit range still give the right number of days.
    EXPECT_EQ(GetDaysBetween(MakeTime(1900, 1, 1), MakeTime(2100, 1, 1)), 73049);
    EXPECT_EQ(GetDaysBetween(MakeTime(2100, 1, 1), MakeTime(1900, 1, 1)), -73049);
}

TEST(DateTimeHelpers, NowIsTheLocalClock) {
    ZoneScope zone(kChinaZone);
    EXPECT_EQ(GetLocalUtcOffset(), 28800);

    // Sampled before the first helper runs and again after the last, so every reading must lie
    // between the two, however slowly the test runs.
    int64_t before = RealSeconds();
    SYSTEMTIME now{};
    EXPECT_EQ(GetNowTime(now), 1);
    std::wstring padded, unpadded, withMillis, clock, clockMillis, stamp, unix;
    // The second argument asks for milliseconds and the third for padding to two digits.
    EXPECT_EQ(GetNowDateTimeText(padded, 0, 1), 1);
    EXPECT_EQ(GetNowDateTimeText(unpadded, 0, 0), 1);
    EXPECT_EQ(GetNowDateTimeText(withMillis, 1, 1), 1);
    EXPECT_EQ(GetNowTimeText(clock, 0), 1);
    EXPECT_EQ(GetNowTimeText(clockMillis, 1), 1);
    EXPECT_EQ(GetNowStampText(stamp), 1);
    EXPECT_EQ(GetUnixTimeText(unix), 1);
    int64_t after = RealSeconds();

    // The local reading, taken as UTC, lies 8 hours ahead of the Unix time.
    auto inWindow = [&](const SYSTEMTIME& t) {
        // SystemTimeToUnixTime knows nothing of zones and treats the local fields as UTC.
        // Subtracting 28800 turns the outcome into real Unix time, comparable with before and
        // after.
        int64_t seconds = 0;
        SystemTimeToUnixTime(t, seconds);
        return seconds - 28800 >= before && seconds - 28800 <= after;
    };
    EXPECT_TRUE(inWindow(now));
    EXPECT_LT(now.wMilliseconds, 1000);
    std::wstring name;
    int weekday = -1;
    GetWeekDayText(now.wMonth, now.wYear, now.wDay, name, weekday);
    EXPECT_EQ(now.wDayOfWeek, weekday);

    EXPECT_TRUE(std::regex_match(Narrow(padded), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << Narrow(padded);
    // Without padding no field may start with a zero unless it is the single digit 0, so 8:5:0
    // matches and 08:05:00 does not.
    EXPECT_TRUE(std::regex_match(
        Narrow(unpadded), std::regex(R"(\d{4}-[1-9]\d?-[1-9]\d? (0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?))")))
        << Narrow(unpadded);
    // Milliseconds stay unpadded here even though the other fields are padded: 7 is written as 7,
    // where FormatDateTime writes 007.
    EXPECT_TRUE(std::regex_match(Narrow(withMillis),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:(0|[1-9]\d{0,2}))")))
        << Narrow(withMillis);
    EXPECT_TRUE(std::regex_match(Narrow(clock), std::regex(R"((0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?))")));
    EXPECT_TRUE(std::regex_match(Narrow(clockMillis),
                                 std::regex(R"((0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?):\d{1,3})")));
    // The stamp is 17 digits without separators: four for the year, two each for month, day, hour,
    // minute and second, and three more at the end.
    ASSERT_TRUE(std::regex_match(Narrow(stamp), std::regex(R"(\d{17})"))) << Narrow(stamp);

    SYSTEMTIME parsed;
    // One parser must read the padded, unpadded and millisecond forms alike, since a text written
    // by one helper may be read by another.
    for (const std::wstring& text : {padded, unpadded, withMillis}) {
        ParseDateTime(text, 1, parsed);
        EXPECT_TRUE(inWindow(parsed)) << Narrow(text);
    }
    const std::wstring& s = stamp;
    // The stamp has no separators for ParseDateTime to split on, so it is cut by position. The
    // last three digits are left out, because the window compares whole seconds.
    parsed = MakeTime(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)),
                      std::stoi(s.substr(8, 2)), std::stoi(s.substr(10, 2)), std::stoi(s.substr(12, 2)));
    EXPECT_TRUE(inWindow(parsed)) << Narrow(stamp);
    int64_t unixSeconds = std::stoll(unix);
    EXPECT_GE(unixSeconds, before);
    EXPECT_LE(unixSeconds, after);
}

TEST(DateTimeHelpers, LocalTextToUnixTime) {
    int64_t seconds = 0;
    {
        ZoneScope zone(kChinaZone);
        EXPECT_EQ(ParseDateTimeToUnixTime(L"2024-03-05 16:09:10", seconds, 0), 1);
        // 16:09:10 at UTC+8 is 08:09:10 UTC, which is 1709626150.
        EXPECT_EQ(seconds, 1709626150);
        EXPECT_EQ(ParseDateTimeToUnixTime(L"2024-3-5 16:9:10", seconds, 1), 1);
        // With the last argument at 1 the zone offset of 28800 is added back, so the result equals
        // the local reading taken as if it were UTC.
        EXPECT_EQ(seconds, 1709626150 + 28800);
        EXPECT_EQ(ParseDateTimeToUnixTime(L"2024-03-05", seconds, 0), 1); // missing fields count 0
        // Local midnight on 5 March is 16:00 UTC on 4 March, hence a value below that of the UTC
        // date.
        EXPECT_EQ(seconds, 1709568000);
    }
    {
        ZoneScope zone(kBerlinZone); // local time follows the zone's daylight saving
        EXPECT_EQ(ParseDateTimeToUnixTime(L"2024-01-15 12:00:00", seconds, 0), 1);
        // Noon in January is 11:00 UTC, one hour back. The July case goes back two hours to 10:00
        // UTC, so one fixed offset per zone would fail one of the two.
        EXPECT_EQ(seconds, 1705316400);
        EXPECT_EQ(ParseDateTimeToUnixTime(L"2024-07-15 12:00:00", seconds, 0), 1);
        EXPECT_EQ(seconds, 1721037600);
    }
}

TEST(DateTimeHelpers, HttpDate) {
    struct Case {
        int64_t seconds;
        int result;
        std::wstring text;
    } cases[] = {
        {0, 1, L"Thu, 01 Jan 1970 00:00:00 GMT"},
        {1709626150, 1, L"Tue, 05 Mar 2024 08:09:10 GMT"},
        {951782400, 1, L"Tue, 29 Feb 2000 00:00:00 GMT"},
        {253402300799, 1, L"Fri, 31 Dec 9999 23:59:59 GMT"},
        {-1, 0, L"unchanged"},
        {253402300800, 0, L"unchanged"},
    };
    // The accepted range runs from 0 to the last second of 9999, after which the year no longer
    // fits four digits. One step outside either end returns 0 and the text keeps its old content.
    for (const auto& c : cases) {
        std::wstring text = L"unchanged";
        EXPECT_EQ(FormatHttpDate(c.seconds, text), c.result) << c.seconds;
        EXPECT_EQ(text, c.text);
    }
}

TEST(DateTimeHelpers, Iso8601) {
    std::wstring text;
    EXPECT_EQ(FormatIso8601UtcTime(text, 1709626150), 1);
    EXPECT_EQ(text, L"2024-03-05T08:09:10Z");
    // Unlike the HTTP form, this one accepts moments before 1970. Its lower limit is the start of
    // 1601, as for the record conversion.
    EXPECT_EQ(FormatIso8601UtcTime(text, -1), 1);
    EXPECT_EQ(text, L"1969-12-31T23:59:59Z");
    EXPECT_EQ(FormatIso8601UtcTime(text, -11644473601), 0);

    struct Case {
        std::wstring text;
        int result;
        int64_t seconds;
    } cases[] = {
        {L"2024-03-05T16:09:10.5+08:00", 1, 1709626150},
        {L"2024-03-05T16:09:10+08:00", 1, 1709626150},
        {L"2024-03-05T08:09:10Z", 1, 1709626150},
        {L"2024-03-05T08:09:10.999Z", 1, 1709626150},
        {L"2024-03-05T02:39:10-05:30", 1, 1709626150},
        {L"2024-07-15T12:00:00+02:00", 1, 1721037600},
        {L"2024-03-05", 0, 7},
        {L"", 0, 7},
        {L"05/03/2024 08:09:10", 0, 7},
    };
    // The moment named by the text does not depend on the machine's zone or its daylight saving.
    for (const char* zoneName : {kChinaZone, kBerlinZone, "UTC0"}) {
        ZoneScope zone(zoneName);
        // The offset in the text is taken away to reach UTC: 16:09:10+08:00 and 02:39:10-05:30
        // both become 08:09:10. Fractions are cut, so .999 does not round up. Refused texts must
        // leave the preset 7 in place.
        for (const auto& c : cases) {
            int64_t seconds = 7;
            EXPECT_EQ(ParseIso8601Time(c.text, seconds), c.result) << Narrow(c.text) << " " << zoneName;
            EXPECT_EQ(seconds, c.seconds) << Narrow(c.text) << " " << zoneName;
        }
        int64_t seconds = 0;
        // A July moment is used because Berlin is then on summer time. Going through local time by
        // mistake would move the result by one or two hours.
        FormatIso8601UtcTime(text, 1721037600);
        EXPECT_EQ(ParseIso8601Time(text, seconds), 1);
        EXPECT_EQ(seconds, 1721037600);
    }
}

TEST(DateTimeHelpers, LocalUtcOffsetFollowsTheZone) {
    {
        ZoneScope zone("UTC0");
        EXPECT_EQ(GetLocalUtcOffset(), 0);
    }
    {
        ZoneScope zone("XST+5:30");
        // The positive POSIX offset means west of Greenwich, so the result is negative: 5.5 * 3600
        // = 19800.
        EXPECT_EQ(GetLocalUtcOffset(), -19800);
    }
    {
        ZoneScope zone(kBerlinZone);
        int64_t offset = GetLocalUtcOffset();
        // The value depends on the season in which the test runs, so both standard and summer time
        // are accepted.
        EXPECT_TRUE(offset == 3600 || offset == 7200) << offset;
    }
}

TEST(DateTimeHelpers, ChinaTimeIsUtcPlusEightAnywhere) {
    ZoneScope zone(kBerlinZone);
    SYSTEMTIME out;
    // 20:00 plus eight hours crosses day, month and year in one step. The 250 milliseconds are
    // lost because the shift works on whole seconds.
    EXPECT_EQ(UtcToChinaTime(MakeTime(2024, 12, 31, 20, 0, 0, 250), out), 1);
    ExpectTime(out, 2025, 1, 1, 4, 0, 0, 0, 3);
    // Input and output are the same record here, so the helper must have read its input fully
    // before it clears or writes the output.
    EXPECT_EQ(ChinaTimeToUtc(out, out), 1);
    ExpectTime(out, 2024, 12, 31, 20, 0, 0, 0, 2);
    EXPECT_EQ(ChinaTimeToUtc(MakeTime(2024, 3, 1, 7, 59, 59, 999), out), 1);
    ExpectTime(out, 2024, 2, 29, 23, 59, 59, 0, 4);
    // 07:00 minus eight hours is 23:00 on the last day of 1600, one hour before the earliest
    // moment that converts.
    EXPECT_EQ(ChinaTimeToUtc(MakeTime(1601, 1, 1, 7), out), 0); // before what a record can hold
}
