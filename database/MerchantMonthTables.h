#pragma once

#include <string>

class CDataBaseCtrl;

// Makes the month tables of one merchant that the payment service writes (trades, trade products,
// settle records, settle receivers, transfers) for a year and month, each with its indexes, when it
// is missing; a table that exists is only looked up. 1 when every table exists afterwards.
int MakeMerchantMonthTables(CDataBaseCtrl* connection, const std::wstring& merchantID, int year, int month);
