#pragma once

#include "foundation/WinTypes.h"

#include <string>

class CZYKPackageCtrl;

// Writes the header and the named fields of a request package for the builders of the server
// protocol classes. The first refused value (the package refuses, among others, a text that code
// page 936 cannot carry) makes every later call a no-op and Done() 0.
class CRequestFields {
public:
    CRequestFields(CZYKPackageCtrl* package, int command, int status);

    CRequestFields& Text(const wchar_t* name, const std::wstring& value);
    CRequestFields& Int(const wchar_t* name, int value);
    CRequestFields& Flag(const wchar_t* name, int value);
    CRequestFields& Float(const wchar_t* name, float value);
    CRequestFields& Double(const wchar_t* name, double value);
    CRequestFields& Time(const wchar_t* name, const SYSTEMTIME& value);
    // The three fields every cloud request but command 3 carries.
    CRequestFields& Common(int userAccountID, const std::wstring& userSessionID,
                           const std::wstring& clientType);

    int Done() const { return m_ok; }

private:
    CZYKPackageCtrl* m_package;
    int m_ok;
};

// An amount in yuan rounded to whole cents, as amounts are sent.
double RoundToCents(double amount);
