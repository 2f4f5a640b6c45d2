/*
 * Assembles one slice's block in a fixed order: tape playback, speaker input, speaker mix,
 * recording, then covox. It also gives the speaker step the output stage scales by.
 */
#include "sound/SliceSound.h"

#include <algorithm>

#include "sound/SoundChannels.h"
#include "sound/SoundSink.h"

namespace tervane {

void MixSliceSound(CSpeaker& speaker, CCovox& covox, const TapeSignal& tape, ISoundSink& sink,
                   std::vector<uint8_t>& block)
{
    const size_t length = sink.GetBlockLength();
    block.resize(length);
    if (tape.play)
        tape.play(block.data(), length);
    else
        std::fill(block.begin(), block.end(), 0);
    // The speaker takes its input before it mixes, so that input is the tape alone.
    speaker.SetInput(block.data(), length);
    speaker.MixInto(block.data(), length);
    if (tape.record) tape.record(block.data(), length);
    covox.MixInto(block.data(), length);
    sink.Submit(block.data(), length);
}

int SpeakerStepInMix(bool covoxMixed)
{
    // The speaker's 0 and 255 averaged with the tape's 0 give 0 and 128.
    constexpr int kAlone = 128;
    // With the covox the step is 64, half of 128.
    return covoxMixed ? kAlone / 2 : kAlone;
}

}  // namespace tervane
