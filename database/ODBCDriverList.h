#pragma once

#include <string>

// The console's private ODBC driver list: unixODBC's own odbcinst.ini, kept in a folder of ours
// that ODBCSYSINI names. Section "ODBC Drivers" lists each driver as "<name>=Installed"; each
// driver has a section with UsageCount, Driver and Setup.

// Chooses the folder of the driver list and sets ODBCSYSINI to it. Must run before the first ODBC
// handle (unixODBC reads the variable once); later calls with another folder give 0. Without a
// call the first ODBC use takes $XDG_DATA_HOME/BrisqPayData/ODBC (~/.local/share/... by default).
int SetODBCDriverListFolder(const std::wstring& folder);
std::wstring GetODBCDriverListFolder();
// Sets ODBCSYSINI to the chosen (or default) folder, creating it owner-only; called before the
// ODBC environment is made.
void PrepareODBCDriverList();

// 1 when all four entries were written. A driver name holding "[", "]", "=", ";", "{", "}" or a
// line break, or a path holding a line break, is refused.
int RegisterODBCDriver(std::wstring driverName, std::wstring driverPath);
void RemoveODBCDriver(std::wstring driverName);
// Sets registered to 1 when the driver is listed as "Installed" with exactly that file; never
// sets it to 0. Always 1.
int IsODBCDriverRegistered(std::wstring driverName, std::wstring driverPath, int& registered);
