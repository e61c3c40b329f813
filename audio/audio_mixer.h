#pragma once
// The little of a sound card's mixer that the headset needs: simple elements (a name
// with volume and switch controls per direction), their raw and dB ranges and values.
// Thin enough that tests put a fake behind it; AlsaMixer is the real one.
//
// Values are read from the first channel the element has and written to all of them.
// dB values are in hundredths of a dB, as ALSA gives them.

#include <cstddef>
#include <string>
#include <vector>

namespace lumora {

class AudioMixer {
public:
    enum class Direction { kPlayback, kCapture };

    struct Element {
        std::string name;
        unsigned index = 0;
        bool playback_volume = false, playback_switch = false;
        bool capture_volume = false, capture_switch = false;

        bool HasVolume(Direction d) const { return d == Direction::kPlayback ? playback_volume : capture_volume; }
        bool HasSwitch(Direction d) const { return d == Direction::kPlayback ? playback_switch : capture_switch; }
    };

    virtual ~AudioMixer() = default;

    // The elements, in the card's order; an element's position is its handle below.
    virtual std::vector<Element> Elements() = 0;

    virtual bool VolumeRange(size_t element, Direction direction, long* min, long* max) = 0;
    // False when the element has no dB information.
    virtual bool DbRange(size_t element, Direction direction, long* min, long* max) = 0;
    virtual bool Volume(size_t element, Direction direction, long* value) = 0;
    virtual bool SetVolume(size_t element, Direction direction, long value) = 0;
    virtual bool Db(size_t element, Direction direction, long* value) = 0;
    // `rounding` picks the raw step: -1 at or below the value, 1 at or above, 0 nearest.
    virtual bool SetDb(size_t element, Direction direction, long value, int rounding) = 0;
    virtual bool Switch(size_t element, Direction direction, bool* on) = 0;
    virtual bool SetSwitch(size_t element, Direction direction, bool on) = 0;
};

}  // namespace lumora
