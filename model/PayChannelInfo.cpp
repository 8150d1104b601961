/*
 * Holds one payment channel of a merchant and changes it on the cloud server. The four parts of
 * the sign key are kept enciphered under the manager's data key, which is reached through the
 * owning merchant, so Init must come before any part is stored. SetPayChannelInfo fills the object
 * from values already known, without a request; SetPayChannel sends new values to the server first
 * and takes them over only when it accepts them.
 */
#include "model/PayChannelInfo.h"

#include "foundation/CipherHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

CPayChannelInfo::CPayChannelInfo() = default;

CPayChannelInfo::~CPayChannelInfo() = default;

int CPayChannelInfo::Init(CMerchantInfo* owner) {
    // Not owned: the merchant must outlive its channel, since the ID, the session and the data key
    // are fetched through this pointer at each use.
    m_owner = owner;
    m_initialised = 1;
    return 1;
}

std::wstring CPayChannelInfo::GetMerchantID() const {
    return m_owner != nullptr ? m_owner->GetMerchantID() : L"";
}

int CPayChannelInfo::GetSignKeyPart(int index, std::wstring& out) {
    std::wstring key, iv;
    CMerchantInfoManage* manage = m_owner != nullptr ? m_owner->GetMerchantInfoManage() : nullptr;
    // Without an owner or manager there is no key, and out stays as the caller passed it;
    // SetPayChannel therefore empties its text before asking.
    if (manage == nullptr || !manage->GetDataKey(key, iv)) {
        return 1;
    }
    // The index is not tested here; the callers pass 0 to 3.
    AesDecryptTextBase64(m_SignKeyParts[index], key, iv, out);
    return 1;
}

int CPayChannelInfo::SetSignKeyPart(int index, const std::wstring& text) {
    std::wstring key, iv;
    CMerchantInfoManage* manage = m_owner != nullptr ? m_owner->GetMerchantInfoManage() : nullptr;
    // With no key to encipher under, the part held so far stays unchanged and the clear text is
    // not stored.
    if (manage == nullptr || !manage->GetDataKey(key, iv)) {
        return 1;
    }
    AesEncryptTextBase64(text, key, iv, m_SignKeyParts[index]);
    return 1;
}

// The method names count from 1 and the array from 0, so part 1 is index 0 and part 4 is index 3.
int CPayChannelInfo::GetSignKeyPart1(std::wstring& out) {
    return GetSignKeyPart(0, out);
}
int CPayChannelInfo::GetSignKeyPart2(std::wstring& out) {
    return GetSignKeyPart(1, out);
}
int CPayChannelInfo::GetSignKeyPart3(std::wstring& out) {
    return GetSignKeyPart(2, out);
}
int CPayChannelInfo::GetSignKeyPart4(std::wstring& out) {
    return GetSignKeyPart(3, out);
}
int CPayChannelInfo::SetSignKeyPart1(std::wstring text) {
    return SetSignKeyPart(0, text);
}
int CPayChannelInfo::SetSignKeyPart2(std::wstring text) {
    return SetSignKeyPart(1, text);
}
int CPayChannelInfo::SetSignKeyPart3(std::wstring text) {
    return SetSignKeyPart(2, text);
}
int CPayChannelInfo::SetSignKeyPart4(std::wstring text) {
    return SetSignKeyPart(3, text);
}

std::wstring CPayChannelInfo::GetHeldSignKeyPart(int index) const {
    // Gives the part as it is held, still enciphered, unlike GetSignKeyPart. Index 4 or -1 gives
    // an empty text.
    return index >= 0 && index < 4 ? m_SignKeyParts[index] : L"";
}

int CPayChannelInfo::SetPayChannelInfo(ZYKPay_PayMethod payChannelMethod, std::wstring mchAppID,
                                       std::wstring part1, std::wstring part2, std::wstring part3,
                                       std::wstring part4, std::wstring payChannelParam1,
                                       std::wstring payChannelParam2, std::wstring payChannelParam3,
                                       std::wstring payChannelConfig, int payChannelCurrency,
                                       double payChannelAmountLimit, double payChannelTradeLimit,
                                       int payChannelStatus) {
    // The method is set here and not by SetPayChannel, which sends the stored one to tell the
    // server which channel is meant.
    m_PayChannelMethod = payChannelMethod;
    m_MchAppID = std::move(mchAppID);
    SetSignKeyPart1(part1);
    SetSignKeyPart2(part2);
    SetSignKeyPart3(part3);
    SetSignKeyPart4(part4);
    m_PayChannelParam1 = std::move(payChannelParam1);
    m_PayChannelParam2 = std::move(payChannelParam2);
    m_PayChannelParam3 = std::move(payChannelParam3);
    m_PayChannelConfig = std::move(payChannelConfig);
    m_PayChannelCurrency = payChannelCurrency;
    m_PayChannelAmountLimit = payChannelAmountLimit;
    m_PayChannelTradeLimit = payChannelTradeLimit;
    m_PayChannelStatus = payChannelStatus;
    m_loaded = 1;
    return 1;
}

int CPayChannelInfo::SetPayChannel(std::wstring mchAppID, std::wstring part1, std::wstring part2,
                                   std::wstring part3, std::wstring part4, std::wstring payChannelParam1,
                                   std::wstring payChannelParam2, std::wstring payChannelParam3,
                                   std::wstring payChannelConfig, int payChannelCurrency,
                                   double payChannelAmountLimit, double payChannelTradeLimit,
                                   int payChannelStatus, std::wstring& error) {
    CMerchantInfo::Session s;
    if (m_owner == nullptr) {
        return 0;
    }
    m_owner->GetSession(s);
    // Pointers to the parameters themselves: a part filled in by the loop is also the one joined
    // below and stored at the end.
    std::wstring* parts[4] = {&part1, &part2, &part3, &part4};
    for (int i = 0; i < 4; i++) {
        // The placeholder stands for a part the caller leaves as it is. If part2 is the
        // placeholder and the held part is "abc", part2 becomes "abc"; the other parts are taken
        // as given.
        if (*parts[i] == kPlaceholder) {
            parts[i]->clear();
            GetSignKeyPart(i, *parts[i]);
        }
    }
    // Empty parts keep their place: three separators are written whatever the parts hold, so "a",
    // "", "c", "" still has c in third position.
    const std::wstring signKey =
        part1 + kSignKeySeparator + part2 + kSignKeySeparator + part3 + kSignKeySeparator + part4;
    int code = 3;
    // Without an engine no request is made, and the error is the text for the initial code 3.
    if (s.engine == nullptr ||
        !s.engine->SetPayChannel(s.account, s.sessionID, s.clientType, GetMerchantID(), m_PayChannelMethod,
                                 mchAppID, signKey, payChannelParam1, payChannelParam2, payChannelParam3,
                                 payChannelConfig, payChannelCurrency, payChannelAmountLimit,
                                 payChannelTradeLimit, payChannelStatus, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    // Reached only after the server accepted, so a refused change leaves the object with its
    // earlier values. The moves must stay below the request, which still needs the texts.
    m_MchAppID = std::move(mchAppID);
    for (int i = 0; i < 4; i++) {
        // The parts are complete by now, so an unchanged one is enciphered again from its real
        // text and not from the placeholder.
        SetSignKeyPart(i, *parts[i]);
    }
    m_PayChannelParam1 = std::move(payChannelParam1);
    m_PayChannelParam2 = std::move(payChannelParam2);
    m_PayChannelParam3 = std::move(payChannelParam3);
    m_PayChannelStatus = payChannelStatus;
    m_PayChannelCurrency = payChannelCurrency;
    m_PayChannelAmountLimit = payChannelAmountLimit;
    m_PayChannelTradeLimit = payChannelTradeLimit;
    return 1;
}
