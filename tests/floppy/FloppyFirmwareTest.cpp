// The FDD variant with the BK's firmware: a few instructions in RAM call the floppy
// driver's sector routine with a parameter block, as a disk operating system does, and
// the drives come from the program directory's configuration file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "floppy/DiskImageManager.h"
#include "floppy/DiskRoutineCall.h"
#include "floppy/ImageFiles.h"
#include "session/DriveConfiguration.h"
#include "session/ProgramDirectory.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "support/TestRomLocator.h"
#include "variants/MotherboardFdd.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::Oct;

constexpr uint16_t kBuffer = test::kDiskCallBuffer;
constexpr size_t kSector = 512;
constexpr size_t kImageSize = 80 * 2 * 10 * kSector;  // 80 tracks, two sides, 10 sectors

class FloppyFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TERVANE_REQUIRE_ROMS();
        m_dir = test::MakeTempDir("tervane-fdd");
        // The program directory as a path prefix with a trailing slash, the form passed to
        // CConfiguredDrives and the disk image manager.
        m_home = m_dir.string() + "/";
        fs::create_directory(m_dir / "Img");
        // Paths are relative to the program directory and use backslashes. Drive A:'s image is
        // created next; drive B:'s data.img is not, so B: starts empty.
        test::WriteText(m_dir / "tervane.ini", "[Drives]\nDrive A:=Img\\system.img\nDrive B:=Img\\data.img\n");
        test::WriteBytes(m_dir / "Img" / "system.img", test::PatternImage(kImageSize));

        m_roms = std::make_unique<test::CTestRomLocator>(test::RomDir());
        m_drives = std::make_unique<CConfiguredDrives>(m_home);
        m_board.AttachRomLocator(m_roms.get());
        m_board.AttachDriveSource(m_drives.get());
        m_board.PowerOn(0100000);
    }
    void TearDown() override
    {
        std::error_code error;
        // m_dir stays empty if SetUp ended before creating it, and then nothing is removed.
        if (!m_dir.empty()) fs::remove_all(m_dir, error);
    }

    // Returns the result code; the carry is read afterwards with Carry().
    uint16_t CallDriver(uint8_t drive, int16_t count, uint8_t track, uint8_t side, uint8_t sector)
    {
        return test::CallDiskRoutine(m_board, drive, count, track, side, sector);
    }

    bool Carry() const { return (m_board.GetPSW() & CCpu::kPswC) != 0; }

    std::vector<uint8_t> Memory(uint16_t address, size_t size) const
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = m_board.PeekByte(static_cast<uint16_t>(address + i));
        return bytes;
    }

    static std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t size)
    {
        return std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size);
    }

    fs::path m_dir;
    std::string m_home;
    std::unique_ptr<test::CTestRomLocator> m_roms;
    std::unique_ptr<CConfiguredDrives> m_drives;
    // Declared last, so the board is destroyed before the ROM locator and drive source it points
    // to.
    CMotherboardFdd m_board;
};

TEST_F(FloppyFirmwareTest, DriverReturnsFromItsRoutine)
{
    // The word where the hook returns must be RTS PC, 000207, in the loaded firmware.
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboardFdd::kDiskRoutineReturn)), Oct(000207)) << "RTS PC";
}

TEST_F(FloppyFirmwareTest, ReadsSectorsIntoMemory)
{
    const std::vector<uint8_t> image = test::PatternImage(kImageSize);

    EXPECT_EQ(CallDriver(0, 256, 0, 0, 1), 0);
    EXPECT_FALSE(Carry());
    EXPECT_EQ(Memory(kBuffer, kSector), Slice(image, 0, kSector));

    // Track 1, side 1, sector 10 is (3 × 10 + 9) × 512 = 19968 bytes in.
    EXPECT_EQ(CallDriver(0, 256, 1, 1, 10), 0);
    EXPECT_FALSE(Carry());
    EXPECT_EQ(Memory(kBuffer, kSector), Slice(image, 19968, kSector));
}

TEST_F(FloppyFirmwareTest, WriteToWriteProtectedImageFailsAndLeavesIt)
{
    const fs::path image = m_dir / "Img" / "system.img";
    test::MakeReadOnly(image);
    const std::vector<uint8_t> before = test::ReadBytes(image);
    EXPECT_EQ(CallDriver(0, -256, 0, 0, 1), 1);
    EXPECT_TRUE(Carry());
    EXPECT_EQ(test::ReadBytes(image), before);
}

TEST_F(FloppyFirmwareTest, WriteThenReadBack)
{
    // Word i is i × 0401 + 7, so both bytes change from word to word.
    for (uint16_t i = 0; i < 256; ++i) m_board.PokeWord(kBuffer + 2 * i, static_cast<uint16_t>(i * 0401 + 7));
    const std::vector<uint8_t> written = Memory(kBuffer, kSector);
    ASSERT_EQ(CallDriver(0, -256, 2, 0, 3), 0);
    // Track 2, side 0, sector 3 is sector index 2 × 2 × 10 + 2 = 42.
    EXPECT_EQ(Slice(test::ReadBytes(m_dir / "Img" / "system.img"), (2 * 2 * 10 + 2) * kSector, kSector), written);

    // Clearing the buffer first proves that the read-back data comes from the image.
    for (uint16_t i = 0; i < 256; ++i) m_board.PokeWord(kBuffer + 2 * i, 0);
    ASSERT_EQ(CallDriver(0, 256, 2, 0, 3), 0);
    EXPECT_EQ(Memory(kBuffer, kSector), written);
}

TEST_F(FloppyFirmwareTest, NewImageInDriveBTakesEffectAtTheNextTransfer)
{
    EXPECT_EQ(CallDriver(1, 256, 0, 0, 1), 6) << "drive B: names an image that is not there";
    EXPECT_TRUE(Carry());

    test::WriteBytes(m_dir / "Img" / "data.img", std::vector<uint8_t>(kImageSize, 0x5A));
    test::WriteBytes(m_dir / "Img" / "other.img", std::vector<uint8_t>(kImageSize, 0xA5));
    EXPECT_EQ(CallDriver(1, 256, 0, 0, 1), 0);
    EXPECT_EQ(m_board.PeekByte(kBuffer), 0x5A);

    // The disk image manager puts another image into drive B: between two transfers.
    const std::string configuration = m_home + kConfigurationFileName;
    // The manager, built from the configuration's drive values, assigns other.img to drive index
    // 1, and the values are written back. The next transfer sees them with no restart.
    CDiskImageManager manager(m_home, ReadDriveValues(configuration));
    const auto& rows = manager.Rows();
    const auto other = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.Name() == "other.img"; });
    ASSERT_NE(other, rows.end());
    manager.Select(static_cast<int>(other - rows.begin()));
    manager.AssignDrive(1);
    WriteDriveValues(configuration, manager.AssignedDriveValues());

    EXPECT_EQ(CallDriver(1, 256, 0, 0, 1), 0);
    EXPECT_EQ(m_board.PeekByte(kBuffer), 0xA5);
    EXPECT_EQ(CallDriver(0, 256, 0, 0, 1), 0) << "drive A: keeps its image";
    EXPECT_EQ(Memory(kBuffer, kSector), test::PatternImage(kSector));
}

TEST_F(FloppyFirmwareTest, AttachedImageServesTheDriveForTheRun)
{
    const fs::path image = m_dir / "attached.img";
    test::WriteBytes(image, std::vector<uint8_t>(kSector, 0x3C));
    const std::string configuration = test::ReadText(m_dir / "tervane.ini");
    // Attaching an image serves drive B: for the run without rewriting tervane.ini.
    ASSERT_TRUE(m_drives->AttachImage(DriveIndexFromLetter("B"), image.string()));
    EXPECT_EQ(CallDriver(1, 256, 0, 0, 1), 0);
    EXPECT_EQ(m_board.PeekByte(kBuffer), 0x3C);
    EXPECT_EQ(test::ReadText(m_dir / "tervane.ini"), configuration);
}

}  // namespace
}  // namespace tervane
