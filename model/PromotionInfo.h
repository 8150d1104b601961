#pragma once

#include "foundation/WinTypes.h"
#include "model/ConditionText.h"

#include <string>

class CMerchantInfo;

// One promotion of a merchant: a discount granted while it is enabled, its time window is open and
// its condition holds. Keeps the condition both as text and parsed.
class CPromotionInfo {
public:
    CPromotionInfo();
    virtual ~CPromotionInfo();
    CPromotionInfo(const CPromotionInfo&) = delete;
    CPromotionInfo& operator=(const CPromotionInfo&) = delete;

    static int FormatCondition(const CVectorCtrl<std::wstring>& products,
                               const CMapCtrl<CompareMode, double>& amounts, std::wstring& text);
    static int ParseCondition(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                              CMapCtrl<CompareMode, double>& amounts);

    int Init(CMerchantInfo* owner);
    int Uninit();
    int SetPromotionInfo(std::wstring promotionID, std::wstring promotionName, unsigned int promotionPriority,
                         SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                         std::wstring promotionCondition, float promotionDiscount, int promotionStatus);
    // Empties the parsed condition and clears the loaded flag.
    int Clear();

    std::wstring GetPromotionID() const { return m_PromotionID; }
    std::wstring GetPromotionName() const { return m_PromotionName; }
    std::wstring GetPromotionCondition() const { return m_PromotionCondition; }
    unsigned int GetPromotionPriority() const { return m_PromotionPriority; }
    SYSTEMTIME GetPromotionBeginTime() const { return m_PromotionBeginTime; }
    SYSTEMTIME GetPromotionEndinTime() const { return m_PromotionEndinTime; }
    float GetPromotionDiscount() const { return m_PromotionDiscount; }
    int GetPromotionStatus() const { return m_PromotionStatus; }
    CMerchantInfo* GetMerchantInfo() const { return m_owner; }
    const CVectorCtrl<std::wstring>& GetProductList() const { return m_products; }
    const CMapCtrl<CompareMode, double>& GetAmountMap() const { return m_amounts; }
    int IsLoaded() const { return m_loaded; }

    // Saves the promotion on the cloud server (command 108), then takes the values over; 1, or 0
    // with the result text and the record as it was.
    int ModifyPromotion(std::wstring promotionName, unsigned int promotionPriority,
                        SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                        std::wstring promotionCondition, float promotionDiscount, int promotionStatus,
                        std::wstring& error);

private:
    int m_initialised = 0;
    int m_loaded = 0;
    CMerchantInfo* m_owner = nullptr;
    std::wstring m_PromotionID;
    std::wstring m_PromotionName;
    unsigned int m_PromotionPriority = 0;
    SYSTEMTIME m_PromotionBeginTime{};
    SYSTEMTIME m_PromotionEndinTime{};
    std::wstring m_PromotionCondition;
    float m_PromotionDiscount = 0;
    int m_PromotionStatus = 0;
    CVectorCtrl<std::wstring> m_products;
    CMapCtrl<CompareMode, double> m_amounts;
};
