#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/VectorCtrl.h"

#include <string>

// The amount comparison of a promotion's or profit-sharing rule's condition.
enum CompareMode : int {
    CompareMode_NULL = 0,
    CompareMode_Less = 1,
    CompareMode_LessEqual = 2,
    CompareMode_Equal = 3,
    CompareMode_GreaterEqual = 4,
    CompareMode_Greater = 5,
};

// The condition text: product ids joined by ",", then "#@#", then the amount items joined by ","
// (each the comparison word, "#" and the amount with two decimals), e.g.
// "P1,P2#@#Less#500.00,GreaterEqual#100.00". The product id "ALL" stands for any product.

// The word of a comparison in the text ("NULL", "Less", ...); empty outside 0 to 5.
std::wstring GetCompareModeWord(int mode);
// The word the condition dialogs show ("任意金额", "小于", ...); empty outside 0 to 5.
std::wstring GetCompareModeText(int mode);

// Writes the condition text: empty product ids are left out, amount items go in ascending
// comparison order. 0, and the text left as it was, when a product id holds "," or "#" (it would
// not read back).
int FormatConditionText(const CVectorCtrl<std::wstring>& products,
                        const CMapCtrl<CompareMode, double>& amounts, std::wstring& text);
// Empties both containers and fills them from the text: every comma piece of the product part
// (empty ones too), and each amount item whose word is one of the six (case-sensitive; other items
// are skipped); a comparison already present keeps its first amount. 1.
int ParseConditionText(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                       CMapCtrl<CompareMode, double>& amounts);
