#pragma once

#include <string>

// The remover's settings: where its two reports go, the text that signs the feedback, and the
// waits of the removal. Built-in defaults, which "UnInstall.ini" beside the program (section
// "UnInstall") may replace.
struct UnInstallSettings {
    std::wstring downloadHost = L"www.brisqpay.com";
    int downloadPort = 80;
    std::wstring supportHost = L"support.brisqpay.com";
    int supportPort = 80;
    // 21 ASCII characters the download site knows too; signs the feedback only.
    std::wstring feedbackSignText = L"brisqpay_delsoft_sign";
    // How long an ended program gets after SIGTERM, and again after SIGKILL.
    int processWaitMs = 3000;
    // The pause between two steps of the progress bar.
    int progressStepMs = 30;
};

// Reads the settings file of the program folder (ending with "/") over the defaults; a missing
// file or key keeps the default, a value out of range is ignored. 1 when the file was read.
int LoadUnInstallSettings(const std::wstring& programFolder, UnInstallSettings& settings);
