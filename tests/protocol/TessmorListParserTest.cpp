/*
 * Feeds hand-written reply texts to the list parsers, checks the records they append, and then
 * checks the packages the command builders fill. Fields are separated by #@1# and records by #@2#.
 * A parser returns 1 and adds its records to the caller's vector, and the tests release those
 * through FreeRecords. A record with too few fields is left out without failing the call. The
 * builder test reuses one package, which needs Init before the first command and Clear between
 * commands.
 */
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "protocol/ZYKPackageCtrl.h"

#include <gtest/gtest.h>

namespace {

using P = CNetProtocol_TessmorServer;

std::wstring Record(std::initializer_list<std::wstring> fields) {
    std::wstring text;
    // The address of the field is compared, not its text, so a later field that equals the first
    // one still gets its separator.
    for (const std::wstring& field : fields)
        text += (&field == fields.begin() ? L"" : L"#@1#") + field;
    return text;
}

TEST(TessmorListParserTest, GoodRecordsAreKeptAndShortOnesSkipped) {
    std::wstring good1 = Record({L"M1", L"P1", L"Tea", L"Green tea", L"12.5", L"NULL", L"TRUE"});
    std::wstring shortOne = Record({L"M1", L"P2", L"Tea", L"Green tea", L"12.5", L"NULL"});
    // Eight fields where seven are enough: the surplus one is ignored, while the six of shortOne
    // are too few.
    std::wstring longer = Record({L"M1", L"P3", L"Cup", L"", L"abc", L"x", L"yes", L"extra"});
    std::vector<TessmorServer_ProductInfo*> records;
    // An entry that is already in the vector shows that the parser appends and does not clear. It
    // is zeroed because FreeRecords later gets it together with the parsed ones.
    auto* before = static_cast<TessmorServer_ProductInfo*>(calloc(1, sizeof(TessmorServer_ProductInfo)));
    records.push_back(before);
    // The doubled separator and the one at the end enclose no fields and produce no record, so the
    // vector grows from one entry to three.
    ASSERT_EQ(1, P::ParseProductList(good1 + L"#@2##@2#" + shortOne + L"#@2#" + longer + L"#@2#", records));
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(before, records[0]);
    EXPECT_STREQ(L"P1", records[1]->ProductID);
    EXPECT_FLOAT_EQ(12.5f, records[1]->ProductPrice);
    EXPECT_EQ(1, records[1]->ProductStatus);
    EXPECT_STREQ(L"P3", records[2]->ProductID);
    // The price text abc holds no number and reads as 0, and yes does not count as true. Neither
    // makes the parser drop the record.
    EXPECT_FLOAT_EQ(0.0f, records[2]->ProductPrice);
    EXPECT_EQ(0, records[2]->ProductStatus);
    P::FreeRecords(records);

    // Separators with nothing between them are a valid list of no records, not an error.
    for (const wchar_t* empty : {L"", L"#@2#", L"#@2##@2#"}) {
        std::vector<TessmorServer_MailActionInfo*> mails;
        ASSERT_EQ(1, P::ParseMailActionList(empty, mails));
        EXPECT_TRUE(mails.empty());
    }
}

TEST(TessmorListParserTest, FieldsAreConvertedAndCutToCapacity) {
    std::wstring longName(80, L'名');
    std::vector<TessmorServer_MailActionInfo*> mails;
    // Seventeen fields, the fewest a mail record may have. The blanks before 25 check that the
    // port is still read as a number.
    std::wstring mail = L"7#@1#" + longName +
                        L"#@1#1#@1#2#@1#True#@1#SMTP#@1#h#@1#  25#@1#u#@1#p#@1#s#@1#sa#@1#r" +
                        L"#@1#ra#@1#t#@1#c#@1#m";
    // The second record is the first without its last separator and field.
    ASSERT_EQ(1, P::ParseMailActionList(mail + L"#@2#" + mail.substr(0, mail.rfind(L"#@1#")), mails));
    ASSERT_EQ(1u, mails.size()); // the second has 16 fields
    EXPECT_EQ(7, mails[0]->MailActionInfoID);
    // Of the 80 characters 49 are kept, so an overlong name is shortened and the record stays.
    EXPECT_EQ(std::wstring(49, L'名'), mails[0]->MailActionName);
    EXPECT_EQ(1, mails[0]->MailActionStatus);
    EXPECT_EQ(25, mails[0]->MailServerPort);
    P::FreeRecords(mails);

    std::vector<TessmorServer_PromotionInfo*> promotions;
    ASSERT_EQ(1,
              P::ParsePromotionList(
                  Record({L"PM1", L"满减", L"3", L"2024-05-06", L"", L"c", L"0.9", L"1", L"x"}), promotions));
    ASSERT_EQ(1u, promotions.size());
    EXPECT_EQ(2024, promotions[0]->PromotionBeginTime.wYear);
    // The begin text has a date but no time of day, and the hour then reads as 0.
    EXPECT_EQ(0, promotions[0]->PromotionBeginTime.wHour);
    EXPECT_EQ(0, promotions[0]->PromotionEndinTime.wYear);
    P::FreeRecords(promotions);

    std::vector<TessmorServer_TradeSettleInfo*> rules;
    ASSERT_EQ(1,
              P::ParseTradeSettleList(Record({L"T1", L"n", L"d", L"c", L"wxp", L"r", L"1", L"x"}) + L"#@2#" +
                                          Record({L"T2", L"n", L"d", L"c", L"BANK", L"r", L"0", L"x"}),
                                      rules));
    ASSERT_EQ(2u, rules.size());
    // The method text is turned into a number: wxp gives 2. BANK gives 0, and its record is kept
    // all the same.
    EXPECT_EQ(2, rules[0]->TradeSettlePayMethod);
    EXPECT_EQ(0, rules[1]->TradeSettlePayMethod);
    P::FreeRecords(rules);

    std::vector<TessmorServer_ServiceConfigInfo*> config;
    ASSERT_EQ(1, P::ParseServiceConfigList(Record({L"7", L"TessmorWebset", L"http://x/", L"true"}), config));
    ASSERT_EQ(1u, config.size());
    EXPECT_EQ(7u, config[0]->ServiceConfigID);
    // Lower-case true counts as set, just as TRUE does for a product.
    EXPECT_EQ(1, config[0]->ServiceConfigStatus);
    P::FreeRecords(config);

    std::vector<TessmorServer_TaskOrderInfo*> orders;
    ASSERT_EQ(1,
              P::ParseTaskOrderList(Record({L"TO1", L"2024-05-06 08:09:10", L"5", L"PAYQUALY", L"0", L"12"}) +
                                        L"#@2#" + Record({L"TO2", L"", L"1", L"K", L"1"}),
                                    orders));
    // TO2 has five fields where six are needed, so only TO1 arrives.
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ(9, orders[0]->TaskOrderTime.wMinute);
    EXPECT_EQ(5u, orders[0]->TaskOrderStatus);
    EXPECT_EQ(12u, orders[0]->TaskInfoID);
    // Status 9 has no text and leaves the string as it was, so a caller must give it a sensible
    // value beforehand. Status 5 overwrites it.
    std::wstring text = L"kept";
    P::GetTaskStatusText(9, text);
    EXPECT_EQ(L"kept", text);
    P::GetTaskStatusText(5, text);
    EXPECT_EQ(L"确认完成", text);
    P::FreeRecords(orders);
}

TEST(TessmorListParserTest, BuildersSetCommandStatusAndFields) {
    CZYKPackageCtrl package;
    package.Init();
    // The order numbers travel as one parameter, joined with #. The 2 becomes the UpdateTaskStatus
    // parameter, whereas the 3 goes into the status of the package itself.
    ASSERT_EQ(1, P::BuildUpdateTaskStatus(5, L"S", L"TESSMORCLIENT", {L"A", L"", L"B"}, 2, 3, &package));
    std::wstring list;
    int status = 0;
    package.GetString(L"TaskOrderNoList", list);
    package.GetInt(L"UpdateTaskStatus", status);
    EXPECT_EQ(115, package.GetCommand());
    EXPECT_EQ(3, package.GetStatus());
    EXPECT_EQ(L"A#B", list);
    EXPECT_EQ(2, status);
    package.Clear();
    ASSERT_EQ(1, P::BuildGetServiceConfigList(3, &package));
    // This command has no parameters, so a count of 0 also shows that nothing of the previous
    // command was left behind.
    EXPECT_EQ(0, package.GetParamCount());
    package.Clear();
    // A text that code page 936 cannot carry is refused, not sent empty.
    EXPECT_EQ(0, P::BuildAddMerchant(5, L"S", L"T", L"\U0001F600", L"", L"", L"", L"", L"", L"", L"", L"", 3,
                                     &package));
    package.Clear();
    ASSERT_EQ(1, CNetProtocol_PaymentServer::BuildSubmitTransfer(5, L"S", L"M", 1, 10.006, 1, 0, L"a", L"",
                                                                 L"", 3, &package));
    double amount = 0;
    package.GetDouble(L"TransferAmount", amount);
    // The amount is rounded to two decimals: 10.006 is sent as 10.01, where cutting it off would
    // give 10.00.
    EXPECT_DOUBLE_EQ(10.01, amount);
    package.Clear();
    package.Uninit();
}

} // namespace
