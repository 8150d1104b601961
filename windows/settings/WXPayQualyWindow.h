#pragma once

#include "windows/settings/QualyGuideWindow.h"

class CQualyApplyWindow;

// The WeChat Pay qualification guide: 21 steps, from the official account to the API key.
class CWXPayQualyWindow : public CQualyGuideWindow {
public:
    static constexpr int kStepCount = 21;

    CWXPayQualyWindow();
    ~CWXPayQualyWindow() override;

    // owner: the qualification hub, whose window owns the guide's. 1 when built.
    int Init(CQualyApplyWindow* owner);
    int Uninit();

protected:
    int LoadSteps() override;

private:
    CQualyApplyWindow* m_pOwner = nullptr;
};
