/*
 * Turns the data of a sale or refund notice into SMS receivers, SMS parameters, mail receivers, a
 * mail subject and a mail body. The functions keep no state; the product text made first is meant
 * as input to the later ones. The refund flag picks the template, the name of the amount and the
 * wording, so one notice needs the same flag in every call.
 */
#include "model/NotifyTexts.h"

#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"

namespace {

// These must equal the keys under which CMerchantInfoManage::SetDefaultTexts stores the texts.
const wchar_t* const kSaleToMerchant = L"SMS_165115763";
const wchar_t* const kSaleToCustomer = L"SMS_165115765";
const wchar_t* const kRefundToMerchant = L"SMS_165105877";
const wchar_t* const kRefundToCustomer = L"SMS_165105879";

std::wstring Bracketed(const std::wstring& text) {
    return L"<" + text + L">";
}

} // namespace

std::wstring BuildNotifyProductText(const std::vector<TradeNotifyProduct*>* products) {
    std::wstring text;
    if (products != nullptr) {
        for (const TradeNotifyProduct* product : *products) {
            if (product == nullptr) {
                continue;
            }
            // Tea twice and Cup once give "Tea(x2),Cup(x1),"; the trim at the end takes off the
            // last comma.
            text += product->ProductName + L"(x" + UIntToText(product->Quantity) + L"),";
        }
    }
    return TrimText(text, L",", -1, 1);
}

std::wstring ChooseSmsReceivers(const std::wstring& templateCode, const std::wstring& phoneNumbers,
                                const std::wstring& customerMobile, int refund) {
    // The template must fit the event: SMS_165115763 with refund set matches neither test, because
    // a refund is compared with the two refund templates, and the result is empty.
    if (templateCode == (refund ? kRefundToMerchant : kSaleToMerchant)) {
        return ReplaceAllText(phoneNumbers, L";", L",");
    }
    if (templateCode == (refund ? kRefundToCustomer : kSaleToCustomer)) {
        return customerMobile;
    }
    return L"";
}

std::vector<std::wstring> BuildSmsTemplateItems(const std::wstring& customerMobile,
                                                const std::wstring& merchantName,
                                                const std::wstring& productText, double amount,
                                                const std::wstring& tradeNo, int refund) {
    std::vector<std::wstring> items;
    // An unknown mobile becomes a single blank, so the parameter is neither empty nor a bare pair
    // of brackets.
    items.push_back(customerMobile.empty() ? L"US= " : L"US=" + Bracketed(customerMobile));
    items.push_back(L"MN=" + Bracketed(merchantName));
    items.push_back(L"QY=" + Bracketed(L"??"));
    items.push_back(L"PN=" + Bracketed(productText));
    items.push_back(std::wstring(refund ? L"RM=" : L"TM=") + Bracketed(DoubleToText(amount, 2)));
    items.push_back(L"TN=" + Bracketed(tradeNo));
    return items;
}

std::vector<std::pair<std::wstring, std::wstring>> BuildMailReceivers(const std::wstring& names,
                                                                      const std::wstring& addresses) {
    std::vector<std::wstring> namePieces;
    std::vector<std::wstring> addressPieces;
    SplitText(names, L";", namePieces);
    SplitText(addresses, L";", addressPieces);
    std::vector<std::pair<std::wstring, std::wstring>> receivers;
    for (size_t i = 0; i < addressPieces.size(); ++i) {
        // The addresses decide the count. Two names with three addresses name the third
        // "unknown3"; surplus names are ignored. A name that is there but empty gets no
        // substitute, and its pair is dropped below.
        std::wstring name =
            i < namePieces.size() ? namePieces[i] : L"unknown" + UIntToText(static_cast<unsigned>(i + 1));
        if (!name.empty() && !addressPieces[i].empty()) {
            receivers.emplace_back(name, addressPieces[i]);
        }
    }
    return receivers;
}

std::wstring BuildMailSubject(const std::wstring& merchantName, const std::wstring& text, int refund) {
    return Bracketed(merchantName) + L"的" + Bracketed(text) + (refund ? L"退款通知" : L"售出通知");
}

std::wstring FillMailTemplate(const std::wstring& bodyTemplate, const std::wstring& customerMobile,
                              const std::wstring& merchantName, const std::wstring& productText,
                              double amount, const std::wstring& tradeNo, int refund) {
    std::wstring body = bodyTemplate;
    // Only a sale without a mobile gets the blank; a refund keeps the brackets even around an
    // empty number.
    std::wstring user = (!refund && customerMobile.empty()) ? L" " : Bracketed(customerMobile);
    // Each step works on the result of the one before, so a ${TN} inside a product name would be
    // filled as well. Changing the order can change the text.
    body = ReplaceAllText(body, L"${US}", user);
    body = ReplaceAllText(body, L"${MN}", Bracketed(merchantName));
    body = ReplaceAllText(body, L"${QY}", Bracketed(L"??"));
    body = ReplaceAllText(body, L"${PN}", Bracketed(productText));
    // Only the mark of this event is filled: a ${RM} in a sale template stays in the body as
    // written.
    body = ReplaceAllText(body, refund ? L"${RM}" : L"${TM}", Bracketed(DoubleToText(amount, 2)));
    body = ReplaceAllText(body, L"${TN}", Bracketed(tradeNo));
    return body;
}
