#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// One scripted session of the real console (CPublicModule) in this process, worked through its
// windows as a merchant does: the login window (mobile number, SMS code, password, login; on a
// first run the database-environment window is saved with its defaults), the start-up job in the
// loading window, the main window, the merchant window, the payment-service window (start for the
// merchant, two status polls of the running service, the exit refused while it runs, stop) and
// the exit through the menu. With a stored automatic login the login window is skipped. A picture
// of every window passed can be written on the way.
//
// Needs the QApplication and the stand-ins in place: the operator's servers named by the
// console's server settings, and a payment-service program in the program folder.
struct ConsoleSessionOptions {
    std::wstring mobile;
    std::wstring password;
    // The SMS code the account server sent for the login; asked after the send click until it
    // gives a code (empty: not there yet).
    std::function<std::wstring()> smsCode;
    // Ticks "自动登录", so that the next start logs in by itself.
    bool autoLogin = false;
    // The merchant the payment service is started for, by its name in the service window.
    std::wstring merchantName;
    // The status requests the payment service has answered so far; the session waits for two
    // more once the service runs.
    std::function<int()> statusPolls;
    // The folder holding the database drivers and Resource/; empty: the console's own program
    // folder.
    std::wstring programFolder;
    // The folder of the payment-service program the console starts and stops; empty: the program
    // folder.
    std::wstring serviceFolder;
    // Short pauses: the console's fixed waits become waits for what they stand for (the program
    // listening, the program ended) or a few milliseconds, and the status thread turns quickly.
    bool shortWaits = true;
    // Ends the session as soon as the main window is shown (its close box), after its picture.
    bool stopAtMainWindow = false;
    // Where the pictures go ("<window>.png"); empty: none are taken.
    std::wstring shotsFolder;
    // The time the main-window time is counted from; default: the start of Run.
    std::chrono::steady_clock::time_point origin{};
    // The longest the whole session may take.
    int timeoutMs = 120000;
};

struct ConsoleSessionResult {
    int exitCode = -1;
    // 1 when every step was reached and done.
    int completed = 0;
    // What went wrong, in order (empty when all went well).
    std::vector<std::wstring> failures;
    // The steps done, in order.
    std::vector<std::wstring> steps;
    // Every message box the console asked, in order.
    std::vector<std::wstring> boxes;
    // The pictures written.
    std::vector<std::wstring> shots;
    // Milliseconds from the origin to the main window shown (-1: not shown).
    double mainWindowShownMs = -1;
    int loginWindowShown = 0;
    int envSetWindowShown = 0;
    int wizardWindowShown = 0;
    // The service window's state text while the service ran, and the merchants it offered.
    std::wstring runningStateText;
    std::vector<std::wstring> serviceMerchants;
};

// Builds the console, runs the session and tears the console down; the result tells how far it
// came. 1 when it completed.
int RunConsoleSession(const ConsoleSessionOptions& options, ConsoleSessionResult& result);

// Requests with this command in a payment-service journal (BrisqPayService -journal=<file>).
int CountJournalCommands(const std::wstring& journalFile, int command);
// The commands of a payment-service journal, in order.
std::vector<int> ReadJournalCommands(const std::wstring& journalFile);
