#pragma once

#include <memory>

#include "machine/Motherboard.h"

namespace tervane {

// The BK0010(01) with 32 KiB of extra RAM seen through an 8 KiB window at 0120000; a
// write anywhere in 0100000..0117777 selects which of the four pages the window shows.
// Above the window no ROM is fitted: reads of 0140000..0177657 trap.
class CMotherboardExt32 : public CMotherboard {
public:
    static constexpr uint16_t kPageRegisterStart = 0100000;
    static constexpr uint16_t kWindowStart = 0120000;
    static constexpr uint32_t kPageSize = 020000;
    static constexpr int kPageCount = 4;
    static constexpr uint32_t kEmptyStart = kWindowStart + kPageSize;

    CMotherboardExt32();

    void WriteByte(uint32_t address, uint8_t value) override;
    void WriteWord(uint32_t address, uint16_t value) override;
    void LoadRoms() override;
    int GetType() const override { return kMachineExtended32; }
    bool Serialize(IMachineArchive& archive, const ScreenPicture& picture) override;

    // Keeps the window in its page and shows another one.
    void SelectPage(int index);
    int CurrentPage() const { return m_currentPage; }
    const uint8_t* PageStore() const { return m_pages.get(); }

private:
    // True when the write was the page register's or the window's.
    bool WriteExtended(uint16_t address, uint16_t value, bool byteAccess);

    int32_t m_currentPage = 3;
    std::unique_ptr<uint8_t[]> m_pages;
};

}  // namespace tervane
