/*
 * Turns payment enumeration values into their code text and display text, and a pay method code
 * back into its value. Each getter passes its table and the number of the enumeration's first
 * value to TableText, which does the range check and the indexing. A table must therefore list its
 * texts in the enumeration's order without gaps. The tables are constant and nothing else is kept,
 * so calls may come in any order.
 */
#include "model/PaymentEnums.h"

#include "foundation/TextHelpers.h"

#include <iterator>

namespace {

// The text of value in a table that starts at first; empty outside it.
template <size_t N> std::wstring TableText(const wchar_t* const (&table)[N], int first, int value) {
    // Both ends are tested before indexing. With first 10 and six entries, trade status 13 gives
    // index 3, "TRADE_SUCCESS"; 16 gives 6, which is past the end, and 9 is below first, so both
    // return the empty text.
    if (value < first || value - first >= static_cast<int>(N)) {
        return L"";
    }
    return table[value - first];
}

// Read in both directions: the getter indexes it and ParsePayMethodCode searches it, so an entry's
// position must equal its enumeration number.
const wchar_t* const kPayMethodCodes[] = {L"NULL", L"ALP", L"WXP", L"PPP"};
const wchar_t* const kPayMethodTexts[] = {L"NULL", L"支付宝", L"微信", L"PayPal"};
// Value 0 has the code "AUTO" here but the display text "NULL" in the table below.
const wchar_t* const kPayModeCodes[] = {L"AUTO", L"QR", L"H5W", L"H5N", L"GW"};
const wchar_t* const kPayModeTexts[] = {L"NULL", L"扫码支付", L"H5支付外", L"H5支付内", L"网关支付"};
const wchar_t* const kTradeStatusCodes[] = {L"TRADE_NULL",    L"TRADE_WAIT",   L"TRADE_CANCEL",
                                            L"TRADE_SUCCESS", L"TRADE_FAILED", L"TRADE_OTHER"};
const wchar_t* const kTradeStatusTexts[] = {L"NULL",     L"等待付款", L"取消交易",
                                            L"交易成功", L"交易失败", L"交易其他"};
const wchar_t* const kRefundStatusCodes[] = {L"REFUND_NULL",    L"REFUND_WAIT",   L"REFUND_CANCEL",
                                             L"REFUND_SUCCESS", L"REFUND_FAILED", L"REFUND_OTHER"};
// The first entry is empty, so a refund status of 20 shows the same as a number outside the table.
const wchar_t* const kRefundStatusTexts[] = {L"",         L"正在退款", L"取消退款",
                                             L"已经退款", L"退款失败", L"退款其他"};
const wchar_t* const kSettleStatusTexts[] = {L"NULL",     L"等待分润", L"取消分润",
                                             L"成功分润", L"失败分润", L"其他"};
const wchar_t* const kSettleRecverStatusTexts[] = {L"无",       L"分润等待", L"分润取消",
                                                   L"分润成功", L"分润失败", L"其他"};
const wchar_t* const kTransferStatusTexts[] = {L"未提交",   L"等待转账", L"取消转账",
                                               L"成功转账", L"失败转账", L"其他"};
const wchar_t* const kTransferTypeTexts[] = {L"银行卡账号转账", L"账号唯一标识转账", L"账号登录名称转账"};
// Follows the numbering of kTransferTypeTexts, so a change of order has to be made in both.
const wchar_t* const kSettleRecverTypeTexts[] = {L"银行卡", L"账户ID", L"账户名称"};
// Runs parallel to kCurrencyTexts: 26 entries each, CNY at 0 to USD at 25. A currency added to one
// table needs the same place in the other.
const wchar_t* const kCurrencyCodes[] = {
    L"CNY", L"AUD", L"BRL", L"CAD", L"CZK", L"DKK", L"EUR", L"HKD", L"HUF", L"INR", L"ILS", L"JPY", L"MYR",
    L"MXN", L"TWD", L"NZD", L"NOK", L"PHP", L"PLN", L"GBP", L"RUB", L"SGD", L"SEK", L"CHF", L"THB", L"USD"};
const wchar_t* const kCurrencyTexts[] = {
    L"人民币(CNY)",         L"澳元(AUD)",       L"巴西真实(BRL)",       L"加元(CAD)",
    L"捷克克朗(CZK)",       L"丹麦克朗(DKK)",   L"欧元(EUR)",           L"港元(HKD)",
    L"匈牙利福林(HUF)",     L"印度卢比(INR)",   L"以色列新谢克尔(ILS)", L"日元(JPY)",
    L"马来西亚林吉特(MYR)", L"墨西哥比索(MXN)", L"新台币(TWD)",         L"新西兰元(NZD)",
    L"挪威克朗(NOK)",       L"菲律宾比索(PHP)", L"波兰币(PLN)",         L"英镑(GBP)",
    L"俄罗斯卢布(RUB)",     L"新加坡元(SGD)",   L"瑞典克朗(SEK)",       L"瑞士法郎(CHF)",
    L"泰铢(THB)",           L"美元(USD)"};

} // namespace

std::wstring GetPayMethodCode(ZYKPay_PayMethod value) {
    return TableText(kPayMethodCodes, 0, value);
}

std::wstring GetPayMethodText(ZYKPay_PayMethod value) {
    return TableText(kPayMethodTexts, 0, value);
}

std::wstring GetPayModeCode(ZYKPay_PayMode value) {
    return TableText(kPayModeCodes, 0, value);
}

std::wstring GetPayModeText(ZYKPay_PayMode value) {
    return TableText(kPayModeTexts, 0, value);
}

std::wstring GetTradeStatusCode(ZYKPay_TradeStatus value) {
    // The start number must equal the enumeration's NULL value: 10 for trade, 20 for refund, 30
    // for settle, 40 for settle receiver and 50 for transfer.
    return TableText(kTradeStatusCodes, 10, value);
}

std::wstring GetTradeStatusText(ZYKPay_TradeStatus value) {
    return TableText(kTradeStatusTexts, 10, value);
}

std::wstring GetRefundStatusCode(ZYKPay_RefundStatus value) {
    return TableText(kRefundStatusCodes, 20, value);
}

std::wstring GetRefundStatusText(ZYKPay_RefundStatus value) {
    return TableText(kRefundStatusTexts, 20, value);
}

std::wstring GetSettleStatusText(ZYKPay_SettleStatus value) {
    return TableText(kSettleStatusTexts, 30, value);
}

std::wstring GetSettleRecverStatusText(ZYKPay_SettleRecverStatus value) {
    return TableText(kSettleRecverStatusTexts, 40, value);
}

std::wstring GetTransferStatusText(ZYKPay_TransferStatus value) {
    return TableText(kTransferStatusTexts, 50, value);
}

std::wstring GetTransferTypeText(ZYKPay_TransferType value) {
    return TableText(kTransferTypeTexts, 0, value);
}

std::wstring GetSettleRecverTypeText(int value) {
    return TableText(kSettleRecverTypeTexts, 0, value);
}

std::wstring GetCurrencyCode(ZYKPay_Currency value) {
    return TableText(kCurrencyCodes, 0, value);
}

std::wstring GetCurrencyText(ZYKPay_Currency value) {
    return TableText(kCurrencyTexts, 0, value);
}

ZYKPay_PayMethod ParsePayMethodCode(std::wstring code) {
    // Upper-casing first makes the match ignore case: "wxp" becomes "WXP", is found at index 2 and
    // returns ZYKPay_PayMethod_WXP.
    const std::wstring upper = ToUpperText(std::move(code));
    for (int i = 0; i < static_cast<int>(std::size(kPayMethodCodes)); i++) {
        if (upper == kPayMethodCodes[i]) {
            return static_cast<ZYKPay_PayMethod>(i);
        }
    }
    // The code "NULL" is found at index 0 and gives this same value, so a caller can't tell it
    // from an unknown or empty code.
    return ZYKPay_PayMethod_NULL;
}
