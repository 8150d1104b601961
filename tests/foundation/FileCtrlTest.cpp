/*
 * Runs the file classes and helper functions against real files in a temporary folder, and checks
 * the shape of generated GUID texts. Most tests write known bytes with WriteWholeFile, read them
 * back by another route and compare both content and counts. The calls report success as 1 and
 * failure as 0. ASSERT is used where later steps need the result, EXPECT where the test can go on.
 */
#include "foundation/FileCtrl.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileIOCtrl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

class FileCtrlTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so tests do not share this member
    // and may reuse file names.
    CTempFolder m_temp{"files"};

    std::wstring Path(const std::string& name) { return (m_temp / name).wstring(); }
};

} // namespace

TEST(FileCtrlModeTest, ModeTexts) {
    // A binary value of 2 puts "b" right after the letter, so mode 4 gives "rb+". Mode 9 falls
    // back to reading, and binary 1 adds nothing.
    struct Case {
        int binary, mode;
        const char* text;
    } cases[] = {{0, 1, "r"},   {0, 2, "w"},   {0, 3, "a"}, {0, 4, "r+"}, {0, 5, "w+"}, {0, 6, "a+"},
                 {2, 4, "rb+"}, {2, 6, "ab+"}, {0, 9, "r"}, {2, 9, "rb"}, {1, 2, "w"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CFileCtrl::ModeText(c.binary, c.mode), c.text) << c.binary << " " << c.mode;
    }
}

TEST_F(FileCtrlTest, ReadLineKeepsLineEndsAndStopsAtTheEnd) {
    const std::string text = "first\nsecond\r\n" + std::string(1500, 'z') + "\nlast";
    ASSERT_EQ(WriteWholeFile(Path("lines.txt"), text.data(), static_cast<int>(text.size())), 1);
    CFileCtrl file;
    std::string line = "x";
    // Reading before Open fails and already counts as being at the end.
    EXPECT_EQ(file.ReadLine(line), 0);
    EXPECT_TRUE(file.IsEnd());
    // Binary mode matters here: text mode on Windows would turn "\r\n" into "\n" and the second
    // line would not match.
    ASSERT_EQ(file.Open(Path("lines.txt"), 2, 1), 1);
    EXPECT_FALSE(file.IsEnd());
    std::vector<std::string> lines;
    while (file.ReadLine(line)) {
        lines.push_back(line);
    }
    // The read that fails at the end clears the text, so "last" is not left behind in it.
    EXPECT_EQ(line, "");
    EXPECT_TRUE(file.IsEnd());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "first\n");
    EXPECT_EQ(lines[1], "second\r\n");
    EXPECT_EQ(lines[2], std::string(1023, 'z')); // a long line comes in pieces of 1023 bytes
    // The line holds 1500 letters, so 1500 - 1023 = 477 remain with the line end. A piece without
    // "\n" is therefore either a part of a long line or the last line.
    EXPECT_EQ(lines[3], std::string(477, 'z') + "\n");
    EXPECT_EQ(lines[4], "last");
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Open(Path("missing.txt"), 0, 1), 0);

    // Mode 5 (w+) empties the file; the destructor closes what is left open.
    {
        CFileCtrl writer;
        ASSERT_EQ(writer.Open(Path("lines.txt"), 2, 5), 1);
    }
    int length = -1;
    EXPECT_EQ(GetFileLength(Path("lines.txt"), length), 1);
    EXPECT_EQ(length, 0);
}

TEST_F(FileCtrlTest, WholeFiles) {
    unsigned char* buffer = nullptr;
    int size = -1;
    ASSERT_EQ(WriteWholeFile(Path("empty.bin"), nullptr, 0), 1);
    // The buffer is handed to the caller, who releases it with free, also after reading an empty
    // file.
    ASSERT_EQ(ReadWholeFile(Path("empty.bin"), buffer, size), 1);
    EXPECT_EQ(size, 0);
    free(buffer);

    // The explicit count is needed because the first byte is zero and would end a C string. The
    // line end and 0x1A would show any text-mode translation.
    const std::string bytes("\0\x01\xff\r\n\x1a tail", 10);
    ASSERT_EQ(WriteWholeFile(Path("data.bin"), bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_EQ(ReadWholeFile(Path("data.bin"), buffer, size), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(size)), bytes);
    free(buffer);
    int length = 0;
    EXPECT_EQ(GetFileLength(Path("data.bin"), length), 1);
    EXPECT_EQ(length, 10);

    EXPECT_EQ(ReadWholeFile(Path("missing.bin"), buffer, size), 0);
    EXPECT_EQ(GetFileLength(Path("missing.bin"), length), 0);
    // Missing parent folders are not created, so the write fails.
    EXPECT_EQ(WriteWholeFile(Path("no/such/folder.bin"), "x", 1), 0);
    EXPECT_EQ(IsPathExist(Path("data.bin")), 1);
    EXPECT_EQ(IsPathExist(m_temp.Path().wstring()), 1);
    EXPECT_EQ(IsPathExist(Path("missing.bin")), 0);
    EXPECT_EQ(IsPathExist(L""), 0);
}

TEST_F(FileCtrlTest, BlockReaderReturnsWhatIsLeftNearTheEnd) {
    // One full block plus 1000 bytes makes the successive reads return kBlockSize, 1000 and 0.
    const size_t total = CFileIOCtrl::kBlockSize + 1000;
    std::string bytes(total, '\0');
    for (size_t i = 0; i < total; ++i) {
        // The values repeat only every 256 bytes, so data shifted by less than that does not
        // compare equal.
        bytes[i] = static_cast<char>(i * 7);
    }
    ASSERT_EQ(WriteWholeFile(Path("big.bin"), bytes.data(), static_cast<int>(total)), 1);
    for (int synchronous : {1, 0}) {
        CFileIOCtrl file;
        ASSERT_EQ(file.Open(Path("big.bin"), GENERIC_READ, OPEN_EXISTING, synchronous), 1);
        std::vector<char> block(CFileIOCtrl::kBlockSize);
        DWORD read = 0;
        ASSERT_EQ(file.Read(block.data(), read), 1);
        EXPECT_EQ(read, CFileIOCtrl::kBlockSize);
        EXPECT_EQ(std::string(block.data(), 100), bytes.substr(0, 100));
        ASSERT_EQ(file.Read(block.data(), read), 1);
        EXPECT_EQ(read, 1000u);
        EXPECT_EQ(std::string(block.data(), 1000), bytes.substr(CFileIOCtrl::kBlockSize));
        // Reading at the end still succeeds. Callers must look at the count of 0, not at the
        // return value, to stop.
        ASSERT_EQ(file.Read(block.data(), read), 1);
        EXPECT_EQ(read, 0u);
        // Seek returns the new position. From 990 bytes into the last 1000, only 10 are left.
        EXPECT_EQ(file.Seek(CFileIOCtrl::kBlockSize + 990), CFileIOCtrl::kBlockSize + 990);
        ASSERT_EQ(file.Read(block.data(), read), 1);
        EXPECT_EQ(read, 10u);
        EXPECT_EQ(file.Close(), 1);
    }
    CFileIOCtrl file;
    EXPECT_EQ(file.Open(Path("missing.bin"), GENERIC_READ, OPEN_EXISTING, 1), 0);
    // CREATE_NEW refuses a file that exists, and big.bin was written above.
    EXPECT_EQ(file.Open(Path("big.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW, 1), 0);
    ASSERT_EQ(file.Open(Path("new.bin"), GENERIC_WRITE, CREATE_ALWAYS, 1), 1);
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(IsPathExist(Path("new.bin")), 1);
    DWORD read = 0;
    char one;
    // The file is closed, so the call must fail before it stores anything: the buffer has room for
    // just one byte.
    EXPECT_EQ(file.Read(&one, read), 0);
    EXPECT_EQ(file.Seek(0), INVALID_SET_FILE_POINTER);
}

TEST(GuidTextTest, UpperCaseVersionFourTexts) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 50; ++i) {
        std::wstring dashed, plain;
        ASSERT_EQ(CreateGuidText(dashed, 1), 1);
        ASSERT_EQ(CreateGuidText(plain, 0), 1);
        ASSERT_EQ(dashed.size(), 36u);
        ASSERT_EQ(plain.size(), 32u);
        for (size_t position : {8u, 13u, 18u, 23u}) { // 9, 14, 19 and 24 counting from 1
            EXPECT_EQ(dashed[position], L'-');
        }
        // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), where a GUID carries its
        // version.
        EXPECT_EQ(dashed[14], L'4');
        EXPECT_EQ(dashed.find_first_not_of(L"0123456789ABCDEF-"), std::wstring::npos);
        EXPECT_EQ(plain.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
        seen.insert(dashed);
        seen.insert(plain);
    }
    // Two texts in each of 50 rounds, so 100 entries mean that none was repeated.
    EXPECT_EQ(seen.size(), 100u);
}
