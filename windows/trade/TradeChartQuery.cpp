/*
 * Collects the figures of a trade chart, with one grid row per day, week or month and one column
 * per product. FindTradeTables picks a merchant's monthly trade tables and their product tables,
 * BuildStatement joins them into one grouped query, and Fill runs it and adds each result to the
 * grid. GetRowIndex and GetRowLabel must agree on how rows are counted from the start date, as one
 * places the values and the other names the rows. The caller sizes the grid beforehand, and the
 * same figure number has to go to BuildStatement and Fill.
 */
#include "windows/trade/TradeChartQuery.h"

#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/SQLText.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <memory>

namespace {

// Both prefixes must stay lower case, since they are compared with names that have been lowered.
const wchar_t* const kTradePrefix = L"tradeinfo_";
const wchar_t* const kProductPrefix = L"tradeproductinfo_";
constexpr int64_t kDaySeconds = 86400;

// The date part of a time as whole days since 1970.
int64_t DayNumber(const SYSTEMTIME& time) {
    // Only the date is copied, so a start at 15:00 and a day at 00:00 of the same date get the
    // same number.
    SYSTEMTIME date{};
    date.wYear = time.wYear;
    date.wMonth = time.wMonth;
    date.wDay = time.wDay;
    int64_t seconds = 0;
    SystemTimeToUnixTime(date, seconds);
    // Rounds down before 1970 too: -1 second gives -((1 + 86399) / 86400) = -1, where plain
    // division would give 0 and merge two days.
    return seconds >= 0 ? seconds / kDaySeconds : -((-seconds + kDaySeconds - 1) / kDaySeconds);
}

bool IsDigits(const std::wstring& text) {
    // An empty text is no number; with this and the length check, the std::stoi calls in
    // FindTradeTables cannot throw.
    if (text.empty())
        return false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

// The day of the date text "YYYY-MM-DD" at the start of the value.
bool ParseDay(const std::wstring& text, SYSTEMTIME& day) {
    int year = 0, month = 0, date = 0;
    // Text after the date is ignored, so "2024-05-01 12:00:00" is read as well. On failure the
    // caller's day stays untouched.
    if (std::swscanf(text.c_str(), L"%d-%d-%d", &year, &month, &date) != 3 || month < 1 || month > 12 ||
        date < 1 || date > 31)
        return false;
    day = SYSTEMTIME{};
    day.wYear = static_cast<uint16_t>(year);
    day.wMonth = static_cast<uint16_t>(month);
    day.wDay = static_cast<uint16_t>(date);
    return true;
}

// The day of a trade's begin time as text, by database kind.
std::wstring DayColumn(int kind) {
    // Each form yields the same YYYY-MM-DD text, which ParseDay reads back and which sorts by date
    // as plain text. An unknown kind gives an empty text, and BuildStatement then refuses.
    switch (kind) {
    case DataBaseKind_SQLite:
        return L"strftime('%Y-%m-%d',T1.TradeBeginTime)";
    case DataBaseKind_MySQL:
        return L"DATE_FORMAT(T1.TradeBeginTime,'%Y-%m-%d')";
    case DataBaseKind_SQLServer:
        return L"CONVERT(varchar(10),T1.TradeBeginTime,120)";
    default:
        return L"";
    }
}

} // namespace

int CTradeChartQuery::GetRowCount(int unit, int days) {
    if (days <= 0)
        return 0;
    if (unit == Unit_Day)
        return days;
    const int length = unit == Unit_Month ? 31 : 7;
    const int whole = days / length;
    return whole % length == 0 ? whole : whole + 1;
}

std::wstring CTradeChartQuery::GetRowLabel(int unit, const SYSTEMTIME& start, int row) {
    wchar_t text[32] = {};
    if (unit == Unit_Month) {
        // Months are counted from zero so that the year carries over: a start in November 2023
        // with row 3 gives 10 + 3 = 13, hence year 2024 and month 2, "2024-02".
        const int months = start.wMonth - 1 + row;
        std::swprintf(text, 32, L"%d-%02d", start.wYear + months / 12, months % 12 + 1);
        return text;
    }
    SYSTEMTIME date{};
    date.wYear = start.wYear;
    date.wMonth = start.wMonth;
    date.wDay = start.wDay;
    int64_t seconds = 0;
    SystemTimeToUnixTime(date, seconds);
    SYSTEMTIME day{};
    // Adding seconds lets the conversion handle month ends and leap years: by day, row 2 from
    // 2024-02-28 is 2024-03-01. Weeks are steps of seven days from the start date, whatever
    // weekday that is.
    UnixTimeToSystemTime(seconds + static_cast<int64_t>(row) * (unit == Unit_Week ? 7 : 1) * kDaySeconds,
                         day);
    std::swprintf(text, 32, L"%d-%02d-%02d", day.wYear, day.wMonth, day.wDay);
    return text;
}

int CTradeChartQuery::GetRowIndex(int unit, const SYSTEMTIME& start, const SYSTEMTIME& day) {
    // Only calendar months count, not the day in them: from November 2023 to February 2024 is 12 +
    // (2 - 11) = 3. A month before the start gives a negative row, which Fill drops.
    if (unit == Unit_Month)
        return (day.wYear - start.wYear) * 12 + (day.wMonth - start.wMonth);
    const int64_t days = DayNumber(day) - DayNumber(start);
    // Must be tested before the division: -3 / 7 is 0 in C++, so a day before the start would land
    // in the first week.
    if (days < 0)
        return -1;
    return static_cast<int>(unit == Unit_Week ? days / 7 : days);
}

int CTradeChartQuery::FindTradeTables(const std::vector<std::wstring>& names, const std::wstring& merchantId,
                                      const SYSTEMTIME& start, const SYSTEMTIME& end,
                                      std::vector<TablePair>& tables) {
    tables.clear();
    // The "d" closes the merchant's id in the table name. Names are compared in lower case, as
    // their spelling may differ between databases.
    const std::wstring prefix = ToLowerText(kTradePrefix + merchantId + L"d");
    // Year times 12 plus month numbers the months without gaps, so ranges across a year end
    // compare correctly: December 2023 is 24288 and January 2024 is 24289.
    const int first = start.wYear * 12 + start.wMonth;
    const int last = end.wYear * 12 + end.wMonth;
    for (const std::wstring& name : names) {
        const std::wstring lower = ToLowerText(name);
        // Names go into the statement unquoted, so one that is not a plain identifier is left out
        // here, and the product table's name is tested in the same way below.
        if (lower.compare(0, prefix.size(), prefix) != 0 || !IsSQLIdentifier(name))
            continue;
        // Exactly the year and month follow the merchant: another merchant's id may begin with this one.
        const std::wstring month = lower.substr(prefix.size());
        if (month.size() != 6 || !IsDigits(month))
            continue;
        const int number = std::stoi(month.substr(0, 4)) * 12 + std::stoi(month.substr(4, 2));
        if (number < first || number > last)
            continue;
        // The product table carries the same merchant and month behind its own prefix:
        // tradeinfo_12d202401 belongs to tradeproductinfo_12d202401. A trade table without such a
        // partner is skipped, because the join needs both.
        const std::wstring productName = kProductPrefix + lower.substr(wcslen(kTradePrefix));
        for (const std::wstring& other : names) {
            if (ToLowerText(other) == productName && IsSQLIdentifier(other)) {
                // The pair keeps the names as the database spells them, not the lowered copies.
                tables.emplace_back(name, other);
                break;
            }
        }
    }
    return tables.empty() ? 0 : 1;
}

int CTradeChartQuery::BuildStatement(int kind, const std::vector<TablePair>& tables,
                                     const std::wstring& merchantId,
                                     const std::vector<std::wstring>& productIds, int figure,
                                     const SYSTEMTIME& start, const SYSTEMTIME& end,
                                     std::wstring& statement) {
    const std::wstring day = DayColumn(kind);
    // An empty product list would produce "In ()", which is not valid SQL, and figure indexes the
    // two six-entry arrays below. On each refusal the caller's statement stays unchanged.
    if (day.empty() || tables.empty() || productIds.empty() || figure < 0 || figure > 5)
        return 0;
    std::wstring ids;
    for (const std::wstring& id : productIds)
        ids += (ids.empty() ? L"" : L",") + QuoteSQLText(id);
    // The same condition is repeated for each month's tables, so the first and last month are also
    // cut to the exact times.
    const std::wstring condition = L" Where T1.MerchantID=" + QuoteSQLText(merchantId) +
                                   L" And T2.ProductID In (" + ids + L") And T1.TradeBeginTime>=" +
                                   QuoteSQLText(FormatDateTime(start, 0)) + L" And T1.TradeEndinTime<=" +
                                   QuoteSQLText(FormatDateTime(end, 0));
    // The parts are joined with Union All because the selected columns hold no trade number. A
    // plain Union would merge two trades with the same product, day, status, amount and quantity
    // into one row and count them once.
    std::wstring inner;
    for (const TablePair& pair : tables) {
        if (!IsSQLIdentifier(pair.first) || !IsSQLIdentifier(pair.second))
            return 0;
        // Every product line of a trade is one row: the counts count trades per product.
        if (!inner.empty())
            inner += L"\n Union All \n";
        inner += L"Select T2.ProductID," + day +
                 L" As TradeDay,T1.TradeStatus,T1.TotalAmount,T2.Quantity From " + pair.first +
                 L" As T1 Inner Join " + pair.second + L" As T2 On T1.TradeNo=T2.TradeNo" + condition;
    }
    // Both arrays are indexed by figure and must be changed together: figure 4, for example, sums
    // Quantity over rows with status 13, while figure 0 counts rows of every status.
    static const wchar_t* const kColumns[] = {L"Count(*)", L"Count(*)",      L"Count(*)",
                                              L"Count(*)", L"Sum(Quantity)", L"Sum(TotalAmount)"};
    static const wchar_t* const kFilters[] = {L"",
                                              L" Where TradeStatus=13",
                                              L" Where TradeStatus=12",
                                              L" Where TradeStatus=23",
                                              L" Where TradeStatus=13",
                                              L" Where TradeStatus=13"};
    // The result column is called TradeCount even when it holds a sum, so Fill can read every
    // figure by one name.
    statement = L"Select ProductID,TradeDay," + std::wstring(kColumns[figure]) + L" As TradeCount From (" +
                inner + L") As _TradeDetailInfo" + kFilters[figure] +
                L" Group By ProductID,TradeDay Order By TradeDay";
    return 1;
}

int CTradeChartQuery::Fill(CDataBaseCtrl* db, const std::wstring& statement, int unit,
                           const SYSTEMTIME& start, const std::vector<std::wstring>& productIds, int figure,
                           std::vector<std::vector<double>>& grid, std::wstring& error) {
    if (db == nullptr) {
        // An empty error text tells the caller that there was no connection; a failed query
        // returns 0 as well, but asks the database for its text.
        error.clear();
        return 0;
    }
    // The recordset is owned here and released on every way out.
    std::unique_ptr<CADORecordset> recordset(db->OpenRecordset(statement));
    if (recordset == nullptr) {
        db->GetLastErrorText(error);
        return 0;
    }
    // No matching trades is a success: the grid keeps the values the caller gave it.
    if (recordset->GetRecordCount() <= 0)
        return 1;
    recordset->MoveFirst();
    while (!recordset->IsEOF()) {
        // The fields object lends one field at a time: each value is read before the next is asked for.
        CADOFields* fields = recordset->GetFields();
        std::wstring productId, dayText;
        double amount = 0;
        long count = 0;
        // Once one step fails, the rest of the chain is skipped. Such a record is passed over
        // without ending the run or reporting an error.
        bool read = fields != nullptr;
        CADOField* field = read ? fields->GetItemByName(L"ProductID") : nullptr;
        read = read && field != nullptr && field->GetString(productId);
        field = read ? fields->GetItemByName(L"TradeDay") : nullptr;
        read = read && field != nullptr && field->GetString(dayText);
        field = read ? fields->GetItemByName(L"TradeCount") : nullptr;
        read = read && field != nullptr &&
               (IsAmountFigure(figure) ? field->GetDouble(amount) : field->GetLong(count));
        SYSTEMTIME day{};
        if (read && ParseDay(dayText, day)) {
            const int row = GetRowIndex(unit, start, day);
            int column = -1;
            // The ids must match exactly, case included. The search runs to the end, so an id
            // listed twice gets its values in the last of its columns.
            for (size_t i = 0; i < productIds.size(); ++i) {
                if (productIds[i] == productId)
                    column = static_cast<int>(i);
            }
            // Rows outside the grid and unknown products are dropped. Values are added, not
            // assigned, because the query groups by day: in a week chart starting on January 1,
            // the results of January 1 and January 3 both belong to row 0.
            if (row >= 0 && static_cast<size_t>(row) < grid.size() && column >= 0 &&
                static_cast<size_t>(column) < grid[static_cast<size_t>(row)].size())
                grid[static_cast<size_t>(row)][static_cast<size_t>(column)] +=
                    IsAmountFigure(figure) ? amount : static_cast<double>(count);
        }
        // A failed move would leave the loop on the same record and add it again without end; what
        // was read so far stays in the grid and still counts as success.
        if (!recordset->MoveNext())
            break;
    }
    return 1;
}
