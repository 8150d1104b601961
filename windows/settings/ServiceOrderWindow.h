#pragma once

class CQualyApplyWindow;

// The service-order wizard (the operator's qualification-agency and deployment orders) as the
// qualification hub owns it and as the setup wizard and the main window show it. The wizard
// implements this; the hub is given it before its Init and owns it from then on.
class IServiceOrderWindow {
public:
    virtual ~IServiceOrderWindow() = default;
    // owner: the hub. 1 when built.
    virtual int Init(CQualyApplyWindow* owner) = 0;
    // Runs the wizard modally; 1 once closed, 0 when not built.
    virtual int Show() = 0;
    virtual int Uninit() = 0;
};
