#pragma once
// The mouse pad's 21-byte lighting settings block, the same bytes in memory and on the pad:
//
//   0 active on-board profile        5 multicolour
//   1 effect                         6-8 red, green, blue
//   2 brightness level 0-4           9-20 the pad's own further bytes, written back as read
//   3 speed: level 0-4 in memory, 4 - level on the pad
//   4 direction
//
// In memory byte 1 is the position of a built-in mode; on the pad it is the pad's effect
// code for that mode. The pad's settings memory is read as a 26-byte window at 25 × the
// profile it reports (bytes 21-25 dropped) and written as 21 bytes at 64 × bank.
// Brightness and speed levels from the pad or the profile are kept within 0 to 4.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "profiles/profile_records.h"

namespace lumora {

struct MousePadSettingsBlock {
    static constexpr std::size_t kSize = 21;
    static constexpr std::size_t kWindow = 26;
    static constexpr std::size_t kReadStride = 25;
    static constexpr std::size_t kWriteStride = 64;
    static constexpr std::uint8_t kMaxLevel = 4;
    static constexpr std::size_t kProfile = 0, kMode = 1, kBrightness = 2, kSpeed = 3, kDirection = 4,
                                 kMultiColour = 5, kRed = 6, kGreen = 7, kBlue = 8;

    using Bytes = std::array<std::uint8_t, kSize>;
    Bytes bytes{};

    static std::uint16_t ReadOffset(std::uint8_t profile) { return static_cast<std::uint16_t>(profile * kReadStride); }
    // Banks outside 0 to 1023 have no place in the 16-bit offset and read as 0.
    static std::uint16_t WriteOffset(int bank);

    // The block the pad sent: byte 0 the profile it reported, bytes 1-20 from the window;
    // the effect code becomes the position of the first mode with that code (a code no
    // mode has is kept), the speed becomes its level.
    static MousePadSettingsBlock FromDevice(std::uint8_t profile, std::span<const std::uint8_t, kWindow> window,
                                            std::span<const std::int32_t> mode_codes);

    // The profile's lighting: mode position, brightness, speed, multicolour and colour. The
    // direction stays as the pad last had it.
    void ApplyLight(const LightInfo& light);

    // What goes to the pad: the effect code of the mode (the position itself when the list
    // has no code for it) and the inverted speed. The block keeps the position, so whatever
    // renders from it still sees a mode, not a code.
    Bytes ToDevice(std::span<const std::int32_t> mode_codes) const;

    std::uint8_t Profile() const { return bytes[kProfile]; }
    std::uint8_t Mode() const { return bytes[kMode]; }
    std::uint8_t Brightness() const { return bytes[kBrightness]; }
    std::uint8_t SpeedLevel() const { return bytes[kSpeed]; }
    std::uint8_t Direction() const { return bytes[kDirection]; }
    std::uint8_t MultiColour() const { return bytes[kMultiColour]; }

    // The mode list's code for a position, and the position of a code; shared with the
    // headset, whose record carries the same lighting bytes.
    static std::uint8_t CodeForMode(std::span<const std::int32_t> mode_codes, std::uint8_t position);
    static std::uint8_t ModeForCode(std::span<const std::int32_t> mode_codes, std::uint8_t code);

    bool operator==(const MousePadSettingsBlock&) const = default;
};

}  // namespace lumora
