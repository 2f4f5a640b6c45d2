#pragma once

#include <QAudioFormat>
#include <QObject>
#include <memory>
#include <vector>

#include "tape/TapeSoundSource.h"

class QAudioSource;
class QIODevice;

namespace tervane {

// The sound card's default input as the tape manager's sound: 8-bit mono at 44100 samples
// a second, or the device's own format converted to it, handed over in half-second blocks
// on the thread that started it.
class CAudioCaptureSource : public QObject, public ITapeSoundSource {
    Q_OBJECT

public:
    CAudioCaptureSource();
    ~CAudioCaptureSource() override;

    bool Start(BlockHandler handler) override;
    void Stop() override;

private:
    void OnReadyRead();
    // Appends the device's bytes as 8-bit mono samples at 44100 a second.
    void Convert(const QByteArray& bytes);

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_input = nullptr;
    QAudioFormat m_format;
    BlockHandler m_handler;
    std::vector<uint8_t> m_block;
    double m_position = 0;  // in input frames, for the rate conversion
    QByteArray m_partial;   // a frame that the device split
};

}  // namespace tervane
