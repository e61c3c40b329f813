/*
 * Converts a profile's mode position into the code the device takes, and back again. When the list
 * has no entry for a value, that value passes through unchanged.
 */
#include "devices/light_mode_codes.h"

#include "platform/logger.h"

namespace lumora {

std::uint8_t LightModeCodes::CodeOf(std::span<const int> codes, int position) {
    if (position >= 0 && static_cast<std::size_t>(position) < codes.size())
        return static_cast<std::uint8_t>(codes[static_cast<std::size_t>(position)]);
    // Only a loaded list logs this. An empty list means no mode list yet, and there the position
    // simply stands as its code.
    if (!codes.empty()) LOG_INFO("device", "light mode %d is beyond the mode list; its position is sent", position);
    return static_cast<std::uint8_t>(position);
}

int LightModeCodes::PositionOf(std::span<const int> codes, std::uint8_t code) {
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    // A code the list lacks comes back as the position, matching CodeOf's fallback.
    return code;
}

}  // namespace lumora
