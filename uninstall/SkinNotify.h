#pragma once

#include <functional>
#include <string>

class CSkinControlUI;

// A notification of a skin control: its type ("click", "setfocus", "killfocus", "selectchanged")
// and the control that raised it.
struct SkinNotifyUI {
    std::wstring type;
    CSkinControlUI* sender = nullptr;
};

// A handler bound to a control's notifications; returns 1 when it handled the notification.
using SkinNotifyDelegate = std::function<int(SkinNotifyUI&)>;
