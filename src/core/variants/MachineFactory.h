#pragma once

#include <memory>

#include "machine/MachineType.h"
#include "machine/Motherboard.h"

namespace tervane {

// Builds the variant with that type number; any other number builds nothing.
std::unique_ptr<CMotherboard> CreateMotherboard(int type);

}  // namespace tervane
