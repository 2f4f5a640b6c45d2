#include "floppy/FloppyController.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "machine/Cpu.h"
#include "machine/Exceptions.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

constexpr int kBlockRegister = 3;  // R3 addresses the parameter block

// One image file, open for a single transfer and closed when it goes out of scope.
class CImageFile {
public:
    // Only a regular file opens: a folder (a drive whose value is empty), a device or a
    // pipe is no disk.
    CImageFile(const std::string& path, int flags)
        : m_fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
        struct stat info {};
        if (m_fd < 0) return;
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            Close();
            return;
        }
        m_mode = info.st_mode;
        m_size = static_cast<int64_t>(info.st_size);
    }
    ~CImageFile() { Close(); }
    CImageFile(const CImageFile&) = delete;
    CImageFile& operator=(const CImageFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int64_t Size() const { return m_size; }
    // An image nobody may write is a write-protected disk, even where the system would let
    // this user open it for writing all the same.
    bool IsWriteProtected() const { return (m_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

    // Reads up to size bytes at offset; the number read, fewer at the end of the file or
    // on an error.
    size_t ReadAt(int64_t offset, uint8_t* data, size_t size) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_fd, data + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

    // Writes at offset; a write past the end makes the file longer (the caller bounds it).
    bool WriteAt(int64_t offset, const uint8_t* data, size_t size) const
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t put = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(offset + done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += static_cast<size_t>(put);
        }
        return true;
    }

private:
    void Close()
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    mode_t m_mode = 0;
    int64_t m_size = 0;
};

using Result = CFloppyController::Result;

// Image to memory: each word goes through the machine's checked write, with its effects
// (a word into the screen area shows at once).
Result ReadSectors(CMotherboard& board, const std::string& path, int64_t offset, uint16_t address, size_t words)
{
    const CImageFile file(path, O_RDONLY);
    if (!file.IsOpen()) return CFloppyController::kNoDisk;
    std::vector<uint8_t> data(words * 2);
    const size_t got = file.ReadAt(offset, data.data(), data.size());
    try {
        for (size_t i = 0; i + 1 < got; i += 2, address += 2)
            board.WriteWord(address, static_cast<uint16_t>(data[i] | data[i + 1] << 8));
    } catch (const CExceptionHalt&) {
        return CFloppyController::kTransferError;
    }
    return got == data.size() ? CFloppyController::kDone : CFloppyController::kTransferError;
}

// Memory to image: each word comes through the processor's word read. Words fetched before
// the machine refused one still reach the image.
Result WriteSectors(CMotherboard& board, const std::string& path, int64_t offset, uint16_t address, size_t words)
{
    const CImageFile file(path, O_RDWR);
    if (!file.IsOpen() || file.IsWriteProtected()) {
        const CImageFile readable(path, O_RDONLY);
        return readable.IsOpen() ? CFloppyController::kWriteProtected : CFloppyController::kNoDisk;
    }
    // A write stays inside the image, or continues it without a gap, as formatting a new
    // image does, up to the size of the largest disk; a write elsewhere would make a file
    // of gigabytes out of a few bad words of the block.
    const int64_t end = offset + static_cast<int64_t>(words * 2);
    if (end > file.Size() && (offset > file.Size() || end > CFloppyController::kLargestImage))
        return CFloppyController::kTransferError;
    std::vector<uint8_t> data;
    data.reserve(words * 2);
    bool refused = false;
    try {
        for (size_t i = 0; i < words; ++i, address += 2) {
            const uint16_t word = board.GetWord(address);
            data.push_back(static_cast<uint8_t>(word));
            data.push_back(static_cast<uint8_t>(word >> 8));
        }
    } catch (const CExceptionHalt&) {
        refused = true;
    }
    if (!file.WriteAt(offset, data.data(), data.size()) || refused) return CFloppyController::kTransferError;
    return CFloppyController::kDone;
}

}  // namespace

// The block as the driver left it, copied before anything else happens.
struct CFloppyController::Block {
    std::array<uint16_t, kBlockWords> words{};

    uint16_t Word(int offset) const { return words[offset / 2]; }
    uint8_t Byte(int offset) const
    {
        const uint16_t word = Word(offset);
        return static_cast<uint8_t>(offset & 1 ? word >> 8 : word);
    }
};

void CFloppyController::ReloadDrivePaths()
{
    m_drivePaths = m_source ? m_source->ReadDrivePaths() : DrivePaths{};
}

void CFloppyController::Transfer(CMotherboard& board)
{
    const uint16_t psw = board.GetPSW();
    const uint16_t blockAddress = board.Cpu().GetReg(kBlockRegister);
    Block block;
    for (int i = 0; i < kBlockWords; ++i) block.words[i] = board.PeekWord(static_cast<uint16_t>(blockAddress + 2 * i));
    ReloadDrivePaths();

    const Result result = Perform(board, block);
    board.SetPSW(result == kDone ? static_cast<uint16_t>(psw & ~CCpu::kPswC) : static_cast<uint16_t>(psw | CCpu::kPswC));
    board.PokeWord(kResultAddress, result);
}

CFloppyController::Result CFloppyController::Perform(CMotherboard& board, const Block& block) const
{
    if (block.Word(kBlockMustBeZero) != 0) return kBadBlock;
    const int drive = block.Byte(kBlockDrive);
    if (drive >= kDriveCount) return kNoSuchDrive;
    const int16_t count = static_cast<int16_t>(block.Word(kBlockWordCount));
    if (count == 0) return kDone;

    // Sector 0 of the first track would lie before the image: there is no such sector.
    const int64_t offset =
        ((int64_t{block.Byte(kBlockTrack)} * 2 + block.Byte(kBlockSide)) * block.Word(kBlockSectorsPerTrack) +
         block.Byte(kBlockSector)) * kSectorSize - kSectorSize;
    if (offset < 0) return kTransferError;

    const std::string& path = m_drivePaths[drive];
    const uint16_t buffer = block.Word(kBlockBuffer);
    if (count > 0) return ReadSectors(board, path, offset, buffer, static_cast<size_t>(count));
    return WriteSectors(board, path, offset, buffer, static_cast<size_t>(-int32_t{count}));
}

}  // namespace tervane
