/*
 * Overlays the values of the settings file on what the caller passes in, key by key, so that one
 * missing or refused value leaves the others in effect.
 */
#include "uninstall/UnInstallSettings.h"

#include "foundation/PrivateProfileCtrl.h"
#include "foundation/TextHelpers.h"

namespace {

const wchar_t* const kSection = L"UnInstall";

void ReadText(CPrivateProfileCtrl& file, const wchar_t* key, std::wstring& value) {
    std::wstring text;
    // A key with an empty text counts as missing, so the file cannot blank a host.
    if (file.ReadString(kSection, key, text) && !text.empty()) {
        value = text;
    }
}

void ReadNumber(CPrivateProfileCtrl& file, const wchar_t* key, int low, int high, int& value) {
    std::wstring text;
    if (file.ReadString(kSection, key, text)) {
        const int number = TextToInt(text);
        // Both bounds belong to the range: port 65535 is taken, 65536 leaves value as it was, and
        // a wait of 0 ms is valid.
        if (number >= low && number <= high) {
            value = number;
        }
    }
}

} // namespace

int LoadUnInstallSettings(const std::wstring& programFolder, UnInstallSettings& settings) {
    CPrivateProfileCtrl file;
    file.Init();
    if (!file.Open(programFolder + L"UnInstall.ini")) {
        file.Uninit();
        return 0;
    }
    ReadText(file, L"DownloadHost", settings.downloadHost);
    ReadNumber(file, L"DownloadPort", 1, 65535, settings.downloadPort);
    ReadText(file, L"SupportHost", settings.supportHost);
    ReadNumber(file, L"SupportPort", 1, 65535, settings.supportPort);
    ReadText(file, L"FeedbackSignText", settings.feedbackSignText);
    ReadNumber(file, L"ProcessWaitMs", 0, 60000, settings.processWaitMs);
    ReadNumber(file, L"ProgressStepMs", 0, 1000, settings.progressStepMs);
    file.Close();
    file.Uninit();
    return 1;
}
