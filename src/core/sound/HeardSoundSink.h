#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/OutputStage.h"
#include "sound/SoundSink.h"

namespace tervane {

class CSoundChannel;

// The sound as a listener hears it: every block of the mix passes the output stage on
// its way to the output. Switching the speaker or the covox on or off changes what the
// mix is made of (and how far the speaker moves it); the stage is told at the first block
// mixed so, and takes the change in without a pop.
class CHeardSoundSink : public ISoundSink {
public:
    // The output and the channels must outlive the sink.
    CHeardSoundSink(ISoundSink& output, uint32_t sampleRate, const CSoundChannel& speaker,
                    const CSoundChannel& covox);

    size_t GetBlockLength() const override { return m_output.GetBlockLength(); }
    void Submit(const uint8_t* samples, size_t count) override;

    void SetVolume(int percent) { m_stage.SetVolume(percent); }
    int GetVolume() const { return m_stage.GetVolume(); }
    // The end of the sound: hands the output blocks that fade to the middle level.
    void FadeOut();

private:
    void FollowChannels();

    ISoundSink& m_output;
    const CSoundChannel& m_speaker;
    const CSoundChannel& m_covox;
    bool m_speakerOn;
    bool m_covoxOn;
    COutputStage m_stage;
    std::vector<uint8_t> m_block;
};

}  // namespace tervane
