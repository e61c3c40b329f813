#pragma once
// Volume as a position from 0 to 1, the way alsamixer shows it: linear in dB when the
// control's range spans at most 24 dB, otherwise on a curve that gives each part of the
// slider a similar change in loudness; linear in raw steps when the control has no dB
// information.

#include <cstddef>
#include <optional>

#include "audio/audio_mixer.h"

namespace lumora {

class MixerVolumeMapping {
public:
    static std::optional<double> Normalized(AudioMixer& mixer, size_t element, AudioMixer::Direction direction);
    // Sets the position; `rounding` as AudioMixer::SetDb (1 when moving up, so that a
    // small move still reaches the next step).
    static bool SetNormalized(AudioMixer& mixer, size_t element, AudioMixer::Direction direction, double position,
                              int rounding);
};

}  // namespace lumora
