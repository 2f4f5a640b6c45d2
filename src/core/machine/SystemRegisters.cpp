// The device registers at the top of the address space and the programmable timer.

#include "machine/Exceptions.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

constexpr uint16_t kTimerStop = 01;
constexpr uint16_t kTimerWrap = 02;
constexpr uint16_t kTimerExpiryEnable = 04;
constexpr uint16_t kTimerOneShot = 010;
constexpr uint16_t kTimerRun = 020;
constexpr uint16_t kTimerDivide16 = 040;
constexpr uint16_t kTimerDivide4 = 0100;
constexpr uint16_t kTimerExpired = 0200;

}  // namespace

int32_t CMotherboard::s_timerPrescaler = kTimerPrescalerPeriod;

bool CMotherboard::IsWritableRegister(uint16_t address) const
{
    switch (address) {
    case kRegKeyboardStatus:
    case kRegKeyboardData:
    case kRegScroll:
    case kRegTimerReload:
    case kRegTimerCounter:
    case kRegTimerControl:
    case kRegParallelPort:
    case kRegSystem:
        return true;
    default:
        return false;
    }
}

uint16_t CMotherboard::ReadRegister(uint16_t address, bool byteAccess)
{
    const uint16_t even = address & 0xFFFE;
    // From the timer's registers up the values keep time; the keyboard's and the scroll
    // register's below them do not, and a program waiting for a key reads them all along.
    if (even >= kRegTimerReload) BringDevicesUpToDate();
    uint16_t value = LoadWord(even);
    if (even == kRegKeyboardData) {
        StoreWord(kRegKeyboardStatus, LoadWord(kRegKeyboardStatus) & ~kKeyReady);
    } else if (even == kRegSystem && m_speaker) {
        // The speaker brings the tape-input bit up to date; the program sees the fresh bit.
        m_speaker->ReadWord(kRegSystem, value);
        StoreWord(kRegSystem, value);
    }
    return (byteAccess && (address & 1)) ? static_cast<uint16_t>(value >> 8) : value;
}

void CMotherboard::WriteRegister(uint16_t address, uint16_t value)
{
    BringDevicesUpToDate();
    const auto storeMasked = [&](uint16_t mask) {
        StoreWord(address, static_cast<uint16_t>((LoadWord(address) & ~mask) | (value & mask)));
    };
    switch (address) {
    case kRegKeyboardStatus:
        storeMasked(kKeyboardInterruptDisabled);
        break;
    case kRegKeyboardData:
        RefuseWrite(address);
    case kRegScroll:
        if (m_screen) m_screen->WriteWord(kRegScroll, value);
        storeMasked(01377);
        break;
    case kRegTimerCounter:
        break;  // the counter changes only by itself
    case kRegTimerControl:
        if (value & ~kTimerRun) StoreWord(kRegTimerCounter, LoadWord(kRegTimerReload));
        storeMasked(0377);
        break;
    case kRegParallelPort:
        if (m_covox) m_covox->WriteWord(kRegParallelPort, value);
        break;
    case kRegSystem:
        if (m_speaker) m_speaker->WriteWord(kRegSystem, value);
        break;
    default:
        storeMasked(0177777);
        break;
    }
}

void CMotherboard::AdvanceTimer(uint64_t units)
{
    if (units <= m_unitsBeforeTimerTick) {
        m_unitsBeforeTimerTick -= static_cast<uint32_t>(units);
        return;
    }
    const uint64_t afterFirstTick = units - m_unitsBeforeTimerTick - 1;
    uint64_t timerTicks = afterFirstTick / kSoundUnitsPerTimerTick + 1;
    m_unitsBeforeTimerTick = static_cast<uint32_t>(kSoundUnitsPerTimerTick - 1 - afterFirstTick % kSoundUnitsPerTimerTick);
    // A stopped timer stays as it is, so the ticks left need not be given.
    for (; timerTicks > 0; --timerTicks) {
        const uint16_t control = LoadWord(kRegTimerControl);
        if ((control & kTimerStop) || !(control & kTimerRun)) break;
        TimerTick();
    }
}

void CMotherboard::TimerTick()
{
    const uint16_t control = LoadWord(kRegTimerControl);
    int32_t step = (control & kTimerDivide16) ? 4 : 64;
    if (control & kTimerDivide4) step /= 4;
    if ((control & kTimerStop) || !(control & kTimerRun)) return;

    s_timerPrescaler -= step;
    if (s_timerPrescaler > 0) return;

    uint16_t counter = static_cast<uint16_t>(LoadWord(kRegTimerCounter) - 1);
    if (counter == 0 && !(control & kTimerWrap)) {
        uint16_t newControl = control;
        if (control & kTimerExpiryEnable) newControl |= kTimerExpired;
        if (control & kTimerOneShot) {
            // One-shot: the run ends with the counter at 0; the expired flag stays as set above.
            newControl &= ~kTimerRun;
        } else {
            counter = LoadWord(kRegTimerReload);
        }
        StoreWord(kRegTimerControl, newControl);
    }
    StoreWord(kRegTimerCounter, counter);
    s_timerPrescaler = kTimerPrescalerPeriod;
}

}  // namespace tervane
