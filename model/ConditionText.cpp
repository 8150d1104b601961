/*
 * Turns a list of product ids and a map of amount comparisons into one line of text and reads such
 * text back. The formatter builds both halves in local strings and joins them around the
 * separator; the parser cuts at the first separator and splits each half at commas. Both
 * directions share one word table, so a word written here is found again under the same number. No
 * state is kept between calls.
 */
#include "model/ConditionText.h"

#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"

#include <vector>

namespace {

// The position in both arrays is the CompareMode value, so their order must follow the enum: index
// 1 is Less in each. A new mode also needs the upper bound 5 raised in the two getters and in the
// parse loop.
const wchar_t* const kWords[] = {L"NULL", L"Less", L"LessEqual", L"Equal", L"GreaterEqual", L"Greater"};
const wchar_t* const kTexts[] = {L"任意金额", L"小于", L"小于等于", L"等于", L"大于等于", L"大于"};
constexpr const wchar_t* kPartSeparator = L"#@#";

} // namespace

std::wstring GetCompareModeWord(int mode) {
    return mode >= 0 && mode <= 5 ? kWords[mode] : L"";
}

std::wstring GetCompareModeText(int mode) {
    return mode >= 0 && mode <= 5 ? kTexts[mode] : L"";
}

int FormatConditionText(const CVectorCtrl<std::wstring>& products,
                        const CMapCtrl<CompareMode, double>& amounts, std::wstring& text) {
    std::wstring productText;
    for (int i = 0; i < products.Size(); i++) {
        const std::wstring id = products.GetAt(static_cast<unsigned>(i));
        if (id.empty()) {
            continue;
        }
        if (id.find_first_of(L",#") != std::wstring::npos) {
            return 0;
        }
        productText += id + L",";
    }
    productText = TrimText(productText, L",", -1, 1);
    std::wstring amountText;
    for (int i = 0; i < amounts.Size(); i++) {
        CompareMode mode = CompareMode_NULL;
        double amount = 0;
        amounts.GetAt(static_cast<unsigned>(i), mode, amount);
        const std::wstring word = GetCompareModeWord(mode);
        if (!word.empty()) {
            amountText += word + L"#";
        }
        amountText += DoubleToText(amount, 2) + L",";
    }
    amountText = TrimText(amountText, L",", -1, 1);
    text = productText + kPartSeparator + amountText;
    return 1;
}

int ParseConditionText(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                       CMapCtrl<CompareMode, double>& amounts) {
    products.Clear();
    amounts.Clear();
    std::wstring productPart = text;
    std::wstring amountPart;
    // Ids written by the formatter hold no "#", so the first match is the boundary. In
    // "P1#@#Less#5.00" it is at 2 and the amounts start at 2 + 3 = 5, the 3 being the separator's
    // length.
    const size_t separator = text.find(kPartSeparator);
    if (separator != std::wstring::npos) {
        productPart = text.substr(0, separator);
        amountPart = text.substr(separator + 3);
    }
    std::vector<std::wstring> pieces;
    SplitText(productPart, L",", pieces);
    for (const std::wstring& piece : pieces) {
        products.Add(piece);
    }
    pieces.clear();
    SplitText(amountPart, L",", pieces);
    for (const std::wstring& piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        const size_t hash = piece.find(L'#');
        const std::wstring word = hash == std::wstring::npos ? piece : piece.substr(0, hash);
        const std::wstring amount = hash == std::wstring::npos ? L"" : piece.substr(hash + 1);
        for (int mode = 0; mode <= 5; mode++) {
            if (word == kWords[mode]) {
                amounts.Add(static_cast<CompareMode>(mode), TextToDouble(amount));
                break;
            }
        }
    }
    return 1;
}
