/*
 * Crashes a real console program in a child process and checks what it leaves behind: the lines it
 * printed, the files in its CrashDump folder and its wait status. The fixture's RunChild starts
 * the child with a crash mode and collects the status, then OutputLines and CrashFiles read the
 * results, so they are called after it. The child's standard output goes to one file under the
 * fixture's root, where the lines of the first and of the restarted console follow each other.
 */
#include "console/core/ApplicationDumpManage.h"
#include "foundation/TextHelpers.h"
#include "tests/support/console/ConsoleFixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The \\n here is a backslash and the letter n, not a line break, so OutputLines keeps the whole
// box text as one line.
const char* const kApologyLine =
    "box 信息|万分抱歉,控制台出现了异常!\\n系统将尝试自我修复并重新启动!\\n注意:支付服务不受其影响!|16";

class CrashRestartTest : public ::testing::Test {
protected:
    // Runs the crashing console until its last process ends; the wait status, -1 on a time-out.
    int RunChild(const std::string& mode, bool reboot = false) {
        // Both variables must be set before posix_spawn, which passes environ to the child.
        CScopedEnv crashMode("BRISQ_CRASH_MODE", mode);
        CScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
        const std::string program = CConsoleFixture::BuiltProgram("tests/console/console_crash_child");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_APPEND puts each write at the end of the file, so the restarted console's lines cannot
        // overwrite those of the first.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // Without reboot the second entry is already the null that ends the list, and the child
        // gets no argument.
        char* const argv[] = {const_cast<char*>(program.c_str()),
                              reboot ? const_cast<char*>("REBOOT") : nullptr, nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            return -1;
        }
        int status = 0;
        // 6000 waits of 10 ms give the child at least a minute before it is killed.
        for (int i = 0; i < 6000; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        // The killed child still has to be waited for, or it would stay behind as a zombie.
        waitpid(pid, &status, 0);
        return -1;
    }

    // Splits at line feeds and drops text after the last one: "a\nb" gives just "a", so a line cut
    // short by a crash is not reported.
    std::vector<std::string> OutputLines() {
        std::vector<std::string> lines;
        const std::string text = ReadFileBytes(output);
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    // With the error code a missing folder gives an empty list instead of an exception. The order
    // of the files is unspecified.
    std::vector<std::filesystem::path> CrashFiles(const std::string& extension) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(fixture.DataFolder() / "CrashDump", ec)) {
            if (entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    CConsoleFixture fixture{CConsoleFixture::Options{false, false, ""}};
    // Built from fixture.Root(), so it must stay declared after fixture.
    std::filesystem::path output = fixture.Root() / "child.txt";
};

TEST_F(CrashRestartTest, CrashOnAWorkerThreadWritesTheFilesRestartsAndTheNewConsoleApologises) {
    const int status = RunChild("once");
    // A status of -1 from RunChild fails here too: on Linux its low seven bits are 0x7f, which is
    // neither an exit nor a death by signal.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ((std::vector<std::string>{"start -", "start REBOOT", kApologyLine, "end"}), OutputLines());

    const auto dumps = CrashFiles(".dmp");
    const auto reports = CrashFiles(".ini");
    ASSERT_EQ(1u, dumps.size());
    ASSERT_EQ(1u, reports.size());
    const std::string name = dumps[0].stem().string();
    EXPECT_EQ(0u, name.rfind("BRISQPAY", 0));
    // Eight letters of prefix and 17 digits, as in BRISQPAY20240101120000000: eight for the date,
    // six for the time and three for the milliseconds.
    EXPECT_EQ(8u + 17u, name.size());
    EXPECT_EQ(name, reports[0].stem().string());
    const std::wstring report = Utf16LEToWide(ReadFileBytes(reports[0]));
    EXPECT_EQ(0u, report.find(L"[DumpInfo]\r\nExceptionSignature="));
    // The code is written in hexadecimal, so signal 11 reads b.
    EXPECT_NE(std::wstring::npos, report.find(L"\r\nExceptionCode=b\r\n")); // SIGSEGV
    EXPECT_NE(std::wstring::npos,
              report.find(L"\r\nExceptionVersion=" + Utf8ToWide(BRISQ_PRODUCT_VERSION) + L"\r\n"));
}

TEST_F(CrashRestartTest, ASecondCrashWithinAMinuteIsNotRestarted) {
    const int status = RunChild("always");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));
    EXPECT_EQ((std::vector<std::string>{"start -", "start REBOOT", kApologyLine}), OutputLines());
    // The second crash is still reported although no third console starts, so two reports with
    // different names are expected.
    EXPECT_EQ(2u, CrashFiles(".ini").size());
}

TEST_F(CrashRestartTest, AnOldReportGivesNoApology) {
    CApplicationDumpManage dump;
    const std::filesystem::path folder = fixture.DataFolder() / "CrashDump";
    std::filesystem::create_directories(folder);
    const std::filesystem::path report = folder / "BRISQPAY20240101120000000.ini";
    // The temporary stream closes at the end of this statement, so no later write can undo the
    // time set next.
    std::ofstream(report) << "x";
    std::filesystem::last_write_time(report,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    // Shows that the old report is found at all, so that the missing apology below comes from its
    // age.
    EXPECT_GT(CApplicationDumpManage::FindLastCrashTime(Utf8ToWide(folder.string()) + L"/"), 0);
    const int status = RunChild("", true);
    ASSERT_TRUE(WIFEXITED(status));
    // Started with "REBOOT" by hand, a five-minute-old report is no fresh crash.
    EXPECT_EQ((std::vector<std::string>{"start REBOOT", "end"}), OutputLines());
}

} // namespace
