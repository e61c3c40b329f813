#pragma once
// The keyboard's colour frame: 3 bytes per LED position, the position of each light
// taken from the key LED map the keyboard reported. Used for the custom colour layout
// upload, the single-key paint and the live frames. Positions come from the device, so
// only those below 170 (the 512-byte frame) and below N (the bytes sent) are written.

#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/led_colour.h"

namespace lumora {

class KeyLightFrame {
public:
    static constexpr std::size_t kFrameSize = 512;
    static constexpr std::size_t kMaxPositions = kFrameSize / 3;  // 170

    enum class Scale {
        ByBrightness,  // colour × brightness / 256
        None,          // the colour as it is
    };

    // Fills `frame` (kFrameSize bytes) with zeros, then each light i that has a LED
    // position p (led_map[i], not `absent`, below kMaxPositions and below `slots`) at
    // p × 3. Returns the bytes to send: slots × 3 (at most kFrameSize).
    static std::size_t Build(std::span<const LedColour> lights, std::span<const std::uint8_t> led_map,
                             std::size_t slots, std::uint8_t absent, Scale scale, std::uint8_t* frame);
};

}  // namespace lumora
