#pragma once
// The key slot table of a keyboard or mouse and the program's key numbering. A device
// reports, for each of its N key slots, the three-byte code at that position; the
// default code of a key (its row in the default code table) is the only link between
// the program's key index and the device's key slot. From the slot table and the LED
// table the codec builds the key slot and key LED maps, and from the profile's key list
// the outgoing table, with macro keys renumbered to their place in the macro image.
// Pure functions over bytes; tested against the tables byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/profile_records.h"

namespace lumora {

class KeyMapCodec {
public:
    using Code = std::array<std::uint8_t, 3>;

    static constexpr std::size_t kKeyboardKeys = 126;
    static constexpr std::size_t kMouseButtons = 11;
    static constexpr std::size_t kMirrorSize = 512;
    static constexpr std::size_t kMaxSlots = kMirrorSize / 3;  // 170
    // What a map holds for a key the device does not have.
    static constexpr std::uint8_t kKeyboardAbsent = 255;
    static constexpr std::uint8_t kMouseAbsent = 170;
    // A LED position beyond this is no place in a frame.
    static constexpr std::size_t kMaxLedPosition = 170;

    // Code reported at each key index of a keyboard.
    static const std::array<Code, kKeyboardKeys>& DefaultKeyCodeTable();
    // Code reported at each button index of a mouse.
    static const std::array<Code, kMouseButtons>& DefaultButtonCodeTable();

    static bool IsMacroCode(std::uint8_t type) { return type == 0x70 || type == 0x71; }

    // For each default code, the first of the `slots` key slots (3 bytes each) that holds
    // it, or `absent`. Two keys with the same default code share that first slot.
    static std::vector<std::uint8_t> BuildSlotMap(std::span<const Code> defaults, std::span<const std::uint8_t> table,
                                                  std::size_t slots, std::uint8_t absent);
    // For each key with a slot, the LED table's entry of that slot; `absent` otherwise.
    static std::vector<std::uint8_t> BuildLedMap(std::span<const std::uint8_t> slot_map,
                                                 std::span<const std::uint8_t> led_table, std::size_t slots,
                                                 std::uint8_t absent);

    // The macros the keys use, each once, in the order of first use by key index: keys
    // the device has, with a macro code whose number is below `macro_count`.
    static std::vector<int> CollectUsedMacros(const std::vector<KeyListEntry>& keys,
                                              std::span<const std::uint8_t> slot_map, std::uint8_t absent,
                                              std::size_t macro_count);

    // How macro keys go out.
    struct MacroPlan {
        std::size_t macro_count = 0;  // macros in the device's list
        // The used macros are in the device's macro memory. When not, every macro key goes
        // out with its default code: its number would point into whatever the memory holds.
        bool on_device = true;
    };
    struct Outgoing {
        std::vector<std::uint8_t> table;  // slots × 3 bytes
        std::vector<int> used_macros;     // the image order, as CollectUsedMacros gives it
    };
    // Starts from the `slots` × 3 bytes of `mirror` (the table last read) and writes each
    // key the device has at its slot, ascending by key index: a macro key numbered by its
    // place in the used-macro list, or with its default code when its number is not below
    // the macro count (or the macros are not on the device); every other code unchanged.
    static Outgoing BuildOutgoingTable(std::span<const std::uint8_t> mirror, std::size_t slots,
                                       const std::vector<KeyListEntry>& keys, std::span<const std::uint8_t> slot_map,
                                       std::uint8_t absent, const MacroPlan& plan);
};

}  // namespace lumora
