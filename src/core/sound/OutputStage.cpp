/*
 * Turns the raw mix into output samples one at a time in Next. Each input's difference from the
 * previous input is faded in and fed to a leaky one-pole integrator. The result is multiplied by a
 * gain that ramps linearly toward its target, offset to 128 and clamped. SetVolume,
 * SetSpeakerStep, FadeOut and FadeIn only move the target.
 */
#include "sound/OutputStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tervane {

namespace {

// A filtered level this small is gone; keeping it would decay into denormal numbers.
constexpr double kNegligible = 1e-9;

}  // namespace

COutputStage::COutputStage(uint32_t sampleRate)
{
    // Raising the rate to at least 1 keeps the divisions below from dividing by zero.
    const double rate = std::max<double>(sampleRate, 1.0);
    // For example, at 44100 Hz this is exp(-2π·20/44100), about 0.99715.
    m_pole = std::exp(-2.0 * std::numbers::pi * kCutoffHz / rate);
    // At 44100 Hz a fade lasts 441 samples, so each sample advances it by 1/441.
    m_fadeStep = 1.0 / std::max(1.0, kFadeSeconds * rate);
    SetSpeakerStep(1);
}

void COutputStage::SetVolume(int percent)
{
    m_volume = std::clamp(percent, 0, kMaxVolume);
    // During a fade-out the volume is only stored; FadeIn applies it later.
    if (!m_fadingOut) SetTarget(m_scale * m_volume / kMaxVolume);
}

void COutputStage::SetSpeakerStep(int step)
{
    // The scale is 127/128 output steps per mix step when the speaker is alone, and 127/64 when
    // the covox is also mixed in.
    m_scale = kSpeakerSwing / std::max(step, 1);
    SetVolume(m_volume);
}

void COutputStage::Rejoin()
{
    m_seeded = false;
    m_inputFade = 0;
}

void COutputStage::FadeOut()
{
    m_fadingOut = true;
    SetTarget(0);
}

void COutputStage::FadeIn()
{
    m_fadingOut = false;
    SetVolume(m_volume);
}

void COutputStage::SetTarget(double target)
{
    m_target = target;
    // The step is proportional to the distance to the target, so every fade takes the same number
    // of samples however large the change.
    m_gainStep = std::abs(m_target - m_gain) * m_fadeStep;
}

uint8_t COutputStage::Next(double input)
{
    // Seeding from the first sample after the start or a Rejoin makes that sample's change zero.
    if (!m_seeded) {
        m_lastInput = input;
        m_seeded = true;
    }
    const double change = input - m_lastInput;
    m_lastInput = input;
    m_inputFade = std::min(1.0, m_inputFade + m_fadeStep);
    m_level = m_level * m_pole + change * m_inputFade;
    if (std::abs(m_level) < kNegligible) m_level = 0;
    if (m_gain < m_target)
        m_gain = std::min(m_target, m_gain + m_gainStep);
    else
        m_gain = std::max(m_target, m_gain - m_gainStep);
    const double sample = std::round(kSilence + m_gain * m_level);
    return static_cast<uint8_t>(std::clamp(sample, 0.0, 255.0));
}

void COutputStage::Process(const uint8_t* in, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) out[i] = Next(in[i]);
}

void COutputStage::ProcessHeld(uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i) out[i] = Next(m_lastInput);
}

}  // namespace tervane
