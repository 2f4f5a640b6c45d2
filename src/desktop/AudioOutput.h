#pragma once

#include <QThread>
#include <memory>

#include "desktop/StagingQueue.h"
#include "sound/SoundSinks.h"

class QAudioSink;

namespace tervane {

class CBlockStream;

// The BK's sound on the host's default audio output: 8-bit unsigned mono at the stream's
// rate, played from a sound thread of its own that takes one block from the staging queue
// whenever the device wants more. Handing over a block waits while the queue is full,
// that is until the device has taken a block, so the device's clock paces the emulation.
// Where nothing new is staged the device plays silence. Without a usable device,
// or when the device fails or stops taking blocks, the output falls silent and paces the
// emulation by the host's clock instead; nothing is reported.
class CAudioOutput : public ISoundSink {
public:
    explicit CAudioOutput(int32_t blocksPerSecond);
    ~CAudioOutput() override;
    CAudioOutput(const CAudioOutput&) = delete;
    CAudioOutput& operator=(const CAudioOutput&) = delete;

    size_t GetBlockLength() const override { return m_staging.BlockLength(); }
    void Submit(const uint8_t* samples, size_t count) override;

    bool IsSilent() const { return m_silent; }

private:
    // On the sound thread: opens the default device and starts it pulling blocks.
    bool OpenDevice(uint32_t sampleRate);
    // On the sound thread: stops the device.
    void CloseDevice();

    CStagingQueue m_staging;
    CSteadyPacingClock m_clock;
    CPacedSoundSink m_pacing;  // the silent output's pace
    bool m_silent = true;

    QThread m_thread;
    std::unique_ptr<QObject> m_threadContext;  // lives on the sound thread
    std::unique_ptr<CBlockStream> m_stream;
    std::unique_ptr<QAudioSink> m_device;
};

}  // namespace tervane
