/*
 * Keeps one promotion record and saves changes to it through the owning merchant's session. The
 * condition is held twice, as text and as a parsed product list and amount map, and both
 * SetPromotionInfo and ModifyPromotion parse the text again whenever they replace it. Init must
 * supply the merchant before ModifyPromotion can reach the server, while SetPromotionInfo works
 * without one.
 */
#include "model/PromotionInfo.h"

#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

CPromotionInfo::CPromotionInfo() = default;

CPromotionInfo::~CPromotionInfo() = default;

int CPromotionInfo::FormatCondition(const CVectorCtrl<std::wstring>& products,
                                    const CMapCtrl<CompareMode, double>& amounts, std::wstring& text) {
    // Works only on the arguments, so a condition can be formatted without a promotion object;
    // ParseCondition is the same for the other direction.
    return FormatConditionText(products, amounts, text);
}

int CPromotionInfo::ParseCondition(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                                   CMapCtrl<CompareMode, double>& amounts) {
    return ParseConditionText(text, products, amounts);
}

int CPromotionInfo::Init(CMerchantInfo* owner) {
    m_owner = owner;
    m_initialised = 1;
    return 1;
}

int CPromotionInfo::Uninit() {
    m_owner = nullptr;
    m_initialised = 0;
    return 1;
}

int CPromotionInfo::SetPromotionInfo(std::wstring promotionID, std::wstring promotionName,
                                     unsigned int promotionPriority, SYSTEMTIME promotionBeginTime,
                                     SYSTEMTIME promotionEndinTime, std::wstring promotionCondition,
                                     float promotionDiscount, int promotionStatus) {
    m_PromotionID = std::move(promotionID);
    m_PromotionName = std::move(promotionName);
    m_PromotionPriority = promotionPriority;
    m_PromotionBeginTime = promotionBeginTime;
    m_PromotionEndinTime = promotionEndinTime;
    m_PromotionCondition = std::move(promotionCondition);
    m_PromotionDiscount = promotionDiscount;
    m_PromotionStatus = promotionStatus;
    // Reads the member, not the parameter, whose text was moved away above. It has to follow that
    // assignment, or the parsed form would describe the previous condition.
    ParseConditionText(m_PromotionCondition, m_products, m_amounts);
    m_loaded = 1;
    return 1;
}

int CPromotionInfo::Clear() {
    // Only the parsed form is emptied. The condition text and the other fields keep their values,
    // so text and lists differ until the next SetPromotionInfo or successful ModifyPromotion.
    m_products.Clear();
    m_amounts.Clear();
    m_loaded = 0;
    return 1;
}

int CPromotionInfo::ModifyPromotion(std::wstring promotionName, unsigned int promotionPriority,
                                    SYSTEMTIME promotionBeginTime, SYSTEMTIME promotionEndinTime,
                                    std::wstring promotionCondition, float promotionDiscount,
                                    int promotionStatus, std::wstring& error) {
    CMerchantInfo::Session s;
    // Gives the error text its code when no session is obtained and the engine call is skipped.
    int code = 3;
    if (m_owner == nullptr) {
        return 0;
    }
    // The order matters: s.engine is used only after GetSession has succeeded.
    if (!m_owner->GetSession(s) ||
        !s.engine->ModifyPromotion(s.account, s.sessionID, s.clientType, m_owner->GetMerchantID(),
                                   m_PromotionID, promotionName, static_cast<int>(promotionPriority),
                                   promotionBeginTime, promotionEndinTime, promotionCondition,
                                   promotionDiscount, promotionStatus, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    // Reached only after the engine call succeeded, so a refused change leaves text and parsed
    // condition matching each other. The promotion ID and the loaded flag are not touched.
    m_PromotionName = std::move(promotionName);
    m_PromotionPriority = promotionPriority;
    m_PromotionBeginTime = promotionBeginTime;
    m_PromotionEndinTime = promotionEndinTime;
    m_PromotionCondition = std::move(promotionCondition);
    m_PromotionDiscount = promotionDiscount;
    m_PromotionStatus = promotionStatus;
    ParseConditionText(m_PromotionCondition, m_products, m_amounts);
    return 1;
}
