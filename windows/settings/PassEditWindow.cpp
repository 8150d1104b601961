/*
 * Shows a form with three password fields, checks them locally and then asks the user object to
 * change the password. OnChangeClick goes on to the user object only when CheckInput accepts the
 * input. A successful change closes the window, while a refused one leaves it open with the typed
 * text still there for another try. The static handlers get their window back through the context
 * pointer, and OnClose empties the fields before it posts the quit message.
 */
#include "windows/settings/PassEditWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "foundation/InputValidators.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/AccountWindow.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

// The window's texts, in the order its checks run. No password ever goes into a message.
const wchar_t* const kNoCurrent = L"请输入当前密码!";
const wchar_t* const kNoNew = L"请输入新的密码!";
const wchar_t* const kMismatch = L"新的密码验证错误!";
const wchar_t* const kKeyword = L"账户密码不允许使用关键字:";
const wchar_t* const kChanged = L"账户密码修改成功!";
const wchar_t* const kChangeFailed = L"账户密码修改失败!";

const wchar_t* const kCaption = L"设置新的密码";
const wchar_t* const kCurrentLabel = L"当前密码:";
const wchar_t* const kNewLabel = L"新的密码:";
const wchar_t* const kConfirmLabel = L"确认密码:";
const wchar_t* const kChange = L"修改密码";

constexpr int kBaseId = 34400;
constexpr int kWidth = 350;
constexpr int kHeight = 200;
constexpr int kPasswordChars = 15;

} // namespace

int CPassEditWindow::Init(CAccountWindow* owner) {
    return InitWindow(owner != nullptr ? owner->GetWindow() : nullptr);
}

int CPassEditWindow::CreateControls() {
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    // Each row holds the addresses of two member pointers, so the loop stores the new controls
    // straight into the members.
    const struct {
        const wchar_t* label;
        CWindowsUI_Label** labelControl;
        CWindowsUI_TextEdit** edit;
    } rows[] = {
        {kCurrentLabel, &m_pCurrentLabel, &m_pCurrentEdit},
        {kNewLabel, &m_pNewLabel, &m_pNewEdit},
        {kConfirmLabel, &m_pConfirmLabel, &m_pConfirmEdit},
    };
    // The rows land at 26, 60 and 94. After the loop row is 128, which puts the button at y 121
    // and, centred, at x 125.
    int row = 26;
    for (const auto& entry : rows) {
        if (!(*entry.labelControl = AddRowLabel(m_pWindow, id++, entry.label, 50, row)))
            return 0;
        if (!(*entry.edit = AddEdit(m_pWindow, id++, 130, row - kSettingsFieldHeight / 2, 170,
                                    kSettingsFieldHeight, kPasswordChars)))
            return 0;
        (*entry.edit)->SetPassword(1);
        row += 34;
    }
    if (!(m_pChangeButton =
              AddButton(m_pWindow, id++, kChange, (kWidth - 100) / 2, row - 7, 100, 30, OnChangeClick, this)))
        return 0;
    return 1;
}

// Drops the pointers without deleting the controls.
void CPassEditWindow::ForgetControls() {
    m_pCurrentLabel = m_pNewLabel = m_pConfirmLabel = nullptr;
    m_pCurrentEdit = m_pNewEdit = m_pConfirmEdit = nullptr;
    m_pChangeButton = nullptr;
}

// Stops at the first failed check and shows that check's message, so the order decides what the
// user reads. Returns 1 only when every check has passed.
int CPassEditWindow::CheckInput() {
    const std::wstring current = m_pCurrentEdit->GetText();
    const std::wstring password = m_pNewEdit->GetText();
    const std::wstring confirm = m_pConfirmEdit->GetText();
    if (current.empty()) {
        ShowMessage(kNoCurrent);
        return 0;
    }
    // An empty confirmation is caught here, so it is not reported as a mismatch further down.
    if (password.empty() || confirm.empty()) {
        ShowMessage(kNoNew);
        return 0;
    }
    int code = 0;
    std::wstring message;
    if (!CheckAccountPassword(password, code, message)) {
        ShowMessage(message);
        return 0;
    }
    // Compared after the password rules, so a new password that breaks them gets the rule's
    // message even when the confirmation differs too.
    if (password != confirm) {
        ShowMessage(kMismatch);
        return 0;
    }
    std::wstring keyword;
    if (FindSqlKeyword(password, keyword)) {
        ShowMessage(kKeyword + keyword);
        return 0;
    }
    return 1;
}

int CPassEditWindow::OnChangeClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPassEditWindow*>(context);
    if (!self->CheckInput())
        return 1;
    CTessmorUser* user = GetApplicationObjects().m_pTessmorUser;
    if (user == nullptr)
        return 1;
    std::wstring result;
    // The texts are read from the edits again because CheckInput keeps its copies local.
    if (user->ChangePassword(self->m_pCurrentEdit->GetText(), self->m_pNewEdit->GetText(), result)) {
        self->ShowMessage(kChanged);
        self->m_pWindow->Close();
    } else {
        // The text that ChangePassword put into result is appended, so the user sees more than the
        // bare failure.
        self->ShowMessage(kChangeFailed + result);
    }
    return 1;
}

void CPassEditWindow::ClearPasswords() {
    m_pCurrentEdit->SetText(L"");
    m_pNewEdit->SetText(L"");
    m_pConfirmEdit->SetText(L"");
}

int CPassEditWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CPassEditWindow*>(context);
    // The fields are emptied here and not in OnChangeClick, so closing without a change clears
    // them as well.
    self->ClearPasswords();
    UIPostQuitMessage(0);
    return 1;
}
