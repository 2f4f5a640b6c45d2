// A disk image and the floppy routine's parameter block from arbitrary bytes: the first
// 50 bytes are the block, the rest the image. The image's boot sector is inspected for its
// format, then the floppy machine performs the transfer the block asks for on a copy of
// the image, which must stay within the size of the largest disk.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "floppy/DiskImageManager.h"
#include "floppy/FloppyController.h"
#include "variants/MotherboardFdd.h"

using namespace tervane;

namespace {

constexpr uint16_t kBlock = 01000;
constexpr size_t kBlockBytes = 2 * CFloppyController::kBlockWords;

class CImageDrives : public IDriveSource {
public:
    DrivePaths paths;
    DrivePaths ReadDrivePaths() const override { return paths; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string kImage =
        (std::filesystem::temp_directory_path() / ("tervane-fuzz-" + std::to_string(getpid()) + ".img")).string();
    const size_t blockBytes = std::min(size, kBlockBytes);
    const std::span<const uint8_t> image(data + blockBytes, size - blockBytes);

    std::array<uint8_t, kBootSectorSize> sector{};
    std::copy_n(image.begin(), std::min(image.size(), sector.size()), sector.begin());
    DiskFormatName(InspectBootSector(sector).format);

    std::ofstream(kImage, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    InspectDiskImage(kImage);

    CImageDrives drives;
    drives.paths.fill(kImage);
    CMotherboardFdd machine;
    machine.AttachDriveSource(&drives);
    for (size_t i = 0; i < blockBytes; ++i) machine.PokeByte(static_cast<uint16_t>(kBlock + i), data[i]);
    machine.Cpu().SetReg(3, kBlock);
    machine.FloppyTransfer();

    std::error_code error;
    const uintmax_t after = std::filesystem::file_size(kImage, error);
    if (!error && after > std::max<uintmax_t>(image.size(), CFloppyController::kLargestImage)) __builtin_trap();
    return 0;
}
