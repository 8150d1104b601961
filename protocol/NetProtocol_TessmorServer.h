/*
 * Packs typed arguments into command packages for a cloud server and turns the server's list texts
 * into record structs. The caller supplies the CZYKPackageCtrl that a builder fills; no function
 * for sending or receiving is declared here. In the other direction a list text goes to the parser
 * for its record type, the caller reads the records from its vector, and FreeRecords must come
 * last. The class has no data members apart from two constant separators, so calls are tied
 * together only by the package, texts and vectors passed to them.
 */
#pragma once

#include "foundation/WinTypes.h"
#include "protocol/TessmorServerRecords.h"

#include <cstdlib>
#include <string>
#include <vector>

// A forward declaration is enough because this header uses the package only through pointers. Code
// that calls members of the package must include its full definition.
class CZYKPackageCtrl;

// Request builders, list parsers and result texts of the cloud server. Never instantiated.
// A builder sets the command code, the status to send, the fields of its command and the three
// common fields (UserAccountID, UserSessionID, ClientType; command 3 has none). It returns 1, or 0
// when the package refuses a value or a text cannot be carried in code page 936 (it is not sent
// as an empty text).
// A list parser splits the list text into record texts at "#@2#" and each record text into fields
// at "#@1#"; empty and short record texts are skipped, extra fields ignored, long texts cut. It
// appends calloc'ed records (the caller frees them) to the vector without emptying it first.
class CNetProtocol_TessmorServer {
public:
    // Having a virtual function also keeps the class from being an aggregate. Up to C++17 an
    // aggregate with a deleted default constructor could still be created with empty braces, so
    // dropping this line would open a way around the deletion below.
    virtual ~CNetProtocol_TessmorServer() = default;
    // The members are static and are called through the class name. Trying to default-construct an
    // object, or a derived class that relies on this constructor, fails at compile time.
    CNetProtocol_TessmorServer() = delete;

    // The text is returned by value, so the caller gets its own string. GetTaskStatusText works
    // the other way round: it writes into the caller's string, which therefore needs a sensible
    // value beforehand in case the state is outside 0 to 5.
    static std::wstring GetResultText(int code);
    // States 0 to 5 set the text; any other state leaves it as it was. 1.
    static int GetTaskStatusText(int status, std::wstring& text);

    // Console binding and merchants.
    static int BuildBindClient(std::wstring clientIdentity, int userAccountID, std::wstring userSessionID,
                               std::wstring clientType, int status, CZYKPackageCtrl* package);
    // Takes the same argument types in the same order as BuildBindClient, so the compiler cannot
    // tell a mixed-up pair of calls apart. In these two builders clientIdentity comes before
    // userAccountID; the other builders that take an account start with userAccountID.
    static int BuildUnbindClient(std::wstring clientIdentity, int userAccountID, std::wstring userSessionID,
                                 std::wstring clientType, int status, CZYKPackageCtrl* package);
    // The nine merchant texts follow userSessionID and clientType with the same type, so two
    // swapped arguments still compile. Note that the private key comes before the public key.
    static int BuildAddMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                std::wstring merchantName, std::wstring merchantDesc,
                                std::wstring merchantType, std::wstring merchantPhone,
                                std::wstring merchantEmail, std::wstring merchantAddress,
                                std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                                std::wstring merchantPublicKey, int status, CZYKPackageCtrl* package);
    // Takes the nine texts of BuildAddMerchant in the same order, with merchantID in front. No
    // argument has a default and there is no marker for an unchanged field, so a caller that
    // changes only the phone number must still supply the other eight texts.
    static int BuildModifyMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                   std::wstring merchantID, std::wstring merchantName,
                                   std::wstring merchantDesc, std::wstring merchantType,
                                   std::wstring merchantPhone, std::wstring merchantEmail,
                                   std::wstring merchantAddress, std::wstring merchantCreditCode,
                                   std::wstring merchantPrivateKey, std::wstring merchantPublicKey,
                                   int status, CZYKPackageCtrl* package);
    // merchantID is a text, unlike the integer info IDs of the notification actions. Do not pass a
    // literal 0 or nullptr for a text argument: it can compile as a null character pointer, and
    // building a std::wstring from that is undefined.
    static int BuildDeleteMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                   std::wstring merchantID, int status, CZYKPackageCtrl* package);
    // Has no page arguments, unlike the list requests for mail, HTTP and smsg actions.
    static int BuildGetMerchantList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                    int status, CZYKPackageCtrl* package);
    static int BuildGetMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                std::wstring merchantID, int status, CZYKPackageCtrl* package);
    // payChannelStatus is a field of the command, while the status after it is the package status;
    // both are int, so swapping them compiles. The run from payChannelCurrency to status mixes int
    // and double, which convert into each other silently, so an argument in the wrong place there
    // may cause no error.
    static int BuildSetPayChannel(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring merchantID, int payChannelMethod, std::wstring mchAppID,
                                  std::wstring merchantSignKey, std::wstring payChannelParam1,
                                  std::wstring payChannelParam2, std::wstring payChannelParam3,
                                  std::wstring payChannelConfig, int payChannelCurrency,
                                  double payChannelAmountLimit, double payChannelTradeLimit,
                                  int payChannelStatus, int status, CZYKPackageCtrl* package);
    // merchantID and payChannelMethod together name the channel, in the same order as in
    // BuildSetPayChannel.
    static int BuildGetPayChannel(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring merchantID, int payChannelMethod, int status,
                                  CZYKPackageCtrl* package);

    // Products, promotions and profit-sharing rules.
    static int BuildAddProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                               std::wstring merchantID, std::wstring productName, std::wstring productDesc,
                               float productPrice, std::wstring productParam, int productStatus, int status,
                               CZYKPackageCtrl* package);
    // productPrice is a float, as in BuildAddProduct, and holds only about seven significant
    // digits. For example, 1234567.89 is already 1234567.875 when the builder receives it. The pay
    // channel limits are double and do not lose digits this early.
    static int BuildModifyProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring merchantID, std::wstring productID, std::wstring productName,
                                  std::wstring productDesc, float productPrice, std::wstring productParam,
                                  int productStatus, int status, CZYKPackageCtrl* package);
    // merchantID comes before productID. Both are texts, so a swapped pair compiles and would ask
    // for the wrong product.
    static int BuildDeleteProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring merchantID, std::wstring productID, int status,
                                  CZYKPackageCtrl* package);
    static int BuildGetProductList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                   std::wstring merchantID, int status, CZYKPackageCtrl* package);
    // SYSTEMTIME holds calendar and clock fields but no time zone, so the value itself does not
    // say whether it is UTC or local time. The begin time comes first, and the compiler cannot
    // notice if the two are swapped.
    static int BuildAddPromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                 std::wstring merchantID, std::wstring promotionName, int promotionPriority,
                                 SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                 std::wstring promotionCondition, float promotionDiscount,
                                 int promotionStatus, int status, CZYKPackageCtrl* package);
    // promotionID sits between merchantID and promotionName, which makes three texts in a row. As
    // in BuildAddPromotion, promotionStatus describes the promotion and the status after it
    // belongs to the package.
    static int BuildModifyPromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                    std::wstring merchantID, std::wstring promotionID,
                                    std::wstring promotionName, int promotionPriority,
                                    SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                    std::wstring promotionCondition, float promotionDiscount,
                                    int promotionStatus, int status, CZYKPackageCtrl* package);
    // Has the same argument types as BuildDeleteProduct and BuildDeleteTradeSettle, so an ID of
    // the wrong kind is accepted by the compiler.
    static int BuildDeletePromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                    std::wstring merchantID, std::wstring promotionID, int status,
                                    CZYKPackageCtrl* package);
    static int BuildGetPromotionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     std::wstring merchantID, int status, CZYKPackageCtrl* package);
    // The condition and the receiver configuration are passed as ready-made texts; the signature
    // has no separate arguments for their parts. tradeSettlePayMethod is the int that stands
    // between them.
    static int BuildAddTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                   std::wstring merchantID, std::wstring tradeSettleName,
                                   std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
                                   int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig,
                                   int tradeSettleStatus, int status, CZYKPackageCtrl* package);
    // Repeats the arguments of BuildAddTradeSettle with tradeSettleID placed after merchantID, so
    // a field added to one of the two signatures usually has to be added to the other as well.
    static int BuildModifyTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      std::wstring merchantID, std::wstring tradeSettleID,
                                      std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                                      std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                                      std::wstring tradeSettleRecvConfig, int tradeSettleStatus, int status,
                                      CZYKPackageCtrl* package);
    static int BuildDeleteTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      std::wstring merchantID, std::wstring tradeSettleID, int status,
                                      CZYKPackageCtrl* package);
    static int BuildGetTradeSettleList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                       std::wstring merchantID, int status, CZYKPackageCtrl* package);

    // Notification actions.
    static int BuildAddMailAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring mailActionName, int mailActionStep, int mailActionPriority,
                                  int mailActionStatus, std::wstring mailServerProtocol,
                                  std::wstring mailServerIP, int mailServerPort,
                                  std::wstring mailServerUserName, std::wstring mailServerUserPass,
                                  std::wstring mailSenderName, std::wstring mailSenderAddress,
                                  std::wstring mailRecverName, std::wstring mailRecverAddress,
                                  std::wstring mailTitle, std::wstring mailContent, std::wstring merchantID,
                                  int status, CZYKPackageCtrl* package);
    // The argument order differs from BuildAddMailAction: there merchantID comes near the end,
    // after mailContent, while here it follows mailActionInfoID and precedes the name. Reorder the
    // arguments when turning an add call into a modify call.
    static int BuildModifyMailAction(
        int userAccountID, std::wstring userSessionID, std::wstring clientType, int mailActionInfoID,
        std::wstring merchantID, std::wstring mailActionName, int mailActionStep, int mailActionPriority,
        int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
        std::wstring mailServerUserName, std::wstring mailServerUserPass, std::wstring mailSenderName,
        std::wstring mailSenderAddress, std::wstring mailRecverName, std::wstring mailRecverAddress,
        std::wstring mailTitle, std::wstring mailContent, int status, CZYKPackageCtrl* package);
    // The action is named by an integer info ID, followed by the merchant's text ID.
    static int BuildDeleteMailAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int mailActionInfoID, std::wstring merchantID, int status,
                                     CZYKPackageCtrl* package);
    // pageIndex comes before pageSize and both are int: asking for page 2 of size 20 with the two
    // swapped asks for page 20 of size 2. Since the parser appends, several pages can be collected
    // in one vector. It also skips short records, so getting fewer records than pageSize does not
    // prove that the last page was reached.
    static int BuildGetMailActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      int pageIndex, int pageSize, std::wstring merchantID, int status,
                                      CZYKPackageCtrl* package);
    // Name, step, priority and status come in the same order for mail, HTTP and smsg actions. Two
    // pairs of neighbouring ints are easy to swap here: httpSignMode with httpFormat, and
    // httpTryMaxCount with httpTryInterval.
    static int BuildAddHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring httpActionName, int httpActionStep, int httpActionPriority,
                                  int httpActionStatus, std::wstring httpServerProtocol,
                                  std::wstring httpServerIP, int httpServerPort,
                                  std::wstring httpServerUserName, std::wstring httpServerUserPass,
                                  std::wstring httpAction, int httpSignMode, int httpFormat,
                                  std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
                                  std::wstring merchantID, int status, CZYKPackageCtrl* package);
    // As with mail actions, merchantID moves from near the end of the add call to the place right
    // after the info ID.
    static int BuildModifyHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int httpActionInfoID, std::wstring merchantID,
                                     std::wstring httpActionName, int httpActionStep, int httpActionPriority,
                                     int httpActionStatus, std::wstring httpServerProtocol,
                                     std::wstring httpServerIP, int httpServerPort,
                                     std::wstring httpServerUserName, std::wstring httpServerUserPass,
                                     std::wstring httpAction, int httpSignMode, int httpFormat,
                                     std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
                                     int status, CZYKPackageCtrl* package);
    static int BuildDeleteHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int httpActionInfoID, std::wstring merchantID, int status,
                                     CZYKPackageCtrl* package);
    static int BuildGetHttpActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      int pageIndex, int pageSize, std::wstring merchantID, int status,
                                      CZYKPackageCtrl* package);
    // After smsgActionStatus come seven texts in a row, from smsgPhoneNumber to merchantID, so the
    // compiler cannot catch a wrong order among them.
    static int BuildAddSmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                  std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
                                  int smsgActionStatus, std::wstring smsgPhoneNumber,
                                  std::wstring smsgTemplateCode, std::wstring smsgPreviewText,
                                  std::wstring smsgSignName, std::wstring smsgCondition,
                                  std::wstring smsgCustomParam, std::wstring merchantID, int status,
                                  CZYKPackageCtrl* package);
    static int BuildModifySmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int smsgActionInfoID, std::wstring merchantID,
                                     std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
                                     int smsgActionStatus, std::wstring smsgPhoneNumber,
                                     std::wstring smsgTemplateCode, std::wstring smsgPreviewText,
                                     std::wstring smsgSignName, std::wstring smsgCondition,
                                     std::wstring smsgCustomParam, int status, CZYKPackageCtrl* package);
    // The delete builders for mail, HTTP and smsg actions have identical argument types. The
    // integer does not show which kind of action it belongs to, so the caller must keep the ID
    // together with its kind.
    static int BuildDeleteSmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int smsgActionInfoID, std::wstring merchantID, int status,
                                     CZYKPackageCtrl* package);
    static int BuildGetSmsgActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      int pageIndex, int pageSize, std::wstring merchantID, int status,
                                      CZYKPackageCtrl* package);

    // Service configuration, service packages and task orders.
    static int BuildGetServiceConfigList(int status, CZYKPackageCtrl* package);
    // Needs the account, session and client type, whereas BuildGetServiceConfigList takes only a
    // status and a package and so can be called before these values are known.
    static int BuildGetServicePackageList(int userAccountID, std::wstring userSessionID,
                                          std::wstring clientType, int status, CZYKPackageCtrl* package);
    static int BuildGetUpdateServerInfo(int userAccountID, std::wstring userSessionID,
                                        std::wstring clientType, std::wstring updateDataName,
                                        std::wstring updateDataType, int status, CZYKPackageCtrl* package);
    // Seventeen texts stand in a row, from userSessionID to servicePackageKey, so check their
    // order by name. One text that code page 936 cannot carry fails the whole request: a company
    // name with an emoji gives 0, and the caller must test for that before sending. The images are
    // passed as wide texts too, not as raw bytes.
    static int BuildSubmitQualyOrder(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     std::wstring companyName, std::wstring companyOwner,
                                     std::wstring companyAddress, std::wstring companyLicense,
                                     std::wstring companyCreditCode, std::wstring companyBankName,
                                     std::wstring companyBankAccount, std::wstring companyLicenseImage,
                                     std::wstring companyOwner1Image, std::wstring companyOwner2Image,
                                     std::wstring contactName, std::wstring contactMail,
                                     std::wstring contactPhone, std::wstring contactAddress,
                                     std::wstring servicePackageKey, int status, CZYKPackageCtrl* package);
    // The data base, optimiz and security values are three neighbouring ints, so a wrong order
    // among them compiles.
    static int BuildSubmitDeployOrder(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      std::wstring deployServerDomain, int deployServerDataBase,
                                      int deployServerOptimiz, int deployServerSecurity,
                                      std::wstring servicePackageKey, int status, CZYKPackageCtrl* package);
    // "TaskOrderNoList" is every non-empty number followed by "#", with the "#" at both ends removed.
    static int BuildUpdateTaskStatus(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     const std::vector<std::wstring>& taskOrderNoList, int updateTaskStatus,
                                     int status, CZYKPackageCtrl* package);
    // When order numbers are passed on to BuildUpdateTaskStatus, the entries "A1", "" and "B2" are
    // joined as "A1#B2": the empty one adds nothing and the last "#" is removed. A number must not
    // contain "#" itself, because it would then look like two.
    static int BuildGetTaskOrderList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int status, CZYKPackageCtrl* package);
    static int BuildGetQualyTaskInfo(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                     int qualyTaskInfoID, int status, CZYKPackageCtrl* package);
    // Differs from BuildGetQualyTaskInfo only in the kind of task its integer ID belongs to; the
    // compiler accepts either ID in both.
    static int BuildGetDeployTaskInfo(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                                      int deployTaskInfoID, int status, CZYKPackageCtrl* package);

    // List parsers.
    static int ParseMerchantList(std::wstring listText, std::vector<TessmorServer_MerchantInfo*>& records);
    // For example, "a#@1#b#@2#c#@1#d#@2#" first gives the record texts "a#@1#b" and "c#@1#d" and
    // an empty rest, which is skipped; the fields are then a, b and c, d. Whether such a record is
    // kept depends on how many fields its type needs.
    static int ParseProductList(std::wstring listText, std::vector<TessmorServer_ProductInfo*>& records);
    // Because long texts are cut, a parsed record may hold less than the server sent. Filling
    // BuildModifyPromotion from such a record would send the shortened text back.
    static int ParsePromotionList(std::wstring listText, std::vector<TessmorServer_PromotionInfo*>& records);
    static int ParseTradeSettleList(std::wstring listText,
                                    std::vector<TessmorServer_TradeSettleInfo*>& records);
    static int ParseMailActionList(std::wstring listText,
                                   std::vector<TessmorServer_MailActionInfo*>& records);
    static int ParseHttpActionList(std::wstring listText,
                                   std::vector<TessmorServer_HttpActionInfo*>& records);
    static int ParseSmsgActionList(std::wstring listText,
                                   std::vector<TessmorServer_SmsgActionInfo*>& records);
    static int ParseServiceConfigList(std::wstring listText,
                                      std::vector<TessmorServer_ServiceConfigInfo*>& records);
    static int ParseServicePackageList(std::wstring listText,
                                       std::vector<TessmorServer_ServicePackageInfo*>& records);
    // Destroying the vector releases only the pointers, not the records, so call FreeRecords
    // before it goes out of scope. As records come from calloc, no constructor runs: the record
    // types must stay plain data, and a std::wstring member would start out invalid.
    static int ParseTaskOrderList(std::wstring listText, std::vector<TessmorServer_TaskOrderInfo*>& records);

    // Frees every record of a parsed list and empties the vector.
    template <class Record> static void FreeRecords(std::vector<Record*>& records);

    // Separators of the cloud server's list texts.
    static constexpr const wchar_t* kRecordSeparator = L"#@2#";
    // Differs from the record separator only in its digit. Records are split first, so "#@2#"
    // inside a field's text ends the record early, while "#@1#" there moves the fields after it by
    // one place.
    static constexpr const wchar_t* kFieldSeparator = L"#@1#";
};

// Defined in the header so that it can be instantiated for any of the record types; Record is
// deduced from the vector.
template <class Record> void CNetProtocol_TessmorServer::FreeRecords(std::vector<Record*>& records) {
    // free matches the calloc in the parsers; delete would be undefined here. A null entry does no
    // harm, but a record listed twice would be freed twice, so the vector must hold each pointer
    // once. No destructor runs, so memory that a record itself pointed to would not be released.
    for (Record* record : records)
        free(record);
    // Without this the vector would keep dangling pointers, and a second call would free them
    // again. Now a second call does nothing, and the next parse starts from an empty list. Copies
    // of the pointers kept elsewhere are invalid from here on.
    records.clear();
}
