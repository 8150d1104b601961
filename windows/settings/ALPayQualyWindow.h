#pragma once

#include "windows/settings/QualyGuideWindow.h"

class CQualyApplyWindow;

// The Alipay qualification guide: 22 steps, from the enterprise account to the signed functions.
class CALPayQualyWindow : public CQualyGuideWindow {
public:
    static constexpr int kStepCount = 22;

    CALPayQualyWindow();
    ~CALPayQualyWindow() override;

    // owner: the qualification hub, whose window owns the guide's. 1 when built.
    int Init(CQualyApplyWindow* owner);
    int Uninit();

protected:
    int LoadSteps() override;

private:
    CQualyApplyWindow* m_pOwner = nullptr;
};
