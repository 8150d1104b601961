#pragma once

#include <string>

class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;

// A picture guide through a pay-channel qualification application: one picture of the program's
// resources and one line of text per step, paged with "上一页", "重置 " and "下一页". The
// Alipay and WeChat Pay guides differ only in caption, identifiers and steps.
class CQualyGuideWindow {
public:
    static constexpr int kMaxSteps = 22;

    virtual ~CQualyGuideWindow();
    CQualyGuideWindow(const CQualyGuideWindow&) = delete;
    CQualyGuideWindow& operator=(const CQualyGuideWindow&) = delete;

    // Starts at step 0, centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show();
    int Uninit();

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    int GetStepCount() const { return m_nStepCount; }
    int GetCurrentStep() const { return m_nCurrentStep; }

    static int OnPreviousClick(CWindowsUI_Button* button, void* context);
    static int OnResetClick(CWindowsUI_Button* button, void* context);
    static int OnNextClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

protected:
    CQualyGuideWindow(const wchar_t* caption, int baseId);
    // Builds the window under the owner's window, fills the steps and sets the created flag.
    int InitGuide(CWindowsUI_Window* ownerWindow);
    // Fills the step table; the step count and step 0 as the current step.
    virtual int LoadSteps() = 0;
    void SetStep(int index, int picture, const std::wstring& text);

    int m_bCreated = 0;
    int m_nStepPictures[kMaxSteps] = {};
    std::wstring m_StepTexts[kMaxSteps];
    int m_nStepCount = 0;
    int m_nCurrentStep = 0;

private:
    int CreateControls(CWindowsUI_Window* ownerWindow);
    int DestroyWindow();
    void ShowStep(int step);

    const wchar_t* m_Caption;
    int m_nBaseId;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTextLabel = nullptr;
    CWindowsUI_Button* m_pPreviousButton = nullptr;
    CWindowsUI_Button* m_pResetButton = nullptr;
    CWindowsUI_Button* m_pNextButton = nullptr;
};
