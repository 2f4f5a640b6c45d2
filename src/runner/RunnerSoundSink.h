#pragma once

#include <memory>
#include <string>

#include "sound/HeardSoundSink.h"
#include "sound/SoundSinks.h"

namespace tervane {

// The runner's sound output: it takes blocks at once (or, from --realtime on, at real
// speed) and keeps the run's sound when it is to be written out: the mix as the machine
// makes it, and, once told the channels, also as a listener hears it.
class CRunnerSoundSink : public ISoundSink {
public:
    CRunnerSoundSink(int32_t blocksPerSecond, bool keepSamples)
        : m_blocksPerSecond(blocksPerSecond), m_taken(blocksPerSecond, keepSamples)
    {
    }

    size_t GetBlockLength() const override { return m_taken.GetBlockLength(); }
    void Submit(const uint8_t* samples, size_t count) override
    {
        m_taken.Submit(samples, count);
        if (m_heard) m_heard->Submit(samples, count);
        if (m_pacer) m_pacer->Submit(samples, count);
    }

    void PaceAtRealTime()
    {
        if (!m_pacer) m_pacer = std::make_unique<CPacedSoundSink>(m_blocksPerSecond, m_clock);
    }
    // Keeps the heard sound too, from the next block on; the channels must outlive the sink.
    void KeepHeardSound(const CSoundChannel& speaker, const CSoundChannel& covox)
    {
        m_heardTaken = std::make_unique<CImmediateSoundSink>(m_blocksPerSecond, true);
        m_heard = std::make_unique<CHeardSoundSink>(*m_heardTaken, m_heardTaken->GetSampleRate(), speaker, covox);
    }
    bool SaveWav(const std::string& path) const { return m_taken.SaveWav(path); }
    bool SaveHeardWav(const std::string& path) const { return m_heardTaken && m_heardTaken->SaveWav(path); }

private:
    int32_t m_blocksPerSecond;
    CImmediateSoundSink m_taken;
    CSteadyPacingClock m_clock;
    std::unique_ptr<CPacedSoundSink> m_pacer;
    std::unique_ptr<CImmediateSoundSink> m_heardTaken;
    std::unique_ptr<CHeardSoundSink> m_heard;
};

}  // namespace tervane
