/*
 * Offers the cloud server's commands as methods that take the request's values as arguments and
 * give the reply back through reference parameters. Run joins a builder for the request with a
 * reader for the reply, and the four fields at the end are the session state shared by the
 * requests. SetSession supplies the key and mode, so it belongs before the first enciphered
 * command. Account and session IDs have no field in this class: callers pass them with each
 * command but 3. The int result and the code output are two separate answers, and GetResultText
 * takes the code.
 */
#pragma once

#include "foundation/WinTypes.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngineBase.h"

#include <string>
#include <vector>

// The console's engine of the operator's cloud server: console binding, merchants, pay channels,
// products, promotions, profit-sharing rules, notification actions, the public service
// configuration, service packages and task orders. Every package carries the console identity in
// its header and travels in the session's cipher (commands 3 and 4 unciphered); every reply but
// that of command 3 must echo UserAccountID and UserSessionID. Requests on one engine wait for
// each other. Outputs are written only on success (commands 14 and 21 fill theirs in order up to the
// first missing field); list records are appended (calloc'ed, the
// caller frees them).
class CNetWorkEngine_TessmorServer : public CNetWorkEngineBase {
public:
    // Ten seconds. No command method takes a timeout argument, so a caller cannot choose a
    // different limit for a single request.
    static constexpr int kTimeoutMilliseconds = 10000;

    CNetWorkEngine_TessmorServer();
    // Overrides the virtual destructor of the base, so an engine may be deleted through a
    // CNetWorkEngineBase pointer. Records already handed out in lists stay with the caller and
    // must still be freed there.
    ~CNetWorkEngine_TessmorServer() override;

    // The pool comes in as a raw pointer, and this class declares no field for it. Neither the
    // identity nor the key is given here; both come through SetSession.
    int Init(CVarMemoryPoolCtrl* pool);
    // The identity written into every request header and the session cipher of later requests.
    int SetSession(std::wstring clientIdentity, std::wstring clientType, std::wstring cryptKey,
                   int cryptMode);
    // Passes straight to a static function of the protocol class and reads no field of the engine,
    // so it needs neither Init nor SetSession first.
    std::wstring GetResultText(int code) const { return CNetProtocol_TessmorServer::GetResultText(code); }

    // Command 4, unciphered both ways.
    int BindClient(std::wstring clientIdentity, int userAccountID, std::wstring userSessionID,
                   std::wstring clientType, int& code);
    // Command 5.
    int UnbindClient(std::wstring clientIdentity, int userAccountID, std::wstring userSessionID,
                     std::wstring clientType, int& code);
    // Command 10. A reply without MerchantID leaves merchantID as it was.
    int AddMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                    std::wstring merchantName, std::wstring merchantDesc, std::wstring merchantType,
                    std::wstring merchantPhone, std::wstring merchantEmail, std::wstring merchantAddress,
                    std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                    std::wstring merchantPublicKey, std::wstring& merchantID, int& code);
    // Command 11.
    int ModifyMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                       std::wstring merchantID, std::wstring merchantName, std::wstring merchantDesc,
                       std::wstring merchantType, std::wstring merchantPhone, std::wstring merchantEmail,
                       std::wstring merchantAddress, std::wstring merchantCreditCode,
                       std::wstring merchantPrivateKey, std::wstring merchantPublicKey, int& code);
    // Command 12.
    int DeleteMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                       std::wstring merchantID, int& code);
    // Command 13.
    int GetMerchantList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                        std::vector<TessmorServer_MerchantInfo*>& merchantList, int& code);
    // Command 14. A missing, empty or other MerchantID, or a missing or empty text, gives code 11.
    int GetMerchant(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                    std::wstring merchantID, std::wstring& merchantName, std::wstring& merchantDesc,
                    std::wstring& merchantType, std::wstring& merchantPhone, std::wstring& merchantEmail,
                    std::wstring& merchantAddress, std::wstring& merchantCreditCode,
                    std::wstring& merchantPrivateKey, std::wstring& merchantPublicKey, int& code);
    // Command 20.
    int SetPayChannel(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring merchantID, int payChannelMethod, std::wstring mchAppID,
                      std::wstring merchantSignKey, std::wstring payChannelParam1,
                      std::wstring payChannelParam2, std::wstring payChannelParam3,
                      std::wstring payChannelConfig, int payChannelCurrency, double payChannelAmountLimit,
                      double payChannelTradeLimit, int payChannelStatus, int& code);
    // Command 21. Code 13: no channel of that pay method is stored yet.
    int GetPayChannel(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring merchantID, int payChannelMethod, std::wstring& mchAppID,
                      std::wstring& merchantSignKey, std::wstring& payChannelParam1,
                      std::wstring& payChannelParam2, std::wstring& payChannelParam3,
                      std::wstring& payChannelConfig, int& payChannelCurrency, double& payChannelAmountLimit,
                      double& payChannelTradeLimit, int& payChannelStatus, int& code);
    // Commands 30 to 33.
    int AddProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                   std::wstring merchantID, std::wstring productName, std::wstring productDesc,
                   float productPrice, std::wstring productParam, int productStatus, std::wstring& productID,
                   int& code);
    // Takes every value AddProduct takes plus the product's ID, and has no way to mark a value as
    // unchanged. To move only the price from 10 to 12.5, the caller still passes the present name,
    // description, parameter and status. Values copied from a TessmorServer_ProductInfo may
    // already be cut, the name at 49 characters and the description at 199, and would be sent back
    // in that shortened form.
    int ModifyProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring merchantID, std::wstring productID, std::wstring productName,
                      std::wstring productDesc, float productPrice, std::wstring productParam,
                      int productStatus, int& code);
    // The product is named by two texts of the same type, merchant first and product second.
    // Swapped arguments compile without a warning, so keep the order in mind when adding a call.
    int DeleteProduct(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring merchantID, std::wstring productID, int& code);
    // Records are added behind those the vector already holds, so refreshing a list with the same
    // vector shows the old products twice. Free each old record and then clear the vector before
    // the call: clear alone drops the pointers and leaks the records.
    int GetProductList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                       std::wstring merchantID, std::vector<TessmorServer_ProductInfo*>& productList,
                       int& code);
    // Commands 107 to 110.
    int AddPromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                     std::wstring merchantID, std::wstring promotionName, int promotionPriority,
                     SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                     std::wstring promotionCondition, float promotionDiscount, int promotionStatus,
                     std::wstring& promotionID, int& code);
    // Both times are passed as SYSTEMTIME, which carries no time zone, so the caller must use the
    // same clock convention for begin and end. The priority is an int here but a uint32_t in
    // TessmorServer_PromotionInfo, so a value copied from a list record changes type on the way.
    int ModifyPromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                        std::wstring merchantID, std::wstring promotionID, std::wstring promotionName,
                        int promotionPriority, SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                        std::wstring promotionCondition, float promotionDiscount, int promotionStatus,
                        int& code);
    // Needs the merchant as well as the promotion ID. AddPromotion hands that ID back through its
    // reference parameter, and the list records carry it as PromotionID.
    int DeletePromotion(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                        std::wstring merchantID, std::wstring promotionID, int& code);
    // The merchant is not repeated in a promotion record under a name of its own, so a caller
    // collecting the promotions of several merchants in one vector must remember which records
    // belong to which call. Conditions are cut at 499 characters and names at 199.
    int GetPromotionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         std::wstring merchantID, std::vector<TessmorServer_PromotionInfo*>& promotionList,
                         int& code);
    // Commands 125 to 128.
    int AddTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                       std::wstring merchantID, std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                       std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                       std::wstring tradeSettleRecvConfig, int tradeSettleStatus, std::wstring& tradeSettleID,
                       int& code);
    // Takes the full set of values again, as AddTradeSettle does, with the rule's ID placed
    // between the merchant and the name. The description read from a list record holds at most 99
    // characters and the condition and receiver configuration 499 each, so keep the full texts
    // elsewhere if longer ones are in use.
    int ModifyTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          std::wstring merchantID, std::wstring tradeSettleID, std::wstring tradeSettleName,
                          std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
                          int tradeSettlePayMethod, std::wstring tradeSettleRecvConfig, int tradeSettleStatus,
                          int& code);
    // Both IDs are texts, unlike the int IDs of the mail, HTTP and SMS actions.
    int DeleteTradeSettle(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          std::wstring merchantID, std::wstring tradeSettleID, int& code);
    // There is no page argument, so one call asks for the merchant's rules as a whole. The
    // vector's earlier contents are kept, which matters when the same one is reused for another
    // merchant.
    int GetTradeSettleList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                           std::wstring merchantID,
                           std::vector<TessmorServer_TradeSettleInfo*>& tradeSettleList, int& code);
    // Commands 40 to 43.
    int AddMailAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring mailActionName, int mailActionStep, int mailActionPriority,
                      int mailActionStatus, std::wstring mailServerProtocol, std::wstring mailServerIP,
                      int mailServerPort, std::wstring mailServerUserName, std::wstring mailServerUserPass,
                      std::wstring mailSenderName, std::wstring mailSenderAddress,
                      std::wstring mailRecverName, std::wstring mailRecverAddress, std::wstring mailTitle,
                      std::wstring mailContent, std::wstring merchantID, int& mailActionInfoID, int& code);
    // The merchant stands directly behind the action's ID here, while AddMailAction takes it last
    // among the inputs. The two argument lists therefore cannot be copied from one to the other:
    // most of the values are texts, and a shifted one would still compile where the types happen
    // to match.
    int ModifyMailAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int mailActionInfoID, std::wstring merchantID, std::wstring mailActionName,
                         int mailActionStep, int mailActionPriority, int mailActionStatus,
                         std::wstring mailServerProtocol, std::wstring mailServerIP, int mailServerPort,
                         std::wstring mailServerUserName, std::wstring mailServerUserPass,
                         std::wstring mailSenderName, std::wstring mailSenderAddress,
                         std::wstring mailRecverName, std::wstring mailRecverAddress, std::wstring mailTitle,
                         std::wstring mailContent, int& code);
    // The action's int ID comes before the merchant, the reverse of DeleteProduct, where the
    // merchant is first.
    int DeleteMailAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int mailActionInfoID, std::wstring merchantID, int& code);
    // Asks for one page and reports the number of pages in pageCount. Since records are appended,
    // a loop over the pages can gather all of them in one vector, but asking for the same page
    // twice stores its records twice. The mail content in a record is cut at 299 characters, so a
    // record is not a faithful source for ModifyMailAction when the content is longer.
    int GetMailActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          int pageIndex, int pageSize, std::wstring merchantID, int& pageCount,
                          std::vector<TessmorServer_MailActionInfo*>& mailActionList, int& code);
    // Commands 50 to 53.
    int AddHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring httpActionName, int httpActionStep, int httpActionPriority,
                      int httpActionStatus, std::wstring httpServerProtocol, std::wstring httpServerIP,
                      int httpServerPort, std::wstring httpServerUserName, std::wstring httpServerUserPass,
                      std::wstring httpAction, int httpSignMode, int httpFormat, std::wstring httpBodyInfo,
                      int httpTryMaxCount, int httpTryInterval, std::wstring merchantID,
                      int& httpActionInfoID, int& code);
    // Like the mail variant, this moves the merchant from the end of the inputs to just behind the
    // action's ID. The retry count and interval are neighbouring ints, as are the sign mode and
    // format, so the compiler cannot catch a swap within either pair.
    int ModifyHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int httpActionInfoID, std::wstring merchantID, std::wstring httpActionName,
                         int httpActionStep, int httpActionPriority, int httpActionStatus,
                         std::wstring httpServerProtocol, std::wstring httpServerIP, int httpServerPort,
                         std::wstring httpServerUserName, std::wstring httpServerUserPass,
                         std::wstring httpAction, int httpSignMode, int httpFormat, std::wstring httpBodyInfo,
                         int httpTryMaxCount, int httpTryInterval, int& code);
    // The ID is the int that AddHttpAction returns in httpActionInfoID or that a list record
    // carries as HttpActionInfoID.
    int DeleteHttpAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int httpActionInfoID, std::wstring merchantID, int& code);
    // The pageIndex and pageSize arguments are adjacent ints and easily exchanged. In the records
    // the action text and the body are each cut at 299 characters.
    int GetHttpActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          int pageIndex, int pageSize, std::wstring merchantID, int& pageCount,
                          std::vector<TessmorServer_HttpActionInfo*>& httpActionList, int& code);
    // Commands 60 to 63.
    int AddSmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                      std::wstring smsgActionName, int smsgActionStep, int smsgActionPriority,
                      int smsgActionStatus, std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
                      std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
                      std::wstring smsgCustomParam, std::wstring merchantID, int& smsgActionInfoID,
                      int& code);
    // Six texts follow the status in a fixed order: phone number, template code, preview, sign
    // name, condition and custom parameter. They differ only by position, so check that order
    // against AddSmsgAction when a field is inserted.
    int ModifySmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int smsgActionInfoID, std::wstring merchantID, std::wstring smsgActionName,
                         int smsgActionStep, int smsgActionPriority, int smsgActionStatus,
                         std::wstring smsgPhoneNumber, std::wstring smsgTemplateCode,
                         std::wstring smsgPreviewText, std::wstring smsgSignName, std::wstring smsgCondition,
                         std::wstring smsgCustomParam, int& code);
    // An ID from the mail or HTTP lists is also an int and would compile here, so callers must
    // keep the three kinds of action ID apart.
    int DeleteSmsgAction(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int smsgActionInfoID, std::wstring merchantID, int& code);
    // Preview and custom parameter are cut at 199 characters in a record, the condition and phone
    // number at 99.
    int GetSmsgActionList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          int pageIndex, int pageSize, std::wstring merchantID, int& pageCount,
                          std::vector<TessmorServer_SmsgActionInfo*>& smsgActionList, int& code);
    // Command 3, unciphered and without the common fields.
    int GetServiceConfigList(std::vector<TessmorServer_ServiceConfigInfo*>& serviceConfigList, int& code);
    // Command 105.
    int GetServicePackageList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                              std::vector<TessmorServer_ServicePackageInfo*>& servicePackageList, int& code);
    // Command 111.
    int GetUpdateServerInfo(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                            std::wstring updateDataName, std::wstring updateDataType,
                            std::wstring& updateServerName, std::wstring& updateServerIP,
                            int& updateServerPort, std::wstring& updateServerUserName,
                            std::wstring& updateServerUserPass, std::wstring& updateServerProtocol,
                            std::wstring& updateServerAction, int& code);
    // Command 112.
    int SubmitQualyOrder(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         std::wstring companyName, std::wstring companyOwner, std::wstring companyAddress,
                         std::wstring companyLicense, std::wstring companyCreditCode,
                         std::wstring companyBankName, std::wstring companyBankAccount,
                         std::wstring companyLicenseImage, std::wstring companyOwner1Image,
                         std::wstring companyOwner2Image, std::wstring contactName, std::wstring contactMail,
                         std::wstring contactPhone, std::wstring contactAddress,
                         std::wstring servicePackageKey, std::wstring& taskOrderNo, int& code);
    // Command 114.
    int SubmitDeployOrder(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          std::wstring deployServerDomain, int deployServerDataBase, int deployServerOptimiz,
                          int deployServerSecurity, std::wstring servicePackageKey, std::wstring& taskOrderNo,
                          int& code);
    // Command 115.
    int UpdateTaskStatus(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         std::vector<std::wstring> taskOrderNoList, int updateTaskStatus, int& code);
    // Command 116. A reply without TaskOrderInfoList gives code 12.
    int GetTaskOrderList(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         std::vector<TessmorServer_TaskOrderInfo*>& taskOrderList, int& code);
    // Command 117.
    int GetQualyTaskInfo(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                         int qualyTaskInfoID, std::wstring& companyName, std::wstring& companyOwner,
                         std::wstring& companyAddress, std::wstring& companyLicense,
                         std::wstring& companyCreditCode, std::wstring& companyBankName,
                         std::wstring& companyBankAccount, std::wstring& companyLicenseImage,
                         std::wstring& companyOwner1Image, std::wstring& companyOwner2Image,
                         std::wstring& contactName, std::wstring& contactMail, std::wstring& contactPhone,
                         std::wstring& contactAddress, std::wstring& servicePackageKey, int& code);
    // Command 119.
    int GetDeployTaskInfo(int userAccountID, std::wstring userSessionID, std::wstring clientType,
                          int deployTaskInfoID, std::wstring& deployServerDomain,
                          std::wstring& deployServerMachine, int& deployServerDataBase,
                          int& deployServerOptimiz, int& deployServerSecurity,
                          std::wstring& servicePackageKey, int& code);

private:
    // One request with the session cipher (or unciphered) and the engine's identity.
    int Run(bool unciphered, const Builder& build, const ReplyReader& read, int& code);

    // Set through SetSession and separate from the clientIdentity argument of BindClient and
    // UnbindClient. The package header gives an identity 35 bytes with its closing zero, which
    // leaves 34 for the narrowed text.
    std::wstring m_ClientIdentity;
    // Kept beside the clientType argument that the command methods, except GetServiceConfigList,
    // take for themselves.
    std::wstring m_ClientType;
    // Held as wide text, but the ciphers count narrowed bytes: modes 2 to 8 need exactly 32. That
    // is 32 ASCII characters, or 16 characters that take two bytes each in code page 936.
    std::wstring m_CryptKey;
    // Selects one of the modes 0 to 8 of EncipherPayload and must match the key beside it. Mode 0
    // copies the payload and is the one mode that Unpack accepts with an empty key.
    int m_CryptMode = 0;
};
