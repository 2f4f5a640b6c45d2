#include "desktop/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <thread>

#include "desktop/BlockStream.h"

namespace tervane {

namespace {

// The device's own buffer is the delay from a slice to its sound: each slice is emulated
// when the device asks for its block, and the buffer's rest covers the emulation's time.
// Smaller buffers make PulseAudio stop the stream. One block may still be staged, when a
// slice came late and the device played silence meanwhile.
constexpr size_t kStagedBlocks = 1;
constexpr std::chrono::milliseconds kDeviceBuffer{30};
// How long the device waits for a slice it asked for before it plays silence.
constexpr std::chrono::milliseconds kTakeWait{10};
// At the end, how long the last blocks may take to be played before the device stops.
constexpr std::chrono::milliseconds kDrainLimit{200};
// A device that takes no block for this long has stalled; the output goes silent.
constexpr std::chrono::milliseconds kStallLimit{2000};

}  // namespace

CAudioOutput::CAudioOutput(int32_t blocksPerSecond)
    : m_staging(SoundBlockLength(blocksPerSecond), kStagedBlocks, kTakeWait), m_pacing(blocksPerSecond, m_clock)
{
    m_thread.setObjectName(QStringLiteral("Sound"));
    m_thread.start();
    m_threadContext = std::make_unique<QObject>();
    m_threadContext->moveToThread(&m_thread);
    const uint32_t sampleRate = SoundSampleRate(blocksPerSecond);
    bool opened = false;
    QMetaObject::invokeMethod(
        m_threadContext.get(), [this, sampleRate, &opened] { opened = OpenDevice(sampleRate); }, Qt::BlockingQueuedConnection);
    m_silent = !opened;
}

CAudioOutput::~CAudioOutput()
{
    // The last blocks (the fade to silence) are played before the device stops.
    if (!m_silent && m_staging.WaitUntilTaken(kDrainLimit)) std::this_thread::sleep_for(kDeviceBuffer);
    m_staging.Abandon();
    QMetaObject::invokeMethod(m_threadContext.get(), [this] { CloseDevice(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_threadContext.reset();
}

bool CAudioOutput::OpenDevice(uint32_t sampleRate)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(sampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::UInt8);
    if (device.isNull() || !device.isFormatSupported(format)) return false;

    m_stream = std::make_unique<CBlockStream>(m_staging);
    m_stream->open(QIODevice::ReadOnly);
    m_device = std::make_unique<QAudioSink>(device, format);
    m_device->setBufferSize(static_cast<qsizetype>(format.bytesForDuration(
        std::chrono::duration_cast<std::chrono::microseconds>(kDeviceBuffer).count())));
    QObject::connect(m_device.get(), &QAudioSink::stateChanged, m_threadContext.get(), [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_device->error() != QAudio::NoError) m_staging.Abandon();
    });
    m_device->start(m_stream.get());
    return m_device->error() == QAudio::NoError && m_device->state() != QAudio::StoppedState;
}

void CAudioOutput::CloseDevice()
{
    if (m_device) m_device->stop();
    m_device.reset();
    m_stream.reset();
}

void CAudioOutput::Submit(const uint8_t* samples, size_t count)
{
    if (!m_silent && m_staging.Stage(samples, count, kStallLimit) && m_staging.WaitUntilWanted(kStallLimit)) return;
    m_silent = true;
    m_pacing.Submit(samples, count);
}

}  // namespace tervane
