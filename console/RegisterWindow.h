#pragma once

#include "console/ConsoleWindow.h"

#include <memory>
#include <string>

class CImageVerificationCtrl;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_OptionButton;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The registration of a new online account with the operator's account server: mobile number,
// password twice, nickname, sex, birth date, e-mail, an SMS code and a picture captcha. It stores
// nothing itself; after a successful registration it closes and the login runs again.
class CRegisterWindow : public IConsoleWindow {
public:
    // The captcha's characters: A-Z, a-z, 1-9 (no zero), four of them.
    static constexpr const wchar_t* kCaptchaCharSet =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    static constexpr int kCaptchaLength = 4;
    static constexpr const wchar_t* kCaptchaFile = L"VERIFYCODE.PNG";

    CRegisterWindow();
    ~CRegisterWindow() override;
    CRegisterWindow(const CRegisterWindow&) = delete;
    CRegisterWindow& operator=(const CRegisterWindow&) = delete;

    // Builds the window with the application's objects. 1, or 0 when it cannot be built.
    int Init() override;
    // A new captcha, then the window modally; 1 when its loop has ended, 0 when not built.
    int Show() override;
    int Uninit() override;

    // 1 once after a successful registration (the caller then runs the login again).
    int TakeRegistered();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    int RefreshCaptcha();
    // 1 when every field passes; else 0 after the first failure's message.
    int CheckRegisterFields();

    static int OnClose(CWindowsUI_Window* window, void* context);
    static int OnSendVerifyCode(CWindowsUI_Button* button, void* context);
    static int OnSetBirthday(CWindowsUI_Button* button, void* context);
    static int OnCaptchaClick(CWindowsUI_Image* image, void* context);
    static int OnRegister(CWindowsUI_Button* button, void* context);

    CWindowsUI_TextEdit* GetMobileEdit() const { return m_pMobileEdit; }
    CWindowsUI_TextEdit* GetPasswordEdit() const { return m_pPasswordEdit; }
    CWindowsUI_TextEdit* GetConfirmEdit() const { return m_pConfirmEdit; }
    CWindowsUI_TextEdit* GetNicknameEdit() const { return m_pNicknameEdit; }
    CWindowsUI_OptionButton* GetMaleOption() const { return m_pMaleOption; }
    CWindowsUI_OptionButton* GetFemaleOption() const { return m_pFemaleOption; }
    CWindowsUI_TextEdit* GetBirthdayEdit() const { return m_pBirthdayEdit; }
    CWindowsUI_TextEdit* GetEmailEdit() const { return m_pEmailEdit; }
    CWindowsUI_TextEdit* GetVerifyCodeEdit() const { return m_pVerifyCodeEdit; }
    CWindowsUI_TextEdit* GetCaptchaEdit() const { return m_pCaptchaEdit; }
    CWindowsUI_Image* GetCaptchaImage() const { return m_pCaptchaImage; }
    CWindowsUI_Button* GetSendButton() const { return m_pSendButton; }
    CWindowsUI_Label* GetSentLabel() const { return m_pSentLabel; }
    CWindowsUI_Button* GetBirthdayButton() const { return m_pBirthdayButton; }
    CWindowsUI_Button* GetSubmitButton() const { return m_pSubmitButton; }

protected:
    // Draws a new captcha into the file and gives its characters (tests read them here).
    virtual int GenerateCaptcha(const std::wstring& path, std::wstring& code);

private:
    int CreateControls();
    int DestroyWindow();
    void Message(const std::wstring& text);

    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    std::unique_ptr<CImageVerificationCtrl> m_pCaptcha;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_TextEdit* m_pMobileEdit = nullptr;
    CWindowsUI_Button* m_pSendButton = nullptr;
    CWindowsUI_Label* m_pSentLabel = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_TextEdit* m_pConfirmEdit = nullptr;
    CWindowsUI_TextEdit* m_pNicknameEdit = nullptr;
    CWindowsUI_OptionButton* m_pMaleOption = nullptr;
    CWindowsUI_OptionButton* m_pFemaleOption = nullptr;
    CWindowsUI_TextEdit* m_pBirthdayEdit = nullptr;
    CWindowsUI_Button* m_pBirthdayButton = nullptr;
    CWindowsUI_TextEdit* m_pEmailEdit = nullptr;
    CWindowsUI_TextEdit* m_pVerifyCodeEdit = nullptr;
    CWindowsUI_TextEdit* m_pCaptchaEdit = nullptr;
    CWindowsUI_Image* m_pCaptchaImage = nullptr;
    CWindowsUI_Button* m_pSubmitButton = nullptr;
    // Md5TextHex of the lower-cased characters of the captcha shown.
    std::wstring m_CaptchaDigest;
    int m_bRegistered = 0;
};
