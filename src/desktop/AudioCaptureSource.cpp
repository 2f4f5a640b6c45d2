/*
 * Captures the default audio input, resamples it to the tape's 8-bit mono rate and hands
 * fixed-size blocks to a handler. Start picks a format, opens a QAudioSource and connects its
 * readyRead to Convert. Convert averages each frame's channels and steps through input frames at
 * the rate ratio, carrying the position and any split frame over to the next read. Stop
 * disconnects and releases the device, and the destructor runs it too.
 */
#include "desktop/AudioCaptureSource.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

#include "tape/TapeCoding.h"

namespace tervane {

namespace {

// One channel of a frame as an 8-bit unsigned sample.
uint8_t SampleAt(const char* at, QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8: return static_cast<uint8_t>(*at);
    case QAudioFormat::Int16: {
        int16_t value;
        std::memcpy(&value, at, sizeof value);
        // Keeps the high byte and shifts signed to unsigned: −32768 gives 0 and 32767 gives 255.
        return static_cast<uint8_t>((value >> 8) + 128);
    }
    case QAudioFormat::Int32: {
        int32_t value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<uint8_t>((value >> 24) + 128);
    }
    case QAudioFormat::Float: {
        float value;
        std::memcpy(&value, at, sizeof value);
        // −1.0 maps to 0 and 1.0 to 256, which the clamp holds at 255.
        return static_cast<uint8_t>(std::clamp(value * 128.0f + 128.0f, 0.0f, 255.0f));
    }
    // An unknown format reads as the midpoint 128.
    default: return 128;
    }
}

}  // namespace

CAudioCaptureSource::CAudioCaptureSource() = default;

CAudioCaptureSource::~CAudioCaptureSource() { Stop(); }

bool CAudioCaptureSource::Start(BlockHandler handler)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(kTapeSampleRate));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::UInt8);
    // Falls back to the device's preferred format, which Convert then turns into 8-bit mono at the
    // tape rate.
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.bytesPerFrame() <= 0) return false;

    m_format = format;
    m_handler = std::move(handler);
    m_block.clear();
    m_block.reserve(kCaptureBlockSamples);
    // Clears the state of any earlier capture before new data can arrive.
    m_position = 0;
    m_partial.clear();
    m_source = std::make_unique<QAudioSource>(device, format);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        Stop();
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &CAudioCaptureSource::OnReadyRead);
    return true;
}

void CAudioCaptureSource::Stop()
{
    // Disconnecting first keeps OnReadyRead from running on a source that is stopping.
    if (m_input) disconnect(m_input, nullptr, this, nullptr);
    if (m_source) m_source->stop();
    m_source.reset();
    m_input = nullptr;
    m_handler = nullptr;
}

void CAudioCaptureSource::OnReadyRead()
{
    if (m_input) Convert(m_input->readAll());
}

void CAudioCaptureSource::Convert(const QByteArray& bytes)
{
    m_partial += bytes;
    const int frameBytes = m_format.bytesPerFrame();
    const int sampleBytes = m_format.bytesPerSample();
    // Only whole frames are consumed; the bytes of a split frame stay in m_partial.
    const qsizetype frames = m_partial.size() / frameBytes;
    // Nearest input frame for each output sample; several channels are mixed.
    const double step = double(m_format.sampleRate()) / kTapeSampleRate;
    while (m_position < double(frames)) {
        // The position is truncated: at 48000 Hz the step is about 1.088, so ten frames yield
        // samples from frames 0 to 9, and 0.884 carries over to the next call.
        const char* frame = m_partial.constData() + static_cast<qsizetype>(m_position) * frameBytes;
        int sum = 0;
        for (int channel = 0; channel < m_format.channelCount(); ++channel)
            sum += SampleAt(frame + channel * sampleBytes, m_format.sampleFormat());
        m_block.push_back(static_cast<uint8_t>(sum / m_format.channelCount()));
        m_position += step;
        if (m_block.size() == kCaptureBlockSamples) {
            // The handler gets the full block synchronously, before the block is cleared.
            if (m_handler) m_handler(m_block);
            m_block.clear();
        }
    }
    m_position -= double(frames);
    m_partial.remove(0, frames * frameBytes);
}

}  // namespace tervane
