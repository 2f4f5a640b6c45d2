#pragma once

#include "machine/Motherboard.h"

namespace tervane {

// The BK0010(01) with FOCAL and the test module in place of BASIC.
class CMotherboardFocal : public CMotherboard {
public:
    void LoadRoms() override;
    int GetType() const override { return kMachineFocal; }
};

}  // namespace tervane
