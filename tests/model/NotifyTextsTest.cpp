/*
 * Pins down the pure text functions behind the notices: product lists, SMS receivers and template
 * items, mail receivers, subjects and bodies. They take plain values and return text or lists, so
 * no server or shared setting is needed. A flag of 0 stands for a trade and 1 for a refund, and it
 * decides which template codes and which amount placeholder apply.
 */
#include "model/NotifyTexts.h"

#include <gtest/gtest.h>

namespace {

// The list points into items, which must not grow or be copied away after construction. With
// withNull set, a null pointer follows each product.
struct Products {
    std::vector<TradeNotifyProduct> items;
    std::vector<TradeNotifyProduct*> list;
    explicit Products(std::vector<TradeNotifyProduct> given, bool withNull = false)
        : items(std::move(given)) {
        for (auto& item : items) {
            list.push_back(&item);
            if (withNull) {
                list.push_back(nullptr);
            }
        }
    }
};

} // namespace

TEST(NotifyProductText, NamesAndQuantitiesJoinedWithoutOuterCommas) {
    // The list is Tea, null, Cup, null; the nulls add neither text nor commas.
    Products two({{L"P1", L"Tea", 2}, {L"P2", L"Cup", 1}}, true);
    EXPECT_EQ(L"Tea(x2),Cup(x1)", BuildNotifyProductText(&two.list));
    // The leading comma belongs to the product name and is stripped from the result, while a
    // quantity of zero is still written.
    Products zero({{L"P3", L",Mug", 0}});
    EXPECT_EQ(L"Mug(x0)", BuildNotifyProductText(&zero.list));
    std::vector<TradeNotifyProduct*> none;
    EXPECT_EQ(L"", BuildNotifyProductText(&none));
    EXPECT_EQ(L"", BuildNotifyProductText(nullptr));
}

TEST(SmsNotice, ReceiversFollowTheTemplateOfTheEvent) {
    const std::wstring numbers = L"13800000001;13800000002,13800000003";
    // Each event has one template for the merchant's numbers and one for the guest's mobile. A
    // code that does not fit the event, or an unknown one, gives no receiver.
    struct Case {
        const wchar_t* code;
        int refund;
        const wchar_t* expected;
    } cases[] = {
        {L"SMS_165115763", 0, L"13800000001,13800000002,13800000003"},
        {L"SMS_165115765", 0, L"13900000009"},
        {L"SMS_165105877", 0, L""}, // a refund template on a trade: no receiver
        {L"SMS_165105877", 1, L"13800000001,13800000002,13800000003"},
        {L"SMS_165105879", 1, L"13900000009"},
        {L"SMS_165115763", 1, L""},
        {L"SMS_OTHER", 0, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ChooseSmsReceivers(c.code, numbers, L"13900000009", c.refund)) << c.code;
    }
}

TEST(SmsNotice, TemplateParametersInOrderWithBracketsAndTwoDecimals) {
    // An empty product text still gets its brackets. The refund below has an empty mobile, which
    // becomes a single space without brackets, and its amount is named RM instead of TM.
    std::vector<std::wstring> trade = BuildSmsTemplateItems(L"13900000009", L"茶馆", L"", 12.5, L"T100", 0);
    std::vector<std::wstring> expected = {L"US=<13900000009>", L"MN=<茶馆>", L"QY=<?\?>", L"PN=<>",
                                          L"TM=<12.50>",       L"TN=<T100>"};
    EXPECT_EQ(expected, trade);
    std::vector<std::wstring> refund = BuildSmsTemplateItems(L"", L"M", L"Tea(x1)", 3, L"T7", 1);
    expected = {L"US= ", L"MN=<M>", L"QY=<?\?>", L"PN=<Tea(x1)>", L"RM=<3.00>", L"TN=<T7>"};
    EXPECT_EQ(expected, refund);
}

TEST(MailNotice, ReceiversPairNamesWithAddressesByPosition) {
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ((Pairs{{L"unknown2", L"b@x.cn"}}), BuildMailReceivers(L"", L"a@x.cn;b@x.cn"));
    EXPECT_EQ((Pairs{{L"Zhang", L"a@x.cn"}, {L"unknown2", L"b@x.cn"}, {L"unknown3", L"c@x.cn"}}),
              BuildMailReceivers(L"Zhang", L"a@x.cn;b@x.cn;c@x.cn"));
    EXPECT_EQ((Pairs{{L"a", L"1@x.cn"}, {L"c", L"3@x.cn"}}),
              BuildMailReceivers(L"a;;c", L"1@x.cn;2@x.cn;3@x.cn"));
    EXPECT_TRUE(BuildMailReceivers(L"a;b", L"").empty());
}

TEST(MailNotice, SubjectsAndBodyPlaceholders) {
    EXPECT_EQ(L"<M>的<N>售出通知", BuildMailSubject(L"M", L"N", 0));
    EXPECT_EQ(L"<M>的<S>退款通知", BuildMailSubject(L"M", L"S", 1));
    const std::wstring body = L"${US}|${MN}|${QY}|${PN}|${TM}|${RM}|${TN}";
    // A trade fills TM and leaves ${RM} standing; a refund does the reverse. An empty mobile gives
    // a space for a trade but <> for a refund.
    EXPECT_EQ(L" |<M>|<?\?>|<Tea(x2)>|<9.90>|${RM}|<T1>",
              FillMailTemplate(body, L"", L"M", L"Tea(x2)", 9.9, L"T1", 0));
    EXPECT_EQ(L"<>|<M>|<?\?>|<>|${TM}|<1.00>|<T2>", FillMailTemplate(body, L"", L"M", L"", 1, L"T2", 1));
    // A value holding a later placeholder is replaced again by the later step.
    EXPECT_EQ(L"<<T3>>", FillMailTemplate(L"${MN}", L"", L"${TN}", L"", 0, L"T3", 0));
    EXPECT_EQ(L"", FillMailTemplate(L"", L"1", L"M", L"P", 1, L"T", 0));
}
