/*
 * Copies the monitor, Focal and tests modules into the image at 0100000, 0120000 and 0160000, each
 * given room up to the address space's end.
 */
#include "machine/MotherboardFocal.h"

#include "machine/RomModules.h"

namespace tervane {

void CMotherboardFocal::LoadRoms()
{
    LoadModule(kRomMonitor, &Image()[0100000], kAddressSpaceSize - 0100000);
    LoadModule(kRomFocal, &Image()[0120000], kAddressSpaceSize - 0120000);
    LoadModule(kRomTests, &Image()[0160000], kAddressSpaceSize - 0160000);
}

}  // namespace tervane
