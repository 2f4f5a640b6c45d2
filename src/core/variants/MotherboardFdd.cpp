/*
 * Models the floppy variant. Extra RAM sits in the image at 0120000..0157777, BASIC is kept in
 * m_basic, and m_saved holds whatever BASIC covers while it is paged in. A write to the control
 * register 0177130 runs SwitchBasic, which swaps 060000 bytes between the image and these buffers
 * and updates m_basicPaged. That flag also decides whether extra RAM takes writes and which range
 * answers reads. The driver's transfer routine is a firmware trap that runs FloppyTransfer.
 */
#include "variants/MotherboardFdd.h"

#include <cstring>

#include "machine/MachineArchive.h"
#include "machine/RomModules.h"

namespace tervane {

CMotherboardFdd::CMotherboardFdd()
    : m_basic(std::make_unique<uint8_t[]>(kBasicSize)), m_saved(std::make_unique<uint8_t[]>(kBasicSize))
{
    // Setting PC to the routine's return skips the ROM routine's body, so the transfer takes no
    // emulated time.
    SetFirmwareTrap(kDiskRoutineAddress, [this](CMotherboard&) {
        FloppyTransfer();
        Cpu().SetReg(CCpu::kPC, kDiskRoutineReturn);
    });
    SetBasicPaged(false);
}

void CMotherboardFdd::SetBasicPaged(bool paged)
{
    m_basicPaged = paged;
    SetAnswering(kFloppyRomEnd, kAddressSpaceSize, paged);
}

bool CMotherboardFdd::IsWritableRegister(uint16_t address) const
{
    return address == kRegFloppyControl || address == kRegFloppyData || CMotherboard::IsWritableRegister(address);
}

uint16_t CMotherboardFdd::ReadUnfitted(uint16_t address)
{
    // The controller's registers sit in the gap above the driver's ROM.
    const uint16_t even = address & 0xFFFE;
    if (even == kRegFloppyControl || even == kRegFloppyData) return LoadWord(even);
    return CMotherboard::ReadUnfitted(address);
}

bool CMotherboardFdd::WriteExtraRam(uint16_t address, uint16_t value, bool byteAccess)
{
    if (address < kExtraRamStart || address >= kFloppyRomStart) return false;
    if (m_basicPaged) RefuseWrite(address);
    if (byteAccess)
        Image()[address] = static_cast<uint8_t>(value);
    else
        StoreWord(address, value);
    return true;
}

void CMotherboardFdd::WriteByte(uint32_t address, uint8_t value)
{
    if (IsRegisterPseudoAddress(address)) return CMotherboard::WriteByte(address, value);
    const uint16_t local = static_cast<uint16_t>(address);
    if (WriteExtraRam(local, value, true)) return;
    // The base class stores the register first, and only then does SwitchBasic act on the value
    // written.
    CMotherboard::WriteByte(address, value);
    if (local == kRegFloppyControl) SwitchBasic(value);
}

void CMotherboardFdd::WriteWord(uint32_t address, uint16_t value)
{
    if (IsRegisterPseudoAddress(address)) return CMotherboard::WriteWord(address, value);
    const uint16_t local = static_cast<uint16_t>(address & 0xFFFE);
    if (WriteExtraRam(local, value, false)) return;
    CMotherboard::WriteWord(address, value);
    if (local == kRegFloppyControl) SwitchBasic(value);
}

void CMotherboardFdd::SwitchBasic(uint16_t value)
{
    // The copies take the stored register words at the top of the range along.
    uint8_t* const upper = &Image()[kExtraRamStart];
    // Checking the current state keeps a repeated page-in from overwriting m_saved with BASIC
    // itself. For example, writing 04 pages BASIC in, writing 04 again changes nothing, and
    // writing 0 pages it out and restores the saved bytes.
    if ((value & kBasicPageBits) && !m_basicPaged) {
        std::memcpy(m_saved.get(), upper, kBasicSize);
        std::memcpy(upper, m_basic.get(), kBasicSize);
        SetBasicPaged(true);
    } else if (!(value & kBasicPageBits) && m_basicPaged) {
        std::memcpy(upper, m_saved.get(), kBasicSize);
        SetBasicPaged(false);
    }
}

void CMotherboardFdd::LoadRoms()
{
    LoadModule(kRomBasic1, &m_basic[0], kBasicSize);
    LoadModule(kRomBasic2, &m_basic[020000], kBasicSize - 020000);
    LoadModule(kRomBasic3, &m_basic[040000], kBasicSize - 040000);
    LoadModuleAt(kRomMonitor, 0100000);
    LoadModuleAt(kRomFloppyDriver, kFloppyRomStart);
    // m_saved starts as the image after the ROMs are loaded, including the driver ROM at 0160000,
    // so the first page-out restores them.
    std::memcpy(m_saved.get(), &Image()[kExtraRamStart], kBasicSize);
}

bool CMotherboardFdd::Serialize(IMachineArchive& archive, const ScreenPicture& picture)
{
    if (!CMotherboard::Serialize(archive, picture)) return false;
    int32_t paged = m_basicPaged ? 1 : 0;
    if (!archive.TransferFloppyMemory(paged, m_basic.get(), m_saved.get())) return false;
    // SetBasicPaged is used rather than a bare assignment, so that the answering range follows the
    // loaded flag.
    if (archive.IsLoading()) SetBasicPaged(paged != 0);
    return true;
}

}  // namespace tervane
