// Files of the host that cannot hurt: readers take only regular files of a size their
// format can hold, and writes replace only regular files, whole or not at all.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/Files.h"
#include "common/LittleEndian.h"
#include "common/WaveFile.h"
#include "files/MemoryState.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "floppy/DiskImageManager.h"
#include "input/Script.h"
#include "machine/Motherboard.h"
#include "session/IniFile.h"
#include "support/TestPaths.h"
#include "tape/TapeFile.h"
#include "video/PngImage.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own new temporary folder, and the destructor deletes it with everything the
// test made, so pipes, links and files from one test never reach another.
class HostFilesTest : public ::testing::Test {
protected:
    HostFilesTest() : m_dir(test::MakeTempDir("tervane-host-files")) {}
    ~HostFilesTest() override
    {
        // The error_code overload of remove_all does not throw, so a failed removal cannot throw
        // out of the destructor, which would end the program.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::string Fifo(const std::string& name) const
    {
        const std::string path = PathOf(name);
        // This is EXPECT rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value; if mkfifo fails, the path is still returned and the later checks fail
        // instead.
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // A file of that size that takes no room on the disk.
    std::string Sparse(const std::string& name, const std::string& head, off_t size) const
    {
        const std::string path = PathOf(name);
        // The head bytes are written first, and truncate then extends the file to the full size;
        // every byte past the head reads back as zero.
        std::ofstream(path, std::ios::binary) << head;
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        // Reads the whole file as raw bytes; a missing or unreadable file gives an empty string.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path m_dir;
};

// Pairs a label for SCOPED_TRACE with a call that returns true only when that reader accepted the
// path.
struct Reader {
    const char* what;
    std::function<bool(const std::string&)> reads;
};

// Each entry reduces one reader's result to a bool. The "any file" entry allows up to 1 << 20
// bytes, that is 1,048,576.
const Reader kReaders[] = {
    {"program file", [](const std::string& path) { return ReadProgramFile(path, ShortProgramFile::kPadWithZeros).has_value(); }},
    {"wave file", [](const std::string& path) { return ReadWaveFile(path).has_value(); }},
    {"tape file", [](const std::string& path) { return ReadTapeFile(path).has_value(); }},
    {"state file", [](const std::string& path) { return CStateFile().Open(path, true); }},
    {"memory state", [](const std::string& path) { return CMemoryState().Open(path); }},
    {"configuration file", [](const std::string& path) { return CIniFile(path).GetReadError().empty(); }},
    {"PNG picture", [](const std::string& path) { return ReadPng(path).has_value(); }},
    {"disk image", [](const std::string& path) { return InspectDiskImage(path).format != DiskFormat::kUnknown; }},
    {"any file", [](const std::string& path) { return ReadRegularFile(path, 1 << 20).has_value(); }},
};

TEST_F(HostFilesTest, ReadersRefuseAPipeAtOnceAndAFolder)
{
    // Opening a pipe that no one writes would wait for ever: it must not even be opened so.
    const std::string fifo = Fifo("pipe");
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        EXPECT_FALSE(reader.reads(fifo));
        // Besides the pipe, each reader is given the test folder itself.
        EXPECT_FALSE(reader.reads(m_dir.string()));
    }
}

TEST_F(HostFilesTest, ReadersCheckDeclaredSizesBeforeTakingMemory)
{
    // Three little-endian words start a state file; the tape, flood and ini cases below all build
    // on them.
    std::string state;
    AppendLittleEndian<uint32_t>(state, CStateFile::kFormatWord);
    AppendLittleEndian<uint32_t>(state, CStateFile::kRevision);
    AppendLittleEndian<uint32_t>(state, 1);
    std::string tape = state;
    AppendLittleEndian<uint32_t>(tape, CStateFile::kChunkTape);
    AppendLittleEndian<uint32_t>(tape, 0x40000000);  // a chunk of 1 GB
    AppendLittleEndian<uint32_t>(tape, 16);
    // The file is 0x40000100 bytes, while header, chunk header and the 1 GB chunk take only
    // 0x40000018. The declared chunk is really there, so the file can only be refused by a limit
    // on the declared size.
    const std::string bigTape = Sparse("big.tap", tape, off_t{0x40000100});
    EXPECT_FALSE(ReadTapeFile(bigTape).has_value());

    // The chunk count is capped: a file of nothing but the smallest chunks is refused.
    std::string flood = state;
    // The loop runs from 0 up to and including kMaxChunks, so it writes kMaxChunks + 1 chunks, one
    // more than the cap.
    for (size_t i = 0; i <= CStateFile::kMaxChunks; ++i) {
        AppendLittleEndian<uint32_t>(flood, 7);
        AppendLittleEndian<uint32_t>(flood, CStateFile::kChunkHeaderSize);
    }
    std::ofstream(PathOf("flood.msf"), std::ios::binary) << flood;
    EXPECT_FALSE(CStateFile().Open(PathOf("flood.msf"), true));

    // The file is 1 << 30 bytes, 1 GiB. Its first lines are valid, so the empty Find shows that
    // nothing is read once the size is refused.
    const std::string bigIni = Sparse("big.ini", "[Options]\nSpeaker enabled=yes\n", off_t{1} << 30);
    const CIniFile ini(bigIni);
    EXPECT_NE(ini.GetReadError().find("larger than"), std::string::npos) << ini.GetReadError();
    EXPECT_FALSE(ini.Find("Options", "Speaker enabled").has_value());

    const std::string bigScript = Sparse("big.bkscript", "PRINT\n", off_t{1} << 30);
    CMotherboard machine;
    CScript script;
    // The script is given a machine before Start, because Step runs against it.
    script.SetMachine(&machine);
    script.Start(bigScript);
    EXPECT_FALSE(script.Step()) << "a script that cannot be read ends at once";
}

TEST_F(HostFilesTest, MissingConfigurationIsNoErrorButAnUnreadableOneSaysWhy)
{
    // A missing file gives an empty error, so a first run with no configuration reports nothing; a
    // folder gives the fixed text "is a folder".
    EXPECT_EQ(CIniFile(PathOf("none.ini")).GetReadError(), "");
    EXPECT_EQ(CIniFile(m_dir.string()).GetReadError(), "is a folder");
}

TEST_F(HostFilesTest, WritesReplaceOnlyRegularFiles)
{
    struct Case {
        const char* what;
        // target builds the object to be written over, written is the expected result of the
        // write, and check then inspects what is left.
        std::function<std::string()> target;  // made in the test folder; the path to write
        bool written;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"a regular file", [&] { std::ofstream(PathOf("file")) << "old"; return PathOf("file"); }, true,
         [&](const std::string& path) { EXPECT_EQ(ReadText(path), "new"); }},
        {"a link to a regular file: the file, not the link",
         [&] {
             std::ofstream(PathOf("target")) << "old";
             // The write must go through the link to its target, and the link must stay a link.
             fs::create_symlink(PathOf("target"), PathOf("link"));
             return PathOf("link");
         },
         true,
         [&](const std::string& path) {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_EQ(ReadText(PathOf("target")), "new");
         }},
        {"a pipe", [&] { return Fifo("fifo"); }, false,
         [&](const std::string& path) { EXPECT_TRUE(fs::is_fifo(path)); }},
        {"a link to a device",
         [&] {
             // The check confirms that /dev/null is still a character device after the refused
             // write.
             fs::create_symlink("/dev/null", PathOf("null"));
             return PathOf("null");
         },
         false,
         [&](const std::string& path) {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"a folder", [&] { fs::create_directory(PathOf("folder")); return PathOf("folder"); }, false,
         [&](const std::string& path) { EXPECT_TRUE(fs::is_directory(path)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.target();
        std::string error;
        // A write succeeds exactly when it leaves no error text, so every refusal must also say
        // why.
        EXPECT_EQ(WriteFileReplacing(path, "new", &error), c.written) << error;
        EXPECT_EQ(error.empty(), c.written) << error;
        c.check(path);
    }
    // Nothing is left beside them.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(HostFilesTest, FailedWritesSayWhy)
{
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(PathOf("no/such/folder/file"), "x", &error));
    // The message is the system's text for a missing path; no file or folder is created on the
    // way.
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(HostFilesTest, WaveAndPictureWritesReplaceWholeFilesAndSayWhyTheyFail)
{
    std::ofstream(PathOf("old.wav"), std::ios::binary) << "old";
    const std::vector<uint8_t> samples(100, 0x80);
    // The file held "old" before; reading the samples back shows the write replaced the whole file
    // rather than writing over its start.
    ASSERT_TRUE(WriteWaveFile(PathOf("old.wav"), samples));
    EXPECT_EQ(ReadWaveFile(PathOf("old.wav")), samples);
    EXPECT_FALSE(WriteWaveFile(Fifo("sound.wav"), samples));

    const uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // A 2 by 2 picture: red, green, blue and white, row by row.
    const ScreenPicture picture{pixels, 2, 2};
    std::ofstream(PathOf("shot.png"), std::ios::binary) << "old picture";
    std::string error;
    // The write into a missing folder fails with the system's text. The existing shot.png is then
    // replaced, and reading it back must give the same four pixels in the same order.
    EXPECT_FALSE(WritePng(PathOf("missing/shot.png"), picture, &error));
    EXPECT_EQ(error, "No such file or directory");
    ASSERT_TRUE(WritePng(PathOf("shot.png"), picture, &error)) << error;
    const std::optional<RgbPicture> read = ReadPng(PathOf("shot.png"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
}

}  // namespace
}  // namespace tervane
