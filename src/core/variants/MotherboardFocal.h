#pragma once

#include "machine/Motherboard.h"

namespace tervane {

// The BK0010(01) with FOCAL and the test module in place of BASIC; the socket between
// them (0140000..0157777) is empty, and the test module's ROM check counts on its trap.
class CMotherboardFocal : public CMotherboard {
public:
    static constexpr uint16_t kEmptySocketStart = 0140000;
    static constexpr uint16_t kEmptySocketEnd = 0160000;

    CMotherboardFocal();
    void LoadRoms() override;
    int GetType() const override { return kMachineFocal; }
};

}  // namespace tervane
