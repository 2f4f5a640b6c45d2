#pragma once

#include <cstddef>
#include <cstdint>

namespace tervane {

// What the BK's loudspeaker makes of the mixed signal. The mix rests wherever its sources
// rest (the speaker low and no tape give sample 0); the machine's coupling capacitor lets
// through only the changes, so the stage is a one-pole high-pass filter that brings any
// resting level to the middle (128), scaled so that the speaker's square wave uses the
// range without clipping. Every change of loudness is a short linear fade: the start, a
// fade-out before the output stops, a change of volume, and a change of what the mix is
// made of (a channel switched on or off), so nothing steps from one sample to the next.
class COutputStage {
public:
    // Below the lowest notes the BK plays; high enough that a new resting level settles
    // within a fraction of a second.
    static constexpr double kCutoffHz = 20.0;
    static constexpr double kFadeSeconds = 0.010;
    // How far one toggle of the speaker moves the output at full volume: half the range,
    // so that the first edge after a rest, the loudest the filter passes, just fits and
    // no edge ever clips. A settled square wave swings half as far either side.
    static constexpr double kSpeakerSwing = 127.0;
    static constexpr int kMaxVolume = 100;
    static constexpr uint8_t kSilence = 128;

    explicit COutputStage(uint32_t sampleRate);

    // The volume in percent (clamped to 0..100), reached by a fade.
    void SetVolume(int percent);
    int GetVolume() const { return m_volume; }
    // How far one toggle of the speaker moves the mix; the stage scales by it.
    void SetSpeakerStep(int step);
    // The mix changes what it is made of from the next sample: its new resting level is
    // taken as the old one, and its changes fade in.
    void Rejoin();
    // Fades to silence and stays there, until FadeIn.
    void FadeOut();
    void FadeIn();
    // Faded out completely: the output is at the middle level.
    bool IsFadedOut() const { return m_target == 0.0 && m_gain == 0.0; }

    void Process(const uint8_t* in, uint8_t* out, size_t count);
    // Goes on as if the last input sample were held, for the fade-out at the end.
    void ProcessHeld(uint8_t* out, size_t count);

private:
    uint8_t Next(double input);
    void SetTarget(double target);

    double m_pole;        // the filter's feedback per sample
    double m_fadeStep;    // a fade's progress per sample, 1 / fade length
    double m_level = 0;   // the filtered signal about the middle, in mix steps
    double m_lastInput = 0;
    bool m_seeded = false;  // m_lastInput holds a sample of the present mix
    double m_inputFade = 0; // how much of the mix's changes come through, 0..1
    double m_gain = 0;      // output scale, moving towards m_target
    double m_target = 0;
    double m_gainStep = 0;  // per sample, so that a fade takes the fade length
    double m_scale = 1;     // output steps per mix step
    int m_volume = kMaxVolume;
    bool m_fadingOut = false;
};

}  // namespace tervane
