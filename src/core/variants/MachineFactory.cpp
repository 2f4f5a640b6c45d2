#include "variants/MachineFactory.h"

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

}  // namespace tervane
