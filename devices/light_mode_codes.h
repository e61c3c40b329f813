#pragma once
// Light mode positions and the device's mode codes. A profile stores the position of a
// mode in the device's mode list ("SelectItem"); the device takes the code the list
// gives for it. Until a mode list is loaded, or for a position beyond it, the position
// is its own code (our firmware numbers its modes that way).

#include <cstdint>
#include <span>

namespace lumora {

class LightModeCodes {
public:
    static std::uint8_t CodeOf(std::span<const int> codes, int position);
    // The first position whose code is `code`; a code the list lacks stays as it is.
    static int PositionOf(std::span<const int> codes, std::uint8_t code);
};

}  // namespace lumora
