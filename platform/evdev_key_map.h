#pragma once
// The one table from Linux input event codes (evdev key codes; the X11 and Wayland
// keycodes are these plus 8) to the set-1 scan code and extended flag a PC keyboard
// reports for the same key, and the mouse button codes the capture knows. Keys are
// identified by where they are, never by what the layout prints on them.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/hook_records.h"

namespace lumora {

struct Set1Key {
    std::uint8_t scanCode = 0;
    bool extended = false;
    bool operator==(const Set1Key&) const = default;
};

class EvdevKeyMap {
public:
    struct Row {
        std::uint16_t code;      // KEY_* of linux/input-event-codes.h
        std::uint8_t scanCode;   // set 1, without the E0 prefix
        std::uint8_t extended;   // 1 when the key sends E0
    };

    // The highest key or button code an input device may report (KEY_MAX).
    static constexpr std::uint16_t kMaxCode = 0x2FF;
    // What the desktop adds to the evdev code in its native key codes.
    static constexpr std::uint32_t kNativeOffset = 8;

    static std::span<const Row> Rows();
    // Nothing for a code without a set-1 key (mouse buttons, unusual keys).
    static std::optional<Set1Key> Key(std::uint16_t code);
    // From the desktop's native scan code (X11 keycode, Wayland keycode + 8).
    static std::optional<Set1Key> FromNative(std::uint32_t native);
    // BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, and the side buttons as either pair of names.
    static std::optional<HookButton> Button(std::uint16_t code);
};

}  // namespace lumora
