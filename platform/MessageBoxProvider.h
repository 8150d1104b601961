#pragma once

#include <string>

// Message boxes as code below the user interface shows them. The user interface installs its own
// provider at start-up; until then a message goes to the standard error stream.
class CMessageBoxProvider {
public:
    virtual ~CMessageBoxProvider() = default;
    // Shows the text without owner window and returns the button pressed (1 for OK).
    virtual int Show(const std::wstring& text, const std::wstring& caption) = 0;
};

// The installed provider, or null. The caller keeps the provider alive while it is installed.
void SetMessageBoxProvider(CMessageBoxProvider* provider);
CMessageBoxProvider* GetMessageBoxProvider();

// Shows an OK message through the installed provider, or writes "caption: text" to stderr.
int ShowPlatformMessage(const std::wstring& text, const std::wstring& caption);
