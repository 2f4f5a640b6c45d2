/*
 * Places an output stage between the mixed sound and the real output, so each submitted block is
 * filtered and scaled before it is passed on. The sink remembers whether the speaker and the covox
 * were enabled. Before each block it compares that memory with the channels, and when either has
 * changed it rescales the stage and rejoins it. FadeOut keeps submitting held blocks until the
 * stage reaches silence.
 */
#include "sound/HeardSoundSink.h"

#include "sound/SliceSound.h"
#include "sound/SoundChannels.h"

namespace tervane {

CHeardSoundSink::CHeardSoundSink(ISoundSink& output, uint32_t sampleRate, const CSoundChannel& speaker,
                                 const CSoundChannel& covox)
    : m_output(output), m_speaker(speaker), m_covox(covox), m_speakerOn(speaker.IsEnabled()),
      m_covoxOn(covox.IsEnabled()), m_stage(sampleRate)
{
    // The speaker step starts out matching whether the covox is mixed in at construction.
    m_stage.SetSpeakerStep(SpeakerStepInMix(m_covoxOn));
}

void CHeardSoundSink::FollowChannels()
{
    if (m_speaker.IsEnabled() == m_speakerOn && m_covox.IsEnabled() == m_covoxOn) return;
    m_speakerOn = m_speaker.IsEnabled();
    m_covoxOn = m_covox.IsEnabled();
    m_stage.SetSpeakerStep(SpeakerStepInMix(m_covoxOn));
    // Rejoin makes the new mix's resting level count as the old one, so the switch is not heard as
    // a step.
    m_stage.Rejoin();
}

void CHeardSoundSink::Submit(const uint8_t* samples, size_t count)
{
    FollowChannels();
    m_block.resize(count);
    m_stage.Process(samples, m_block.data(), count);
    m_output.Submit(m_block.data(), count);
}

void CHeardSoundSink::FadeOut()
{
    m_stage.FadeOut();
    m_block.resize(m_output.GetBlockLength());
    // Processing an empty block never advances the fade, so the empty check keeps a zero block
    // length from looping forever.
    do {
        m_stage.ProcessHeld(m_block.data(), m_block.size());
        m_output.Submit(m_block.data(), m_block.size());
    } while (!m_stage.IsFadedOut() && !m_block.empty());
}

}  // namespace tervane
