/*
 * Starts the console's environment object and checks the folders, modes, version and network texts
 * it has after Init, then the one-second timer that runs its callback list. The callbacks get a
 * TickLog through their integer context and add their names to it, so the order of calls can be
 * compared. The ticks come from the clock of CUITestServices, which the test advances by hand
 * instead of waiting.
 */
#include "console/core/ApplicationEnv.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIResources.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives 0 when stat fails, so a missing folder fails the comparison with 0700.
unsigned Mode(const std::wstring& path) {
    struct stat info {};
    return stat(WideToUtf8(path).c_str(), &info) == 0 ? (info.st_mode & 0777u) : 0u;
}

TEST(ApplicationEnvTest, FirstStartMakesTheOwnerOnlyDataFolderAndKnowsItsProgram) {
    CConsoleFixture fixture(CConsoleFixture::Options{false, false, ""});
    ASSERT_TRUE(fixture.Ready());
    // Were the folder there already, the mode checked below would not show what Init does.
    ASSERT_FALSE(std::filesystem::exists(fixture.DataFolder()));
    CApplicationEnv env;
    ASSERT_EQ(1, env.Init(GetProgramInstance()));

    const std::wstring data = Utf8ToWide(fixture.DataFolder().string()) + L"/";
    EXPECT_EQ(data, env.GetDataPath());
    EXPECT_EQ(data + L"UserData/", env.GetUserDataPath());
    EXPECT_EQ(data + L"CrashDump/", env.GetCrashDumpPath());
    EXPECT_EQ(0700u, Mode(env.GetDataPath()));
    EXPECT_TRUE(std::filesystem::is_directory(WideToUtf8(env.GetUserDataPath())));
    EXPECT_EQ(0700u, Mode(env.GetCrashDumpPath()));
    EXPECT_EQ(env.GetProgramPath() + L"Resource/", env.GetResourcePath());
    EXPECT_EQ(L"console_tests", env.GetProgramFileName());

    // The version block carries "1, 0, 0, 1"; the environment gives it with dots.
    EXPECT_EQ(Utf8ToWide(BRISQ_PRODUCT_VERSION), env.m_ProductVersion);
    EXPECT_GE(env.GetProductVersionNumber(), VersionTextToNumber(L"1.0.0.1"));
    EXPECT_EQ(L"TESSMORCLIENT", env.m_ClientType);
    EXPECT_FALSE(env.GetAppIcon().isNull());
    // An empty text is accepted, as a machine may have no adapter to report; otherwise six pairs
    // of upper-case digits joined by dashes are required.
    if (!env.GetMACAddress().empty()) {
        EXPECT_TRUE(
            std::regex_match(WideToUtf8(env.GetMACAddress()), std::regex("([0-9A-F]{2}-){5}[0-9A-F]{2}")));
    }
    if (!env.GetIPAddress().empty()) {
        EXPECT_TRUE(std::regex_match(WideToUtf8(env.GetIPAddress()), std::regex("[0-9]+(\\.[0-9]+){3}")));
    }
    EXPECT_EQ(1, env.Uninit());
}

struct TickLog {
    std::vector<std::string> calls;
    CApplicationEnv* env = nullptr;
    const SYSTEMTIME* lastTime = nullptr;
};

// The argument of a tick is the address of a SYSTEMTIME; it is kept only to be compared with null,
// not read later.
void Record(const char* name, uintptr_t argument, uintptr_t context) {
    auto* log = reinterpret_cast<TickLog*>(context);
    log->calls.push_back(name);
    log->lastTime = reinterpret_cast<const SYSTEMTIME*>(argument);
}

// Takes its own entry out of the list while the tick is still going through it.
void OnceCallback(uintptr_t argument, uintptr_t context) {
    Record("once", argument, context);
    reinterpret_cast<TickLog*>(context)->env->m_CallBackList->RemoveCallBack(L"Once");
}
void ClockCallback(uintptr_t argument, uintptr_t context) {
    Record("clock", argument, context);
}
void CountdownCallback(uintptr_t argument, uintptr_t context) {
    Record("countdown", argument, context);
}

TEST(ApplicationEnvTest, EverySecondTicksTheCallbacksOverACopyOfTheList) {
    CConsoleFixture fixture(CConsoleFixture::Options{false, false, ""});
    CUITestServices services;
    CApplicationEnv env;
    env.Init(GetProgramInstance());
    TickLog log;
    log.env = &env;
    const auto context = reinterpret_cast<uintptr_t>(&log);
    ASSERT_EQ(1, env.m_CallBackList->AddCallBack(L"Once", context, OnceCallback));
    ASSERT_EQ(1, env.m_CallBackList->AddCallBack(L"MainWindowTimer", context, ClockCallback));
    ASSERT_EQ(1, env.m_CallBackList->AddCallBack(L"LoginWindowTimer", context, CountdownCallback));
    // A name may be added twice: both entries stay and both are called.
    ASSERT_EQ(1, env.m_CallBackList->AddCallBack(L"MainWindowTimer", context, ClockCallback));
    ASSERT_EQ(1, env.StartTimer(nullptr));

    services.clock.Advance(999);
    EXPECT_TRUE(log.calls.empty());
    services.clock.Advance(1);
    // The callback that removed itself did not make the next one miss its tick.
    EXPECT_EQ((std::vector<std::string>{"once", "clock", "countdown", "clock"}), log.calls);
    ASSERT_NE(nullptr, log.lastTime);

    log.calls.clear();
    // Removes just the first entry of that name. The list was clock, countdown, clock, so
    // countdown and the second clock remain.
    env.m_CallBackList->RemoveCallBack(L"MainWindowTimer");
    services.clock.Advance(1000);
    EXPECT_EQ((std::vector<std::string>{"countdown", "clock"}), log.calls);

    // Uninit has to stop the timer too, or the clock would still count one.
    env.Uninit();
    EXPECT_EQ(0, services.clock.GetTimerCount());
}

} // namespace
