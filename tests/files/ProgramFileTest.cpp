// Program files: the one reader and writer of ".bin" files, strict or padding a short file.

#include "files/ProgramFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ProgramFileTest : public ::testing::Test {
protected:
    // Each test gets its own fresh temporary directory, and the destructor removes it with the
    // error-code overload so a failed cleanup cannot throw.
    ProgramFileTest() : m_dir(test::MakeTempDir("tervane-programfile")) {}
    ~ProgramFileTest() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Every call writes to the same path, so each case in a loop replaces the file the previous
    // case left.
    std::string Write(const Bytes& bytes) const
    {
        const std::string path = (m_dir / "program.bin").string();
        // The unnamed stream is destroyed at the end of this statement, closing and flushing the
        // file before the path is returned and read.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path m_dir;
};

struct ShortCase {
    const char* name;
    Bytes file;
    bool whole;          // read in full by the strict reader
    uint16_t address;    // as the padding reader gives it
    Bytes data;
};

TEST_F(ProgramFileTest, ShortFilesAreRefusedOrPaddedWithZeros)
{
    // The header is a little-endian address then a little-endian byte count, so 0x00,0x02 gives
    // 0x0200, which is octal 01000; the padding reader fills a missing header or data with zeros,
    // so an empty file reads as address 0 with no data.
    const ShortCase cases[] = {
        {"Whole", {0x00, 0x02, 2, 0, 0xAA, 0xBB}, true, 01000, {0xAA, 0xBB}},
        {"LongerThanItSays", {0x00, 0x02, 1, 0, 0xAA, 0xBB}, true, 01000, {0xAA}},
        {"EmptyProgram", {0x00, 0x02, 0, 0}, true, 01000, {}},
        {"DataCutShort", {0x00, 0x02, 3, 0, 0xAA}, false, 01000, {0xAA, 0, 0}},
        {"HeaderCutShort", {0x00, 0x02, 1}, false, 01000, {0}},
        {"EmptyFile", {}, false, 0, {}},
    };
    for (const ShortCase& c : cases) {
        const std::string path = Write(c.file);
        const std::optional<ProgramFile> strict = ReadProgramFile(path);
        EXPECT_EQ(strict.has_value(), c.whole) << c.name;
        const std::optional<ProgramFile> padded = ReadProgramFile(path, ShortProgramFile::kPadWithZeros);
        ASSERT_TRUE(padded.has_value()) << c.name;
        EXPECT_EQ(padded->address, c.address) << c.name;
        EXPECT_EQ(padded->data, c.data) << c.name;
    }
}

// Padding only covers a file that exists but is short; a file that is absent fails in both modes.
TEST_F(ProgramFileTest, MissingFileIsNoProgramEitherWay)
{
    const std::string path = (m_dir / "absent.bin").string();
    EXPECT_FALSE(ReadProgramFile(path).has_value());
    EXPECT_FALSE(ReadProgramFile(path, ShortProgramFile::kPadWithZeros).has_value());
}

TEST_F(ProgramFileTest, WrittenFileReadsBackAndReplacesTheOldOneWhole)
{
    // The file is first filled with 100 bytes, so the later size check shows that writing
    // truncates the old contents rather than overwriting them in place.
    const std::string path = Write(Bytes(100, 0x55));
    const ProgramFile program{0123456, {1, 2, 3}};
    ASSERT_TRUE(WriteProgramFile(path, program));
    // Seven bytes are the four header bytes plus three data bytes.
    EXPECT_EQ(fs::file_size(path), 7u);
    const std::optional<ProgramFile> read = ReadProgramFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->address, program.address);
    EXPECT_EQ(read->data, program.data);

    // Octal 0123456 is 0xA72E, stored low byte first as 2E A7, followed by the count 3 as 03 00
    // and then the data.
    EXPECT_EQ(EncodeProgramFile(program), std::string("\x2E\xA7\x03\x00\x01\x02\x03", 7));
    EXPECT_FALSE(WriteProgramFile((m_dir / "no" / "such" / "folder.bin").string(), program));
}

}  // namespace
}  // namespace tervane
