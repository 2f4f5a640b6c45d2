#pragma once

#include <memory>

#include "floppy/FloppyController.h"
#include "machine/Motherboard.h"

namespace tervane {

// The BK0010(01) with the floppy controller: the floppy driver's ROM at 0160000, 16 KiB
// of extra RAM at 0120000..0157777, and BASIC kept aside in a buffer that a write to
// 0177130 pages in over 0120000..0177777 (and back out). The driver's ROM fills half its
// socket: while BASIC is out, reads of 0170000..0177657 trap, but for the controller's two
// registers.
class CMotherboardFdd : public CMotherboard {
public:
    static constexpr uint16_t kExtraRamStart = 0120000;
    static constexpr uint16_t kFloppyRomStart = 0160000;
    static constexpr uint16_t kFloppyRomEnd = 0170000;
    static constexpr uint16_t kRegFloppyControl = 0177130;
    static constexpr uint16_t kRegFloppyData = 0177132;
    static constexpr uint32_t kBasicSize = 060000;  // 0120000..0177777
    static constexpr uint16_t kBasicPageBits = 014;
    static constexpr uint16_t kDiskRoutineAddress = 0160372;
    static constexpr uint16_t kDiskRoutineReturn = 0161564;

    // The driver's transfer routine is a firmware trap: the whole transfer happens at once
    // and the processor goes on at the routine's return.
    CMotherboardFdd();

    void WriteByte(uint32_t address, uint8_t value) override;
    void WriteWord(uint32_t address, uint16_t value) override;
    void LoadRoms() override;
    bool IsWritableRegister(uint16_t address) const override;
    uint16_t ReadUnfitted(uint16_t address) override;
    int GetType() const override { return kMachineFloppy; }
    bool Serialize(IMachineArchive& archive, const ScreenPicture& picture) override;

    // Tells the controller which image sits in which drive; the source stays the caller's.
    void AttachDriveSource(const IDriveSource* drives) { m_floppy.AttachDriveSource(drives); }
    // The transfer asked for by the parameter block that R3 addresses.
    void FloppyTransfer() { m_floppy.Transfer(*this); }
    CFloppyController& Floppy() { return m_floppy; }

    bool IsBasicPaged() const { return m_basicPaged; }
    const uint8_t* BasicBuffer() const { return m_basic.get(); }
    const uint8_t* SaveBuffer() const { return m_saved.get(); }

private:
    // Extra RAM is writable while BASIC is not paged over it; true when the write was its.
    bool WriteExtraRam(uint16_t address, uint16_t value, bool byteAccess);
    // After a write of 0177130: pages BASIC in or out as its bits 2 and 3 say.
    void SwitchBasic(uint16_t value);
    // BASIC's third module answers reads where the driver's socket leaves a gap.
    void SetBasicPaged(bool paged);

    bool m_basicPaged = false;
    std::unique_ptr<uint8_t[]> m_basic;
    std::unique_ptr<uint8_t[]> m_saved;
    CFloppyController m_floppy;
};

}  // namespace tervane
