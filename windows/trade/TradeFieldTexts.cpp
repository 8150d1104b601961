/*
 * Turns one trade record into the texts its windows show, matched to their rows by position alone.
 * GetTradeDialogTexts starts from GetTradeNameTexts, so both share the same first six entries.
 * Product text comes from the database: the overload without a connection argument takes the
 * application's connection, writes the given ids into a copy of the record and calls the other,
 * which opens, reads and closes the month's table. No state is kept here between calls.
 */
#include "windows/trade/TradeFieldTexts.h"

#include "console/core/ApplicationObjects.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/TradeProductInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PaymentEnums.h"

#include <cstdlib>
#include <vector>

std::wstring GetTradeMerchantName(const std::wstring& merchantId) {
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    CMerchantInfo* merchant = nullptr;
    // No manager, a failed lookup and a lookup that leaves the pointer null all end in the same
    // empty name.
    if (manage == nullptr || !manage->FindMerchant(merchantId, merchant) || merchant == nullptr)
        return L"";
    return merchant->GetMerchantName();
}

std::wstring GetTradeEndTimeText(const TradeInfoRecord& trade) {
    // Wrapping the field in a wstring makes == compare characters instead of addresses.
    if (std::wstring(trade.TradeEndinTime) == kUnfinishedTradeTime)
        return L"----";
    return trade.TradeEndinTime;
}

std::wstring GetTradeListStatusText(int status) {
    // One integer carries both kinds of state, split at 20: 19 is looked up as a trade state, 20
    // and 23 as refund states.
    if (status < 20)
        return GetTradeStatusText(ZYKPay_TradeStatus(status));
    return GetRefundStatusText(ZYKPay_RefundStatus(status));
}

std::wstring GetTradeDialogStatusText(int status) {
    if (status < 20)
        return GetTradeStatusText(ZYKPay_TradeStatus(status));
    return GetRefundStatusCode(ZYKPay_RefundStatus(status));
}

std::wstring GetTradePaidText(const TradeInfoRecord& trade, const wchar_t* zeroText) {
    // Just this one refund state replaces the amount; a trade in another refund state still shows
    // its TotalAmount.
    if (trade.TradeStatus == ZYKPay_RefundStatus_SUCCESS)
        return zeroText;
    return DoubleToText(trade.TotalAmount, 2);
}

std::vector<std::wstring> GetTradeNameTexts(const TradeInfoRecord& trade) {
    return {UIntToText(unsigned(trade.ID)),
            GetTradeMerchantName(trade.MerchantID),
            trade.TradeName,
            trade.TradeNo,
            GetPayMethodText(ZYKPay_PayMethod(trade.TradePayMethod)),
            GetPayModeText(ZYKPay_PayMode(trade.TradePayMode))};
}

std::vector<std::wstring> GetTradeDialogTexts(const TradeInfoRecord& trade, const std::wstring& products) {
    std::vector<std::wstring> texts = GetTradeNameTexts(trade);
    // Eight entries follow the six names, so products is index 6, the state 11 and the mobile 13.
    // An entry added earlier shifts every later row.
    texts.insert(texts.end(), {products, DoubleToText(trade.TradeAmount, 2),
                               GetCurrencyText(ZYKPay_Currency(trade.TradeCurrency)), trade.TradeBeginTime,
                               GetTradeEndTimeText(trade), GetTradeDialogStatusText(trade.TradeStatus),
                               GetTradePaidText(trade, L"0"), trade.TradeGuestMobile});
    return texts;
}

int ReadTradeProductText(CDataBaseCtrl* connection, const TradeInfoRecord& trade, int withX,
                         std::wstring& text, std::wstring& error) {
    // Cleared first, so the early return below is a success with empty text and no error.
    text.clear();
    error.clear();
    SYSTEMTIME begun{};
    // A trade without a readable start time has no month table to look in.
    if (!ParseDateTime(trade.TradeBeginTime, 0, begun) || begun.wYear == 0 || begun.wMonth < 1 ||
        begun.wMonth > 12)
        return 1;
    std::wstring tableName, subName;
    // The start time picks the month: a trade begun on 31 January and finished in February is
    // looked up in January's table.
    CTradeProductInfoTable_X::MakeTableName(trade.MerchantID, begun.wYear, begun.wMonth, tableName, subName);
    CTradeProductInfoTable_X table;
    if (!table.Open(connection, tableName, subName)) {
        error = GetDataBaseErrorText(connection);
        return 0;
    }
    std::vector<TradeProductInfoRecord*> rows;
    const int read = table.QueryTradeProducts(trade.MerchantID, trade.TradeNo, 1, &rows);
    if (!read)
        error = GetDataBaseErrorText(connection);
    // The loop also runs after a failed read, because rows delivered before the failure still have
    // to be freed.
    for (TradeProductInfoRecord* row : rows) {
        if (read) {
            text += row->ProductName;
            text += withX ? L"(x" : L"(";
            text += UIntToText(unsigned(row->Quantity)) + L"),";
        }
        free(row);
    }
    table.Close();
    if (!read) {
        text.clear();
        return 0;
    }
    // Each row ended with a comma, as in "Tea(x2),Cup(x1),", and the last one is taken off here.
    text = TrimText(text, L",", -1, 1);
    return 1;
}

std::wstring GetDataBaseErrorText(CDataBaseCtrl* connection) {
    std::wstring text;
    if (connection != nullptr)
        connection->GetLastErrorText(text);
    return text;
}

int ReadTradeProductText(const TradeInfoRecord& trade, const std::wstring& merchantId,
                         const std::wstring& tradeNo, int withX, std::wstring& text, std::wstring& error) {
    TradeInfoRecord named = trade;
    // copy returns the number of characters written, which is where the terminator goes. The limit
    // of one less than the array leaves room for it, so a longer id is cut.
    named.MerchantID[merchantId.copy(named.MerchantID, sizeof(named.MerchantID) / sizeof(wchar_t) - 1)] = 0;
    named.TradeNo[tradeNo.copy(named.TradeNo, sizeof(named.TradeNo) / sizeof(wchar_t) - 1)] = 0;
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    return ReadTradeProductText(engine != nullptr ? engine->GetDataBaseCtrl() : nullptr, named, withX, text,
                                error);
}
