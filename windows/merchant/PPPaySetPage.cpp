/*
 * Supplies the PayPal part of a pay-channel page: its six rows, what they show for a channel, what
 * is checked before a save and what goes into the request. The base class calls CreateFields while
 * it builds the page, ClearFields and then LoadFields when a channel is shown, and CheckFields and
 * then Collect when the user saves. Collect reads the fields again without checks of its own, so
 * it relies on CheckFields having passed just before.
 */
#include "windows/merchant/PPPaySetPage.h"

#include "console/core/WindowControls.h"
#include "model/PayChannelInfo.h"
#include "model/PaymentEnums.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"

#include <QWidget>

namespace {

// The page's texts, in the order its checks use them.
const wchar_t* const kAppIdLabel = L"商户应用ID:";
const wchar_t* const kClientIdLabel = L"商户ClientID:";
const wchar_t* const kSecretLabel = L"商户Secret:";
const wchar_t* const kCertificateLabel = L"商户SSL证书:";
const wchar_t* const kPasswordLabel = L"SSL证书密码:";
const wchar_t* const kCurrencyLabel = L"交易货币类型:";
const wchar_t* const kBrowseTitle = L"设置商户证书";
const wchar_t* const kBrowseFilter = L"证书(*.p12)|*.p12";
const wchar_t* const kNoAppId = L"请输入商户应用ID!";
const wchar_t* const kAppIdField = L"商户应用ID";
const wchar_t* const kNoClientId = L"请输入商户ClientID!";
const wchar_t* const kClientIdField = L"商户ClientID";
const wchar_t* const kNoCurrency = L"请选择交易的货币类型!";
const wchar_t* const kNoSecret = L"请输入商户Secret!";
const wchar_t* const kSecretField = L"商户Secret";
const wchar_t* const kPasswordField = L"SSL证书密码";
const wchar_t* const kNoCertificate = L"请设置商户SSL证书文件!";
const wchar_t* const kCertificateMissing = L"商户SSL证书文件不存在!";
const wchar_t* const kCertificateUnreadable = L"商户SSL证书文件读取失败!";
const wchar_t* const kCertificateInvalid = L"商户证书文件格式无效!";

} // namespace

// The 0 is the sign-key part behind the file row: the base class reads part 1 of the stored key to
// decide on the placeholder, and Collect has to write the same part, parts[0]. Control identifiers
// count up from 7301, and the page starts with "启用" selected.
CPPPaySetPage::CPPPaySetPage() : CPayChannelPage(7301, 0, 1, kBrowseTitle, kBrowseFilter) {}

CPPPaySetPage::~CPPPaySetPage() = default;

int CPPPaySetPage::CreateFields() {
    // Rows are stacked and numbered in the order of these calls, and the chain stops at the first
    // that fails. m_pFileEdit belongs to the base class, which uses it for browsing and loading,
    // so it must be set here.
    if (!(m_pAppIdEdit = AddTextRow(kAppIdLabel, 50, 0)) ||
        !(m_pClientIdEdit = AddTextRow(kClientIdLabel, 200, 0)) ||
        !(m_pSecretEdit = AddTextRow(kSecretLabel, 200, 1)) ||
        !(m_pFileEdit = AddFileRow(kCertificateLabel)) ||
        !(m_pPasswordEdit = AddTextRow(kPasswordLabel, 100, 1)) ||
        !(m_pCurrencyCombo = AddComboRow(kCurrencyLabel)))
        return 0;
    // Renminbi is not offered.
    for (int code = ZYKPay_Currency_AUD; code <= ZYKPay_Currency_USD; ++code)
        m_pCurrencyCombo->AddItem(GetCurrencyText(ZYKPay_Currency(code)), code);
    m_pCurrencyCombo->SetSelection(0);
    return 1;
}

int CPPPaySetPage::ClearFields() {
    m_pClientIdEdit->SetText(L"");
    m_pSecretEdit->SetText(L"");
    m_pFileEdit->SetText(L"");
    m_pPasswordEdit->SetText(L"");
    SelectStatus(0);
    return 1;
}

void CPPPaySetPage::LoadFields(CPayChannelInfo* channel) {
    m_pAppIdEdit->SetText(channel->GetMchAppID());
    m_pClientIdEdit->SetText(channel->GetPayChannelParam1());
    m_pSecretEdit->SetText(channel->GetPayChannelParam2());
    m_pPasswordEdit->SetText(channel->GetPayChannelParam3());
    const int currency = channel->GetPayChannelCurrency();
    if (currency >= ZYKPay_Currency_AUD && currency <= ZYKPay_Currency_USD)
        m_pCurrencyCombo->SelectByData(currency);
}

int CPPPaySetPage::CheckFields(std::wstring& filePart) {
    const std::wstring appId = m_pAppIdEdit->GetText();
    if (appId.empty())
        return Message(kNoAppId), 0;
    const std::wstring clientId = m_pClientIdEdit->GetText();
    if (clientId.empty())
        return Message(kNoClientId), 0;
    if (m_pCurrencyCombo->GetSelection() < 0)
        return Message(kNoCurrency), 0;
    const std::wstring secret = m_pSecretEdit->GetText();
    if (secret.empty())
        return Message(kNoSecret), 0;
    // The password may be empty: it has no check for that and goes on to the file check as it is.
    const std::wstring password = m_pPasswordEdit->GetText();
    if (!CheckGbk(appId, kAppIdField) || !CheckGbk(clientId, kClientIdField) ||
        !CheckGbk(secret, kSecretField) || !CheckGbk(password, kPasswordField))
        return 0;
    if (!ReadCertificateFile(
            password, {kNoCertificate, kCertificateMissing, kCertificateUnreadable, kCertificateInvalid},
            filePart))
        return 0;
    // A limit that is not a number is refused, not saved as "no limit".
    return CheckLimits();
}

int CPPPaySetPage::Collect(CMerchantInfo*, const std::wstring& filePart, Request& request) {
    request.mchAppID = m_pAppIdEdit->GetText();
    request.parts[0] = filePart;
    // The slots must match those LoadFields reads: 1 ClientID, 2 Secret, 3 certificate password.
    request.param1 = m_pClientIdEdit->GetText();
    request.param2 = m_pSecretEdit->GetText();
    request.param3 = m_pPasswordEdit->GetText();
    int found = 0;
    request.currency = static_cast<int>(SelectedComboData(m_pCurrencyCombo, found));
    return 1;
}
