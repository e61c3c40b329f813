/*
 * Lays each light's colour at three bytes per LED position, as given by the key LED map,
 * optionally scaled by brightness.
 */
#include "devices/key_light_frame.h"

#include <algorithm>
#include <cstring>

namespace lumora {

std::size_t KeyLightFrame::Build(std::span<const LedColour> lights, std::span<const std::uint8_t> led_map,
                                 std::size_t slots, std::uint8_t absent, Scale scale, std::uint8_t* frame) {
    // Zeroing first leaves every position without a mapped light dark.
    std::memset(frame, 0, kFrameSize);
    const std::size_t limit = std::min(slots, kMaxPositions);
    const std::size_t count = std::min(lights.size(), led_map.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t position = led_map[i];
        // Positions come from the device, so absent ones and those past the limit are skipped
        // rather than written out of bounds.
        if (led_map[i] == absent || position >= limit) continue;
        const LedColour& c = lights[i];
        std::uint8_t* at = frame + position * 3;
        if (scale == Scale::ByBrightness) {
            // E.g. red 200 at brightness 128 gives 200 × 128 / 256 = 100.
            at[0] = static_cast<std::uint8_t>(c.red * c.brightness / 256);
            at[1] = static_cast<std::uint8_t>(c.green * c.brightness / 256);
            at[2] = static_cast<std::uint8_t>(c.blue * c.brightness / 256);
        } else {
            at[0] = c.red;
            at[1] = c.green;
            at[2] = c.blue;
        }
    }
    // The length follows the slots even where no light landed; 200 slots cap at 170, giving 510
    // bytes.
    return limit * 3;
}

}  // namespace lumora
