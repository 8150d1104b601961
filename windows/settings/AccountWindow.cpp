/*
 * Shows the user's account data and sends the changes back through the shared CTessmorUser. Show
 * refills the controls while the window is hidden, the user edits them, and OnSaveClick runs
 * CheckInput before it reads them again for the update. The birthday can be set through the shared
 * date picker, and the password is changed in a separate CPassEditWindow that this class creates
 * in Init and deletes in Uninit. Closing empties the controls, so unsaved edits don't survive to
 * the next Show.
 */
#include "windows/settings/AccountWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/TessmorUser.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/PassEditWindow.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <QWidget>

namespace {

// The window's texts, in the order its checks run.
const wchar_t* const kBadMobile = L"请输入正确的注册手机!";
const wchar_t* const kNoNickname = L"请输入用户昵称!";
const wchar_t* const kNicknameLength = L"用户昵称长度必须为4~45个字符!";
const wchar_t* const kNicknameKeyword = L"用户昵称不允许使用关键字:";
const wchar_t* const kNicknameChars = L"用户昵称包含无法识别的字符!";
const wchar_t* const kNoGender = L"请设置用户性别信息!";
const wchar_t* const kBadEmail = L"请输入正确的邮箱地址!";
const wchar_t* const kNoBirthday = L"请输入出生日期信息!";
const wchar_t* const kSaved = L"用户账户信息修改成功!\n";

const wchar_t* const kCaption = L"账户设置";
const wchar_t* const kHeading = L"在这里设置您的账户信息!";
const wchar_t* const kMobileLabel = L"账户手机:";
const wchar_t* const kPasswordLabel = L"账户密码:";
const wchar_t* const kChangePassword = L"修改密码";
const wchar_t* const kNicknameLabel = L"用户昵称:";
const wchar_t* const kGenderLabel = L"用户性别:";
const wchar_t* const kMale = L"男性";
const wchar_t* const kFemale = L"女性";
const wchar_t* const kBirthdayLabel = L"出生年月:";
const wchar_t* const kPickDate = L"设置";
const wchar_t* const kEmailLabel = L"用户邮箱:";
const wchar_t* const kSave = L"保存设置";

constexpr int kBaseId = 34300;
constexpr int kWidth = 400;
constexpr int kHeight = 450;
constexpr int kLabelX = 50;
constexpr int kFieldX = 130;
constexpr int kFieldWidth = 200;
constexpr int kFirstRow = 115;
constexpr int kRowStep = 45;
constexpr int kGenderGroup = 1;
constexpr size_t kNicknameMin = 4;
constexpr size_t kNicknameMax = 45;

} // namespace

// Uninit may already have run by then; the password window's pointer is null in that case and its
// deletion is skipped.
CAccountWindow::~CAccountWindow() {
    Uninit();
}

// The guard keeps a second call from allocating another password window and losing the first. That
// window is made after InitWindow has succeeded, because it takes this window as its owner.
int CAccountWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated)
        return 1;
    if (!InitWindow(SettingsOwnerWindow(owner)))
        return 0;
    m_pPassEditWindow = new CPassEditWindow();
    m_pPassEditWindow->Init(this);
    return 1;
}

// The variable row is the middle line of a row, not its top: controls are placed at row minus half
// their height, such as row - 14 for a button 28 high. Starting at 115 in steps of 45, the email
// row lies at 340 and the save button, with 10 more, at 395. The first failure returns 0.
int CAccountWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateBannerFrame(id, kCaption, kWidth, kHeight, OnClose, kHeading, &m_pHeaderImage, &m_pHeading))
        return 0;

    int row = kFirstRow;
    if (!(m_pMobileLabel = AddRowLabel(m_pWindow, id++, kMobileLabel, kLabelX, row)))
        return 0;
    if (!(m_pMobileEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth,
                                  kSettingsFieldHeight, 15)))
        return 0;
    MakeValueField(m_pMobileEdit);
    row += kRowStep;
    if (!(m_pPasswordLabel = AddRowLabel(m_pWindow, id++, kPasswordLabel, kLabelX, row)))
        return 0;
    if (!(m_pChangePasswordButton = AddButton(m_pWindow, id++, kChangePassword, kFieldX, row - 14, 90, 28,
                                              OnChangePasswordClick, this)))
        return 0;
    row += kRowStep;
    if (!(m_pNicknameLabel = AddRowLabel(m_pWindow, id++, kNicknameLabel, kLabelX, row)))
        return 0;
    if (!(m_pNicknameEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth,
                                    kSettingsFieldHeight, 20)))
        return 0;
    row += kRowStep;
    if (!(m_pGenderLabel = AddRowLabel(m_pWindow, id++, kGenderLabel, kLabelX, row)))
        return 0;
    // Pairs each option's caption and position with the member that receives it, so both are built
    // by the same steps and share one group number.
    const struct {
        const wchar_t* caption;
        CWindowsUI_OptionButton** option;
        int x;
    } genders[] = {{kMale, &m_pMaleOption, kFieldX}, {kFemale, &m_pFemaleOption, kFieldX + 90}};
    for (const auto& gender : genders) {
        *gender.option = skin->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton", gender.caption,
                                                  gender.x, row - 10, 70, 20);
        if (*gender.option == nullptr)
            return 0;
        m_pWindow->AddControl(*gender.option);
        (*gender.option)->SetTabStyle(0);
        (*gender.option)->SetGroup(kGenderGroup);
        (*gender.option)->FitToText();
        // Has to follow FitToText, which may change the height that the centring depends on.
        CentreOnRow((*gender.option)->GetHwnd(), row);
    }
    // A starting choice until LoadUserInfo sets the options from the user's record.
    m_pMaleOption->SetCheck(1);
    row += kRowStep;
    if (!(m_pBirthdayLabel = AddRowLabel(m_pWindow, id++, kBirthdayLabel, kLabelX, row)))
        return 0;
    if (!(m_pBirthdayEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2,
                                    kFieldWidth - 60, kSettingsFieldHeight, 20)))
        return 0;
    MakeValueField(m_pBirthdayEdit);
    // The edit is 60 narrower than the other fields to make room: it runs from 130 to 270 and the
    // button from 280 to 330, which is the right edge of the full-width fields.
    if (!(m_pBirthdayButton =
              AddButton(m_pWindow, id++, kPickDate, kFieldX + kFieldWidth - 50, row - 13, 50, 26)))
        return 0;
    m_pBirthdayButton->SetOnClick(OnBirthdayClick, this);
    row += kRowStep;
    if (!(m_pEmailLabel = AddRowLabel(m_pWindow, id++, kEmailLabel, kLabelX, row)))
        return 0;
    if (!(m_pEmailEdit = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth,
                                 kSettingsFieldHeight, 40)))
        return 0;
    row += kRowStep + 10;
    if (!(m_pSaveButton =
              AddButton(m_pWindow, id++, kSave, (kWidth - 110) / 2, row - 16, 110, 32, OnSaveClick, this)))
        return 0;
    // Written on the header picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Leaves m_pPassEditWindow alone, since that is an owned window and not a control; Uninit deletes
// it.
void CAccountWindow::ForgetControls() {
    m_pHeaderImage = nullptr;
    m_pHeading = m_pMobileLabel = m_pPasswordLabel = m_pNicknameLabel = m_pGenderLabel = nullptr;
    m_pBirthdayLabel = m_pEmailLabel = nullptr;
    m_pMobileEdit = m_pNicknameEdit = m_pBirthdayEdit = m_pEmailEdit = nullptr;
    m_pChangePasswordButton = m_pBirthdayButton = m_pSaveButton = nullptr;
    m_pMaleOption = m_pFemaleOption = nullptr;
}

// The password window goes first because it was initialised with this window as its owner. Setting
// the pointer to null makes a repeated call harmless for it and lets OnChangePasswordClick see
// that it is gone.
int CAccountWindow::Uninit() {
    if (m_pPassEditWindow != nullptr) {
        m_pPassEditWindow->Uninit();
        delete m_pPassEditWindow;
        m_pPassEditWindow = nullptr;
    }
    return CSettingsWindow::Uninit();
}

// Loads the record only while the window is hidden, so calling Show on an open window keeps what
// the user has typed. m_bCreated is tested first because m_pWindow is used right after it.
int CAccountWindow::Show() {
    if (m_bCreated && !m_pWindow->GetFrameWidget()->isVisible())
        LoadUserInfo();
    return CSettingsWindow::Show();
}

// With no user object it returns 0 and leaves the controls as they are; Show goes on to display
// the window all the same.
int CAccountWindow::LoadUserInfo() {
    CTessmorUser* user = GetApplicationObjects().m_pTessmorUser;
    if (user == nullptr)
        return 0;
    m_pMobileEdit->SetText(user->GetUserMobile());
    m_pNicknameEdit->SetText(user->GetUserNickname());
    const int gender = user->GetUserGender();
    // Gender is 1 for male and 0 for female, the same coding that OnSaveClick sends.
    m_pMaleOption->SetCheck(gender);
    m_pFemaleOption->SetCheck(gender == 0 ? 1 : 0);
    const SYSTEMTIME birthday = user->GetUserBirthday();
    // The numbers aren't padded, so 5 March 1990 reads 1990-3-5.
    m_pBirthdayEdit->SetText(FormatText(40, L"%d-%d-%d", birthday.wYear, birthday.wMonth, birthday.wDay));
    m_pEmailEdit->SetText(user->GetUserEmail());
    return 1;
}

// Shows a message for the first failing field and returns 0; it changes no control. The mobile
// number must pass too, although OnSaveClick doesn't send it.
int CAccountWindow::CheckInput() {
    if (!IsMobileText(m_pMobileEdit->GetText())) {
        ShowMessage(kBadMobile);
        return 0;
    }
    const std::wstring nickname = m_pNicknameEdit->GetText();
    if (nickname.empty()) {
        ShowMessage(kNoNickname);
        return 0;
    }
    // Both limits are inclusive: 4 and 45 characters pass, 3 and 46 are refused. The length counts
    // wide characters, so a common Chinese character counts as one, not as its two bytes in code
    // page 936.
    if (nickname.size() < kNicknameMin || nickname.size() > kNicknameMax) {
        ShowMessage(kNicknameLength);
        return 0;
    }
    std::wstring keyword;
    if (FindSqlKeyword(nickname, keyword)) {
        ShowMessage(kNicknameKeyword + keyword);
        return 0;
    }
    // The account server takes code page 936 text.
    if (!IsCodePage936Text(nickname)) {
        ShowMessage(kNicknameChars);
        return 0;
    }
    // Neither option is checked after ClearControls, and that state remains if the next Show finds
    // no user to load.
    if (m_pMaleOption->GetCheck() != 1 && m_pFemaleOption->GetCheck() != 1) {
        ShowMessage(kNoGender);
        return 0;
    }
    const std::wstring email = m_pEmailEdit->GetText();
    // A wrong form and characters outside code page 936 share one message.
    if (!IsEmailText(email) || !IsCodePage936Text(email)) {
        ShowMessage(kBadEmail);
        return 0;
    }
    // Tested for presence alone; the code here fills this field from the user's record or from the
    // picker.
    if (m_pBirthdayEdit->GetText().empty()) {
        ShowMessage(kNoBirthday);
        return 0;
    }
    return 1;
}

int CAccountWindow::OnChangePasswordClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CAccountWindow*>(context);
    if (self->m_pPassEditWindow != nullptr)
        self->m_pPassEditWindow->Show();
    return 1;
}

int CAccountWindow::OnBirthdayClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CAccountWindow*>(context);
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME chosen{};
    // Without a picker, or when no date is chosen, the earlier birthday stays in the field.
    if (picker == nullptr || !picker->PickDateTime(self->m_pWindow, 0, chosen))
        return 1;
    // Keeps the part before the space, so a text such as "1990-03-05 08:30:00" would leave
    // "1990-03-05".
    self->m_pBirthdayEdit->SetText(GetTextBefore(FormatDateTime(chosen, 0), L" "));
    return 1;
}

// Returns 1 on every path, so the outcome reaches the user only through the messages. The window
// stays open after a save, whether it worked or not.
int CAccountWindow::OnSaveClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CAccountWindow*>(context);
    if (!self->CheckInput())
        return 1;
    CTessmorUser* user = GetApplicationObjects().m_pTessmorUser;
    if (user == nullptr)
        return 1;
    std::wstring result;
    // On failure the text to show comes back in result; on success the fixed text is shown
    // instead.
    if (user->UpdateUserInfo(self->m_pNicknameEdit->GetText(), self->m_pMaleOption->GetCheck() == 1 ? 1 : 0,
                             self->m_pBirthdayEdit->GetText(), self->m_pEmailEdit->GetText(), result))
        self->ShowMessage(kSaved);
    else
        self->ShowMessage(result);
    return 1;
}

// Both options are switched off, not set back to male as CreateControls leaves them, so no gender
// counts as chosen until a record is loaded.
int CAccountWindow::ClearControls() {
    m_pMobileEdit->SetText(L"");
    m_pNicknameEdit->SetText(L"");
    m_pBirthdayEdit->SetText(L"");
    m_pEmailEdit->SetText(L"");
    m_pMaleOption->SetCheck(0);
    m_pFemaleOption->SetCheck(0);
    return 1;
}

// Clears the fields before posting the quit message, so the account data doesn't stay in the
// hidden window's controls.
int CAccountWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CAccountWindow*>(context);
    self->ClearControls();
    UIPostQuitMessage(0);
    return 1;
}
