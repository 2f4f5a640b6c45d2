/*
 * Sets up the FOCAL board: the empty socket's range is marked as not answering, and three ROM
 * modules load at fixed octal addresses.
 */
#include "variants/MotherboardFocal.h"

#include "machine/RomModules.h"

namespace tervane {

CMotherboardFocal::CMotherboardFocal() { SetAnswering(kEmptySocketStart, kEmptySocketEnd, false); }

void CMotherboardFocal::LoadRoms()
{
    LoadModuleAt(kRomMonitor, 0100000);
    LoadModuleAt(kRomFocal, 0120000);
    LoadModuleAt(kRomTests, 0160000);
}

}  // namespace tervane
