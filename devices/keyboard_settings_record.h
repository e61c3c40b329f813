#pragma once
// The keyboard's settings record: the 26-byte window at offset 25 × p of its settings
// memory (offset 0 holds the active on-board profile, profile p's 25 bytes follow at
// 25p + 1). Built from the profile's lighting and system values for writing, and read
// back into them. Values that index a table (brightness, speed) are kept in range both
// ways.
//
//  0 profile number          6-8 red, green, blue    20 Key6Flag
//  1 light mode code         9-17 0 (17: device)     21 WinFlag
//  2 brightness              18 ZZCCLedMode          22 polling rate option 0-3
//  3 speed, inverted (4 − s) 19 WFlag                23-24 0
//  4 direction  5 multicolour                        25 custom colour layout

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "profiles/profile_records.h"

namespace lumora {

struct KeyboardSettingsRecord {
    static constexpr std::size_t kSize = 26;
    static constexpr std::size_t kStride = 25;
    // Mode codes the keyboard leaves to the host, and what it is told instead.
    static constexpr std::uint8_t kHostModeA = 29;
    static constexpr std::uint8_t kHostModeB = 30;
    static constexpr std::uint8_t kHostDriven = 0xFE;
    static constexpr std::uint8_t kMaxLevel = 4;  // brightness and speed
    static constexpr std::uint8_t kPollingOptions = 4;

    // Named places.
    static constexpr std::size_t kMode = 1, kBrightness = 2, kSpeed = 3, kDirection = 4, kMultiColour = 5, kRed = 6,
                                 kZzcc = 18, kWFlag = 19, kKey6Flag = 20, kWinFlag = 21, kPolling = 22,
                                 kCustomLayout = 25, kDeviceByte = 17, kClearedOnRead = 16;

    // The flags and the polling rate in the profile's packed words (second = PollingRate
    // << 16 | Key6Flag, third = WinFlag << 16 | WFlag; the first holds the repeat values,
    // which no command carries).
    struct SystemFlags {
        std::uint8_t key6 = 0;
        std::uint8_t wflag = 0;
        std::uint8_t winflag = 0;
    };

    std::array<std::uint8_t, kSize> bytes{};

    static std::uint16_t Offset(std::uint8_t profile) { return static_cast<std::uint16_t>(profile * kStride); }

    // Byte 0 = profile; byte 1 = the mode list's code at SelectItem (29 and 30 as 0xFE).
    static KeyboardSettingsRecord Build(std::uint8_t profile, const LightInfo& light, const SystemWords& system,
                                        std::span<const int> mode_codes);

    // Reading a record: byte 1 becomes the mode position (first position with that code;
    // a code the list lacks stays), byte 16 is cleared, and a host-driven 0xFE keeps
    // `current_position`, which is also written back into the record. Returns the light
    // settings it carries: mode position, brightness, speed, direction, multicolour,
    // colour, ZZCCLedMode and custom layout; the rest of `base` stays.
    LightInfo DecodeLight(std::span<const int> mode_codes, std::uint8_t current_position, const LightInfo& base);
    SystemFlags Flags() const { return {bytes[kKey6Flag], bytes[kWFlag], bytes[kWinFlag]}; }
    // The flags and polling rate read back into the profile's words; repeat values and
    // the polling rate stay as they are.
    SystemWords ApplyFlags(const SystemWords& words) const;

    bool operator==(const KeyboardSettingsRecord&) const = default;
};

}  // namespace lumora
