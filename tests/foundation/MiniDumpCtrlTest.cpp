/*
 * Tests crash reporting from outside and from inside. Most of the crash tests start a separate
 * crasher program in a chosen mode, wait for it, and then examine its exit code and the .dmp and
 * .ini files in the folder it was given, because a real crash would end the test program itself.
 * The remaining tests call the path builder, the module lookup, the stack trace and the
 * signal-safe helpers in this process, and compare the results with OpenSSL, the C library and
 * /proc.
 */
#include "foundation/DebugHelperCtrl.h"
#include "foundation/MiniDumpCtrl.h"
#include "foundation/TextHelpers.h"
#include "platform/CrashSafe.h"
#include "platform/Spawn.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kCrasher = BRISQ_CRASHER_PATH;

// Runs the crasher and gives its exit code (128 + signal for a signal).
int RunCrasher(const fs::path& folder, const std::string& mode) {
    SpawnRequest request;
    request.program = kCrasher;
    // The first argument is the program's own path, as the argv convention expects; folder and
    // mode follow it.
    request.arguments = {kCrasher, folder.string(), mode};
    request.quietStdio = 1;
    int pid = 0, error = 0, code = -1;
    if (!SpawnProcess(request, pid, error) || !WaitChildProcess(pid, 30000, code)) {
        // A failed start or wait gives -1, which cannot be mistaken for an exit code or for 128
        // plus a signal.
        return -1;
    }
    return code;
}

std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code overload, a folder that does not exist gives an empty list instead of an
    // exception. The uninstall test depends on this, as its folder may never have been made.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::string OpenSslMd5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        // Upper-case digits, high half of the byte first, to match the signature in the report and
        // the output of SafeMd5Hex.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The report's lines, as "key" -> "value"; the section line under "".
std::map<std::string, std::string> ReadReport(const fs::path& path, std::string& raw) {
    raw = ReadFileBytes(path);
    const std::string text = WideToUtf8(Utf16LEToWide(raw));
    std::map<std::string, std::string> fields;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        // Only CR LF ends a line here. The detail field has single line feeds inside its value,
        // and these stay part of it.
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (first) {
            fields[""] = line;
            first = false;
        } else if (line.find('=') != std::string::npos && !fields.count(line.substr(0, line.find('=')))) {
            // The split is at the first '=', so a value may contain more of them. Where a key
            // occurs again, the condition above keeps the first value.
            fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        }
        // Skips the two characters of the line end. After a last line without one, start lies
        // beyond the text and the loop stops.
        start = end + 2;
    }
    return fields;
}

} // namespace

TEST(MiniDumpCtrlTest, SegfaultLeavesDumpAndReportAndEndsWithTheSignal) {
    CTempFolder temp("brisq-crash");
    const fs::path folder = temp / "CrashDump";
    // SIGSEGV is 11, so 139 is expected: the process still ends by the signal after the report is
    // written. The folder is not made here but left to the crasher, which is why its mode is
    // checked next.
    EXPECT_EQ(128 + SIGSEGV, RunCrasher(folder, "segv"));

    struct stat st {};
    ASSERT_EQ(0, stat(folder.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    const auto dumps = FilesWithExtension(folder, ".dmp");
    const auto reports = FilesWithExtension(folder, ".ini");
    ASSERT_EQ(1u, dumps.size());
    ASSERT_EQ(1u, reports.size());
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), std::regex("BRISQPAY[0-9]{17}\\.dmp")));
    // The shared stem is what ties a report to its dump.
    EXPECT_EQ(dumps[0].stem(), reports[0].stem());
    ASSERT_EQ(0, stat(dumps[0].c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    const std::string dump = ReadFileBytes(dumps[0]);
    EXPECT_NE(std::string::npos, dump.find("Signal: 11 (SIGSEGV)"));
    EXPECT_NE(std::string::npos, dump.find("Stack trace:\n"));
    EXPECT_NE(std::string::npos, dump.find("brisq_crasher(")) << "backtrace lines name the program";
    EXPECT_NE(std::string::npos, dump.find("Memory map:\n"));

    std::string raw;
    auto report = ReadReport(reports[0], raw);
    // An assertion, because the two lines below index into the bytes.
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ('[', raw[0]);
    EXPECT_EQ('\0', raw[1]) << "UTF-16LE without byte-order mark";
    EXPECT_EQ("[DumpInfo]", report[""]);
    // The code is the signal number in hexadecimal, so 11 reads "b" here, while the detail text
    // below writes it as upper-case "B".
    EXPECT_EQ("b", report["ExceptionCode"]);
    EXPECT_EQ("brisq_crasher", report["ExceptionModule"]);
    EXPECT_TRUE(std::regex_match(report["ExceptionAddress"], std::regex("[0-9a-f]+")));
    // The signature is the MD5 of code, module and address joined by '|'. Date and version take no
    // part in it. A key missing from the report would read as an empty string and fail the
    // comparison.
    EXPECT_EQ(OpenSslMd5Hex(report["ExceptionCode"] + "|" + report["ExceptionModule"] + "|" +
                            report["ExceptionAddress"]),
              report["ExceptionSignature"]);
    EXPECT_TRUE(std::regex_match(report["ExceptionDateTime"],
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
    EXPECT_EQ("1.2.3.4", report["ExceptionVersion"]);
    const std::string& detail = report["ExceptionDetail"];
    EXPECT_EQ(0u, detail.find("ContextRecord: \n \t ContextFlags="));
    EXPECT_NE(std::string::npos, detail.find("ExceptionCode=B \t ExceptionFlags="));
    EXPECT_NE(std::string::npos, detail.find("\n StackInfo: \n"));
    EXPECT_NE(std::string::npos, detail.find("  Exception Offset"));
    EXPECT_NE(std::string::npos, detail.find("/brisq_crasher"));
}

TEST(MiniDumpCtrlTest, RegisteredRestartReExecutesWithItsArgument) {
    CTempFolder temp("brisq-crash");
    // The code is 42 and not 139, so the second run's result is what the caller sees. One dump and
    // one report show that only the first run crashed.
    EXPECT_EQ(42, RunCrasher(temp.Path(), "restart")) << "the restarted program saw \"REBOOT\"";
    EXPECT_EQ(1u, FilesWithExtension(temp.Path(), ".dmp").size());
    EXPECT_EQ(1u, FilesWithExtension(temp.Path(), ".ini").size());
}

TEST(MiniDumpCtrlTest, AbortIsHandledAndTheCallbackGetsTheDumpPath) {
    CTempFolder temp("brisq-crash");
    EXPECT_EQ(128 + SIGABRT, RunCrasher(temp.Path(), "abort"));
    auto reports = FilesWithExtension(temp.Path(), ".ini");
    ASSERT_EQ(1u, reports.size());
    std::string raw;
    EXPECT_EQ("6", ReadReport(reports[0], raw)["ExceptionCode"]);

    // A second folder keeps the file counts of the two runs apart.
    CTempFolder other("brisq-crash");
    EXPECT_EQ(128 + SIGSEGV, RunCrasher(other.Path(), "callback"));
    const auto dumps = FilesWithExtension(other.Path(), ".dmp");
    ASSERT_EQ(1u, dumps.size());
    // In this mode the crasher leaves a file named "callback" whose contents must equal the dump's
    // path exactly, with no line end added.
    EXPECT_EQ(dumps[0].string(), ReadFileBytes(other / "callback"));
}

TEST(MiniDumpCtrlTest, WithoutTimestampEachCrashOverwritesTheLastDump) {
    CTempFolder temp("brisq-crash");
    EXPECT_EQ(128 + SIGSEGV, RunCrasher(temp.Path(), "notimestamp"));
    // The second run meets the files of the first. Without a stamp the name is fixed, so one dump
    // after two crashes means that it was replaced.
    EXPECT_EQ(128 + SIGSEGV, RunCrasher(temp.Path(), "notimestamp"));
    const auto dumps = FilesWithExtension(temp.Path(), ".dmp");
    ASSERT_EQ(1u, dumps.size());
    EXPECT_EQ("BRISQPAY.dmp", dumps[0].filename().string());
    EXPECT_TRUE(fs::exists(temp / "BRISQPAY.ini"));
}

TEST(MiniDumpCtrlTest, ACrashAfterUninstallIsLeftToTheSystem) {
    CTempFolder temp("brisq-crash");
    const int code = RunCrasher(temp / "dumps", "uninstalled");
    // The exact code is left open because the system decides how the process ends; it only must
    // not be success or a failed start.
    EXPECT_NE(0, code);
    EXPECT_NE(-1, code);
    EXPECT_TRUE(FilesWithExtension(temp / "dumps", ".dmp").empty());
    EXPECT_TRUE(FilesWithExtension(temp / "dumps", ".ini").empty());
}

TEST(MiniDumpCtrlTest, DumpPathIsFolderBaseStampAndExtension) {
    CTempFolder temp("brisq-crash");
    CMiniDumpCtrl dump;
    dump.SetDumpFile(Utf8ToWide(temp.Path().string()), L"BRISQPAY", 1);
    // SetDumpFile supplies the parts and MakeDumpPath builds the path from them, so it has to run
    // again after each change before GetDumpPath is read.
    dump.MakeDumpPath();
    const std::string withStamp = WideToUtf8(dump.GetDumpPath());
    EXPECT_TRUE(std::regex_match(
        withStamp,
        std::regex(std::regex_replace(temp.Path().string(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                   "/BRISQPAY20[0-9]{15}\\.dmp")))
        << withStamp;
    // A folder that already ends in a slash must not give a double one.
    dump.SetDumpFile(Utf8ToWide(temp.Path().string() + "/"), L"BRISQPAY", 0);
    dump.MakeDumpPath();
    EXPECT_EQ(temp.Path().string() + "/BRISQPAY.dmp", WideToUtf8(dump.GetDumpPath()));
    // Starts at 9 so that the 0 expected below can only come from the call.
    TOKEN_PRIVILEGES previous{9};
    EXPECT_EQ(1, EnableDebugPrivilege(nullptr, &previous));
    EXPECT_EQ(0u, previous.PrivilegeCount);
}

TEST(MiniDumpCtrlTest, ModulesAndStackTraceOfThisProgram) {
    CDebugHelperCtrl* helper = CDebugHelperCtrl::GetInstance();
    ASSERT_EQ(helper, CDebugHelperCtrl::GetInstance());
    std::wstring path;
    uintptr_t base = 0;
    // The address of a function in this program, so the module found must be the running
    // executable.
    const void* code = reinterpret_cast<const void*>(&RunCrasher);
    ASSERT_EQ(1, helper->FindModuleOfAddress(code, path, base));
    char self[4096] = {};
    // readlink adds no terminator, so the buffer is zeroed and its last byte is held back.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    EXPECT_EQ(self, WideToUtf8(path));
    EXPECT_LE(base, reinterpret_cast<uintptr_t>(code));

    auto heap = std::make_unique<int>(5);
    // A heap address belongs to no module. The path still holds the earlier result, so this also
    // shows that a failed lookup clears it.
    EXPECT_EQ(0, helper->FindModuleOfAddress(heap.get(), path, base));
    EXPECT_TRUE(path.empty());

    std::wstring trace, codeText, moduleName, address;
    // Without crash data the trace describes the current call chain: the module is named, but code
    // and address stay empty and no exception offset is printed.
    ASSERT_EQ(1, helper->FormatStackTrace(trace, nullptr, codeText, moduleName, address));
    EXPECT_EQ(L"foundation_tests", moduleName);
    EXPECT_TRUE(codeText.empty());
    EXPECT_TRUE(address.empty());
    EXPECT_NE(std::wstring::npos, trace.find(L"  " + Utf8ToWide(self) + L"\r\n  +"));
    EXPECT_EQ(std::wstring::npos, trace.find(L"Exception Offset"));
}

TEST(MiniDumpCtrlTest, SignalSafeHelpersAgreeWithTheLibrary) {
    // The lengths sit around MD5's padding limits. 55 bytes plus the marker byte and the 8-byte
    // length fill one 64-byte block exactly, while 56 need a second block; 119 and 120 repeat this
    // one block later.
    for (size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + i % 26);
        }
        // 32 hexadecimal digits and the terminator.
        char hex[33];
        SafeMd5Hex(text.data(), text.size(), hex);
        EXPECT_EQ(OpenSslMd5Hex(text), hex) << length;
    }

    // The two clocks are read one after the other, so a second may turn between them. Such a round
    // is dropped and tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const time_t before = time(nullptr);
        SafeLocalTime now{};
        GetSafeLocalTime(SafeLocalUtcOffset(), now);
        struct tm local {};
        localtime_r(&before, &local);
        if (time(nullptr) != before) {
            continue; // the second turned while we looked
        }
        // struct tm counts years from 1900 and months from 0; SafeLocalTime holds the calendar
        // numbers.
        EXPECT_EQ(local.tm_year + 1900, now.year);
        EXPECT_EQ(local.tm_mon + 1, now.month);
        EXPECT_EQ(local.tm_mday, now.day);
        EXPECT_EQ(local.tm_hour, now.hour);
        EXPECT_EQ(local.tm_min, now.minute);
        EXPECT_EQ(local.tm_sec, now.second);
        break;
    }

    // 16 bytes leave room for 15 characters and the terminator. "00000ABC" takes 8 and "-042"
    // takes 4, as the sign does not count towards the width of 3, so only "ove" of the last text
    // fits and the rest is cut off.
    char storage[16];
    CSafeBuffer buffer(storage, sizeof(storage));
    buffer.AppendHex(0xABC, 1, 8);
    buffer.AppendDecimal(-42, 3);
    buffer.Append("overflowing text");
    EXPECT_EQ(std::string("00000ABC-042ove"), buffer.Text());
}
