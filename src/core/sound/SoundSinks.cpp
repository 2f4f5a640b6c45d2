/*
 * Provides two sound outputs. The immediate one never waits: it counts blocks and, when asked,
 * keeps their samples for a WAV file. The paced one ignores the samples and sleeps on an
 * IPacingClock until a grid of blocks-per-second points, so blocks leave at real time.
 * CSteadyPacingClock backs that clock with steady_clock.
 */
#include "sound/SoundSinks.h"

#include <algorithm>
#include <span>
#include <thread>
#include <type_traits>

#include "common/WaveFile.h"

namespace tervane {

namespace {

using Nanoseconds = std::chrono::nanoseconds;
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// NextGridPoint treats count() as nanoseconds, so this check ties the arithmetic to the clock's
// unit.
static_assert(std::is_same_v<IPacingClock::TimePoint::duration, Nanoseconds>,
              "the pacing grid is counted in nanoseconds");

}  // namespace

CImmediateSoundSink::CImmediateSoundSink(int32_t blocksPerSecond, bool keepSamples)
    : m_sampleRate(SoundSampleRate(blocksPerSecond)), m_blockLength(SoundBlockLength(blocksPerSecond)),
      m_keepSamples(keepSamples)
{
}

void CImmediateSoundSink::Submit(const uint8_t* samples, size_t count)
{
    ++m_blocks;
    // The kept samples grow by one block per call. SaveWav writes whatever has been kept, which is
    // nothing when keepSamples is false.
    if (m_keepSamples) m_samples.insert(m_samples.end(), samples, samples + count);
}

bool CImmediateSoundSink::SaveWav(const std::string& path) const
{
    return WriteWaveFile(path, std::span<const uint8_t>(m_samples));
}

IPacingClock::TimePoint CSteadyPacingClock::Now() { return std::chrono::steady_clock::now(); }

void CSteadyPacingClock::SleepUntil(TimePoint time) { std::this_thread::sleep_until(time); }

CPacedSoundSink::CPacedSoundSink(int32_t blocksPerSecond, IPacingClock& clock)
    : m_clock(clock), m_blocksPerSecond(std::max(blocksPerSecond, 1)),
      m_blockLength(SoundBlockLength(blocksPerSecond)), m_origin(clock.Now()), m_lastTaken(m_origin)
{
}

IPacingClock::TimePoint CPacedSoundSink::NextGridPoint(IPacingClock::TimePoint time)
{
    // Grid point k of a second lies ⌈k × 10⁹ / blocks⌉ ns after the second's start; keeping
    // the origin within a second of the time keeps the products small and the grid exact.
    int64_t elapsed = std::max<int64_t>((time - m_origin).count(), 0);
    const int64_t seconds = elapsed / kNanosecondsPerSecond;
    // The origin moves forward only by whole seconds, so grid points stay where they were.
    m_origin += Nanoseconds(seconds * kNanosecondsPerSecond);
    elapsed -= seconds * kNanosecondsPerSecond;

    // For example, at 50 blocks and 25,000,000 ns elapsed, k is 2 and the point is 40,000,000 ns.
    // At 3 blocks a second, k=1 gives ⌈10⁹/3⌉ = 333,333,334 ns.
    const int64_t k = elapsed * m_blocksPerSecond / kNanosecondsPerSecond + 1;
    return m_origin + Nanoseconds((k * kNanosecondsPerSecond + m_blocksPerSecond - 1) / m_blocksPerSecond);
}

void CPacedSoundSink::Submit(const uint8_t*, size_t)
{
    const IPacingClock::TimePoint due = NextGridPoint(m_lastTaken);
    const IPacingClock::TimePoint now = m_clock.Now();
    // A late block is taken at once and the grid restarts after the present time, so a slow slice
    // is followed by no burst of catch-up blocks.
    if (now >= due) {
        m_lastTaken = now;
        return;
    }
    while (m_clock.Now() < due) m_clock.SleepUntil(due);
    // Recording the due point itself makes the next call aim at the following grid point.
    m_lastTaken = due;
}

}  // namespace tervane
