/*
 * Fills an SMS action in memory. The general fields go to the base class and the six SMS texts go
 * through StoreFields, which ModifySmsgAction also uses as its last step. Nothing here contacts
 * the server or checks a value.
 */
#include "model/SmsgAction.h"

CSmsgAction::CSmsgAction() = default;

CSmsgAction::~CSmsgAction() = default;

// All six parameters have the same type, so two swapped arguments still compile; keep this order
// in step with both callers.
void CSmsgAction::StoreFields(std::wstring phoneNumber, std::wstring templateCode, std::wstring previewText,
                              std::wstring signName, std::wstring condition, std::wstring customParam) {
    m_strSmsgPhoneNumber = std::move(phoneNumber);
    m_strSmsgTemplateCode = std::move(templateCode);
    m_strSmsgPreviewText = std::move(previewText);
    m_strSmsgSignName = std::move(signName);
    m_strSmsgCondition = std::move(condition);
    m_strSmsgCustomParam = std::move(customParam);
}

int CSmsgAction::SetSmsgAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step,
                               int priority, int status, std::wstring phoneNumber, std::wstring templateCode,
                               std::wstring previewText, std::wstring signName, std::wstring condition,
                               std::wstring customParam) {
    SetBaseFields(merchant, actionInfoID, std::move(name), ActionSmsg, step, priority, status);
    StoreFields(std::move(phoneNumber), std::move(templateCode), std::move(previewText), std::move(signName),
                std::move(condition), std::move(customParam));
    return 1;
}

// The stored texts stay as they are.
int CSmsgAction::Reset() {
    return 1;
}
