#pragma once

#include "foundation/Utf16Less.h"
#include "foundation/WinTypes.h"
#include "model/MerchantInfoManage.h"
#include "model/PaymentEnums.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBaseAction;
class CMutexCtrl;
class CNetWorkEngine_TessmorServer;
class CPayChannelInfo;
class CProductInfo;
class CPromotionInfo;
class CTradeSettleInfo;

// One merchant of the logged-in account: its descriptive texts, its two keys (held enciphered with
// the manager's data key), and its five lists: pay channels, products, promotions, profit-sharing
// rules and notification actions, which it loads from and saves to the cloud server through its
// manager's engine and session. The merchant lock (recursive) guards the lists; the windows read a
// list between its Lock and Unlock operation. The descriptive texts and keys have a lock of their
// own, so that any thread may read them while a list request runs.
class CMerchantInfo {
public:
    static constexpr const wchar_t* kKeyPlaceholder = L"(已设置)";
    static constexpr const wchar_t* kNotLoadedText = L"产品信息未完成加载!";
    // Pages of one action kind read at most (ten actions a page).
    static constexpr int kActionPageSize = 10;
    static constexpr int kMaxActionPages = 1000;

    CMerchantInfo();
    virtual ~CMerchantInfo();
    CMerchantInfo(const CMerchantInfo&) = delete;
    CMerchantInfo& operator=(const CMerchantInfo&) = delete;

    int Init(CMerchantInfoManage* owner);
    // Releases every list (settle rules, actions, promotions, products), the pay channels and the
    // lock; MerchantID becomes empty.
    int Uninit();
    CMerchantInfoManage* GetMerchantInfoManage() const { return m_owner; }

    std::wstring GetMerchantID();
    std::wstring GetMerchantName();
    std::wstring GetMerchantDesc();
    std::wstring GetMerchantType();
    std::wstring GetMerchantPhone();
    std::wstring GetMerchantEmail();
    std::wstring GetMerchantAddress();
    std::wstring GetMerchantCreditCode();
    int IsMerchantLoaded() const { return m_merchantLoaded.load(); }

    // Command 11. A key given as "(已设置)" is replaced by the stored key first.
    int ModifyMerchant(std::wstring merchantName, std::wstring merchantDesc, std::wstring merchantType,
                       std::wstring merchantPhone, std::wstring merchantEmail, std::wstring merchantAddress,
                       std::wstring merchantCreditCode, std::wstring merchantPrivateKey,
                       std::wstring merchantPublicKey, std::wstring& error);

    int SetMerchantPrivateKey(std::wstring key);
    int SetMerchantPublicKey(std::wstring key);
    // Fetches both keys with command 14 unless both are held; 1 when held.
    int LoadMerchantKeys();
    int GetMerchantPrivateKey(std::wstring& key);
    int GetMerchantPublicKey(std::wstring& key);
    // The held (enciphered) forms, for display checks: empty means not loaded.
    std::wstring GetHeldPrivateKey();
    std::wstring GetHeldPublicKey();

    // Stores the eight texts (the keys are fetched later, not kept from here) and loads the
    // products, promotions, actions and settle rules.
    int SetMerchantInfo(std::wstring merchantID, std::wstring merchantName, std::wstring merchantDesc,
                        std::wstring merchantType, std::wstring merchantPhone, std::wstring merchantEmail,
                        std::wstring merchantAddress, std::wstring merchantCreditCode,
                        std::wstring merchantPrivateKey, std::wstring merchantPublicKey);
    // Empties the four lists; pay channels and keys stay.
    int Clear();

    int GetPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel, std::wstring& error);
    int LoadPayChannel(ZYKPay_PayMethod method, CPayChannelInfo*& channel, std::wstring& error);

    int LockProductList(int& count);
    int GetProductAt(int index, CProductInfo*& product);
    int UnlockProductList();
    int GetProductCount();
    int FindProduct(std::wstring productID, CProductInfo*& product);

    // sort 1: by descending priority.
    int LockPromotionList(int& count, int sort);
    int GetPromotionAt(int index, CPromotionInfo*& promotion);
    int UnlockPromotionList();
    int FindPromotion(std::wstring promotionID, CPromotionInfo*& promotion, int& position);

    int LockTradeSettleList(int& count);
    int GetTradeSettleAt(int index, CTradeSettleInfo*& rule);
    int UnlockTradeSettleList();
    int FindTradeSettle(std::wstring tradeSettleID, CTradeSettleInfo*& rule, int& position);

    int LockActionList(int& count);
    // Always 1; the action is null past the end.
    int GetActionAt(int index, CBaseAction*& action);
    int UnlockActionList();

    int LoadProductList();
    int LoadPromotionList();
    int LoadTradeSettleList();
    int LoadActionList();
    // Each reads every page of its kind, as many as the reply's PageCount says.
    int LoadHttpActionList();
    int LoadMailActionList();
    int LoadSmsgActionList();

    int ClearProductList();
    int ClearPromotionList();
    int ClearTradeSettleList();
    int ClearActionList();

    int AddProduct(std::wstring productName, std::wstring productDesc, float productPrice,
                   std::wstring productParam, int productStatus, CProductInfo*& product, std::wstring& error);
    int AddPromotion(std::wstring promotionName, unsigned int promotionPriority,
                     SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                     std::wstring promotionCondition, float promotionDiscount, int promotionStatus,
                     CPromotionInfo*& promotion, std::wstring& error);
    int AddTradeSettle(std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                       std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                       std::wstring tradeSettleRecvConfig, int tradeSettleStatus, CTradeSettleInfo*& rule,
                       std::wstring& error);
    int AddSmsgAction(std::wstring name, int step, int priority, int status, std::wstring smsgPhoneNumber,
                      std::wstring smsgTemplateCode, std::wstring smsgPreviewText, std::wstring smsgSignName,
                      std::wstring smsgCondition, std::wstring smsgCustomParam, CBaseAction*& action,
                      std::wstring& error);
    int AddMailAction(std::wstring name, int step, int priority, int status, std::wstring mailServerProtocol,
                      std::wstring mailServerIP, int mailServerPort, std::wstring mailServerUserName,
                      std::wstring mailServerUserPass, std::wstring mailSenderName,
                      std::wstring mailSenderAddress, std::wstring mailRecverName,
                      std::wstring mailRecverAddress, std::wstring mailTitle, std::wstring mailContent,
                      CBaseAction*& action, std::wstring& error);
    int AddHttpAction(std::wstring name, int step, int priority, int status, std::wstring httpServerProtocol,
                      std::wstring httpServerIP, int httpServerPort, std::wstring httpServerUserName,
                      std::wstring httpServerUserPass, std::wstring httpAction, int httpSignMode,
                      int httpFormat, std::wstring httpBodyInfo, int httpTryMaxCount, int httpTryInterval,
                      CBaseAction*& action, std::wstring& error);

    int DeleteProduct(CProductInfo* product, std::wstring& error);
    int DeletePromotion(CPromotionInfo* promotion, std::wstring& error);
    int DeleteTradeSettle(CTradeSettleInfo* rule, std::wstring& error);
    // The action is removed and deleted only when the server agreed or has no such action (0 and
    // the action kept otherwise, with the result text in error when given); 1 also when it is not
    // in the list.
    int DeleteSmsgAction(CBaseAction* action, std::wstring* error = nullptr);
    int DeleteMailAction(CBaseAction* action, std::wstring* error = nullptr);
    int DeleteHttpAction(CBaseAction* action, std::wstring* error = nullptr);

    static bool GreaterPromotionPriority(CPromotionInfo* a, CPromotionInfo* b);

    // Loaded flags, for the windows and tests.
    int IsProductListLoaded() const { return m_productsLoaded.load(); }
    int IsPromotionListLoaded() const { return m_promotionsLoaded.load(); }
    int IsTradeSettleListLoaded() const { return m_tradeSettlesLoaded.load(); }
    int IsActionListLoaded() const;

    using Session = CMerchantInfoManage::Session;
    // The session of the owner; 0 without an owner or engine.
    int GetSession(Session& session);

private:
    int Lock();
    void Unlock();
    // Sends an action kind's delete and, when the server agreed, takes the action out and deletes it.
    int DeleteAction(CBaseAction* action, int type, std::wstring* error);
    int HasActionID(int type, int id);
    int HasPromotionID(const std::wstring& id);
    int HasTradeSettleID(const std::wstring& id);

    std::atomic<int> m_initialised{0};
    std::atomic<int> m_merchantLoaded{0};
    std::unique_ptr<CMutexCtrl> m_lock;
    CMerchantInfoManage* m_owner = nullptr;

    std::mutex m_fieldLock;
    std::wstring m_MerchantID;
    std::wstring m_MerchantName;
    std::wstring m_MerchantDesc;
    std::wstring m_MerchantType;
    std::wstring m_MerchantPhone;
    std::wstring m_MerchantEmail;
    std::wstring m_MerchantAddress;
    std::wstring m_MerchantCreditCode;
    std::wstring m_MerchantPrivateKey;
    std::wstring m_MerchantPublicKey;

    // The lists own their entries; the windows hold plain pointers between Lock and Unlock.
    std::map<ZYKPay_PayMethod, std::unique_ptr<CPayChannelInfo>> m_payChannels;
    std::atomic<int> m_productsLoaded{0};
    std::map<std::wstring, std::unique_ptr<CProductInfo>, Utf16Less> m_products;
    std::atomic<int> m_promotionsLoaded{0};
    std::vector<std::unique_ptr<CPromotionInfo>> m_promotions;
    std::atomic<int> m_tradeSettlesLoaded{0};
    std::vector<std::unique_ptr<CTradeSettleInfo>> m_tradeSettles;
    std::vector<std::unique_ptr<CBaseAction>> m_actions;
    std::atomic<int> m_httpActionsLoaded{0};
    std::atomic<int> m_mailActionsLoaded{0};
    std::atomic<int> m_smsgActionsLoaded{0};
};
