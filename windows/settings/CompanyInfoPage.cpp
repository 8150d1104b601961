/*
 * Collects and checks the company data on the wizard's first page and passes control to the
 * deployment page once everything is accepted. One index, the Input enumeration, ties together the
 * labels, edits, length limits, messages and the texts of the server's reply. LoadTaskInfo decides
 * whether the page is editable, Browse admits scan files one at a time, and Validate is the gate
 * that OnNextClick must pass. The task record is only borrowed from the wizard's list, so Reset
 * has to run before that list is freed.
 */
#include "windows/settings/CompanyInfoPage.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/PathHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/settings/ServerDeployPage.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/QualyWizardPage.h"

#include <filesystem>
#include <system_error>

#include <QWidget>

namespace {

// The page's texts, in the order its checks run.
const wchar_t* const kEmptyMessages[CCompanyInfoPage::Input_Count] = {
    L"请输入企业名称信息!",
    L"请输入企业法人信息!",
    L"请输入企业地址信息!",
    L"请输入企业证照编号信息!",
    L"请输入企业统一社会信用代码信息!",
    L"请输入企业银行名称信息!",
    L"请输入企业对公银行账户信息!",
    L"请输入企业营业执照副本信息!",
    L"请输入企业法人身份证正面信息!",
    L"请输入企业法人身份证反面信息!",
    L"联系人名称!",
    L"联系人邮箱!",
    L"联系人电话!",
    L"联系人地址!",
};
// A text that code page 936 cannot carry: the field's name and this.
const wchar_t* const kFieldNames[CCompanyInfoPage::Input_Count] = {
    L"企业名称",     L"企业法人",         L"企业地址",         L"企业证照编号",       L"企业统一社会信用代码",
    L"企业银行名称", L"企业对公银行账户", L"企业营业执照副本", L"企业法人身份证正面", L"企业法人身份证反面",
    L"联系人名称",   L"联系人邮箱",       L"联系人电话",       L"联系人地址",
};
const wchar_t* const kUnreadable = L"包含无法识别的字符!";
const wchar_t* const kBadCreditCode = L"企业统一社会信用代码格式有误,请输入18位统一社会信用代码!";
const wchar_t* const kNoScanFile = L"所选择的扫描件文件不存在!";
const wchar_t* const kBadScanType = L"请选择jpg,jpeg,png或bmp格式的扫描件!";
const wchar_t* const kEmptyScan = L"所选择的扫描件文件内容为空!";
const wchar_t* const kScanTooLarge = L"所选择的扫描件超过10MB,请压缩后重新选择!";

const wchar_t* const kTitle = L"填写企业基本信息:";
const wchar_t* const kLabels[CCompanyInfoPage::Input_Count] = {
    L"企业公司名称:", L"企业法人姓名:", L"企业注册地址:", L"企业证照编号:",   L"统一信用代码:",
    L"企业开户银行:", L"企业银行账户:", L"营业执照副本:", L"法人身份证(正):", L"法人身份证(反):",
    L"联系人员名称:", L"  联系人邮箱:", L"  联系人电话:", L"  联系人地址:",
};
// Indexed by Input like the text tables above; a change in the enumeration's order must be made in
// all of them.
const int kMaxLengths[CCompanyInfoPage::Input_Count] = {100, 50,  200, 100, 50, 50, 50,
                                                        200, 200, 200, 50,  50, 50, 50};
const wchar_t* const kBrowse = L"浏览";
const wchar_t* const kNext = L"下一步";
const wchar_t* const kStored = L"已设置";
const wchar_t* const kScanFilter =
    L"JPG扫描件(*.jpg)|*.jpg;*.jpeg|PNG扫描件(*.png)|*.png|BMP扫描件(*.bmp)|*.bmp";
const wchar_t* const kLicenseTitle = L"请选择企业营业执照副本";
const wchar_t* const kFrontTitle = L"请选择企业法人身份证正面照片";
const wchar_t* const kBackTitle = L"请选择企业法人身份证反面照片";

constexpr int kBaseId = 37100;
constexpr int kLabelX = 20;
constexpr int kInputX = 150;
constexpr int kInputWidth = 370;
constexpr int kPathWidth = 300;
constexpr int kFirstRow = 32;
constexpr int kRowStep = 38;

// A character's position is its value: 0 to 9 stand for themselves, A is 10 and Y is 30. The
// letters I, O, S, V and Z are absent, which leaves 31 characters, the modulus of the check.
const wchar_t* const kCreditAlphabet = L"0123456789ABCDEFGHJKLMNPQRTUWXY";
// Each weight is three times the one before, modulo 31: after 27 comes 81 % 31 = 19.
const int kCreditWeights[17] = {1, 3, 9, 27, 19, 26, 16, 17, 20, 29, 25, 13, 8, 24, 10, 30, 28};

// Gives -1 for a character outside the alphabet, lower-case letters included.
int CreditValue(wchar_t c) {
    for (int i = 0; kCreditAlphabet[i] != 0; ++i) {
        if (kCreditAlphabet[i] == c)
            return i;
    }
    return -1;
}

// These three inputs are neighbours in the enumeration, and CreateControls relies on that to index
// its button tables.
bool IsScanInput(int input) {
    return input == CCompanyInfoPage::Input_LicenseImage || input == CCompanyInfoPage::Input_Owner1Image ||
           input == CCompanyInfoPage::Input_Owner2Image;
}

} // namespace

int CCompanyInfoPage::CreateControls() {
    int id = kBaseId + 1;
    if (!CreatePageFrame(id, kTitle))
        return 0;

    CWindowsUI_Button** browseButtons[] = {&m_pBrowseLicense, &m_pBrowseFront, &m_pBrowseBack};
    WINDOWSUI_BUTTON_CLICKPROC browseHandlers[] = {OnBrowseLicenseClick, OnBrowseFrontClick,
                                                   OnBrowseBackClick};
    int row = kFirstRow;
    for (int input = 0; input < Input_Count; ++input, row += kRowStep) {
        if (!(m_pLabels[input] = AddRowLabel(m_pGroupBox, id++, kLabels[input], kLabelX, row)))
            return 0;
        const bool scan = IsScanInput(input);
        // Maps the scan inputs 7, 8 and 9 to 0, 1 and 2. For other inputs the value is out of
        // range, and makeBrowse is not called for them.
        const int scanIndex = input - Input_LicenseImage;
        auto makeBrowse = [&] {
            *browseButtons[scanIndex] =
                AddStyledButton(m_pGroupBox, id++, L"BlueButton", kBrowse, kInputX + kPathWidth + 10,
                                row - 12, 60, 25, browseHandlers[scanIndex], this);
            return *browseButtons[scanIndex] != nullptr;
        };
        // The back side's button comes before its edit.
        if (input == Input_Owner2Image && !makeBrowse())
            return 0;
        // The row value is the vertical middle of the line, so half the field height is taken off
        // to get the top edge. A scan's edit is narrower to make room for its button.
        if (!(m_pInputs[input] =
                  AddEdit(m_pGroupBox, id++, kInputX, row - kSettingsFieldHeight / 2,
                          scan ? kPathWidth : kInputWidth, kSettingsFieldHeight, kMaxLengths[input])))
            return 0;
        if (scan) {
            MakeValueField(m_pInputs[input]);
            if (input != Input_Owner2Image && !makeBrowse())
                return 0;
        }
    }
    m_pNextButton = AddStyledButton(m_pGroupBox, id++, L"BlueAfterButton", kNext, kGroupWidth - 110,
                                    kGroupHeight - 50, 80, 25, OnNextClick, this);
    return m_pNextButton != nullptr ? 1 : 0;
}

int CCompanyInfoPage::ClearInputs() {
    for (CWindowsUI_TextEdit* edit : m_pInputs) {
        if (edit != nullptr)
            edit->SetText(L"");
    }
    return 1;
}

// Leaves the enabled state alone; the next LoadTaskInfo sets it.
int CCompanyInfoPage::Reset() {
    m_pTaskRecord = nullptr;
    return ClearInputs();
}

// The next button is left out, so the merchant can still page on through an order that is shown
// read-only.
int CCompanyInfoPage::SetInputsEnabled(int enabled) {
    for (CWindowsUI_TextEdit* edit : m_pInputs) {
        if (edit != nullptr)
            edit->SetEnabled(enabled);
    }
    for (CWindowsUI_Button* button : {m_pBrowseLicense, m_pBrowseFront, m_pBrowseBack}) {
        if (button != nullptr)
            button->SetEnabled(enabled);
    }
    return 1;
}

int CCompanyInfoPage::LoadTaskInfo(TessmorServer_TaskOrderInfo* record) {
    m_pTaskRecord = record;
    // Only the enabled state changes here; texts already in the inputs stay, and emptying them is
    // the job of Reset.
    if (record == nullptr) {
        SetInputsEnabled(1);
        return 1;
    }
    // A cancelled order may be ordered again: its data stays editable, and its scans must be chosen
    // anew (the stored files are never fetched).
    const int cancelled = record->TaskOrderStatus == 0 ? 1 : 0;
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    CBrisqQualyWindow::GetAccountValues(accountId, sessionId, clientType);
    std::wstring texts[15];
    int code = 5;
    CNetWorkEngine_TessmorServer* engine = GetApplicationObjects().m_pTessmorEngine;
    // If there is no engine or the request fails, the inputs keep their texts, no message appears
    // and the result is still 1.
    if (engine != nullptr &&
        engine->GetQualyTaskInfo(accountId, sessionId, clientType, static_cast<int>(record->TaskInfoID),
                                 texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                                 texts[7], texts[8], texts[9], texts[10], texts[11], texts[12], texts[13],
                                 texts[14], code)) {
        // The reply's texts in input order; the package key (the last) is not shown.
        for (int input = 0; input < Input_Count; ++input) {
            if (IsScanInput(input)) {
                // The placeholder makes a read-only order pass the empty check in Validate. For a
                // cancelled order the field is not filled, so an empty one makes Validate ask for
                // a new file.
                if (!texts[input].empty() && !cancelled)
                    m_pInputs[input]->SetText(kStored);
                continue;
            }
            m_pInputs[input]->SetText(texts[input]);
        }
    }
    // The flag serves directly as the enabled value: status 0 gives 1 and opens the inputs, any
    // other status locks them.
    SetInputsEnabled(cancelled);
    return 1;
}

// An index out of range or an edit that was not built reads as empty text, which Validate then
// reports as missing input.
std::wstring CCompanyInfoPage::GetInputText(Input input) const {
    if (input < 0 || input >= Input_Count || m_pInputs[input] == nullptr)
        return std::wstring();
    return m_pInputs[input]->GetText();
}

// Works in passes over one copy of the texts: first that nothing is empty, then the characters,
// then the credit code. An empty last field is therefore reported before an unreadable character
// in the first. It stops at the first problem, so one click shows at most one message.
int CCompanyInfoPage::Validate() {
    std::wstring texts[Input_Count];
    for (int input = 0; input < Input_Count; ++input) {
        texts[input] = GetInputText(static_cast<Input>(input));
        if (texts[input].empty()) {
            ShowMessage(kEmptyMessages[input]);
            return 0;
        }
    }
    // An order shown read-only is not sent again; what is sent is checked here first.
    const bool editable = m_pTaskRecord == nullptr || m_pTaskRecord->TaskOrderStatus == 0;
    // Leaving here also keeps the stored data of a read-only order from being held to the format
    // checks below.
    if (!editable)
        return 1;
    for (int input = 0; input < Input_Count; ++input) {
        if (!IsCodePage936Text(texts[input])) {
            ShowMessage(std::wstring(kFieldNames[input]) + kUnreadable);
            return 0;
        }
    }
    if (!IsCreditCodeText(texts[Input_CompanyCreditCode])) {
        ShowMessage(kBadCreditCode);
        return 0;
    }
    return 1;
}

// The first 17 values are multiplied by their weights and summed, and the last character must
// bring the total to a multiple of 31. For "1" followed by sixteen zeros the sum is 1 and the
// check value (31 - 1) % 31 = 30, so the code must end in "Y".
int CCompanyInfoPage::IsCreditCodeText(const std::wstring& text) {
    if (text.size() != 18)
        return 0;
    int sum = 0;
    // The loop covers the 18th character as well, so that it too must be in the alphabet, but only
    // the first 17 enter the sum.
    for (int i = 0; i < 18; ++i) {
        const int value = CreditValue(text[static_cast<size_t>(i)]);
        if (value < 0)
            return 0;
        if (i < 17)
            sum += value * kCreditWeights[i];
    }
    // The outer remainder handles a sum divisible by 31: 31 - 0 would give 31, which no character
    // has, and becomes 0.
    const int check = (31 - sum % 31) % 31;
    return CreditValue(text[17]) == check ? 1 : 0;
}

std::wstring CCompanyInfoPage::GetScanExtension(const std::wstring& path) {
    return ToLowerText(GetFileExtension(path, L'/'));
}

// The extension is tested before the disk is touched, so a wrong type is reported even when the
// file does not exist. The message is written only on failure.
int CCompanyInfoPage::CheckScanFile(const std::wstring& path, std::wstring& message) {
    const std::wstring extension = GetScanExtension(path);
    if (extension != L"jpg" && extension != L"jpeg" && extension != L"png" && extension != L"bmp") {
        message = kBadScanType;
        return 0;
    }
    std::error_code error;
    const std::filesystem::path file(WideToUtf8(path));
    // Only absolute paths are accepted. The empty test must come before front(), which is
    // undefined on an empty string. The overload with an error code returns false instead of
    // throwing when the path cannot be examined.
    if (path.empty() || path.front() != L'/' || !std::filesystem::is_regular_file(file, error)) {
        message = kNoScanFile;
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // On failure file_size returns the largest possible value, so the error must be tested before
    // the size limit; otherwise an unreadable file would be reported as too large.
    if (error || size == 0) {
        message = kEmptyScan;
        return 0;
    }
    // The limit itself is allowed: 10485760 bytes pass, one more does not.
    if (size > kMaxScanBytes) {
        message = kScanTooLarge;
        return 0;
    }
    return 1;
}

// The result is 1 on every path because the click handlers return it unchanged. Cancelling the
// dialog or choosing a file that CheckScanFile refuses leaves the earlier path in the field.
int CCompanyInfoPage::Browse(Input target, const wchar_t* title) {
    std::wstring folder;
    GetDesktopFolder(0, folder);
    std::wstring path;
    if (!UIGetFileDialogService()->SelectOpenFile(m_pWindow->GetHwnd(), title, folder, kScanFilter, path))
        return 1;
    std::wstring message;
    if (!CheckScanFile(path, message)) {
        ShowMessage(message);
        return 1;
    }
    m_pInputs[target]->SetText(path);
    return 1;
}

int CCompanyInfoPage::OnNextClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CCompanyInfoPage*>(context);
    // When Validate fails it has already shown its message, and the page simply stays. Hiding this
    // page before showing the next keeps the two from being visible together.
    if (self->Validate()) {
        self->Hide();
        self->m_pWizard->GetServerDeployPage()->Show();
    }
    return 1;
}

// The three browse handlers differ only in target and title; their context is the page itself,
// given to each button in CreateControls.
int CCompanyInfoPage::OnBrowseLicenseClick(CWindowsUI_Button*, void* context) {
    return static_cast<CCompanyInfoPage*>(context)->Browse(Input_LicenseImage, kLicenseTitle);
}

int CCompanyInfoPage::OnBrowseFrontClick(CWindowsUI_Button*, void* context) {
    return static_cast<CCompanyInfoPage*>(context)->Browse(Input_Owner1Image, kFrontTitle);
}

int CCompanyInfoPage::OnBrowseBackClick(CWindowsUI_Button*, void* context) {
    return static_cast<CCompanyInfoPage*>(context)->Browse(Input_Owner2Image, kBackTitle);
}
