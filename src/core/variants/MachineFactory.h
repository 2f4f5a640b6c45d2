#pragma once

#include <memory>
#include <span>

#include "machine/MachineType.h"
#include "machine/Motherboard.h"

namespace tervane {

// Builds the variant with that type number; any other number builds nothing.
std::unique_ptr<CMotherboard> CreateMotherboard(int type);

// The firmware modules ("Rom modules" keys) that the variant loads at power-on; none for
// a number that is no variant.
std::span<const char* const> RomModuleKeys(int type);

// The modules of the variant that may be missing, their sockets left empty, while the
// monitor is Tervane's free monitor: BASIC, which only the BK monitor calls. None for the
// variants whose other modules are their reason to be.
std::span<const char* const> ModulesOptionalOnFreeMonitor(int type);

// The variant's menu text ("Run BK0010(01)" and so on); empty for a number that is none.
const char* MachineName(int type);

}  // namespace tervane
