#pragma once

#include "windows/settings/QualyGuideWindow.h"

// The Alipay qualification guide: 22 steps, from the enterprise account to the signed functions.
class CALPayQualyWindow : public CQualyGuideWindow {
public:
    static constexpr int kStepCount = 22;

    CALPayQualyWindow();
};
