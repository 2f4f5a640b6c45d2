// The floppy controller's sector transfer on the FDD variant, without firmware: the
// parameter block is placed in memory by hand and the transfer is asked for directly or
// by reaching the driver's routine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "floppy/FloppyController.h"
#include "floppy/ImageFiles.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "variants/MotherboardFdd.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::Oct;

// The parameter block sits at 02000 and the data buffer at 03000, both in plain RAM that the
// fixture fills with the sentinel.
constexpr uint16_t kBlock = 02000;
constexpr uint16_t kBuffer = 03000;
constexpr size_t kSector = 512;
constexpr uint16_t kSentinel = 0125252;  // what memory holds where nothing was transferred

// The fields of the driver's parameter block that the transfer uses.
struct Request {
    uint16_t mustBeZero = 0;
    uint16_t buffer = kBuffer;
    // Counted in words, so 256 is one 512-byte sector and -512 is two. It is stored as a
    // two's-complement word, so -256 becomes 0177400.
    int16_t count = 256;  // > 0 read, < 0 write
    // Side and track share one block word, side in the low byte and track in the high. Drive and
    // sector share the next word in the same way (see PlaceBlock).
    uint8_t side = 0;
    uint8_t track = 0;
    uint8_t drive = 0;
    // Numbered from 1: sector 0 gives result 7 whatever the other fields hold.
    uint8_t sector = 1;
    // Used with track, side and sector to find the image offset ((track × 2 + side) ×
    // sectorsPerTrack + sector − 1) × 512. For example, track 1, side 1, sector 10 at 10 per track
    // gives 39 × 512 = 19968.
    uint16_t sectorsPerTrack = 10;
};

// Drives whose images the test names directly.
class CFixedDrives : public IDriveSource {
public:
    DrivePaths paths;
    // Returns the stored paths as they stand at each call, so a test can change a drive's image
    // between two transfers and the controller sees the change.
    DrivePaths ReadDrivePaths() const override { return paths; }
};

class FloppyControllerTest : public ::testing::Test {
protected:
    // Fills every word below the ROM with kSentinel so a test can tell where a transfer stopped.
    // Sets the PSW to 0340, which in PDP-11 terms is priority 7.
    FloppyControllerTest() : m_dir(test::MakeTempDir("tervane-floppy"))
    {
        m_board.AttachDriveSource(&m_drives);
        for (uint32_t address = 0; address < CMotherboard::kRomStart; address += 2) m_board.PokeWord(address, kSentinel);
        m_board.SetPSW(0340);
    }
    ~FloppyControllerTest() override
    {
        // The error_code overload keeps a failed removal from throwing inside the destructor.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // A writable image of sectors × 512 pattern bytes in drive A:.
    fs::path InsertImage(size_t sectors, int drive = 0, const std::string& name = "disk.img")
    {
        // Each call rewrites the file with a fresh pattern and replaces that drive's path. Sectors
        // may be 0, which gives an empty file.
        const fs::path path = m_dir / name;
        test::WriteBytes(path, test::PatternImage(sectors * kSector));
        m_drives.paths[drive] = path.string();
        return path;
    }

    // Zeroes all kBlockWords words first, so fields the Request lacks read as 0, then stores each
    // field at its offset. Offsets are added in 16 bits, so a block near 0177777 wraps to address
    // 0.
    void PlaceBlock(const Request& request, uint16_t at = kBlock)
    {
        const auto put = [&](int offset, uint16_t value) { m_board.PokeWord(static_cast<uint16_t>(at + offset), value); };
        for (int offset = 0; offset < CFloppyController::kBlockWords * 2; offset += 2) put(offset, 0);
        put(CFloppyController::kBlockMustBeZero, request.mustBeZero);
        put(CFloppyController::kBlockBuffer, request.buffer);
        put(CFloppyController::kBlockWordCount, static_cast<uint16_t>(request.count));
        put(CFloppyController::kBlockSide, static_cast<uint16_t>(request.side | request.track << 8));
        put(CFloppyController::kBlockDrive, static_cast<uint16_t>(request.drive | request.sector << 8));
        put(CFloppyController::kBlockSectorsPerTrack, request.sectorsPerTrack);
    }

    // Runs the transfer for the request; the result code at 052.
    uint16_t Transfer(const Request& request, uint16_t at = kBlock)
    {
        // R3 carries the block address, as the driver routine receives it. The carry that
        // FloppyTransfer leaves in the PSW is left for the caller to check.
        PlaceBlock(request, at);
        m_board.Cpu().SetReg(3, at);
        m_board.FloppyTransfer();
        return m_board.PeekWord(CFloppyController::kResultAddress);
    }

    // Reads byte by byte with a 16-bit address, so a range past 0177777 wraps to 0.
    std::vector<uint8_t> Memory(uint16_t address, size_t size) const
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = m_board.PeekByte(static_cast<uint16_t>(address + i));
        return bytes;
    }

    // Word i gets 0160000 + 3i, truncated to 16 bits: a counting pattern that changes from word to
    // word, so written data can be matched to its source in memory.
    void FillMemory(uint16_t address, size_t words)
    {
        for (size_t i = 0; i < words; ++i)
            m_board.PokeWord(static_cast<uint16_t>(address + 2 * i), static_cast<uint16_t>(0160000 + i * 3));
    }

    fs::path m_dir;
    CFixedDrives m_drives;
    // Declared after m_drives, so the board is destroyed first and never outlives the drive source
    // it points to.
    CMotherboardFdd m_board;
};

// ---------------------------------------------------------------------------------------
// Result codes and the carry

enum class Disk { kImage, kReadOnly, kMissing, kFolder };

// One row: which disk sits in drive A:, the request, and the result code the transfer must leave
// at 052.
struct ResultCase {
    const char* name;
    Disk disk;
    Request request;
    uint16_t code;
};

// Lets gtest print a failing row by its name.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class FloppyResultTest : public FloppyControllerTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(FloppyResultTest, LeavesCodeAndCarryAndTouchesNoImageUnlessWriting)
{
    const ResultCase& c = GetParam();
    const fs::path image = m_dir / "disk.img";
    // kMissing names a file that does not exist. kFolder names the temporary directory itself,
    // with a trailing slash.
    switch (c.disk) {
    case Disk::kImage: InsertImage(20); break;
    case Disk::kReadOnly:
        InsertImage(20);
        test::MakeReadOnly(image);
        break;
    case Disk::kMissing: m_drives.paths[0] = image.string(); break;
    case Disk::kFolder: m_drives.paths[0] = m_dir.string() + "/"; break;
    }
    // The image is snapshotted only when one exists, to prove that reads and failed writes leave
    // it unchanged.
    const std::vector<uint8_t> before = c.disk == Disk::kImage || c.disk == Disk::kReadOnly
                                            ? test::ReadBytes(image) : std::vector<uint8_t>();
    // Gives a successful write known data to store.
    FillMemory(kBuffer, 256);
    // Carry set and the other flags raised: only the carry may change.
    const uint16_t psw = 0340 | CCpu::kPswN | CCpu::kPswZ | CCpu::kPswC;
    m_board.SetPSW(psw);

    EXPECT_EQ(Transfer(c.request), c.code);

    // The carry is set exactly when the code is nonzero. N, Z and the priority bits must come back
    // as they were.
    const uint16_t carry = c.code != 0 ? CCpu::kPswC : 0;
    EXPECT_EQ(Oct(m_board.GetPSW()), Oct(static_cast<uint16_t>((psw & ~CCpu::kPswC) | carry)));
    // Only a successful write may alter the image; anything else must leave it byte for byte as
    // before.
    const bool wrote = c.code == 0 && c.request.count < 0;
    if (c.disk == Disk::kImage || c.disk == Disk::kReadOnly) {
        if (!wrote) {
            EXPECT_EQ(test::ReadBytes(image), before);
        }
    } else {
        // In the missing and folder cases no file named disk.img may appear.
        EXPECT_EQ(fs::exists(image), false) << "a missing image must not be created";
    }
}

// Copies the request, applies a capture-free lambda to the copy and returns it, so each row states
// only what differs from a plain read or write.
Request With(Request request, void (*change)(Request&))
{
    change(request);
    return request;
}

const Request kRead{};
// A one-sector write of the same place as kRead: drive 0, track 0, side 0, sector 1.
const Request kWrite = With(kRead, [](Request& r) { r.count = -256; });

// Codes seen: 0 done, 1 write-protected, 3 bad drive, 6 no usable image, 7 bad sector or memory,
// 10 bad block. The paired rows fix the order of the checks: the must-be-zero word before the
// drive, the drive before a zero count, and both a zero count and sector 0 before the image is
// opened. That is why WriteSectorZeroNoDisk gives 7, not 6.
INSTANTIATE_TEST_SUITE_P(
    Codes, FloppyResultTest,
    ::testing::Values(
        ResultCase{"Read", Disk::kImage, kRead, 0},
        ResultCase{"Write", Disk::kImage, kWrite, 0},
        ResultCase{"NothingToDoWithoutDisk", Disk::kMissing, With(kRead, [](Request& r) { r.count = 0; }), 0},
        ResultCase{"WriteProtected", Disk::kReadOnly, kWrite, 1},
        ResultCase{"ReadFromWriteProtected", Disk::kReadOnly, kRead, 0},
        ResultCase{"DriveFour", Disk::kImage, With(kRead, [](Request& r) { r.drive = 4; }), 3},
        ResultCase{"DriveFourBeforeCount", Disk::kImage, With(kRead, [](Request& r) { r.drive = 4, r.count = 0; }), 3},
        ResultCase{"DriveFourNotOpened", Disk::kMissing, With(kWrite, [](Request& r) { r.drive = 0377; }), 3},
        ResultCase{"ReadNoDisk", Disk::kMissing, kRead, 6},
        ResultCase{"WriteNoDisk", Disk::kMissing, kWrite, 6},
        ResultCase{"ReadFolder", Disk::kFolder, kRead, 6},
        ResultCase{"WriteFolder", Disk::kFolder, kWrite, 6},
        ResultCase{"ReadPastEnd", Disk::kImage, With(kRead, [](Request& r) { r.sector = 21; }), 7},
        ResultCase{"ReadSectorZero", Disk::kImage, With(kRead, [](Request& r) { r.sector = 0; }), 7},
        ResultCase{"WriteSectorZero", Disk::kImage, With(kWrite, [](Request& r) { r.sector = 0; }), 7},
        ResultCase{"WriteSectorZeroNoDisk", Disk::kMissing, With(kWrite, [](Request& r) { r.sector = 0; }), 7},
        ResultCase{"SectorZeroWithoutSectorsPerTrack", Disk::kImage,
                   With(kWrite, [](Request& r) { r.sector = 0, r.track = 5, r.sectorsPerTrack = 0; }), 7},
        ResultCase{"ReadIntoRom", Disk::kImage, With(kRead, [](Request& r) { r.buffer = 0100000; }), 7},
        ResultCase{"BadBlock", Disk::kImage, With(kRead, [](Request& r) { r.mustBeZero = 1; }), 10},
        ResultCase{"BadBlockBeforeDrive", Disk::kImage, With(kRead, [](Request& r) { r.mustBeZero = 0100000, r.drive = 7; }), 10}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Presetting 0177777 shows the code is stored as a whole word with the high byte cleared. It also
// shows that a transfer with nothing to do still writes 0 there.
TEST_F(FloppyControllerTest, ResultCodeIsAWordAt052)
{
    m_board.PokeWord(CFloppyController::kResultAddress, 0177777);
    Transfer(With(kRead, [](Request& r) { r.drive = 4; }));
    EXPECT_EQ(Oct(m_board.PeekWord(CFloppyController::kResultAddress)), Oct(3));
    Transfer(With(kRead, [](Request& r) { r.count = 0; }));
    EXPECT_EQ(Oct(m_board.PeekWord(CFloppyController::kResultAddress)), Oct(0));
}

// ---------------------------------------------------------------------------------------
// Where the words go

struct PlaceCase {
    const char* name;
    uint8_t track, side, sector;
    uint16_t sectorsPerTrack;
    // Byte offset in the image where the sector must come from.
    size_t offset;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class FloppyPlaceTest : public FloppyControllerTest, public ::testing::WithParamInterface<PlaceCase> {};

// A 40-sector image covers every offset below. The word after the 512 bytes must still be the
// sentinel, so exactly 256 words arrive.
TEST_P(FloppyPlaceTest, ReadsTheSectorAtItsOffset)
{
    const PlaceCase& c = GetParam();
    const fs::path image = InsertImage(40);
    Request request;
    request.track = c.track, request.side = c.side, request.sector = c.sector, request.sectorsPerTrack = c.sectorsPerTrack;
    ASSERT_EQ(Transfer(request), 0);
    const std::vector<uint8_t> bytes = test::ReadBytes(image);
    EXPECT_EQ(Memory(kBuffer, kSector), std::vector<uint8_t>(bytes.begin() + c.offset, bytes.begin() + c.offset + kSector));
    EXPECT_EQ(m_board.PeekWord(kBuffer + kSector), kSentinel);
}

// Track 1, side 0, sector 3 at 9 per track is (2 × 9 + 2) × 512. Sector 40 on track 0 is not
// limited to the track and lands at 39 × 512.
INSTANTIATE_TEST_SUITE_P(Offsets, FloppyPlaceTest,
                         ::testing::Values(PlaceCase{"FirstSector", 0, 0, 1, 10, 0},
                                           PlaceCase{"Track1Side1Sector10", 1, 1, 10, 10, 19968},
                                           PlaceCase{"Side1", 0, 1, 1, 10, 5120},
                                           PlaceCase{"NineSectorsPerTrack", 1, 0, 3, 9, 20 * kSector},
                                           PlaceCase{"SectorBeyondTheTrack", 0, 0, 40, 10, 39 * kSector}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Track 1, side 0, sector 4 at 10 per track is sector index 2 × 10 + 3 = 23. The 512 words cover
// indexes 23 and 24, and every other byte must stay.
TEST_F(FloppyControllerTest, WriteStoresMemoryAtTheSectorAndLeavesTheRest)
{
    const fs::path image = InsertImage(40);
    std::vector<uint8_t> expected = test::ReadBytes(image);
    FillMemory(kBuffer, 512);
    Request request = kWrite;
    request.count = -512, request.track = 1, request.side = 0, request.sector = 4;  // sectors 23 and 24
    ASSERT_EQ(Transfer(request), 0);
    const std::vector<uint8_t> memory = Memory(kBuffer, 2 * kSector);
    std::copy(memory.begin(), memory.end(), expected.begin() + 23 * kSector);
    EXPECT_EQ(test::ReadBytes(image), expected);
}

// An image grows only when the write starts exactly at its end and stays within kLargestImage. A
// write that would leave a gap or pass that size gives 7 and leaves the file's size and bytes
// unchanged.
TEST_F(FloppyControllerTest, WriteGrowsTheImageOnlyWithoutAGapUpToTheLargestDisk)
{
    struct Case {
        const char* what;
        size_t sectors;  // of the image before the write
        Request request;
        uint16_t code;
        size_t sectorsAfter;
    };
    const auto at = [](uint8_t track, uint8_t side, uint8_t sector) {
        Request request = kWrite;
        request.track = track, request.side = side, request.sector = sector;
        return request;
    };
    // The last row writes track 85, side 1, sector 10, which is index (85 × 2 + 1) × 10 + 9 =
    // 1719, onto an image of kLargest − 1 sectors and grows it by one. The rows only agree if
    // kLargest is 1720, so track 86 lies just past it.
    constexpr size_t kLargest = CFloppyController::kLargestImage / kSector;
    const Case cases[] = {
        {"the next sector, as formatting writes it", 2, at(0, 0, 3), 0, 3},
        {"a new empty image, its first sector", 0, at(0, 0, 1), 0, 1},
        {"a gap of two sectors", 2, at(0, 0, 5), 7, 2},
        {"an absurd track, side and sector", 1600, at(255, 255, 255), 7, 1600},
        {"past the largest disk", kLargest, at(86, 0, 1), 7, kLargest},
        {"the last sector of the largest disk", kLargest - 1, at(85, 1, 10), 0, kLargest},
    };
    // Each row rewrites disk.img through InsertImage and refills the same buffer pattern.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path image = InsertImage(c.sectors);
        const std::vector<uint8_t> before = test::ReadBytes(image);
        FillMemory(kBuffer, 256);
        EXPECT_EQ(Transfer(c.request), c.code);

        const std::vector<uint8_t> after = test::ReadBytes(image);
        ASSERT_EQ(after.size(), c.sectorsAfter * kSector);
        // The old bytes must remain as a prefix of the file. On success, the new last sector holds
        // the buffer.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
        if (c.code == 0) {
            EXPECT_EQ(std::vector<uint8_t>(after.end() - kSector, after.end()), Memory(kBuffer, kSector));
        }
    }
}

// Sector 2 of a 613-byte file holds only 101 bytes. The transfer copies the 50 whole words, drops
// the odd byte and returns 7. It stops before buffer offset 100 and leaves the file as it was.
TEST_F(FloppyControllerTest, ShortImageTransfersTheWholeWordsItHas)
{
    const fs::path image = m_dir / "short.img";
    test::WriteBytes(image, test::PatternImage(kSector + 101));  // 50 words and a byte in sector 2
    m_drives.paths[0] = image.string();
    Request request;
    request.sector = 2;
    EXPECT_EQ(Transfer(request), 7);
    const std::vector<uint8_t> bytes = test::ReadBytes(image);
    EXPECT_EQ(Memory(kBuffer, 100), std::vector<uint8_t>(bytes.begin() + kSector, bytes.begin() + kSector + 100));
    EXPECT_EQ(m_board.PeekWord(kBuffer + 100), kSentinel);
    EXPECT_EQ(test::ReadBytes(image), bytes);
}

// Reading 1024 words from 077000 fills the 256 words below 0100000 with the image's first sector.
// It then stops with code 7 at the first address that refuses the write.
TEST_F(FloppyControllerTest, ReadStopsAtTheFirstWordTheMachineRefuses)
{
    InsertImage(20);
    Request request;
    request.buffer = 077000;  // 256 words of screen, then the monitor's ROM
    request.count = 1024;
    EXPECT_EQ(Transfer(request), 7);
    const std::vector<uint8_t> bytes = test::PatternImage(kSector);
    EXPECT_EQ(Memory(077000, kSector), bytes);
}

// A 4-sector image has room for all 1024 words, so the stop comes from memory. Only the first
// sector is replaced, by the 256 words fetched from 0167000, and the rest keeps the pattern.
TEST_F(FloppyControllerTest, WriteStopsAtTheFirstWordNoMemoryAnswers)
{
    const fs::path image = InsertImage(4);
    FillMemory(0167000, 0400);  // the last 256 words of the driver's ROM, then the empty gap
    Request request;
    request.buffer = 0167000;
    request.count = -1024;
    EXPECT_EQ(Transfer(request), 7);
    std::vector<uint8_t> expected = test::PatternImage(4 * kSector);
    const std::vector<uint8_t> fetched = Memory(0167000, kSector);
    std::copy(fetched.begin(), fetched.end(), expected.begin());
    EXPECT_EQ(test::ReadBytes(image), expected);
}

// A read into 040000 reaches the attached screen device as three word writes, built from the
// image's first six bytes.
TEST_F(FloppyControllerTest, ReadIntoTheScreenAreaReachesTheScreen)
{
    test::CRecordingDevice screen;
    m_board.AttachScreen(&screen);
    InsertImage(20);
    Request request;
    request.buffer = 040000;
    request.count = 3;
    ASSERT_EQ(Transfer(request), 0);
    const std::vector<uint8_t> b = test::PatternImage(6);
    using Write = test::CRecordingDevice::Write;
    // Low byte first: byte 2i is the low byte and byte 2i + 1 the high.
    const auto word = [&](int i) { return static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8); };
    EXPECT_EQ(screen.Writes(), (std::vector<Write>{{040000, word(0), false}, {040002, word(1), false}, {040004, word(2), false}}));
}

// A write of the whole 16-bit address space from 0177000 onto an empty image must wrap at 0177777
// to 0 for both the buffer and the block fields. It must leave a 65536-byte image equal to memory
// as it was before.
TEST_F(FloppyControllerTest, BlockAndBufferWrapAtTheEndOfMemory)
{
    const fs::path image = InsertImage(0);
    // With BASIC paged in, every address up to the registers answers a read.
    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 014);
    FillMemory(0, 040000);  // all RAM and screen
    // The block straddles the top of memory: its word count and the fields after it lie
    // from address 0 on.
    const uint16_t block = 0177760;
    Request request;
    request.count = -32768;  // every word of the address space, from 0177000 round to 0176776
    request.buffer = 0177000;
    PlaceBlock(request, block);
    m_board.Cpu().SetReg(3, block);
    // Memory is captured before the transfer, since the transfer stores its result at 052, which
    // lies inside the range written.
    const std::vector<uint8_t> memory = [&] {
        std::vector<uint8_t> bytes(0x10000);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = m_board.PeekByte(static_cast<uint16_t>(0177000 + i));
        return bytes;
    }();
    m_board.FloppyTransfer();
    ASSERT_EQ(m_board.PeekWord(CFloppyController::kResultAddress), 0);
    EXPECT_EQ(test::ReadBytes(image), memory);
}

// ---------------------------------------------------------------------------------------
// Drives

TEST_F(FloppyControllerTest, EachDriveReadsItsOwnImage)
{
    // Each drive gets a one-sector image of a distinct byte (0x11 for the first drive, 0x22 for
    // the next, and so on), so a read from the wrong drive shows.
    for (int drive = 0; drive < kDriveCount; ++drive) {
        const fs::path image = m_dir / ("drive" + std::to_string(drive) + ".img");
        std::vector<uint8_t> bytes(kSector, static_cast<uint8_t>(0x11 * (drive + 1)));
        test::WriteBytes(image, bytes);
        m_drives.paths[drive] = image.string();
    }
    for (int drive = 0; drive < kDriveCount; ++drive) {
        Request request;
        request.drive = static_cast<uint8_t>(drive);
        ASSERT_EQ(Transfer(request), 0);
        EXPECT_EQ(m_board.PeekByte(kBuffer), 0x11 * (drive + 1)) << "drive " << drive;
    }
}

TEST_F(FloppyControllerTest, DrivePathsAreAskedForAtEveryTransfer)
{
    // The first transfer records the path it used. After the source names a missing file, the next
    // transfer gives 6 and reports the new path, so paths are not kept between transfers.
    const fs::path first = InsertImage(1, 1, "first.img");
    Request request;
    request.drive = 1;
    ASSERT_EQ(Transfer(request), 0);
    EXPECT_EQ(m_board.Floppy().GetDrivePaths()[1], first.string());

    m_drives.paths[1] = (m_dir / "gone.img").string();
    EXPECT_EQ(Transfer(request), 6);
    EXPECT_EQ(m_board.Floppy().GetDrivePaths()[1], m_drives.paths[1]);
}

// A board with no drive source: the block gives count 1 and drive 0, sector 1 (high byte of
// 0x0100). The transfer gives 6, as for a missing image.
TEST_F(FloppyControllerTest, WithoutDriveSourceEveryDriveIsEmpty)
{
    CMotherboardFdd board;
    board.Cpu().SetReg(3, kBlock);
    board.PokeWord(kBlock + CFloppyController::kBlockWordCount, 1);
    board.PokeWord(kBlock + CFloppyController::kBlockDrive, 0x0100);
    board.FloppyTransfer();
    EXPECT_EQ(board.PeekWord(CFloppyController::kResultAddress), 6);
}

// ---------------------------------------------------------------------------------------
// The hook

TEST_F(FloppyControllerTest, ReachingTheDriverRoutinePerformsTheTransferAndReturns)
{
    // The JSR to the driver's routine is caught within one Step. The transfer runs, and PC ends at
    // kDiskRoutineReturn rather than inside the routine.
    test::PrepareBareMachine(m_board);
    InsertImage(1);
    PlaceBlock(kRead);
    m_board.Cpu().SetReg(3, kBlock);
    test::LoadWords(m_board, test::kBareCode, {004737, CMotherboardFdd::kDiskRoutineAddress});  // JSR PC, @#160372
    m_board.Step();
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(CMotherboardFdd::kDiskRoutineReturn));
    EXPECT_EQ(m_board.PeekWord(CFloppyController::kResultAddress), 0);
    EXPECT_EQ(Memory(kBuffer, kSector), test::PatternImage(kSector));
}

// A jump to the tape routine reaches the tape trap, which the recording host logs, and the floppy
// hook does not fire. The result word and the buffer stay untouched.
TEST_F(FloppyControllerTest, OtherAddressesTransferNothingAndTheTapeTrapStays)
{
    test::PrepareBareMachine(m_board);
    test::CRecordingHost host;
    host.AttachTo(m_board);
    InsertImage(1);
    PlaceBlock(kRead);
    m_board.Cpu().SetReg(3, kBlock);
    m_board.PokeWord(CFloppyController::kResultAddress, 0177777);
    test::LoadWords(m_board, test::kBareCode, {000137, CMotherboard::kTapeRoutineAddress});  // JMP @#116076
    m_board.Step();
    EXPECT_EQ(host.Events(), std::vector<std::string>{"tape"});
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(CMotherboard::kTapeRoutineAddress));
    EXPECT_EQ(Oct(m_board.PeekWord(CFloppyController::kResultAddress)), Oct(0177777));
    EXPECT_EQ(m_board.PeekWord(kBuffer), kSentinel);
}

}  // namespace
}  // namespace tervane
