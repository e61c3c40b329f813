#pragma once
// What a captured key or mouse button carries to the main window: the records the
// hook messages hold as their payload, and the message numbers in their wParam.
// The layout follows what the recorder and the key capture already expect from the
// platform's low-level hooks: a key is known by its set-1 scan code and extended
// flag, an extra mouse button by the high word of the mouse data.

#include <cstdint>

namespace lumora {

// wParam of a key hook message.
inline constexpr std::uint32_t kHookKeyDown = 0x0100;    // WM_KEYDOWN
inline constexpr std::uint32_t kHookKeyUp = 0x0101;      // WM_KEYUP
// wParam of a mouse hook message.
inline constexpr std::uint32_t kHookLeftDown = 0x0201;    // WM_LBUTTONDOWN
inline constexpr std::uint32_t kHookLeftUp = 0x0202;
inline constexpr std::uint32_t kHookRightDown = 0x0204;
inline constexpr std::uint32_t kHookRightUp = 0x0205;
inline constexpr std::uint32_t kHookMiddleDown = 0x0207;
inline constexpr std::uint32_t kHookMiddleUp = 0x0208;
inline constexpr std::uint32_t kHookExtraDown = 0x020B;   // WM_XBUTTONDOWN
inline constexpr std::uint32_t kHookExtraUp = 0x020C;

enum class HookButton { Left, Right, Middle, Back, Forward };

struct KeyHookRecord {
    static constexpr std::uint32_t kExtended = 0x01;  // the key sends an E0 prefix
    static constexpr std::uint32_t kReleased = 0x80;

    std::uint32_t scanCode = 0;  // set 1, without the prefix
    std::uint32_t flags = 0;
    std::uint32_t time = 0;      // milliseconds of the loop's clock, wrapping

    bool Extended() const { return (flags & kExtended) != 0; }
    bool Released() const { return (flags & kReleased) != 0; }
    bool operator==(const KeyHookRecord&) const = default;
};

struct MouseHookRecord {
    // High word of mouseData for the extra buttons.
    static constexpr std::uint32_t kBackButton = 1;
    static constexpr std::uint32_t kForwardButton = 2;

    std::int32_t x = 0;  // screen position, in the UI model's pixels
    std::int32_t y = 0;
    std::uint32_t mouseData = 0;
    std::uint32_t time = 0;

    std::uint32_t ExtraButton() const { return mouseData >> 16; }
    bool operator==(const MouseHookRecord&) const = default;
};

}  // namespace lumora
