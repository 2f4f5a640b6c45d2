#include "variants/MotherboardFocal.h"

#include "machine/RomModules.h"

namespace tervane {

void CMotherboardFocal::LoadRoms()
{
    LoadModuleAt(kRomMonitor, 0100000);
    LoadModuleAt(kRomFocal, 0120000);
    LoadModuleAt(kRomTests, 0160000);
}

}  // namespace tervane
