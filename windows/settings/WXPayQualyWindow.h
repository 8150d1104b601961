#pragma once

#include "windows/settings/QualyGuideWindow.h"

// The WeChat Pay qualification guide: 21 steps, from the official account to the API key.
class CWXPayQualyWindow : public CQualyGuideWindow {
public:
    static constexpr int kStepCount = 21;

    CWXPayQualyWindow();
};
