/*
 * A bounded ring of fixed-length blocks guarded by one mutex. Stage fills the slot after the
 * newest staged block, Take empties the oldest, and each wakes the other through m_staging and
 * m_room. WaitUntilWanted and WaitUntilTaken let the emulation wait on that same state, and
 * Abandon wakes every waiter for good.
 */
#include "desktop/StagingQueue.h"

#include <algorithm>
#include <cstring>

namespace tervane {

CStagingQueue::CStagingQueue(size_t blockLength, size_t depth, std::chrono::milliseconds takeWait)
    : m_blockLength(blockLength), m_depth(std::max<size_t>(depth, 1)), m_takeWait(takeWait),
      m_slots(m_blockLength * m_depth, 0), m_lastSample(kMiddle)
{
}

bool CStagingQueue::Stage(const uint8_t* samples, size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    if (!m_room.wait_for(lock, limit, [this] { return m_staged < m_depth || m_abandoned; }) || m_abandoned)
        return false;
    uint8_t* slot = Slot(m_first + m_staged);
    const size_t length = std::min(count, m_blockLength);
    std::memcpy(slot, samples, length);
    // A short block is padded with its own last sample, or with the last sample taken when the
    // block is empty: with block length 4, samples {10, 20} stage {10, 20, 20, 20}.
    std::memset(slot + length, length ? samples[length - 1] : m_lastSample, m_blockLength - length);
    ++m_staged;
    m_staging.notify_all();
    return true;
}

bool CStagingQueue::WaitUntilWanted(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_room.wait_for(lock, limit, [this] { return (m_staged == 0 && m_waitingTakes > 0) || m_abandoned; }) &&
           !m_abandoned;
}

void CStagingQueue::Take(uint8_t* block)
{
    {
        std::unique_lock lock(m_lock);
        // The waiting take is counted and announced on m_room, which is what WaitUntilWanted waits
        // for.
        if (m_staged == 0 && m_takeWait.count() > 0) {
            ++m_waitingTakes;
            m_room.notify_all();
            m_staging.wait_for(lock, m_takeWait, [this] { return m_staged > 0 || m_abandoned; });
            --m_waitingTakes;
        }
        // Playing silence changes neither m_staged nor m_lastSample, so it frees no room for
        // staging.
        if (m_staged == 0) {
            std::memset(block, m_lastSample, m_blockLength);
            return;
        }
        std::memcpy(block, Slot(m_first), m_blockLength);
        if (m_blockLength) m_lastSample = block[m_blockLength - 1];
        m_first = (m_first + 1) % m_depth;
        --m_staged;
    }
    m_room.notify_all();
}

bool CStagingQueue::WaitUntilTaken(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_lock);
    return m_room.wait_for(lock, limit, [this] { return m_staged == 0 || m_abandoned; }) && !m_abandoned;
}

void CStagingQueue::Abandon()
{
    {
        std::lock_guard lock(m_lock);
        m_abandoned = true;
    }
    m_room.notify_all();
    m_staging.notify_all();
}

}  // namespace tervane
