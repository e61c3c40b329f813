#pragma once
// The device form of one macro step, 4 bytes: the delay (16 bits, low byte first), the
// step kind in the low 7 bits with bit 7 set for a press, and the button byte. Keyboard
// and mouse macro images and the mouse's recoil image are made of these.

#include <array>
#include <cstdint>

#include "macros/macro_event.h"

namespace lumora {

struct PackedMacroEvent {
    static constexpr std::size_t kSize = 4;
    std::array<std::uint8_t, kSize> bytes{};

    // The delay is clamped to 0..65535 rather than wrapped; only the low 7 bits of the
    // kind and the low byte of the button reach the device.
    static PackedMacroEvent Pack(const MacroEvent& event);

    bool operator==(const PackedMacroEvent&) const = default;
};

}  // namespace lumora
