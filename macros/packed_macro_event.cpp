/*
 * Packs a MacroEvent into the four device bytes. Example: delay 300, kind 10 pressed, button 4
 * give 0x2C, 0x01, 0x8A, 0x04.
 */
#include "macros/packed_macro_event.h"

namespace lumora {

PackedMacroEvent PackedMacroEvent::Pack(const MacroEvent& event) {
    const std::int32_t delay = MacroEvent::ClampDelay(event.delay);
    PackedMacroEvent packed;
    packed.bytes[0] = static_cast<std::uint8_t>(delay & 0xFF);
    packed.bytes[1] = static_cast<std::uint8_t>((delay >> 8) & 0xFF);
    packed.bytes[2] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(event.type) & 0x7F) | (event.IsDown() ? 0x80 : 0));
    packed.bytes[3] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(event.button) & 0xFF);
    return packed;
}

}  // namespace lumora
