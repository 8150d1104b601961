/*
 * Supplies the Alipay part of a payment channel page: its input rows, their checks and the values
 * for the save request. CheckFields turns the chosen key file into filePart, framing a bare key as
 * PEM text, or passes the placeholder on. Collect then joins that part with the merchant's own
 * converted key pair in the request.
 */
#include "windows/merchant/AliPaySetPage.h"

#include "foundation/InputValidators.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/PayChannelInfo.h"
#include "ui/WindowsUI_TextEdit.h"

#include <QWidget>

namespace {

// The page's texts, in the order its checks use them.
const wchar_t* const kAppIdLabel = L"商户APPID:";
const wchar_t* const kKeyFileLabel = L"支付宝公钥:";
const wchar_t* const kBrowseTitle = L"设置支付宝公钥";
const wchar_t* const kBrowseFilter = L"文件(*.txt)|*.txt";
const wchar_t* const kNoAppId = L"请输入商户APPID!";
const wchar_t* const kBadAppId = L"商户APPID格式错误!";
const wchar_t* const kAppIdKeyword = L"商户APPID不允许使用关键字:";
const wchar_t* const kNoKeyFile = L"请设置支付宝公钥文件!";
const wchar_t* const kKeyFileMissing = L"支付宝公钥文件不存在!";
const wchar_t* const kKeyFileUnreadable = L"支付宝公钥文件读取失败!";
const wchar_t* const kKeyFileInvalid = L"支付宝公钥文件格式无效!";
const wchar_t* const kSaveFailed = L"设置支付通道失败!";
const wchar_t* const kPrivateKeyFailed = L"商户私钥数据加载失败!请重试";
const wchar_t* const kPublicKeyFailed = L"商户公钥数据加载失败!请重试";

const char* const kBeginPublicKey = "-----BEGIN PUBLIC KEY-----";
const char* const kEndPublicKey = "-----END PUBLIC KEY-----";
// The limits are inclusive and count the file's bytes, line breaks included.
constexpr size_t kBareKeyShortest = 390;
constexpr size_t kBareKeyLongest = 400;
// Six breaks of 63 end at 378, below the shortest admitted key of 390, so each break falls inside
// the text and the last line is never empty.
constexpr size_t kLineLength = 63;
constexpr int kLineBreaks = 6;

} // namespace

CAliPaySetPage::CAliPaySetPage() : CPayChannelPage(7101, 3, 0, kBrowseTitle, kBrowseFilter) {}

CAliPaySetPage::~CAliPaySetPage() = default;

// The file row is added only if the first row was made; the result is 1 only when both exist.
int CAliPaySetPage::CreateFields() {
    return (m_pAppIdEdit = AddTextRow(kAppIdLabel, 20, 0)) != nullptr &&
           (m_pFileEdit = AddFileRow(kKeyFileLabel)) != nullptr;
}

int CAliPaySetPage::ClearFields() {
    m_pAppIdEdit->SetText(L"");
    m_pFileEdit->SetText(L"");
    SelectStatus(0);
    return 1;
}

void CAliPaySetPage::LoadFields(CPayChannelInfo* channel) {
    m_pAppIdEdit->SetText(channel->GetMchAppID());
}

std::string CAliPaySetPage::FrameBareKey(const std::string& bytes) {
    std::string text = bytes;
    // A line feed after every 63 characters of the file, six times (after 63, 126, ... 378).
    for (int i = kLineBreaks; i >= 1; --i) {
        const size_t at = kLineLength * static_cast<size_t>(i);
        if (at <= text.size())
            text.insert(at, 1, '\n');
    }
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops only CR LF pairs, so the single line feeds just inserted survive. A file of 392
        // characters plus a closing CR LF has 394 bytes and still ends in a line of 14.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined += text[i];
    }
    return std::string(kBeginPublicKey) + "\n" + joined + "\n" + kEndPublicKey + "\n";
}

int CAliPaySetPage::CheckFields(std::wstring& filePart) {
    std::wstring keyword;
    const std::wstring appId = m_pAppIdEdit->GetText();
    if (appId.empty())
        return Message(kNoAppId), 0;
    // Exactly 16 digits are required; 15 or 17 are refused.
    if (appId.size() != 16 || !IsNumberText(appId, 0))
        return Message(kBadAppId), 0;
    if (FindSqlKeyword(appId, keyword))
        return Message(kAppIdKeyword + keyword), 0;
    if (!CheckLimits())
        return 0;
    const std::wstring path = m_pFileEdit->GetText();
    if (path.empty())
        return Message(kNoKeyFile), 0;
    // The placeholder in the file row means there is no path to open, so it is passed on in place
    // of a key and no file is read.
    if (path == kPlaceholder) {
        filePart = kPlaceholder;
        return 1;
    }
    std::string bytes;
    if (!ReadChosenFile(path, kKeyFileMissing, kKeyFileUnreadable, bytes))
        return 0;
    // A file with the begin line is taken at any length. Without it, 390 to 400 bytes are framed,
    // while 389 or 401 are refused.
    if (bytes.find(kBeginPublicKey) == std::string::npos) {
        if (bytes.size() < kBareKeyShortest || bytes.size() > kBareKeyLongest)
            return Message(kKeyFileInvalid), 0;
        // Framed here; the user's file is left as it is.
        bytes = FrameBareKey(bytes);
    }
    filePart = NarrowToWide(bytes);
    // The bytes hold at least the begin line by now, so an empty result means the conversion
    // failed.
    if (filePart.empty())
        return Message(kKeyFileInvalid), 0;
    return 1;
}

int CAliPaySetPage::Collect(CMerchantInfo* merchant, const std::wstring& filePart, Request& request) {
    // The merchant's own key pair goes with every save; a key that cannot be had stops the save
    // rather than replace the stored parts with empty ones.
    std::wstring privateKey, publicKey, privatePem, publicPem;
    if (!merchant->GetMerchantPrivateKey(privateKey) || !ConvertRsaKeyPem(privateKey, privatePem, 0) ||
        privatePem.empty())
        return Message(std::wstring(kSaveFailed) + kPrivateKeyFailed), 0;
    if (!merchant->GetMerchantPublicKey(publicKey) || !ConvertRsaKeyPem(publicKey, publicPem, 1) ||
        publicPem.empty())
        return Message(std::wstring(kSaveFailed) + kPublicKeyFailed), 0;
    // The request is written only once both keys are converted, so a refusal above leaves it
    // untouched. Part 0 is the private key, 1 the public key, and 3 the Alipay key or the
    // placeholder.
    request.mchAppID = m_pAppIdEdit->GetText();
    request.parts[0] = privatePem;
    request.parts[1] = publicPem;
    request.parts[2] = L"";
    request.parts[3] = filePart;
    return 1;
}
