#pragma once

// What the application object asks of each of its top-level windows: built with no owner, shown
// (modal; returns when the window's life is over) and torn down.
class IConsoleWindow {
public:
    virtual ~IConsoleWindow() = default;
    virtual int Init() = 0;
    virtual int Show() = 0;
    virtual int Uninit() = 0;
};
