#pragma once

#include "foundation/WinTypes.h"

#include <string>

class CTradeInfoTable_X;

// How the main window's pages reach a merchant's monthly trade table on the console's database.

// Opens the trade table of the merchant's month. A merchant id that cannot be part of a table name
// (letters, digits and underscores) builds no name. 1, or 0 with the failure's text.
int OpenTradeMonthTable(const std::wstring& merchantID, const SYSTEMTIME& month, CTradeInfoTable_X& table,
                        std::wstring& error);
// The day from 00:00:00 to 23:59:59 as "%d-%02d-%02d %02d:%02d:%02d".
void MakeDayRange(const SYSTEMTIME& day, std::wstring& begin, std::wstring& end);
// The failure text of the last statement on the console's database connection, after a lead text.
std::wstring DataBaseFailureText(const std::wstring& lead);
