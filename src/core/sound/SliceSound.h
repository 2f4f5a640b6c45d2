#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tervane {

class CCovox;
class CSpeaker;
class ISoundSink;

// The tape deck's part in a slice's sound. Either may be empty: without playback the block
// starts silent (all 0), without recording nothing is recorded.
struct TapeSignal {
    // Fills the whole block with the next samples of the tape, 0 where the tape has none.
    std::function<void(uint8_t* block, size_t length)> play;
    // Appends the block to the running recording, if there is one.
    std::function<void(const uint8_t* block, size_t length)> record;
};

// The sound of one slice, after the machine has run it: the tape plays into the block, the
// speaker takes the block as its tape input for the next slice and mixes its own signal
// in, the tape records the block, the covox mixes in (so it is heard but not recorded),
// and the block goes to the output, which waits until it has room. The block is resized
// to the output's block length.
void MixSliceSound(CSpeaker& speaker, CCovox& covox, const TapeSignal& tape, ISoundSink& sink,
                   std::vector<uint8_t>& block);

// How far one toggle of the speaker moves such a mix: each channel mixed after the speaker
// halves what the block held.
int SpeakerStepInMix(bool covoxMixed);

}  // namespace tervane
