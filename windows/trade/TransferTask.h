#pragma once

#include "database/MonthRecords.h"
#include "foundation/WinTypes.h"

#include <cstddef>
#include <string>

class CMerchantInfo;

// One balance transfer: a task of the transfer window and a row of the monthly transfer tables
// share one record type. Allocated zero-filled with malloc, freed with free by the list row that
// carries it.
using TransferTask = TransferInfoRecord;

// The task states.
enum : int {
    kTransferStateNew = 50,
    kTransferStateWaiting = 51,
    kTransferStateCancelled = 52,
    kTransferStateDone = 53,
    kTransferStateFailed = 54,
    kTransferStateOther = 55,
};

// The pay methods and receive modes a task may carry.
enum : int {
    kTransferPayAlipay = 1,
    kTransferPayWeChat = 2,
    kTransferToAccountID = 1,
    kTransferToLoginName = 2,
};

// New zero-filled task (null when out of memory); free it with free.
TransferTask* NewTransferTask();

// Copies a text into a task field; a text that does not fit (size less one characters) is
// refused with 0 and the field is left alone.
int SetTransferText(wchar_t* field, size_t size, const std::wstring& text);
template <size_t N> int SetTransferText(wchar_t (&field)[N], const std::wstring& text) {
    return SetTransferText(field, N, text);
}
// Copies a text into a task field, cut to the field's size less one characters.
void CutTransferText(wchar_t* field, size_t size, const std::wstring& text);
template <size_t N> void CutTransferText(wchar_t (&field)[N], const std::wstring& text) {
    CutTransferText(field, N, text);
}

// The display texts of a task's values.
std::wstring TransferMerchantName(const std::wstring& merchantID);
std::wstring TransferPayMethodText(int payMethod);
std::wstring TransferTypeText(int type);
std::wstring TransferStatusText(int status);
std::wstring TransferAmountText(double amount);
// "%d-%02d-%02d %02d:%02d:%02d".
std::wstring TransferTimeText(const SYSTEMTIME& time);
