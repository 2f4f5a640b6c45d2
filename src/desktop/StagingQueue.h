#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tervane {

// The hand-over of sound blocks between the emulation and the sound thread. The emulation
// stages blocks; the sound thread takes one block each time the device wants the next
// one: the oldest staged block, or silence when none is staged: the last sample taken,
// held, so that a gap (a modal dialog, a late slice) neither steps nor clicks; before the
// first block that is the middle level. Staging waits
// while the queue is full, until the sound thread takes a block, which is what paces the
// emulation; blocks taken while nothing was staged give no credit.
//
// With a depth of one this is the plain hand-shake of one staging block, a data-ready
// flag and a block-consumed signal. Sound devices that take several blocks at a time need
// a deeper queue, or each such burst would find one block only and play silence after it.
//
// Blocks may also be made on demand: a take that finds nothing staged waits a little for
// one, and the emulation waits until a take is waiting before it makes the next block.
// A key pressed is then heard a whole block sooner than from a staged block.
class CStagingQueue {
public:
    static constexpr uint8_t kMiddle = 128;

    // takeWait: how long a take waits for a block before it plays silence.
    CStagingQueue(size_t blockLength, size_t depth, std::chrono::milliseconds takeWait = {});

    size_t BlockLength() const { return m_blockLength; }

    // The emulation's side: waits until the queue has room, then stages the samples (count
    // of them, at most a block; a short block is padded with its last sample). False, staging
    // nothing, when no room came within the time limit or the sound thread has gone.
    bool Stage(const uint8_t* samples, size_t count, std::chrono::milliseconds limit);

    // Waits until a take waits for a block and nothing is staged: the time to make the next
    // block. False when the time limit came first or the sound thread has gone.
    bool WaitUntilWanted(std::chrono::milliseconds limit);

    // The sound thread's side: fills a block's worth of bytes and makes room.
    void Take(uint8_t* block);

    // Waits until the sound thread has taken every staged block; false when the time limit
    // came first or the sound thread has gone.
    bool WaitUntilTaken(std::chrono::milliseconds limit);

    // The sound thread has stopped taking blocks: staging fails from now on.
    void Abandon();

private:
    uint8_t* Slot(size_t index) { return m_slots.data() + index % m_depth * m_blockLength; }

    std::mutex m_lock;
    std::condition_variable m_room;    // a block was taken, or a take waits
    std::condition_variable m_staging; // a block was staged
    size_t m_blockLength;
    size_t m_depth;
    std::chrono::milliseconds m_takeWait;
    std::vector<uint8_t> m_slots;  // depth blocks, used as a ring
    size_t m_first = 0;            // the oldest staged block
    size_t m_staged = 0;
    size_t m_waitingTakes = 0;
    bool m_abandoned = false;
    uint8_t m_lastSample;  // of the last block taken
};

}  // namespace tervane
