#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tervane {

class CMotherboard;

inline constexpr int kDriveCount = 4;  // A: to D:
using DrivePaths = std::array<std::string, kDriveCount>;

// Says which image file sits in each drive. Asked before every transfer, so an answer may
// change between two transfers (the disk image manager, the user editing the configuration).
class IDriveSource {
public:
    virtual ~IDriveSource() = default;
    // The image file of each drive A: to D:; a path that names no file (a folder, a missing
    // file) is a drive without a disk.
    virtual DrivePaths ReadDrivePaths() const = 0;
};

// The floppy controller of the BK, emulated at the level of the driver ROM's sector
// transfer routine: when the processor enters that routine, the whole transfer between
// emulated memory and a disk image file happens at once, with the results the routine
// would leave. An image is a bare array of 512-byte sectors, opened for one transfer only.
class CFloppyController {
public:
    // The driver's result codes, left in the word at 052; all but kDone set the carry.
    enum Result : uint16_t {
        kDone = 0,
        kWriteProtected = 1,  // a write to an image that opens for reading only
        kNoSuchDrive = 3,     // drive number above 3
        kNoDisk = 6,          // the image cannot be opened
        kTransferError = 7,   // short image, a write beyond it, a word the machine refused, a file error
        kBadBlock = 10,       // the word at offset 18 of the block is not 0
    };
    static constexpr uint16_t kResultAddress = 052;

    // The driver's parameter block, addressed by R3: byte offsets of the fields used.
    static constexpr int kBlockWords = 25;
    static constexpr int kBlockMustBeZero = 18;
    static constexpr int kBlockBuffer = 22;
    static constexpr int kBlockWordCount = 24;  // > 0 read, < 0 write, 0 nothing
    static constexpr int kBlockSide = 26;
    static constexpr int kBlockTrack = 27;
    static constexpr int kBlockDrive = 28;
    static constexpr int kBlockSector = 29;  // from 1
    static constexpr int kBlockSectorsPerTrack = 48;

    static constexpr int64_t kSectorSize = 512;
    // The largest disk: 86 tracks, the most a drive's head reaches, of two sides with ten
    // sectors each. An image grows by formatting up to this size and no further.
    static constexpr int64_t kLargestImage = 86 * 2 * 10 * kSectorSize;

    // The source stays the caller's; without one every drive is empty.
    void AttachDriveSource(const IDriveSource* source) { m_source = source; }

    // Asks the drive source for the image of each drive again.
    void ReloadDrivePaths();
    const DrivePaths& GetDrivePaths() const { return m_drivePaths; }

    // Performs the transfer described by the block that R3 addresses and leaves the result
    // in the carry bit and the word at 052.
    void Transfer(CMotherboard& board);

private:
    struct Block;
    Result Perform(CMotherboard& board, const Block& block) const;

    const IDriveSource* m_source = nullptr;
    DrivePaths m_drivePaths;
};

}  // namespace tervane
