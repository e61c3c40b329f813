#include "platform/evdev_key_map.h"

#include <array>

namespace lumora {
namespace {

// Codes 1 to 83 sit where the set-1 codes are, except Num Lock, which a keyboard
// hook reports with the extended flag (Pause has the same code without it).
constexpr auto kRows = std::to_array<EvdevKeyMap::Row>({
    {1, 0x01, 0},    // Esc
    {2, 0x02, 0},  {3, 0x03, 0},  {4, 0x04, 0},  {5, 0x05, 0},  {6, 0x06, 0},   // 1 2 3 4 5
    {7, 0x07, 0},  {8, 0x08, 0},  {9, 0x09, 0},  {10, 0x0A, 0}, {11, 0x0B, 0},  // 6 7 8 9 0
    {12, 0x0C, 0},   // -
    {13, 0x0D, 0},   // =
    {14, 0x0E, 0},   // Backspace
    {15, 0x0F, 0},   // Tab
    {16, 0x10, 0}, {17, 0x11, 0}, {18, 0x12, 0}, {19, 0x13, 0}, {20, 0x14, 0},  // Q W E R T
    {21, 0x15, 0}, {22, 0x16, 0}, {23, 0x17, 0}, {24, 0x18, 0}, {25, 0x19, 0},  // Y U I O P
    {26, 0x1A, 0},   // [
    {27, 0x1B, 0},   // ]
    {28, 0x1C, 0},   // Enter
    {29, 0x1D, 0},   // left Ctrl
    {30, 0x1E, 0}, {31, 0x1F, 0}, {32, 0x20, 0}, {33, 0x21, 0}, {34, 0x22, 0},  // A S D F G
    {35, 0x23, 0}, {36, 0x24, 0}, {37, 0x25, 0}, {38, 0x26, 0},                 // H J K L
    {39, 0x27, 0},   // ;
    {40, 0x28, 0},   // '
    {41, 0x29, 0},   // `
    {42, 0x2A, 0},   // left Shift
    {43, 0x2B, 0},   // backslash
    {44, 0x2C, 0}, {45, 0x2D, 0}, {46, 0x2E, 0}, {47, 0x2F, 0}, {48, 0x30, 0},  // Z X C V B
    {49, 0x31, 0}, {50, 0x32, 0},                                               // N M
    {51, 0x33, 0},   // ,
    {52, 0x34, 0},   // .
    {53, 0x35, 0},   // /
    {54, 0x36, 0},   // right Shift
    {55, 0x37, 0},   // keypad *
    {56, 0x38, 0},   // left Alt
    {57, 0x39, 0},   // Space
    {58, 0x3A, 0},   // Caps Lock
    {59, 0x3B, 0}, {60, 0x3C, 0}, {61, 0x3D, 0}, {62, 0x3E, 0}, {63, 0x3F, 0},  // F1-F5
    {64, 0x40, 0}, {65, 0x41, 0}, {66, 0x42, 0}, {67, 0x43, 0}, {68, 0x44, 0},  // F6-F10
    {69, 0x45, 1},   // Num Lock
    {70, 0x46, 0},   // Scroll Lock
    {71, 0x47, 0}, {72, 0x48, 0}, {73, 0x49, 0},  // keypad 7 8 9
    {74, 0x4A, 0},   // keypad -
    {75, 0x4B, 0}, {76, 0x4C, 0}, {77, 0x4D, 0},  // keypad 4 5 6
    {78, 0x4E, 0},   // keypad +
    {79, 0x4F, 0}, {80, 0x50, 0}, {81, 0x51, 0},  // keypad 1 2 3
    {82, 0x52, 0},   // keypad 0
    {83, 0x53, 0},   // keypad .
    {86, 0x56, 0},   // the key beside left Shift on ISO keyboards
    {87, 0x57, 0},   // F11
    {88, 0x58, 0},   // F12
    {89, 0x73, 0},   // Ro
    {90, 0x78, 0},   // Katakana
    {91, 0x77, 0},   // Hiragana
    {92, 0x79, 0},   // Henkan
    {93, 0x70, 0},   // Katakana/Hiragana
    {94, 0x7B, 0},   // Muhenkan
    {95, 0x5C, 0},   // keypad JP comma
    {96, 0x1C, 1},   // keypad Enter
    {97, 0x1D, 1},   // right Ctrl
    {98, 0x35, 1},   // keypad /
    {99, 0x37, 1},   // Print Screen
    {100, 0x38, 1},  // right Alt
    {102, 0x47, 1},  // Home
    {103, 0x48, 1},  // Up
    {104, 0x49, 1},  // Page Up
    {105, 0x4B, 1},  // Left
    {106, 0x4D, 1},  // Right
    {107, 0x4F, 1},  // End
    {108, 0x50, 1},  // Down
    {109, 0x51, 1},  // Page Down
    {110, 0x52, 1},  // Insert
    {111, 0x53, 1},  // Delete
    {113, 0x20, 1},  // Mute
    {114, 0x2E, 1},  // Volume Down
    {115, 0x30, 1},  // Volume Up
    {116, 0x5E, 1},  // Power
    {117, 0x59, 0},  // keypad =
    {119, 0x45, 0},  // Pause
    {121, 0x7E, 0},  // keypad comma (Brazilian keypad .)
    {122, 0x72, 0},  // Hangul
    {123, 0x71, 0},  // Hanja
    {124, 0x7D, 0},  // Yen
    {125, 0x5B, 1},  // left Win
    {126, 0x5C, 1},  // right Win
    {127, 0x5D, 1},  // Menu (App)
    {128, 0x68, 1},  // browser Stop
    {140, 0x21, 1},  // Calculator
    {142, 0x5F, 1},  // Sleep
    {143, 0x63, 1},  // Wake up
    {155, 0x6C, 1},  // Mail
    {156, 0x66, 1},  // browser Favorites
    {157, 0x6B, 1},  // My Computer
    {158, 0x6A, 1},  // browser Back
    {159, 0x69, 1},  // browser Forward
    {163, 0x19, 1},  // next track
    {164, 0x22, 1},  // play/pause
    {165, 0x10, 1},  // previous track
    {166, 0x24, 1},  // media Stop
    {172, 0x32, 1},  // browser Home
    {173, 0x67, 1},  // browser Refresh
    {183, 0x64, 0}, {184, 0x65, 0}, {185, 0x66, 0}, {186, 0x67, 0},  // F13-F16
    {187, 0x68, 0}, {188, 0x69, 0}, {189, 0x6A, 0}, {190, 0x6B, 0},  // F17-F20
    {191, 0x6C, 0}, {192, 0x6D, 0}, {193, 0x6E, 0}, {194, 0x76, 0},  // F21-F24
    {217, 0x65, 1},  // browser Search
    {226, 0x6D, 1},  // media Select
});

constexpr std::size_t kIndexSize = 256;

// Row index + 1 by code; 0 for a code without a row.
constexpr std::array<std::uint8_t, kIndexSize> kIndex = [] {
    std::array<std::uint8_t, kIndexSize> index{};
    for (std::size_t i = 0; i < kRows.size(); ++i) index[kRows[i].code] = static_cast<std::uint8_t>(i + 1);
    return index;
}();
static_assert(kRows.size() < 255, "the index holds row numbers in a byte");

}  // namespace

std::span<const EvdevKeyMap::Row> EvdevKeyMap::Rows() { return kRows; }

std::optional<Set1Key> EvdevKeyMap::Key(std::uint16_t code) {
    if (code >= kIndexSize || kIndex[code] == 0) return std::nullopt;
    const Row& row = kRows[kIndex[code] - 1];
    return Set1Key{row.scanCode, row.extended != 0};
}

std::optional<Set1Key> EvdevKeyMap::FromNative(std::uint32_t native) {
    if (native < kNativeOffset || native - kNativeOffset > kMaxCode) return std::nullopt;
    return Key(static_cast<std::uint16_t>(native - kNativeOffset));
}

std::optional<HookButton> EvdevKeyMap::Button(std::uint16_t code) {
    switch (code) {
        case 0x110: return HookButton::Left;     // BTN_LEFT
        case 0x111: return HookButton::Right;    // BTN_RIGHT
        case 0x112: return HookButton::Middle;   // BTN_MIDDLE
        case 0x113:                              // BTN_SIDE
        case 0x116: return HookButton::Back;     // BTN_BACK
        case 0x114:                              // BTN_EXTRA
        case 0x115: return HookButton::Forward;  // BTN_FORWARD
        default: return std::nullopt;
    }
}

}  // namespace lumora
