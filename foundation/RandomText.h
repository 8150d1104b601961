#pragma once

#include <string>

// Random texts from chosen alphabets, drawn uniformly from the system's cryptographic random source.
// Alphabet flags, joined in this order: 1 the digits "1234567890", 2 "QWERTYUIOPASDFGHJKLZXCVBNM",
// 4 "qwertyuiopasdfghjklzxcvbnm", 8 the 32 symbols " ~!@#$%^&*()-=[]\;',./_+{}|:"<>?".
enum RandomTextAlphabet { RandomDigits = 1, RandomUpper = 2, RandomLower = 4, RandomSymbols = 8 };

// 1 and count characters (none when the flags select no alphabet); 0 and an empty text when the random
// source fails.
int MakeRandomText(int count, std::wstring& out, int flags);
int MakeRandomTextA(int count, std::string& out, int flags);
