/*
 * Holds one trade settlement rule of a merchant and sends its edits to the cloud server. The
 * receivers of a settlement travel as one text, which FormatRecvConfig builds from records and
 * ParseRecvConfig turns back into records that FreeRecvList must release. SetTradeSettleInfo fills
 * the rule without any request, while ModifyTradeSettle needs the owner given to Init, because the
 * session and the merchant's ID come from it.
 */
#include "model/TradeSettleInfo.h"

#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

template <size_t N> void CopyCut(wchar_t (&target)[N], const std::wstring& text) {
    const size_t count = text.size() < N - 1 ? text.size() : N - 1;
    std::wmemcpy(target, text.data(), count);
    target[count] = L'\0';
}

// A separator inside a name would shift the fields when the text is read back: the name A|B would
// become name A and account B. The comma is refused as well, although the receiver text itself
// uses only | and #.
bool HoldsSeparator(const wchar_t* text) {
    return std::wcspbrk(text, L"|#,") != nullptr;
}

} // namespace

CTradeSettleInfo::CTradeSettleInfo() = default;

CTradeSettleInfo::~CTradeSettleInfo() = default;

int CTradeSettleInfo::FormatRecvConfig(const CVectorCtrl<SettleRecverInfo*>& receivers, std::wstring& text) {
    std::wstring result;
    for (int i = 0; i < receivers.Size(); i++) {
        const SettleRecverInfo* receiver = receivers.GetAt(static_cast<unsigned>(i));
        if (receiver == nullptr) {
            continue;
        }
        // The record's arrays are terminated within their capacity whoever filled them.
        const std::wstring name(receiver->RecverName, wcsnlen(receiver->RecverName, 49));
        const std::wstring account(receiver->RecverAccount, wcsnlen(receiver->RecverAccount, 49));
        if (HoldsSeparator(name.c_str()) || HoldsSeparator(account.c_str())) {
            // The caller's text is still untouched, since the result is built in a local string.
            return 0;
        }
        // A receiver A with account B, amount 12.25 and RecverFixed 1 becomes A|B|12.25|$ followed
        // by #. A RecverFixed other than 1 is written as %.
        result += name + L"|" + account + L"|" + DoubleToText(receiver->RecverAmount, 2) + L"|" +
                  (receiver->RecverFixed == 1 ? L"$" : L"%") + L"#";
    }
    text = TrimText(result, L"#", -1, 1);
    return 1;
}

// Adds to the list without emptying it first. The caller owns the new records and releases them
// with FreeRecvList, also after a result of 0, because records added before the failed allocation
// stay in the list.
int CTradeSettleInfo::ParseRecvConfig(const std::wstring& text, CVectorCtrl<SettleRecverInfo*>& receivers) {
    std::vector<std::wstring> items;
    SplitText(text, L"#", items);
    for (const std::wstring& item : items) {
        if (item.empty()) {
            continue;
        }
        std::vector<std::wstring> fields;
        SplitText(item, L"|", fields);
        // Short items are filled up with empty fields so that the four reads below stay in range.
        // An item A|B therefore gets an empty fourth field and RecverFixed 0, the same as %.
        fields.resize(fields.size() < 4 ? 4 : fields.size());
        auto* receiver = static_cast<SettleRecverInfo*>(std::calloc(1, sizeof(SettleRecverInfo)));
        if (receiver == nullptr) {
            return 0;
        }
        CopyCut(receiver->RecverName, fields[0]);
        CopyCut(receiver->RecverAccount, fields[1]);
        receiver->RecverAmount = TextToDouble(fields[2]);
        receiver->RecverFixed = fields[3] == L"$" ? 1 : 0;
        receivers.Add(receiver);
    }
    return 1;
}

int CTradeSettleInfo::FormatCondition(const CVectorCtrl<std::wstring>& products,
                                      const CMapCtrl<CompareMode, double>& amounts, std::wstring& text) {
    return FormatConditionText(products, amounts, text);
}

int CTradeSettleInfo::ParseCondition(const std::wstring& text, CVectorCtrl<std::wstring>& products,
                                     CMapCtrl<CompareMode, double>& amounts) {
    return ParseConditionText(text, products, amounts);
}

// Only for records from calloc or malloc, as ParseRecvConfig makes them. Clearing the list
// afterwards keeps freed pointers from being used or freed again.
int CTradeSettleInfo::FreeRecvList(CVectorCtrl<SettleRecverInfo*>& receivers) {
    for (int i = 0; i < receivers.Size(); i++) {
        std::free(receivers.GetAt(static_cast<unsigned>(i)));
    }
    receivers.Clear();
    return 1;
}

int CTradeSettleInfo::Init(CMerchantInfo* owner) {
    m_owner = owner;
    m_initialised = 1;
    return 1;
}

int CTradeSettleInfo::Uninit() {
    m_owner = nullptr;
    m_initialised = 0;
    return 1;
}

int CTradeSettleInfo::SetTradeSettleInfo(std::wstring tradeSettleID, std::wstring tradeSettleName,
                                         std::wstring tradeSettleDesc, std::wstring tradeSettleCondition,
                                         ZYKPay_PayMethod tradeSettlePayMethod,
                                         std::wstring tradeSettleRecvConfig, int tradeSettleStatus) {
    m_TradeSettleID = std::move(tradeSettleID);
    m_TradeSettleName = std::move(tradeSettleName);
    m_TradeSettleDesc = std::move(tradeSettleDesc);
    m_TradeSettleCondition = std::move(tradeSettleCondition);
    m_TradeSettlePayMethod = tradeSettlePayMethod;
    m_TradeSettleRecvConfig = std::move(tradeSettleRecvConfig);
    m_TradeSettleStatus = tradeSettleStatus;
    m_loaded = 1;
    return 1;
}

// Only the loaded mark is taken back; the texts stay until SetTradeSettleInfo replaces them.
int CTradeSettleInfo::Clear() {
    m_loaded = 0;
    return 1;
}

int CTradeSettleInfo::ModifyTradeSettle(std::wstring tradeSettleName, std::wstring tradeSettleDesc,
                                        std::wstring tradeSettleCondition, int tradeSettlePayMethod,
                                        std::wstring tradeSettleRecvConfig, int tradeSettleStatus,
                                        std::wstring& error) {
    CMerchantInfo::Session s;
    int code = 3;
    // Without an owner there is no session to ask for; the error text is left as the caller passed
    // it.
    if (m_owner == nullptr) {
        return 0;
    }
    // The engine is reached only when GetSession succeeded. If it did not, no request is sent and
    // the message is the one for the code's starting value, 3.
    if (!m_owner->GetSession(s) ||
        !s.engine->ModifyTradeSettle(s.account, s.sessionID, s.clientType, m_owner->GetMerchantID(),
                                     m_TradeSettleID, tradeSettleName, tradeSettleDesc, tradeSettleCondition,
                                     tradeSettlePayMethod, tradeSettleRecvConfig, tradeSettleStatus, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    // Reached only after the server accepted the edit, so a refused one leaves the old rule whole.
    // The parameters can be moved now because the request has finished with them; the ID is not
    // part of an edit.
    m_TradeSettleName = std::move(tradeSettleName);
    m_TradeSettleDesc = std::move(tradeSettleDesc);
    m_TradeSettleCondition = std::move(tradeSettleCondition);
    m_TradeSettlePayMethod = static_cast<ZYKPay_PayMethod>(tradeSettlePayMethod);
    m_TradeSettleRecvConfig = std::move(tradeSettleRecvConfig);
    m_TradeSettleStatus = tradeSettleStatus;
    return 1;
}
