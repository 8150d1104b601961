#pragma once

#include <string>

// The main window's service log as the windows that write to it see it. Callable from any
// thread; the line reaches the log page on the user-interface thread, in the order of the calls.
class IServiceLog {
public:
    virtual ~IServiceLog() = default;
    virtual int AddServiceLog(const std::wstring& text) = 0;
};
