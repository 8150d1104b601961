/*
 * Keeps the values of one product, saves changes to them through the owning merchant's session,
 * and builds the links to its pay pages. Init supplies the merchant, which ModifyProduct needs for
 * the session and the links need for the merchant ID. SetProductInfo fills the record without
 * contacting the server. The six link getters differ only in the page they pass to MakePayURL.
 */
#include "model/ProductInfo.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"

CProductInfo::CProductInfo() = default;

CProductInfo::~CProductInfo() = default;

int CProductInfo::Init(CMerchantInfo* owner) {
    // The merchant is only pointed to and is not deleted here, so it must stay alive until Uninit
    // drops the pointer.
    m_owner = owner;
    m_initialised = 1;
    return 1;
}

int CProductInfo::Uninit() {
    m_owner = nullptr;
    m_initialised = 0;
    return 1;
}

int CProductInfo::Clear() {
    m_loaded = 0;
    return 1;
}

int CProductInfo::SetProductInfo(std::wstring productID, std::wstring productName, std::wstring productDesc,
                                 float productPrice, std::wstring productParam, int productStatus) {
    m_ProductID = std::move(productID);
    m_ProductName = std::move(productName);
    m_ProductDesc = std::move(productDesc);
    m_ProductPrice = productPrice;
    m_ProductParam = std::move(productParam);
    m_ProductStatus = productStatus;
    m_loaded = 1;
    return 1;
}

int CProductInfo::ModifyProduct(std::wstring productName, std::wstring productDesc, float productPrice,
                                std::wstring productParam, int productStatus, std::wstring& error) {
    CMerchantInfo::Session s;
    // Stands as the result code when GetSession fails, because the engine call that receives code
    // is then skipped.
    int code = 3;
    if (m_owner == nullptr) {
        return 0;
    }
    if (!m_owner->GetSession(s) ||
        !s.engine->ModifyProduct(s.account, s.sessionID, s.clientType, m_owner->GetMerchantID(), m_ProductID,
                                 productName, productDesc, productPrice, productParam, productStatus, code)) {
        error = CNetProtocol_TessmorServer::GetResultText(code);
        return 0;
    }
    // The texts are moved only now, since the engine call above still needed them. The product ID
    // stays, as it names the record being changed.
    m_ProductName = std::move(productName);
    m_ProductDesc = std::move(productDesc);
    m_ProductPrice = productPrice;
    m_ProductParam = std::move(productParam);
    m_ProductStatus = productStatus;
    return 1;
}

std::wstring EncodeLinkQueryValue(const std::wstring& value) {
    // The text goes to UTF-8 before encoding, so a character outside ASCII is encoded byte by
    // byte. Without this step an "&" inside an ID would start a new query parameter.
    return Utf8ToWide(UrlEncode(WideToUtf8(value), 1, 1));
}

std::wstring CProductInfo::MakePayURL(const std::wstring& domain, const std::wstring& serviceIP,
                                      int servicePort, const wchar_t* page) {
    std::wstring link = L"http://";
    // A given domain wins, and the address and port are then ignored, so a domain served on
    // another port has to carry it itself.
    if (!domain.empty()) {
        link += domain;
    } else {
        link += serviceIP;
        // 80 is the default port of http and is left out; 8080 would add ":8080".
        if (servicePort != 80) {
            link += L":" + std::to_wstring(servicePort);
        }
    }
    // Nothing is put between host and page, so the page text must begin with "/".
    link += page;
    // With no owner, before Init or after Uninit, the link is still built but its MerchantID value
    // is empty.
    const std::wstring merchantID = m_owner != nullptr ? m_owner->GetMerchantID() : L"";
    link += L"?MerchantID=" + EncodeLinkQueryValue(merchantID);
    link += L"&TradeProduct=" + EncodeLinkQueryValue(m_ProductID);
    link += L"&TradeQuantity=1";
    return link;
}

std::wstring CProductInfo::GetPPGatePayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/ppgatepay.csp");
}

std::wstring CProductInfo::GetWXApiPayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/wxapipay.csp");
}

std::wstring CProductInfo::GetWXAppPayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/wxapppay.csp");
}

std::wstring CProductInfo::GetWXScanPayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/wxscanpay.csp");
}

std::wstring CProductInfo::GetALAppPayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/alapppay.csp");
}

std::wstring CProductInfo::GetALScanPayURL(std::wstring domain, std::wstring serviceIP, int servicePort) {
    return MakePayURL(domain, serviceIP, servicePort, L"/alscanpay.csp");
}
