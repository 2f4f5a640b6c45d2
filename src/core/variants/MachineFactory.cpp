/*
 * Maps a machine type number to the things that depend on it: its motherboard object, the ROM
 * module keys it loads, the BASIC modules that may be absent under the free monitor, and its menu
 * text. A number that is no variant gets an empty answer from each function: null, an empty span
 * or an empty string.
 */
#include "variants/MachineFactory.h"

#include "machine/RomModules.h"
#include "variants/MotherboardExt32.h"
#include "variants/MotherboardFdd.h"
#include "variants/MotherboardFocal.h"

namespace tervane {

std::unique_ptr<CMotherboard> CreateMotherboard(int type)
{
    switch (type) {
    case kMachineBasic: return std::make_unique<CMotherboard>();
    case kMachineFocal: return std::make_unique<CMotherboardFocal>();
    case kMachineExtended32: return std::make_unique<CMotherboardExt32>();
    case kMachineFloppy: return std::make_unique<CMotherboardFdd>();
    default: return nullptr;
    }
}

std::span<const char* const> RomModuleKeys(int type)
{
    // The arrays are static, so the spans returned over them stay valid after the call.
    static constexpr const char* kBasic[] = {kRomMonitor, kRomBasic1, kRomBasic2, kRomBasic3};
    static constexpr const char* kFocal[] = {kRomMonitor, kRomFocal, kRomTests};
    static constexpr const char* kExtended[] = {kRomMonitor};
    // The floppy variant lists BASIC first, in the order its LoadRoms reads the three modules into
    // its side buffer before the monitor and driver.
    static constexpr const char* kFloppy[] = {kRomBasic1, kRomBasic2, kRomBasic3, kRomMonitor, kRomFloppyDriver};
    switch (type) {
    case kMachineBasic: return kBasic;
    case kMachineFocal: return kFocal;
    case kMachineExtended32: return kExtended;
    case kMachineFloppy: return kFloppy;
    default: return {};
    }
}

std::span<const char* const> ModulesOptionalOnFreeMonitor(int type)
{
    static constexpr const char* kBasic[] = {kRomBasic1, kRomBasic2, kRomBasic3};
    if (type == kMachineBasic) return kBasic;
    return {};
}

const char* MachineName(int type)
{
    switch (type) {
    case kMachineBasic: return "Run BK0010(01)";
    case kMachineFocal: return "Run BK0010(01) with Focal";
    case kMachineExtended32: return "Run BK0010(01) extended 32K";
    case kMachineFloppy: return "Run BK0010(01) with FDD + extended 16K";
    default: return "";
    }
}

}  // namespace tervane
