#pragma once
// The headset's settings record: the lighting bytes of the family's settings record, 21
// of them, kept by the page as its mirror of the headset:
//
//   0 active on-board profile as last read    5 multicolour
//   1 light mode: position in memory, the     6-8 red, green, blue
//     mode list's code on the headset         4 and 9-20 the headset's own bytes,
//   2 brightness level 0-4                        written back as read
//   3 speed: level in memory, 4 - level on the headset
//
// Read as a 26-byte window at 25 × the active profile, written as 21 bytes at 64 × record.
// Positions of 9 and more (the light files after the nine built-in modes) go out as mode 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/mouse_pad_settings_block.h"
#include "profiles/profile_records.h"

namespace lumora {

struct HeadsetSettingsRecord {
    static constexpr std::size_t kSize = MousePadSettingsBlock::kSize;
    static constexpr std::size_t kWindow = MousePadSettingsBlock::kWindow;
    static constexpr std::uint8_t kBuiltinModes = 9;

    using Bytes = std::array<std::uint8_t, kSize>;
    // The same layout as the pad's block.
    MousePadSettingsBlock mirror;

    static std::uint16_t ReadOffset(std::uint8_t profile) { return MousePadSettingsBlock::ReadOffset(profile); }
    static std::uint16_t WriteOffset(int record) { return MousePadSettingsBlock::WriteOffset(record); }

    // The record the headset sent: byte 0 the profile, the mode as its position.
    static HeadsetSettingsRecord FromDevice(std::uint8_t profile, std::span<const std::uint8_t, kWindow> window,
                                            std::span<const std::int32_t> mode_codes);
    // Mode position, brightness, speed, multicolour and colour of the profile.
    void ApplyLight(const LightInfo& light) { mirror.ApplyLight(light); }
    // The 21 bytes to write; the mirror is not changed.
    Bytes ToDevice(std::span<const std::int32_t> mode_codes) const;

    const Bytes& bytes() const { return mirror.bytes; }
    bool operator==(const HeadsetSettingsRecord&) const = default;
};

}  // namespace lumora
