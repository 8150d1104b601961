/*
 * Checks the lookups that turn payment enum values into codes and display texts, and the one
 * parser that turns a code back into a payment method. Unknown input is not an error here: lookups
 * answer with an empty text and the parser with its NULL value.
 */
#include "model/PaymentEnums.h"

#include <gtest/gtest.h>

TEST(PaymentEnums, CodeAndDisplayTexts) {
    EXPECT_EQ(GetPayMethodCode(ZYKPay_PayMethod_ALP), L"ALP");
    EXPECT_EQ(GetPayMethodText(ZYKPay_PayMethod_WXP), L"微信");
    EXPECT_EQ(GetPayMethodText(ZYKPay_PayMethod_PPP), L"PayPal");
    EXPECT_EQ(GetPayModeCode(ZYKPay_PayMode_AUTO), L"AUTO");
    // Code and display text are separate: AUTO has the code AUTO but shows as NULL.
    EXPECT_EQ(GetPayModeText(ZYKPay_PayMode_AUTO), L"NULL");
    EXPECT_EQ(GetPayModeCode(ZYKPay_PayMode_H5N), L"H5N");
    EXPECT_EQ(GetPayModeCode(ZYKPay_PayMode_GW), L"GW");
    EXPECT_EQ(GetPayModeText(ZYKPay_PayMode_H5N), L"H5支付内");
    EXPECT_EQ(GetPayModeText(ZYKPay_PayMode_GW), L"网关支付");
    EXPECT_EQ(GetTradeStatusCode(ZYKPay_TradeStatus_SUCCESS), L"TRADE_SUCCESS");
    EXPECT_EQ(GetTradeStatusText(ZYKPay_TradeStatus_OTHER), L"交易其他");
    EXPECT_EQ(GetRefundStatusCode(ZYKPay_RefundStatus_NULL), L"REFUND_NULL");
    // The NULL values have no common text: a refund shows nothing, a settlement shows NULL, and a
    // receiver and a transfer each have a word of their own.
    EXPECT_EQ(GetRefundStatusText(ZYKPay_RefundStatus_NULL), L"");
    EXPECT_EQ(GetRefundStatusText(ZYKPay_RefundStatus_SUCCESS), L"已经退款");
    EXPECT_EQ(GetSettleStatusText(ZYKPay_SettleStatus_NULL), L"NULL");
    EXPECT_EQ(GetSettleRecverStatusText(ZYKPay_SettleRecverStatus_NULL), L"无");
    EXPECT_EQ(GetTransferStatusText(ZYKPay_TransferStatus_NULL), L"未提交");
    EXPECT_EQ(GetTransferTypeText(ZYKPay_TransferType_LoginName), L"账号登录名称转账");
    EXPECT_EQ(GetSettleRecverTypeText(1), L"账户ID");
    EXPECT_EQ(GetCurrencyCode(ZYKPay_Currency_CNY), L"CNY");
    EXPECT_EQ(GetCurrencyCode(ZYKPay_Currency_USD), L"USD");
    EXPECT_EQ(GetCurrencyText(ZYKPay_Currency_ILS), L"以色列新谢克尔(ILS)");
    EXPECT_EQ(GetCurrencyText(ZYKPay_Currency_USD), L"美元(USD)");
}

TEST(PaymentEnums, ValuesOutsideATableGiveEmptyTexts) {
    EXPECT_EQ(GetTradeStatusText(static_cast<ZYKPay_TradeStatus>(16)), L"");
    // Both a low value, 9, and a high one, 16, lack a trade status entry, so a check of the upper
    // end alone would not be enough.
    EXPECT_EQ(GetTradeStatusCode(static_cast<ZYKPay_TradeStatus>(9)), L"");
    EXPECT_EQ(GetCurrencyCode(static_cast<ZYKPay_Currency>(26)), L"");
    EXPECT_EQ(GetPayMethodText(static_cast<ZYKPay_PayMethod>(-1)), L"");
    EXPECT_EQ(GetPayModeCode(static_cast<ZYKPay_PayMode>(5)), L"");
    EXPECT_EQ(GetSettleRecverTypeText(3), L"");
    // This is the smallest int, written as a subtraction because 2147483648 does not fit an int
    // literal. It must not wrap round to a valid index.
    EXPECT_EQ(GetSettleRecverTypeText(-2147483647 - 1), L"");
    EXPECT_EQ(GetTransferStatusText(static_cast<ZYKPay_TransferStatus>(56)), L"");
}

// Letter case is ignored, but the whole text has to match: a leading space, an extra letter or the
// display name is not accepted.
TEST(PaymentEnums, ParsePayMethodCode) {
    const std::pair<const wchar_t*, ZYKPay_PayMethod> cases[] = {
        {L"ALP", ZYKPay_PayMethod_ALP},     {L"wxp", ZYKPay_PayMethod_WXP},
        {L"Alp", ZYKPay_PayMethod_ALP},     {L"PPP", ZYKPay_PayMethod_PPP},
        {L"null", ZYKPay_PayMethod_NULL},   {L" ALP", ZYKPay_PayMethod_NULL},
        {L"PPPX", ZYKPay_PayMethod_NULL},   {L"", ZYKPay_PayMethod_NULL},
        {L"支付宝", ZYKPay_PayMethod_NULL},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParsePayMethodCode(text), expected) << text;
    }
}
