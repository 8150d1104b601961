/*
 * Allocates transfer records, copies text into their fixed-size character fields and turns stored
 * values into display text, keeping no state of its own and reading merchant names from the
 * application's shared merchant manager.
 */
#include "windows/trade/TransferTask.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PaymentEnums.h"

#include <cstdlib>
#include <cwchar>

TransferTask* NewTransferTask() {
    // No constructor runs here, so the record type must stay plain data.
    return static_cast<TransferTask*>(calloc(1, sizeof(TransferTask)));
}

int SetTransferText(wchar_t* field, size_t size, const std::wstring& text) {
    // Zero is tested first because size - 1 would wrap to a huge limit; a field of 20 accepts 19
    // characters.
    if (size == 0 || text.size() > size - 1)
        return 0;
    wmemcpy(field, text.data(), text.size());
    field[text.size()] = L'\0';
    return 1;
}

void CutTransferText(wchar_t* field, size_t size, const std::wstring& text) {
    if (size == 0)
        return;
    // With size 8, a 10-character text keeps 7 and the terminator lands at index 7.
    const size_t count = text.size() < size - 1 ? text.size() : size - 1;
    wmemcpy(field, text.data(), count);
    field[count] = L'\0';
}

std::wstring TransferMerchantName(const std::wstring& merchantID) {
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    CMerchantInfo* merchant = nullptr;
    // The order matters: the manager is checked before the lookup uses it.
    if (manage == nullptr || merchantID.empty() || !manage->FindMerchant(merchantID, merchant) ||
        merchant == nullptr)
        return L"";
    return merchant->GetMerchantName();
}

std::wstring TransferPayMethodText(int payMethod) {
    return GetPayMethodText(static_cast<ZYKPay_PayMethod>(payMethod));
}

std::wstring TransferTypeText(int type) {
    return GetTransferTypeText(static_cast<ZYKPay_TransferType>(type));
}

std::wstring TransferStatusText(int status) {
    return GetTransferStatusText(static_cast<ZYKPay_TransferStatus>(status));
}

std::wstring TransferAmountText(double amount) {
    return DoubleToText(amount, 2);
}

std::wstring TransferTimeText(const SYSTEMTIME& time) {
    // Milliseconds are dropped; 5 March 2024, 9:07:03 gives "2024-03-05 09:07:03".
    return FormatText(40, L"%d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                      time.wMinute, time.wSecond);
}
