/*
 * Collects a suggestion in a modal form and submits it to the support server. Init builds the form
 * once through the base class, and Show fills in the contact before the window appears. A click on
 * the submit button runs CheckInput, which stops at the first bad field with a message; only a
 * form that passes is sent, together with the product version, the time and the account id.
 * Success closes the window and a failure leaves it open with its text. OnClose empties the
 * fields, because the same controls serve the next showing.
 */
#include "windows/settings/SuggestWindow.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "foundation/DateTimeHelpers.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

// The window's texts, in the order its checks run.
const wchar_t* const kNoType = L"请选择意见建议类型!";
const wchar_t* const kNoTitle = L"请输入意见建议标题!";
const wchar_t* const kNoContent = L"请输入意见建议内容!";
const wchar_t* const kNoContact = L"请输入您的联系方式!";
const wchar_t* const kTitleChars = L"意见建议标题包含无法识别的字符!";
const wchar_t* const kContentChars = L"意见建议内容包含无法识别的字符!";
const wchar_t* const kContactChars = L"您的联系方式包含无法识别的字符!";
const wchar_t* const kSubmitted = L"您的意见与建议已经成功提交!";
const wchar_t* const kSubmitFailed = L"意见与建议提交失败!";

const wchar_t* const kCaption = L"意见建议";
const wchar_t* const kHeading = L"您的意见与建议对我们很重要,我们会认真倾听!";
const wchar_t* const kTypeLabel = L"意见建议类型:";
const wchar_t* const kTitleLabel = L"意见建议标题:";
const wchar_t* const kContentLabel = L"意见建议内容:";
const wchar_t* const kContactLabel = L"您的联系方式:";
const wchar_t* const kSubmit = L"提交建议";

// The types in list order with the number the support server knows them by.
const struct {
    const wchar_t* text;
    // Not the list position: the first entry sits at index 0 but carries 4, so the number has to
    // be read back with GetItem.
    int data;
} kTypes[] = {
    {L"功能需求", 4}, {L"稳定方面", 3}, {L"易用方面", 2}, {L"美观方面", 1},
    {L"创新方面", 5}, {L"不足之处", 6}, {L"其他", 0},
};

// CreateControls counts up from here: the frame gets 34501 and the banner's ids start at 34502.
constexpr int kBaseId = 34500;
constexpr int kWidth = 500;
constexpr int kHeight = 430;
constexpr int kLabelX = 30;
constexpr int kFieldX = 135;
constexpr int kFieldWidth = 320;

} // namespace

int CSuggestWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

// Controls are made from top to bottom with one running id. A step that fails returns 0 at once
// and leaves the cleanup to InitWindow, which calls Uninit.
int CSuggestWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateBannerFrame(id, kCaption, kWidth, kHeight, OnClose, kHeading, &m_pHeaderImage, &m_pHeading))
        return 0;

    // The vertical middle of the current form row: a field of height 26 starts at row - 13, here
    // 97.
    int row = 110;
    if (!(m_pTypeLabel = AddRowLabel(m_pWindow, id++, kTypeLabel, kLabelX, row)))
        return 0;
    if (!(m_pTypeCombo =
              AddCombo(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, 180, kSettingsFieldHeight)))
        return 0;
    for (const auto& type : kTypes)
        m_pTypeCombo->AddItem(type.text, type.data);
    m_pTypeCombo->SetSelection(0);
    row += 40;
    if (!(m_pTitleLabel = AddRowLabel(m_pWindow, id++, kTitleLabel, kLabelX, row)))
        return 0;
    if (!(m_pTitleEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth,
                                 kSettingsFieldHeight, 150)))
        return 0;
    row += 32;
    if (!(m_pContentLabel = AddRowLabel(m_pWindow, id++, kContentLabel, kLabelX, row)))
        return 0;
    // Starts level with a one-line field but grows downwards: with row at 182 it covers 169 to
    // 299.
    m_pContentArea = skin->CreateTextArea(m_pWindow, id++, L"VistaTextArea", L"", kFieldX, row - 13,
                                          kFieldWidth, 130, WS_VSCROLL | ES_AUTOVSCROLL);
    if (m_pContentArea == nullptr)
        return 0;
    m_pWindow->AddControl(m_pContentArea);
    m_pContentArea->SetFont(skin->GetFontType(L"宋体16"));
    m_pContentArea->SetBorder(1);
    m_pContentArea->SetMaxLength(1500);
    // Clears the tall text area: the row moves from 182 to 332, so the contact edit starts at 319,
    // 20 below the area's end.
    row += 150;
    if (!(m_pContactLabel = AddRowLabel(m_pWindow, id++, kContactLabel, kLabelX, row)))
        return 0;
    if (!(m_pContactEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth,
                                   kSettingsFieldHeight, 50)))
        return 0;
    row += 38;
    if (!(m_pSubmitButton = AddButton(m_pWindow, id++, kSubmit, (kWidth - 110) / 2, row - 16, 110, 32,
                                      OnSubmitClick, this)))
        return 0;
    // Written on the header picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Only drops the pointers. Uninit has destroyed the frame by then, so the controls must not be
// touched here.
void CSuggestWindow::ForgetControls() {
    m_pHeaderImage = nullptr;
    m_pHeading = m_pTypeLabel = m_pTitleLabel = m_pContentLabel = m_pContactLabel = nullptr;
    m_pTypeCombo = nullptr;
    m_pTitleEdit = m_pContactEdit = nullptr;
    m_pContentArea = nullptr;
    m_pSubmitButton = nullptr;
}

int CSuggestWindow::Show() {
    // Only a hidden window is filled in. Calling Show while it is open just raises it and must not
    // overwrite a contact the user has typed. m_bCreated is tested first because m_pWindow is null
    // before Init.
    if (m_bCreated && !m_pWindow->GetFrameWidget()->isVisible()) {
        CTessmorUser* user = GetApplicationObjects().m_pTessmorUser;
        m_pContactEdit->SetText(user != nullptr ? user->GetUserMobile() : std::wstring());
    }
    return CSettingsWindow::Show();
}

// Returns 1 when the form may be sent. The empty checks run before the character checks, so the
// user sees one message at a time, in the order of the form.
int CSuggestWindow::CheckInput() {
    const std::wstring title = m_pTitleEdit->GetText();
    const std::wstring content = m_pContentArea->GetText();
    const std::wstring contact = m_pContactEdit->GetText();
    if (m_pTypeCombo->GetSelection() < 0) {
        ShowMessage(kNoType);
        return 0;
    }
    if (title.empty()) {
        ShowMessage(kNoTitle);
        return 0;
    }
    if (content.empty()) {
        ShowMessage(kNoContent);
        return 0;
    }
    if (contact.empty()) {
        ShowMessage(kNoContact);
        return 0;
    }
    // The support server takes code page 936 text: nothing is sent emptied.
    const struct {
        // A reference to one of the local strings above, which outlive the loop.
        const std::wstring& text;
        const wchar_t* message;
    } fields[] = {{title, kTitleChars}, {content, kContentChars}, {contact, kContactChars}};
    for (const auto& field : fields) {
        if (!IsCodePage936Text(field.text)) {
            ShowMessage(field.message);
            return 0;
        }
    }
    return 1;
}

int CSuggestWindow::OnSubmitClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSuggestWindow*>(context);
    if (!self->CheckInput())
        return 0;
    CApplicationObjects& objects = GetApplicationObjects();
    std::wstring text;
    intptr_t type = 0;
    // CheckInput has made sure that an entry is selected, so the index is not -1 here.
    self->m_pTypeCombo->GetItem(self->m_pTypeCombo->GetSelection(), text, type);
    SYSTEMTIME now{};
    GetNowTime(now);
    const std::wstring version =
        objects.m_pApplicationEnv != nullptr ? objects.m_pApplicationEnv->m_ProductVersion : std::wstring();
    // Without a logged-in user object the suggestion still goes out, with account id 0.
    const int accountId = objects.m_pTessmorUser != nullptr ? objects.m_pTessmorUser->GetUserAccountID() : 0;
    int suggestId = 0;
    // Stays 5 when there is no support engine, so the failure message below has a code to turn
    // into text.
    int code = 5;
    CNetWorkEngine_SupportServer* engine = objects.m_pSupportEngine;
    if (engine != nullptr && engine->SubmitSuggest(kNetWorkService, int(type), self->m_pTitleEdit->GetText(),
                                                   self->m_pContentArea->GetText(), version, now, accountId,
                                                   self->m_pContactEdit->GetText(), suggestId, code)) {
        self->ShowMessage(kSubmitted);
        self->m_pWindow->Close();
        return 1;
    }
    // The window stays open and the fields keep their text, so the user can submit again without
    // retyping.
    self->ShowMessage(kSubmitFailed + CNetProtocol_SupportServer::GetResultText(code));
    return 1;
}

int CSuggestWindow::ClearControls() {
    // -1 means no selection, which CheckInput refuses, so a type has to be picked before the next
    // submission.
    m_pTypeCombo->SetSelection(-1);
    m_pTitleEdit->SetText(L"");
    m_pContentArea->SetText(L"");
    m_pContactEdit->SetText(L"");
    return 1;
}

int CSuggestWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CSuggestWindow*>(context);
    self->ClearControls();
    // Ends the modal run, which lets Show return to its caller.
    UIPostQuitMessage(0);
    return 1;
}
