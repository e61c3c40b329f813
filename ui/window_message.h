#pragma once
// A window message as the windows of the UI library receive it. Numbers are those
// of the messages the program and the outside programs already agree on. A message
// may carry a payload (for example the menu command record) that the receiver reads
// with std::any_cast; nothing has to be freed by hand.

#include <any>
#include <cstdint>

namespace lumora {

using LRESULT = std::intptr_t;

struct WindowMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::any payload;
};

inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr std::uint32_t WM_SETICON = 0x0080;
inline constexpr std::uint32_t WM_NCDESTROY = 0x0082;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr std::uint32_t WM_XBUTTONUP = 0x020C;
inline constexpr std::uint32_t WM_POWERBROADCAST = 0x0218;
inline constexpr std::uint32_t WM_MOUSEHOVER = 0x02A1;
inline constexpr std::uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr std::uint32_t WM_DPICHANGED = 0x02E0;
inline constexpr std::uint32_t WM_USER = 0x0400;
// The library's default tray message: wParam the icon id, lParam the mouse message.
inline constexpr std::uint32_t UIMSG_TRAYICON = WM_USER + 1;
// The library's menu-click message: payload is a MenuCmd, lParam 1 when checked.
inline constexpr std::uint32_t WM_MENUCLICK = WM_USER + 121;

// Key input reaches a window as WM_KEYDOWN and WM_KEYUP. wParam is unused (0); lParam
// holds the key as a PC keyboard reports it, packed as the keystroke messages of the
// system: bits 16-23 the set-1 scan code (0 for a key without one), bit 24 the
// extended flag, bit 30 set for an auto-repeat, bit 31 set for a release. A window
// answers 1 when it took the key, which then reaches no control.
struct KeyMessageParam {
    std::uint8_t scanCode = 0;
    bool extended = false;
    bool repeat = false;
    bool released = false;

    std::intptr_t Pack() const {
        return static_cast<std::intptr_t>((std::uint32_t{scanCode} << 16) | (extended ? 1u << 24 : 0u) |
                                          (repeat ? 1u << 30 : 0u) | (released ? 1u << 31 : 0u));
    }
    static KeyMessageParam Unpack(std::intptr_t lParam) {
        const auto bits = static_cast<std::uint32_t>(lParam);
        return {static_cast<std::uint8_t>(bits >> 16), (bits >> 24 & 1u) != 0, (bits >> 30 & 1u) != 0,
                (bits >> 31 & 1u) != 0};
    }
};

// Mouse buttons reach a window as WM_LBUTTONDOWN ... WM_XBUTTONUP, observed only: the
// controls get their clicks all the same. lParam packs the position in the window
// (x in the low 16 bits, y in the next, both signed); for the extra buttons the high
// word of wParam is XBUTTON1 (back) or XBUTTON2 (forward).
inline constexpr std::uintptr_t XBUTTON1 = 1;
inline constexpr std::uintptr_t XBUTTON2 = 2;

struct PointParam {
    int x = 0;
    int y = 0;

    std::intptr_t Pack() const {
        return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                          static_cast<std::uint16_t>(x));
    }
    static PointParam Unpack(std::intptr_t lParam) {
        const auto bits = static_cast<std::uint32_t>(lParam);
        return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
    }
};

inline constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
inline constexpr std::uintptr_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uintptr_t SC_CLOSE = 0xF060;
inline constexpr std::uintptr_t SC_RESTORE = 0xF120;

inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;

}  // namespace lumora
