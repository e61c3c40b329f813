/*
 * Encodes key and button assignments as three-byte codes. The default tables give each key's and
 * button's code in a fixed numbering. BuildSlotMap finds each default in the table the device
 * reports, to learn its slot, and BuildLedMap turns those slots into LED positions.
 * CollectUsedMacros and BuildOutgoingTable number macros by first use, so the device gets a
 * compact macro list. The outgoing table starts from the mirror, so slots without a key keep their
 * bytes.
 */
#include "devices/key_map_codec.h"

#include <algorithm>

namespace lumora {
namespace {

using Code = KeyMapCodec::Code;

// A plain key is 0x20 with its HID usage in the third byte. A modifier is 0x20 with its bit in the
// second, e.g. Left Shift 0x02.
constexpr Code Key(std::uint8_t usage) { return {0x20, 0x00, usage}; }
constexpr Code Modifier(std::uint8_t bit) { return {0x20, bit, 0x00}; }
// Several default entries share this code, so BuildSlotMap gives them all the same first slot
// holding it.
constexpr Code kNoKey = {0x20, 0x00, 0x00};

// Indexed by the default key numbering, which is the order slot maps and key lists follow.
constexpr std::array<Code, KeyMapCodec::kKeyboardKeys> kKeyCodes = {{
    // 0-15: Esc, F1-F12, Print Screen, Scroll Lock, Pause
    Key(0x29), Key(0x3A), Key(0x3B), Key(0x3C), Key(0x3D), Key(0x3E), Key(0x3F), Key(0x40), Key(0x41), Key(0x42),
    Key(0x43), Key(0x44), Key(0x45), Key(0x46), Key(0x47), Key(0x48),
    // 16-20: two special codes, three unused
    {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00}, kNoKey, kNoKey, kNoKey,
    // 21-34: ` 1-9 0 - = Backspace
    Key(0x35), Key(0x1E), Key(0x1F), Key(0x20), Key(0x21), Key(0x22), Key(0x23), Key(0x24), Key(0x25), Key(0x26),
    Key(0x27), Key(0x2D), Key(0x2E), Key(0x2A),
    // 35-41: Insert Home Page Up, Num Lock, keypad / * -
    Key(0x49), Key(0x4A), Key(0x4B), Key(0x53), Key(0x54), Key(0x55), Key(0x56),
    // 42-55: Tab Q W E R T Y U I O P [ ] backslash
    Key(0x2B), Key(0x14), Key(0x1A), Key(0x08), Key(0x15), Key(0x17), Key(0x1C), Key(0x18), Key(0x0C), Key(0x12),
    Key(0x13), Key(0x2F), Key(0x30), Key(0x31),
    // 56-62: Delete End Page Down, keypad 7 8 9, Non-US #
    Key(0x4C), Key(0x4D), Key(0x4E), Key(0x5F), Key(0x60), Key(0x61), Key(0x32),
    // 63-75: Caps Lock A S D F G H J K L ; ' Enter
    Key(0x39), Key(0x04), Key(0x16), Key(0x07), Key(0x09), Key(0x0A), Key(0x0B), Key(0x0D), Key(0x0E), Key(0x0F),
    Key(0x33), Key(0x34), Key(0x28),
    // 76-83: keypad 4 5 6, International4, International5, LANG1, LANG2, International2
    Key(0x5C), Key(0x5D), Key(0x5E), Key(0x8A), Key(0x8B), Key(0x90), Key(0x91), Key(0x88),
    // 84-95: Left Shift Z X C V B N M , . / Right Shift
    Modifier(0x02), Key(0x1D), Key(0x1B), Key(0x06), Key(0x19), Key(0x05), Key(0x11), Key(0x10), Key(0x36), Key(0x37),
    Key(0x38), Modifier(0x20),
    // 96-104: Up, keypad 1 2 3, International1, International3, Non-US backslash, Keypad Comma, unused
    Key(0x52), Key(0x59), Key(0x5A), Key(0x5B), Key(0x87), Key(0x89), Key(0x64), Key(0x85), kNoKey,
    // 105-112: Left Ctrl, Left GUI, Left Alt, Space, Right Alt, Fn, Application, Right Ctrl
    Modifier(0x01), Modifier(0x08), Modifier(0x04), Key(0x2C), Modifier(0x40), {0xA0, 0x01, 0x00}, Key(0x65),
    Modifier(0x10),
    // 113-119: Left Down Right, keypad 0 . Enter +
    Key(0x50), Key(0x51), Key(0x4F), Key(0x62), Key(0x63), Key(0x58), Key(0x57),
    // 120-124: M keys; 125: Right GUI
    {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04}, {0xD0, 0xA2, 0x05},
    Modifier(0x80),
}};

// The mouse buttons' codes, in the default button numbering that BuildSlotMap matches.
constexpr std::array<Code, KeyMapCodec::kMouseButtons> kButtonCodes = {{
    {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00}, {0x10, 0x08, 0x00},
    {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x13, 0x03, 0x00}, {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01},
    {0x14, 0x78, 0x02},
}};

// The function's code and two parameters, in wire order.
Code CodeOf(const KeyFunction& f) { return {f.code, f.param1, f.param2}; }

// Appends the macro when new; its place in the list either way.
int PlaceOf(std::vector<int>& used, int macro) {
    // Places follow first appearance, e.g. macros 7, 3, 7 give the list {7, 3} and places 0, 1, 0.
    const auto it = std::find(used.begin(), used.end(), macro);
    if (it != used.end()) return static_cast<int>(it - used.begin());
    used.push_back(macro);
    return static_cast<int>(used.size() - 1);
}

}  // namespace

const std::array<Code, KeyMapCodec::kKeyboardKeys>& KeyMapCodec::DefaultKeyCodeTable() { return kKeyCodes; }

const std::array<Code, KeyMapCodec::kMouseButtons>& KeyMapCodec::DefaultButtonCodeTable() { return kButtonCodes; }

std::vector<std::uint8_t> KeyMapCodec::BuildSlotMap(std::span<const Code> defaults, std::span<const std::uint8_t> table,
                                                    std::size_t slots, std::uint8_t absent) {
    // Only whole triples that lie both inside the table and below `slots` are searched.
    const std::size_t usable = std::min(slots, table.size() / 3);
    // A default that no slot carries stays `absent`.
    std::vector<std::uint8_t> map(defaults.size(), absent);
    for (std::size_t j = 0; j < defaults.size(); ++j) {
        for (std::size_t k = 0; k < usable; ++k) {
            // When several slots hold the same code, the first one wins.
            if (std::equal(defaults[j].begin(), defaults[j].end(), table.begin() + static_cast<std::ptrdiff_t>(k * 3))) {
                map[j] = static_cast<std::uint8_t>(k);
                break;
            }
        }
    }
    return map;
}

std::vector<std::uint8_t> KeyMapCodec::BuildLedMap(std::span<const std::uint8_t> slot_map,
                                                   std::span<const std::uint8_t> led_table, std::size_t slots,
                                                   std::uint8_t absent) {
    std::vector<std::uint8_t> map(slot_map.size(), absent);
    for (std::size_t j = 0; j < slot_map.size(); ++j) {
        const std::size_t slot = slot_map[j];
        // The slot must be present, below `slots` and inside the LED table; anything else stays
        // `absent`.
        if (slot_map[j] != absent && slot < slots && slot < led_table.size()) map[j] = led_table[slot];
    }
    return map;
}

std::vector<int> KeyMapCodec::CollectUsedMacros(const std::vector<KeyListEntry>& keys,
                                                std::span<const std::uint8_t> slot_map, std::uint8_t absent,
                                                std::size_t macro_count) {
    std::vector<int> used;
    const std::size_t count = std::min(keys.size(), slot_map.size());
    for (std::size_t j = 0; j < count; ++j) {
        // Keys without a slot are skipped, so their macros do not enter the list.
        if (slot_map[j] == absent) continue;
        const KeyFunction& f = keys[j].assignment;
        // A macro number of macro_count or more is not collected.
        if (IsMacroCode(f.code) && f.param1 < macro_count) PlaceOf(used, f.param1);
    }
    return used;
}

KeyMapCodec::Outgoing KeyMapCodec::BuildOutgoingTable(std::span<const std::uint8_t> mirror, std::size_t slots,
                                                      const std::vector<KeyListEntry>& keys,
                                                      std::span<const std::uint8_t> slot_map, std::uint8_t absent,
                                                      const MacroPlan& plan) {
    Outgoing out;
    // The table is at most kMaxSlots triples, even if the device reports more.
    const std::size_t size = std::min(slots, kMaxSlots) * 3;
    out.table.assign(size, 0);
    // A shorter mirror leaves the remaining bytes zero.
    std::copy_n(mirror.begin(), std::min(size, mirror.size()), out.table.begin());
    const std::size_t count = std::min(keys.size(), slot_map.size());
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t slot = slot_map[j];
        // Skips keys without a slot, and slots whose triple would not fit the table.
        if (slot_map[j] == absent || slot * 3 + 3 > size) continue;
        Code code = CodeOf(keys[j].assignment);
        // For a macro, the second byte is rewritten as the macro's place in used_macros, adding it
        // when new.
        if (IsMacroCode(code[0])) {
            if (plan.on_device && code[1] < plan.macro_count)
                code[1] = static_cast<std::uint8_t>(PlaceOf(out.used_macros, code[1]));
            else
                code = CodeOf(keys[j].defaultAssignment);
        }
        // Writes the three bytes over the mirror's values at that slot.
        std::copy(code.begin(), code.end(), out.table.begin() + static_cast<std::ptrdiff_t>(slot * 3));
    }
    return out;
}

}  // namespace lumora
