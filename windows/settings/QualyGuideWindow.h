#pragma once

#include "windows/settings/SettingsWindow.h"

class CQualyApplyWindow;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_Window;

// A picture guide through a pay-channel qualification application: one picture of the program's
// resources and one line of text per step, paged with "上一页", "重置 " and "下一页". The
// Alipay and WeChat Pay guides differ only in caption, identifiers and steps.
class CQualyGuideWindow : public CSettingsWindow {
public:
    // owner: the qualification hub, whose window owns the guide's. 1 when built.
    int Init(CQualyApplyWindow* owner);
    // Starts at step 0, centres the window and runs it modally; 1 once closed, 0 when not built.
    int Show() override;

    int GetStepCount() const { return m_nStepCount; }
    int GetCurrentStep() const { return m_nCurrentStep; }

    static int OnPreviousClick(CWindowsUI_Button* button, void* context);
    static int OnResetClick(CWindowsUI_Button* button, void* context);
    static int OnNextClick(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

protected:
    // The steps: stepTexts[i] under the picture resource firstPicture + i (the table outlives the
    // guide).
    CQualyGuideWindow(const wchar_t* caption, int baseId, int firstPicture, const wchar_t* const* stepTexts,
                      int stepCount);

private:
    int CreateControls() override;
    void ForgetControls() override;
    void ShowStep(int step);

    const wchar_t* m_Caption;
    int m_nBaseId;
    int m_nFirstPicture;
    const wchar_t* const* m_StepTexts;
    int m_nStepTotal;
    int m_nStepCount = 0;
    int m_nCurrentStep = 0;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTextLabel = nullptr;
    CWindowsUI_Button* m_pPreviousButton = nullptr;
    CWindowsUI_Button* m_pResetButton = nullptr;
    CWindowsUI_Button* m_pNextButton = nullptr;
};
