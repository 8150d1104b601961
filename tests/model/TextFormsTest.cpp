/*
 * Checks the text forms that promotion, settlement and product data take: condition texts such as
 * "P1,P2#@#GreaterEqual#100.00", receiver texts such as "name1|account1|5.00|%", and payment
 * links. Writers and readers are first compared with literal texts, then chained, so that a text
 * which is read and written again must come back unchanged. Where a writer has to refuse its
 * input, the out text starts as "untouched" and must still hold that afterwards. Receiver records
 * are heap memory and sit in a RecverList, which releases them.
 */
#include "model/ConditionText.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/TradeSettleInfo.h"

#include <cstdlib>
#include <cwchar>
#include <gtest/gtest.h>

namespace {

// Keeps the given order and passes empty ids through, because the writer's handling of an empty id
// is itself under test.
CVectorCtrl<std::wstring> Products(std::initializer_list<const wchar_t*> ids) {
    CVectorCtrl<std::wstring> list;
    for (const wchar_t* id : ids) {
        list.Add(id);
    }
    return list;
}

// The start value shows up in the caller's comparison if the writer reports 1 without assigning
// the text. EXPECT is used because gtest's ASSERT macros can't return from a function that has a
// result.
std::wstring Format(const CVectorCtrl<std::wstring>& products, const CMapCtrl<CompareMode, double>& amounts) {
    std::wstring text = L"untouched";
    EXPECT_EQ(CPromotionInfo::FormatCondition(products, amounts, text), 1);
    return text;
}

// The record belongs to the list it is added to. wcsncpy adds no terminator once it has copied 49
// characters, so the zeroed memory from calloc has to supply it.
SettleRecverInfo* Receiver(const wchar_t* name, const wchar_t* account, int fixed, double amount) {
    auto* r = static_cast<SettleRecverInfo*>(std::calloc(1, sizeof(SettleRecverInfo)));
    std::wcsncpy(r->RecverName, name, 49);
    std::wcsncpy(r->RecverAccount, account, 49);
    r->RecverFixed = fixed;
    r->RecverAmount = amount;
    return r;
}

// Owns the receiver records of a list for the length of a test.
struct RecverList {
    CVectorCtrl<SettleRecverInfo*> list;
    // Runs also when a failed ASSERT leaves the test early, so the records are released on that
    // path too.
    ~RecverList() { CTradeSettleInfo::FreeRecvList(list); }
};

} // namespace

TEST(ConditionText, WriterExamples) {
    CMapCtrl<CompareMode, double> amounts;
    amounts.Add(CompareMode_GreaterEqual, 100);
    EXPECT_EQ(Format(Products({L"P1", L"P2"}), amounts), L"P1,P2#@#GreaterEqual#100.00");

    CMapCtrl<CompareMode, double> none;
    // The empty id goes together with its comma, while "#@#" is written even when there are no
    // amounts.
    EXPECT_EQ(Format(Products({L"P1", L"", L"P3"}), none), L"P1,P3#@#");
    EXPECT_EQ(Format(Products({}), none), L"#@#");

    // Ascending comparison order, not insertion order; NULL is written with its amount.
    CMapCtrl<CompareMode, double> two;
    two.Add(CompareMode_GreaterEqual, 100);
    two.Add(CompareMode_Less, 500);
    EXPECT_EQ(Format(Products({L"ALL"}), two), L"ALL#@#Less#500.00,GreaterEqual#100.00");
    CMapCtrl<CompareMode, double> any;
    any.Add(CompareMode_NULL, 0);
    EXPECT_EQ(Format(Products({L"P001", L"P002"}), any), L"P001,P002#@#NULL#0.00");
}

TEST(ConditionText, ProductIdsHoldingSeparatorsAreRefused) {
    CMapCtrl<CompareMode, double> amounts;
    // A lone '#' is enough for a refusal, since it also stands between a comparison word and its
    // amount. The bad id comes second, so a valid first id must not leave a partial text behind.
    for (const wchar_t* id : {L"P,1", L"P#1", L"P#@#1"}) {
        std::wstring text = L"untouched";
        EXPECT_EQ(CTradeSettleInfo::FormatCondition(Products({L"P0", id}), amounts, text), 0) << id;
        EXPECT_EQ(text, L"untouched");
    }
}

TEST(ConditionText, ReaderCases) {
    CVectorCtrl<std::wstring> products;
    CMapCtrl<CompareMode, double> amounts;
    double amount = -1;

    ASSERT_EQ(CPromotionInfo::ParseCondition(L"P1,P2#@#GreaterEqual#100.00", products, amounts), 1);
    ASSERT_EQ(products.Size(), 2);
    EXPECT_EQ(products.GetAt(1), L"P2");
    ASSERT_EQ(amounts.Size(), 1);
    EXPECT_EQ(amounts.Get(CompareMode_GreaterEqual, amount), 1);
    EXPECT_DOUBLE_EQ(amount, 100.0);

    // Without "#@#": every comma piece is a product id, no amounts.
    CPromotionInfo::ParseCondition(L"P1,,P3", products, amounts);
    // The reader keeps the empty piece, whereas the writer drops empty ids: this text gives three
    // ids but would be written back as "P1,P3#@#".
    EXPECT_EQ(products.Size(), 3);
    EXPECT_EQ(products.GetAt(1), L"");
    EXPECT_EQ(amounts.Size(), 0);

    // Starting with "#@#": one empty product id.
    CPromotionInfo::ParseCondition(L"#@#Less#5", products, amounts);
    ASSERT_EQ(products.Size(), 1);
    EXPECT_EQ(products.GetAt(0), L"");

    // The first amount of a comparison stays; a bare word has amount 0; words are case-sensitive;
    // unknown words are skipped.
    CTradeSettleInfo::ParseCondition(L"P1#@#Less#5.00,Less#9.00,Equal,less#7,Bigger#3,Greater#abc", products,
                                     amounts);
    // Less, Equal and Greater remain. "less" and "Bigger" match no word, and the unreadable amount
    // "abc" counts as 0 without losing its entry.
    EXPECT_EQ(amounts.Size(), 3);
    amounts.Get(CompareMode_Less, amount);
    EXPECT_DOUBLE_EQ(amount, 5.0);
    amounts.Get(CompareMode_Equal, amount);
    EXPECT_DOUBLE_EQ(amount, 0.0);
    amounts.Get(CompareMode_Greater, amount);
    EXPECT_DOUBLE_EQ(amount, 0.0);

    // Reading empties what the containers held.
    CPromotionInfo::ParseCondition(L"", products, amounts);
    // An empty text has no "#@#", so it is one empty comma piece and gives one empty product id,
    // not zero ids.
    EXPECT_EQ(products.Size(), 1);
    EXPECT_EQ(amounts.Size(), 0);
}

TEST(ConditionText, RoundTrips) {
    // The texts are already in the writer's form, with ascending comparisons and two decimals, or
    // they could not come back unchanged. "#@#" is read as one empty id, which the writer drops
    // again. 131072.01 needs a double: near 2^17 a float moves in steps of 1/64 and would come
    // back as 131072.02.
    const wchar_t* texts[] = {L"P001,P002#@#Less#500.00,Greater#100.00",
                              L"P1,P2#@#Less#500.00,GreaterEqual#100.00", L"ALL#@#NULL#0.00", L"#@#",
                              L"产品一,P2#@#Equal#131072.01"};
    for (const wchar_t* text : texts) {
        CVectorCtrl<std::wstring> products;
        CMapCtrl<CompareMode, double> amounts;
        CPromotionInfo::ParseCondition(text, products, amounts);
        EXPECT_EQ(Format(products, amounts), text);
    }
    EXPECT_EQ(GetCompareModeText(CompareMode_GreaterEqual), L"大于等于");
    // A value that has no word gives an empty text.
    EXPECT_EQ(GetCompareModeWord(6), L"");
}

TEST(RecvConfig, WriterExamples) {
    RecverList receivers;
    receivers.list.Add(Receiver(L"name1", L"account1", 0, 5));
    // A null entry is skipped without leaving an empty record, so a single '#' stands between
    // name1 and name2.
    receivers.list.Add(nullptr);
    receivers.list.Add(Receiver(L"name2", L"account2", 1, 2));
    std::wstring text;
    ASSERT_EQ(CTradeSettleInfo::FormatRecvConfig(receivers.list, text), 1);
    // The last field is '%' for RecverFixed 0 and '$' for 1. '#' separates records and does not
    // follow the last one.
    EXPECT_EQ(text, L"name1|account1|5.00|%#name2|account2|2.00|$");

    RecverList empty;
    // The old content must go even though an empty list gives the writer nothing to add.
    text = L"x";
    CTradeSettleInfo::FormatRecvConfig(empty.list, text);
    EXPECT_EQ(text, L"");
}

TEST(RecvConfig, NamesAndAccountsHoldingSeparatorsAreRefused) {
    // A comma is refused as well, although the receiver text itself does not use it as a
    // separator.
    for (const auto& [name, account] : {std::pair{L"张|三", L"wx1"}, std::pair{L"张三", L"wx#1"},
                                        std::pair{L"a,b", L"wx1"}, std::pair{L"a", L"#@#"}}) {
        RecverList receivers;
        // The valid record comes first, so the refusal of the second must also discard what was
        // already formatted.
        receivers.list.Add(Receiver(L"ok", L"ok", 1, 1));
        receivers.list.Add(Receiver(name, account, 0, 10));
        std::wstring text = L"untouched";
        EXPECT_EQ(CTradeSettleInfo::FormatRecvConfig(receivers.list, text), 0);
        EXPECT_EQ(text, L"untouched");
    }
}

TEST(RecvConfig, ReaderCases) {
    RecverList receivers;
    // ParseRecvConfig appends, unlike ParseCondition, which empties its containers first. This
    // record therefore stays at index 0 and the three parsed ones follow, four in total.
    receivers.list.Add(Receiver(L"kept", L"kept", 1, 1));
    // The empty pieces after the closing "##" make no records. In the third record the amount "x"
    // is read as 0 and the unknown mark "?" as not fixed.
    ASSERT_EQ(CTradeSettleInfo::ParseRecvConfig(L"张三|wx001|5.00|%#李四|ali@x.cn|2.50|$#王五|a|x|?##",
                                                receivers.list),
              1);
    ASSERT_EQ(receivers.list.Size(), 4);
    EXPECT_STREQ(receivers.list.GetAt(0)->RecverName, L"kept");
    SettleRecverInfo* first = receivers.list.GetAt(1);
    EXPECT_STREQ(first->RecverName, L"张三");
    EXPECT_STREQ(first->RecverAccount, L"wx001");
    EXPECT_EQ(first->RecverFixed, 0);
    EXPECT_DOUBLE_EQ(first->RecverAmount, 5.0);
    EXPECT_EQ(receivers.list.GetAt(2)->RecverFixed, 1);
    EXPECT_DOUBLE_EQ(receivers.list.GetAt(2)->RecverAmount, 2.5);
    EXPECT_EQ(receivers.list.GetAt(3)->RecverFixed, 0);
    EXPECT_DOUBLE_EQ(receivers.list.GetAt(3)->RecverAmount, 0.0);

    // Missing fields are empty; longer names are cut to 49 characters.
    RecverList odd;
    const std::wstring longName(60, L'名');
    CTradeSettleInfo::ParseRecvConfig(L"only#" + longName + L"|acc|1|$", odd.list);
    ASSERT_EQ(odd.list.Size(), 2);
    EXPECT_STREQ(odd.list.GetAt(0)->RecverName, L"only");
    EXPECT_STREQ(odd.list.GetAt(0)->RecverAccount, L"");
    // Cutting the 60 characters to 49 must not shift the fields behind the name, so the '$' still
    // arrives as RecverFixed 1.
    EXPECT_EQ(std::wcslen(odd.list.GetAt(1)->RecverName), 49u);
    EXPECT_EQ(odd.list.GetAt(1)->RecverFixed, 1);
}

TEST(RecvConfig, RoundTrips) {
    for (const wchar_t* text :
         {L"name1|account1|5.00|%#name2|account2|2.00|$", L"张三|wx001|131072.01|$", L""}) {
        RecverList receivers;
        CTradeSettleInfo::ParseRecvConfig(text, receivers.list);
        std::wstring written;
        ASSERT_EQ(CTradeSettleInfo::FormatRecvConfig(receivers.list, written), 1);
        EXPECT_EQ(written, text);
    }
}

TEST(PayLinks, HostPartAndQuery) {
    CMerchantInfo merchant;
    // The product is given the merchant's address and its links carry the merchant's id, so the
    // merchant is filled first and the product is uninitialised before it.
    merchant.Init(nullptr);
    merchant.SetMerchantInfo(L"M1", L"name", L"", L"", L"", L"", L"", L"", L"", L"");
    CProductInfo product;
    product.Init(&merchant);
    product.SetProductInfo(L"P1", L"product", L"", 9.9f, L"NULL", 1);
    // A given domain wins over the address, and port 8888 is then left out. With an empty domain
    // the address is used, and the port is written unless it is 80.
    EXPECT_EQ(product.GetALScanPayURL(L"pay.example.com", L"10.0.0.5", 8888),
              L"http://pay.example.com/alscanpay.csp?MerchantID=M1&TradeProduct=P1&TradeQuantity=1");
    EXPECT_EQ(product.GetWXApiPayURL(L"", L"10.0.0.5", 80),
              L"http://10.0.0.5/wxapipay.csp?MerchantID=M1&TradeProduct=P1&TradeQuantity=1");
    EXPECT_EQ(product.GetPPGatePayURL(L"", L"10.0.0.5", 8888),
              L"http://10.0.0.5:8888/ppgatepay.csp?MerchantID=M1&TradeProduct=P1&TradeQuantity=1");
    EXPECT_NE(product.GetWXAppPayURL(L"", L"h", 80).find(L"/wxapppay.csp?"), std::wstring::npos);
    EXPECT_NE(product.GetWXScanPayURL(L"", L"h", 80).find(L"/wxscanpay.csp?"), std::wstring::npos);
    EXPECT_NE(product.GetALAppPayURL(L"", L"h", 80).find(L"/alapppay.csp?"), std::wstring::npos);

    // Values that could split the link are percent-encoded; plain ids stay as they are.
    product.SetProductInfo(L"P 1&TradeQuantity=9#x", L"product", L"", 1, L"NULL", 1);
    // Left as they are, '&' would start a second TradeQuantity field and '#' would end the query.
    // They become %26 and %23, the space %20 and '=' %3D.
    EXPECT_EQ(
        product.GetALScanPayURL(L"d", L"", 80),
        L"http://d/alscanpay.csp?MerchantID=M1&TradeProduct=P%201%26TradeQuantity%3D9%23x&TradeQuantity=1");
    product.SetProductInfo(L"产品", L"product", L"", 1, L"NULL", 1);
    // Encoding works on UTF-8 bytes: two characters of three bytes each give six escapes.
    EXPECT_EQ(EncodeLinkQueryValue(L"产品"), L"%E4%BA%A7%E5%93%81");
    EXPECT_EQ(EncodeLinkQueryValue(L"Abc-019_x.y"), L"Abc-019_x.y");
    product.Uninit();
    merchant.Uninit();
    EXPECT_EQ(merchant.GetMerchantID(), L"");
}
