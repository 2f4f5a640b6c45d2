#pragma once

namespace tervane {

// Machine variants by type number, as kept in snapshots and chosen from the menu.
enum MachineType : int {
    kMachineBasic = 1,      // "Run BK0010(01)"
    kMachineFocal = 2,      // "Run BK0010(01) with Focal"
    kMachineExtended32 = 3, // "Run BK0010(01) extended 32K"
    kMachineFloppy = 4,     // "Run BK0010(01) with FDD + extended 16K"
};

}  // namespace tervane
