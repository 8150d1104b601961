/*
 * Builds the WeChat Pay rows, fills them from a stored channel, checks them and copies them into a
 * request. The controls hold the state: CheckFields and Collect both read the text from them, so
 * Collect depends on the checks having passed on the same text. The certificate takes its own
 * path, as CheckFields produces it in filePart and Collect receives it as an argument. LoadFields
 * and Collect must agree on which channel parameter holds which field.
 */
#include "windows/merchant/WXPaySetPage.h"

#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/PayChannelInfo.h"
#include "ui/WindowsUI_TextEdit.h"

#include <QWidget>

namespace {

// The page's texts, in the order its checks use them.
const wchar_t* const kAppIdLabel = L"商户APPID:";
const wchar_t* const kAppSecretLabel = L"AppSecret:";
const wchar_t* const kMchIdLabel = L"商户ID号:";
const wchar_t* const kApiKeyLabel = L"商户API秘钥:";
const wchar_t* const kCertificateLabel = L"商户API证书:";
const wchar_t* const kBrowseTitle = L"设置商户证书";
const wchar_t* const kBrowseFilter = L"证书(*.p12)|*.p12";
const wchar_t* const kNoAppId = L"请输入商户APPID!";
const wchar_t* const kBadAppId = L"商户APPID格式错误!";
const wchar_t* const kAppIdKeyword = L"商户APPID不允许使用关键字:";
const wchar_t* const kNoAppSecret = L"请输入商户AppSecret!";
const wchar_t* const kAppSecretKeyword = L"商户AppSecret不允许使用关键字:";
const wchar_t* const kAppSecretField = L"商户AppSecret";
const wchar_t* const kNoMchId = L"请输入商户ID!";
const wchar_t* const kBadMchId = L"商户ID格式错误!";
const wchar_t* const kMchIdKeyword = L"商户ID不允许使用关键字:";
const wchar_t* const kNoApiKey = L"请输入商户API KEY!";
const wchar_t* const kApiKeyKeyword = L"商户API KEY不允许使用关键字:";
const wchar_t* const kApiKeyField = L"商户API KEY";
const wchar_t* const kNoCertificate = L"请设置商户证书文件!";
const wchar_t* const kCertificateMissing = L"商户证书文件不存在!";
const wchar_t* const kCertificateUnreadable = L"商户证书文件读取失败!";
const wchar_t* const kCertificateInvalid = L"商户证书文件格式无效!";

} // namespace

CWXPaySetPage::CWXPaySetPage() : CPayChannelPage(7201, 0, 1, kBrowseTitle, kBrowseFilter) {}

CWXPaySetPage::~CWXPaySetPage() = default;

// The && chain stops at the first row that can't be created and gives 0, leaving the later edit
// pointers null. The rows are made in the order written here.
int CWXPaySetPage::CreateFields() {
    return (m_pAppIdEdit = AddTextRow(kAppIdLabel, 20, 0)) != nullptr &&
           (m_pAppSecretEdit = AddTextRow(kAppSecretLabel, 50, 1)) != nullptr &&
           (m_pMchIdEdit = AddTextRow(kMchIdLabel, 20, 0)) != nullptr &&
           (m_pApiKeyEdit = AddTextRow(kApiKeyLabel, 35, 1)) != nullptr &&
           (m_pFileEdit = AddFileRow(kCertificateLabel)) != nullptr;
}

int CWXPaySetPage::ClearFields() {
    m_pAppIdEdit->SetText(L"");
    m_pMchIdEdit->SetText(L"");
    m_pApiKeyEdit->SetText(L"");
    m_pFileEdit->SetText(L"");
    SelectStatus(0);
    return 1;
}

// Parameter 1 is the merchant id, 2 the API key and 3 the AppSecret. Collect writes the same
// numbering, so a change in one method without the other would swap values on the next load.
void CWXPaySetPage::LoadFields(CPayChannelInfo* channel) {
    m_pAppIdEdit->SetText(channel->GetMchAppID());
    m_pMchIdEdit->SetText(channel->GetPayChannelParam1());
    m_pApiKeyEdit->SetText(channel->GetPayChannelParam2());
    m_pAppSecretEdit->SetText(channel->GetPayChannelParam3());
}

// Stops at the first failing field with one message and returns 0, so the user corrects one thing
// at a time. An empty field is tested before its format to get its own text.
int CWXPaySetPage::CheckFields(std::wstring& filePart) {
    std::wstring keyword;
    const std::wstring appId = m_pAppIdEdit->GetText();
    if (appId.empty())
        return Message(kNoAppId), 0;
    // The id must be exactly 18 characters and start with lower-case "wx": "wx" plus 16 more
    // passes, while "WX" plus 16 is refused.
    if (appId.size() != 18 || appId.compare(0, 2, L"wx") != 0)
        return Message(kBadAppId), 0;
    if (FindSqlKeyword(appId, keyword))
        return Message(kAppIdKeyword + keyword), 0;
    if (!CheckGbk(appId, kAppIdLabel))
        return 0;
    const std::wstring appSecret = m_pAppSecretEdit->GetText();
    if (appSecret.empty())
        return Message(kNoAppSecret), 0;
    if (FindSqlKeyword(appSecret, keyword))
        return Message(kAppSecretKeyword + keyword), 0;
    if (!CheckGbk(appSecret, kAppSecretField))
        return 0;
    const std::wstring mchId = m_pMchIdEdit->GetText();
    if (mchId.empty())
        return Message(kNoMchId), 0;
    if (mchId.size() != 10 || !IsNumberText(mchId, 0))
        return Message(kBadMchId), 0;
    if (FindSqlKeyword(mchId, keyword))
        return Message(kMchIdKeyword + keyword), 0;
    const std::wstring apiKey = m_pApiKeyEdit->GetText();
    if (apiKey.empty())
        return Message(kNoApiKey), 0;
    if (FindSqlKeyword(apiKey, keyword))
        return Message(kApiKeyKeyword + keyword), 0;
    if (!CheckGbk(apiKey, kApiKeyField))
        return 0;
    // Runs after the merchant id checks because the id is the certificate's password. The four
    // texts are given in the order none set, missing, unreadable, invalid.
    if (!ReadCertificateFile(
            mchId, {kNoCertificate, kCertificateMissing, kCertificateUnreadable, kCertificateInvalid},
            filePart))
        return 0;
    // A limit that is not a number is refused, not saved as "no limit".
    return CheckLimits();
}

// Checks nothing itself and doesn't use the merchant argument.
int CWXPaySetPage::Collect(CMerchantInfo*, const std::wstring& filePart, Request& request) {
    request.mchAppID = m_pAppIdEdit->GetText();
    request.parts[0] = filePart;
    request.param1 = m_pMchIdEdit->GetText();
    request.param2 = m_pApiKeyEdit->GetText();
    request.param3 = m_pAppSecretEdit->GetText();
    request.currency = 0;
    return 1;
}
