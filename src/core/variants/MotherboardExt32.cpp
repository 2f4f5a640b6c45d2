/*
 * Models 32 KiB of paged RAM as four 8 KiB pages held in m_pages, one of which lives in the
 * machine image at the window 0120000. SelectPage saves the window into the current page's slot
 * and copies the chosen one in, so reads need no override. Writes to 0100000..0117777 pick the
 * page, and writes inside the window go straight to the image.
 */
#include "variants/MotherboardExt32.h"

#include <cstring>

#include "machine/MachineArchive.h"
#include "machine/RomModules.h"

namespace tervane {

CMotherboardExt32::CMotherboardExt32() : m_pages(std::make_unique<uint8_t[]>(kPageSize * kPageCount))
{
    // Nothing answers from 0140000 to the top of the address space.
    SetAnswering(kEmptyStart, kAddressSpaceSize, false);
}

bool CMotherboardExt32::WriteExtended(uint16_t address, uint16_t value, bool byteAccess)
{
    if (address >= kPageRegisterStart && address < kWindowStart) {
        // Only the low two bits count: writing 5 selects page 1.
        SelectPage(value & 3);
        return true;
    }
    if (address >= kWindowStart && address < kWindowStart + kPageSize) {
        if (byteAccess)
            Image()[address] = static_cast<uint8_t>(value);
        else
            StoreWord(address, value);
        return true;
    }
    return false;
}

void CMotherboardExt32::WriteByte(uint32_t address, uint8_t value)
{
    // Register pseudo-addresses skip the paging logic and go to the base class.
    if (IsRegisterPseudoAddress(address) || !WriteExtended(static_cast<uint16_t>(address), value, true))
        CMotherboard::WriteByte(address, value);
}

void CMotherboardExt32::WriteWord(uint32_t address, uint16_t value)
{
    if (IsRegisterPseudoAddress(address) || !WriteExtended(static_cast<uint16_t>(address & 0xFFFE), value, false))
        CMotherboard::WriteWord(address, value);
}

void CMotherboardExt32::SelectPage(int index)
{
    std::memcpy(&m_pages[m_currentPage * kPageSize], &Image()[kWindowStart], kPageSize);
    m_currentPage = index;
    std::memcpy(&Image()[kWindowStart], &m_pages[m_currentPage * kPageSize], kPageSize);
}

void CMotherboardExt32::LoadRoms()
{
    LoadModuleAt(kRomMonitor, 0100000);
    // The window starts as page 3, so page 3's slot is the first one that SelectPage saves into.
    m_currentPage = 3;
}

bool CMotherboardExt32::Serialize(IMachineArchive& archive, const ScreenPicture& picture)
{
    if (!CMotherboard::Serialize(archive, picture)) return false;
    int32_t page = m_currentPage;
    if (!archive.TransferExtendedMemory(page, m_pages.get())) return false;
    // A page number from a file is only ever used as an index into the four pages.
    if (archive.IsLoading()) m_currentPage = page & 3;
    return true;
}

}  // namespace tervane
