/*
 * Tests finding, listing, starting and ending processes with real child processes. A small probe
 * program, often copied under another name or into another folder, is either left sleeping as a
 * target or told to write its working directory and arguments to a file, which the test then reads
 * line by line. Targets are held in CSleeper objects, whose destructors end and reap them even
 * when an assertion leaves the test early. Before a test searches for a sleeper by name or path,
 * it has to wait until the child really runs the probe.
 */
#include "foundation/ProcessHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "platform/Spawn.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kProbe = BRISQ_PROBE_PATH;

// A copy has a name and folder of the test's choosing, which is what the searches go by. The
// permissions are set outright so that the owner can run it.
fs::path CopyProbe(const fs::path& folder, const std::string& name) {
    const fs::path target = folder / name;
    fs::copy_file(kProbe, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all);
    return target;
}

// A sleeping probe that is ended and reaped when the test is done with it.
class CSleeper {
public:
    // The program path is repeated as the first argument, the place of the program's own name. The
    // result of the spawn is not reported, so a test has to check Pid() or WaitForExe before
    // relying on the process.
    explicit CSleeper(const std::string& program, const char* mode = nullptr) {
        SpawnRequest request;
        request.program = program;
        request.arguments = {program, "sleep", "30"};
        if (mode) {
            request.arguments.push_back(mode);
        }
        int error = 0;
        SpawnProcess(request, m_pid, error);
    }
    ~CSleeper() {
        // The check matters: kill with process id 0 would signal the whole process group, this
        // test program included.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int code = 0;
            // Collects the ended child; without this it would stay in the process table as a
            // zombie until the test program ends.
            WaitChildProcess(m_pid, 5000, code);
        }
    }
    int Pid() const { return m_pid; }
    // The exit code when the process has ended within waitMs, else -1.
    int EndedWith(int waitMs) {
        int code = 0;
        if (m_pid > 0 && WaitChildProcess(m_pid, waitMs, code)) {
            // Once reaped, the id may be given to another process. Clearing it keeps the
            // destructor and later calls from touching that one.
            m_pid = 0;
            return code;
        }
        return -1;
    }
    // Signal 0 delivers nothing and just tests whether the id exists. That also succeeds for a
    // child that has ended but has not been reaped, so WaitProcessGone is asked as well, without
    // waiting.
    bool Running() { return m_pid > 0 && kill(m_pid, 0) == 0 && WaitProcessGone(m_pid, 0) == 0; }

private:
    int m_pid = 0;
};

// Waits until /proc shows the process running its executable (after exec).
bool WaitForExe(int pid, const std::string& exe) {
    // Up to 200 tries 10 ms apart, about 2 seconds. Between fork and exec a child still shows its
    // parent's executable, so an id alone does not prove that the probe is running.
    for (int i = 0; i < 200; ++i) {
        std::string path;
        if (ReadProcessExePath(pid, path) && CanonicalProcessPath(path) == CanonicalProcessPath(exe)) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(path);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // For a last line without \n, end is npos and substr stops at the end of the text. "a\nb"
        // gives "a" and "b", and a closing \n adds no empty line.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool WaitForFile(const fs::path& path) {
    // Waits for up to 300 steps of 10 ms, about 3 seconds. It shows that the file exists, not that
    // its content is complete.
    for (int i = 0; i < 300 && !fs::exists(path); ++i) {
        usleep(10000);
    }
    return fs::exists(path);
}

} // namespace

TEST(ProcessHelpersTest, NamesMatchWithAndWithoutExeCaseAsAsked) {
    // The ".exe" ending may be missing on either side, but a longer name such as BrisqPayServiceX
    // is no match, and an empty name on either side matches nothing.
    const struct {
        const char* exeName;
        const char* wanted;
        int ignoreCase;
        int match;
    } cases[] = {
        {"BrisqPayService", "BrisqPayService.exe", 0, 1},
        {"BrisqPayService", "BrisqPayService", 0, 1},
        {"BrisqPayService.exe", "BrisqPayService", 0, 1},
        {"BrisqPayService", "brisqpayservice.exe", 0, 0},
        {"BrisqPayService", "brisqpayservice.EXE", 1, 1},
        {"BrisqPayServiceX", "BrisqPayService.exe", 0, 0},
        {"", "x", 0, 0},
        {"x", "", 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.match, MatchProcessName(c.exeName, c.wanted, c.ignoreCase))
            << c.exeName << " / " << c.wanted;
    }
}

TEST(ProcessHelpersTest, FindsListsAndTestsRunningProgramsByName) {
    CTempFolder folder("brisq-proc");
    const fs::path program = CopyProbe(folder.Path(), "BrisqProbeCase");
    CSleeper sleeper(program);
    ASSERT_GT(sleeper.Pid(), 0);
    ASSERT_TRUE(WaitForExe(sleeper.Pid(), program));

    std::vector<DWORD> ids;
    EXPECT_EQ(1, FindProcessIds(L"BrisqProbeCase.exe", ids));
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), static_cast<DWORD>(sleeper.Pid())));
    // Cleared so that an id left from the first search cannot pass for a result of the second.
    ids.clear();
    EXPECT_EQ(1, FindProcessIds(L"brisqprobecase.exe", ids));
    EXPECT_TRUE(ids.empty()) << "FindProcessIds compares case-sensitively";
    EXPECT_EQ(0, FindProcessIds(L"", ids));

    int running = 0;
    // Unlike FindProcessIds, this search ignores case. The return value tells that the search
    // worked, and the answer itself is in running, so a program that is not found still returns 1.
    EXPECT_EQ(1, IsProcessRunning(L"BRISQPROBECASE.EXE", running));
    EXPECT_EQ(1, running);
    EXPECT_EQ(1, IsProcessRunning(L"NoSuchProgram.exe", running));
    EXPECT_EQ(0, running);

    std::vector<std::wstring> names{L"stale"};
    EXPECT_EQ(1, ListProcessNames(names));
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), L"stale"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), L"BrisqProbeCase"));
}

TEST(ProcessHelpersTest, KillEndsOnlyTheProgramInTheExpectedFolder) {
    // The built probe lies beside this test program, which is the folder KillProcesses expects a
    // bare name in; a copy of the same name elsewhere must survive.
    CTempFolder folder("brisq-kill");
    const std::string name = fs::path(kProbe).filename().string();
    const fs::path elsewhere = CopyProbe(folder.Path(), name);
    // Both sleepers have the same file name and differ only in their folder, so the name alone
    // cannot tell them apart.
    CSleeper expected(kProbe);
    CSleeper outside(elsewhere);
    ASSERT_TRUE(WaitForExe(expected.Pid(), kProbe));
    ASSERT_TRUE(WaitForExe(outside.Pid(), elsewhere));

    EXPECT_EQ(1, KillProcesses(Utf8ToWide(name) + L".EXE", 3)) << "a name of another case ends nothing";
    EXPECT_TRUE(expected.Running());

    EXPECT_EQ(1, KillProcesses(Utf8ToWide(name) + L".exe", 3));
    // A process ended by a signal is reported as 128 plus the signal number, here 128 + 9 = 137.
    EXPECT_EQ(128 + SIGKILL, expected.EndedWith(5000));
    EXPECT_TRUE(outside.Running()) << "a same-named program outside the expected folder survives";

    // A full path names the folder to end the program in.
    EXPECT_EQ(1, KillProcesses(Utf8ToWide(elsewhere.string()), 3));
    EXPECT_EQ(128 + SIGKILL, outside.EndedWith(5000));

    EXPECT_EQ(0, KillProcesses(L"", 3));
}

TEST(ProcessHelpersTest, KillNeverEndsTheCallingProcess) {
    // A private copy, so that no other test's program of that name is in reach.
    CTempFolder folder("brisq-killself");
    const fs::path program = folder / "brisq_killself";
    fs::copy_file(BRISQ_CRASHER_PATH, program);
    fs::permissions(program, fs::perms::owner_all);
    SpawnRequest request;
    request.program = program.string();
    request.arguments = {program.string(), "killself"};
    int pid = 0, error = 0, code = -1;
    ASSERT_EQ(1, SpawnProcess(request, pid, error));
    ASSERT_EQ(1, WaitChildProcess(pid, 10000, code));
    // Had the program been ended by SIGKILL, the code would be 137 as in the test above; 5 shows
    // that it left by itself.
    EXPECT_EQ(5, code);
}

TEST(ProcessHelpersTest, RunProcessPassesArgumentsAndReportsTheExitCode) {
    CTempFolder folder("brisq-run");
    const fs::path out = folder / "args.txt";
    DWORD pid = 0, tid = 0, code = 0;
    HANDLE process = nullptr, thread = nullptr;
    // The first word stands for the program name, then come the mode and the output file. The rest
    // holds a quoted blank, shell syntax and an escaped quote, which have to arrive as plain text.
    const std::wstring commandLine = L"probe echo \"" + Utf8ToWide(out.string()) +
                                     L"\" \"two words\" $(touch " + Utf8ToWide((folder / "pwned").string()) +
                                     L") a\\\"b";
    ASSERT_EQ(1, RunProcess(Utf8ToWide(kProbe), commandLine, 1, &pid, &tid, &process, &thread, 1, &code));
    EXPECT_EQ(7u, code);
    EXPECT_GT(pid, 0u);
    // On Linux the main thread's id equals the process id.
    EXPECT_EQ(pid, tid);
    const std::vector<std::string> lines = ReadLines(out);
    // The first line is the working directory, followed by the four arguments. "$(touch" and the
    // path with ")" are two of them, because the blank between them is not quoted.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("two words", lines[1]);
    EXPECT_EQ("$(touch", lines[2]);
    EXPECT_EQ((folder / "pwned").string() + ")", lines[3]);
    EXPECT_EQ("a\"b", lines[4]);
    EXPECT_FALSE(fs::exists(folder / "pwned")) << "no shell saw the command line";

    EXPECT_EQ(0, RunProcess(L"", L"x", 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(0, RunProcess(Utf8ToWide((folder / "missing").string()), L"", 0, nullptr, nullptr, nullptr,
                            nullptr, 1, nullptr));
    // Not waited for: the call returns at once and the child is reaped in the background.
    const fs::path later = folder / "later.txt";
    EXPECT_EQ(1, RunProcess(Utf8ToWide(kProbe), L"probe echo " + Utf8ToWide(later.string()), 0, nullptr,
                            nullptr, nullptr, nullptr, 0, nullptr));
    // With no handle or exit code asked for, the file written by the probe is the sign that it
    // ran.
    EXPECT_TRUE(WaitForFile(later));
}

TEST(ProcessHelpersTest, ShellExecuteWaitRunsInTheFilesFolderWithoutAShell) {
    CTempFolder folder("brisq-shell");
    const fs::path program = CopyProbe(folder.Path(), "BrisqPayService");
    const fs::path out = folder / "out.txt";
    // The system's name with ".exe" finds the program without it.
    const std::wstring file = Utf8ToWide(program.string()) + L".exe";
    EXPECT_NE(0, ShellExecuteWait(nullptr, file,
                                  L"echo " + Utf8ToWide(out.string()) + L" -ip=127.0.0.1;id -port=1", L"", 1,
                                  1));
    // The file is read without polling, so the call must not return before the program has ended.
    const std::vector<std::string> lines = ReadLines(out);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(CanonicalProcessPath(folder.Path().string()), CanonicalProcessPath(lines[0]));
    EXPECT_EQ("-ip=127.0.0.1;id", lines[1]);
    EXPECT_EQ("-port=1", lines[2]);

    const fs::path marker = folder / "marker";
    // A shell would create the marker through the ">" redirection. Here the call gives 0 and no
    // file appears.
    EXPECT_EQ(0, ShellExecuteWait(nullptr, L"cmd.exe", L"dir > " + Utf8ToWide(marker.string()), L"", 0, 1));
    EXPECT_EQ(0, ShellExecuteWait(nullptr, L"", L"x", L"", 0, 1));
    EXPECT_FALSE(fs::exists(marker));
}

TEST(ProcessHelpersTest, SplitCommandLineFollowsTheQuotingRules) {
    // Backslashes are special only in front of a quote: the two in a\\b stay two, while in "a\\"
    // they become one and the quote closes the argument. An empty pair of quotes is one empty
    // argument, but an empty line has none.
    const struct {
        const char* line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\\b", {"a\\\\b"}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"\"", {""}},
        {"x;rm -rf / `id` $HOME", {"x;rm", "-rf", "/", "`id`", "$HOME"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.arguments, SplitCommandLine(c.line)) << c.line;
    }
}
