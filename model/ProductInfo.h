#pragma once

#include <string>

class CMerchantInfo;

// One product of a merchant as the cloud server keeps it, with the links of the local payment
// service's six pay pages.
class CProductInfo {
public:
    CProductInfo();
    virtual ~CProductInfo();
    CProductInfo(const CProductInfo&) = delete;
    CProductInfo& operator=(const CProductInfo&) = delete;

    int Init(CMerchantInfo* owner);
    int Uninit();
    // Clears the loaded flag; the values stay.
    int Clear();
    int SetProductInfo(std::wstring productID, std::wstring productName, std::wstring productDesc,
                       float productPrice, std::wstring productParam, int productStatus);

    std::wstring GetProductID() const { return m_ProductID; }
    std::wstring GetProductName() const { return m_ProductName; }
    std::wstring GetProductDesc() const { return m_ProductDesc; }
    float GetProductPrice() const { return m_ProductPrice; }
    int GetProductStatus() const { return m_ProductStatus; }
    CMerchantInfo* GetMerchantInfo() const { return m_owner; }
    int IsLoaded() const { return m_loaded; }

    // Saves the five values on the cloud server (command 31), then takes them over; 1, or 0 with
    // the result text and every field as it was.
    int ModifyProduct(std::wstring productName, std::wstring productDesc, float productPrice,
                      std::wstring productParam, int productStatus, std::wstring& error);

    // "http://" + the domain (or the address and, unless 80, ":" and the port) + the page +
    // "?MerchantID=..&TradeProduct=..&TradeQuantity=1". Ids that could split the link are
    // percent-encoded (UTF-8); plain ids go in as they are.
    std::wstring GetPPGatePayURL(std::wstring domain, std::wstring serviceIP, int servicePort);
    std::wstring GetWXApiPayURL(std::wstring domain, std::wstring serviceIP, int servicePort);
    std::wstring GetWXAppPayURL(std::wstring domain, std::wstring serviceIP, int servicePort);
    std::wstring GetWXScanPayURL(std::wstring domain, std::wstring serviceIP, int servicePort);
    std::wstring GetALAppPayURL(std::wstring domain, std::wstring serviceIP, int servicePort);
    std::wstring GetALScanPayURL(std::wstring domain, std::wstring serviceIP, int servicePort);

private:
    std::wstring MakePayURL(const std::wstring& domain, const std::wstring& serviceIP, int servicePort,
                            const wchar_t* page);

    int m_initialised = 0;
    int m_loaded = 0;
    CMerchantInfo* m_owner = nullptr;
    std::wstring m_ProductID;
    std::wstring m_ProductName;
    std::wstring m_ProductDesc;
    float m_ProductPrice = 0;
    std::wstring m_ProductParam;
    int m_ProductStatus = 0;
};

// A query value of a link: as it is when it holds only letters, digits and ". @ * - _"; otherwise
// its UTF-8 bytes percent-encoded.
std::wstring EncodeLinkQueryValue(const std::wstring& value);
