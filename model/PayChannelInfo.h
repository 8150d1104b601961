#pragma once

#include "model/PaymentEnums.h"

#include <string>

class CMerchantInfo;

// One pay channel of a merchant (at most one per pay method). The four parts of the merchant sign
// key are held enciphered with the merchant manager's data key; a part given back as "(已设置)"
// keeps its held value when the channel is saved.
class CPayChannelInfo {
public:
    static constexpr const wchar_t* kPlaceholder = L"(已设置)";
    static constexpr const wchar_t* kSignKeySeparator = L"#@!@#";

    CPayChannelInfo();
    virtual ~CPayChannelInfo();
    CPayChannelInfo(const CPayChannelInfo&) = delete;
    CPayChannelInfo& operator=(const CPayChannelInfo&) = delete;

    int Init(CMerchantInfo* owner);

    ZYKPay_PayMethod GetPayChannelMethod() const { return m_PayChannelMethod; }
    std::wstring GetMchAppID() const { return m_MchAppID; }
    std::wstring GetPayChannelParam1() const { return m_PayChannelParam1; }
    std::wstring GetPayChannelParam2() const { return m_PayChannelParam2; }
    std::wstring GetPayChannelParam3() const { return m_PayChannelParam3; }
    std::wstring GetPayChannelConfig() const { return m_PayChannelConfig; }
    int GetPayChannelStatus() const { return m_PayChannelStatus; }
    int GetPayChannelCurrency() const { return m_PayChannelCurrency; }
    double GetPayChannelAmountLimit() const { return m_PayChannelAmountLimit; }
    double GetPayChannelTradeLimit() const { return m_PayChannelTradeLimit; }
    std::wstring GetMerchantID() const;
    int IsLoaded() const { return m_loaded; }

    // Deciphers a held part; on failure out stays as it was. 1.
    int GetSignKeyPart1(std::wstring& out);
    int GetSignKeyPart2(std::wstring& out);
    int GetSignKeyPart3(std::wstring& out);
    int GetSignKeyPart4(std::wstring& out);
    // Holds the text enciphered; on failure the held part stays. 1.
    int SetSignKeyPart1(std::wstring text);
    int SetSignKeyPart2(std::wstring text);
    int SetSignKeyPart3(std::wstring text);
    int SetSignKeyPart4(std::wstring text);
    // The held (enciphered) form of a part, 0 to 3; for display checks and tests.
    std::wstring GetHeldSignKeyPart(int index) const;

    int SetPayChannelInfo(ZYKPay_PayMethod payChannelMethod, std::wstring mchAppID, std::wstring part1,
                          std::wstring part2, std::wstring part3, std::wstring part4,
                          std::wstring payChannelParam1, std::wstring payChannelParam2,
                          std::wstring payChannelParam3, std::wstring payChannelConfig,
                          int payChannelCurrency, double payChannelAmountLimit, double payChannelTradeLimit,
                          int payChannelStatus);
    // Saves the channel on the cloud server (command 20); 1, or 0 with the result text.
    int SetPayChannel(std::wstring mchAppID, std::wstring part1, std::wstring part2, std::wstring part3,
                      std::wstring part4, std::wstring payChannelParam1, std::wstring payChannelParam2,
                      std::wstring payChannelParam3, std::wstring payChannelConfig, int payChannelCurrency,
                      double payChannelAmountLimit, double payChannelTradeLimit, int payChannelStatus,
                      std::wstring& error);

private:
    int GetSignKeyPart(int index, std::wstring& out);
    int SetSignKeyPart(int index, const std::wstring& text);

    int m_initialised = 0;
    int m_loaded = 0;
    CMerchantInfo* m_owner = nullptr;
    ZYKPay_PayMethod m_PayChannelMethod = ZYKPay_PayMethod_NULL;
    std::wstring m_MchAppID;
    std::wstring m_SignKeyParts[4];
    std::wstring m_PayChannelParam1;
    std::wstring m_PayChannelParam2;
    std::wstring m_PayChannelParam3;
    std::wstring m_PayChannelConfig;
    int m_PayChannelStatus = 0;
    int m_PayChannelCurrency = 0;
    double m_PayChannelAmountLimit = 0;
    double m_PayChannelTradeLimit = 0;
};
