#pragma once

#include "platform/MessageBoxProvider.h"

// Message boxes of the code below the user interface, shown through the toolkit's message-box
// service (so tests answer them with their scripted boxes).
class CConsoleMessageBoxProvider : public CMessageBoxProvider {
public:
    int Show(const std::wstring& text, const std::wstring& caption) override;
};
