/*
 * Converts the pad's settings block between the form stored on the pad and the form kept in
 * memory. The mode code and the mode position are mapped through the mode list, the speed is
 * inverted, and brightness and speed are clamped to 0 to 4. It also works out the memory offsets
 * for reading and writing.
 */
#include "devices/mouse_pad_settings_block.h"

#include <algorithm>

namespace lumora {

namespace {
std::uint8_t Level(std::uint8_t value) { return std::min(value, MousePadSettingsBlock::kMaxLevel); }
}  // namespace

std::uint16_t MousePadSettingsBlock::WriteOffset(int bank) {
    // 0xFFFF / 64 = 1023, and 1023 × 64 = 65472 still fits 16 bits.
    if (bank < 0 || bank > 0xFFFF / static_cast<int>(kWriteStride)) return 0;
    return static_cast<std::uint16_t>(bank * static_cast<int>(kWriteStride));
}

std::uint8_t MousePadSettingsBlock::CodeForMode(std::span<const std::int32_t> mode_codes, std::uint8_t position) {
    // A code that is no byte cannot go to the pad; the position goes instead.
    if (position < mode_codes.size()) {
        const std::int32_t code = mode_codes[position];
        // Example: with codes {0x10, -1}, position 0 sends 0x10, position 1 sends 1 (-1 is no
        // byte), and position 5 (no entry) sends 5.
        if (code >= 0 && code <= 0xFF) return static_cast<std::uint8_t>(code);
    }
    return position;
}

std::uint8_t MousePadSettingsBlock::ModeForCode(std::span<const std::int32_t> mode_codes, std::uint8_t code) {
    // The first match wins, and only the first 256 entries are searched, since a position has to
    // fit a byte. With codes {0x10}, code 0x10 reads as 0 and code 0x20 stays 0x20.
    for (std::size_t i = 0; i < mode_codes.size() && i <= 0xFF; ++i)
        if (mode_codes[i] == code) return static_cast<std::uint8_t>(i);
    return code;
}

MousePadSettingsBlock MousePadSettingsBlock::FromDevice(std::uint8_t profile,
                                                        std::span<const std::uint8_t, kWindow> window,
                                                        std::span<const std::int32_t> mode_codes) {
    MousePadSettingsBlock block;
    // Window byte 0 is replaced by the reported profile, and window bytes 21 to 25 are dropped.
    std::copy_n(window.begin() + 1, kSize - 1, block.bytes.begin() + 1);
    block.bytes[kProfile] = profile;
    block.bytes[kMode] = ModeForCode(mode_codes, block.bytes[kMode]);
    block.bytes[kBrightness] = Level(block.bytes[kBrightness]);
    // A pad speed of 1 becomes level 3; a pad speed of 9 is clamped to 4 and becomes level 0.
    block.bytes[kSpeed] = static_cast<std::uint8_t>(kMaxLevel - Level(block.bytes[kSpeed]));
    return block;
}

void MousePadSettingsBlock::ApplyLight(const LightInfo& light) {
    // The mode is stored unclamped. The direction and bytes 9 to 20 are left as they were.
    bytes[kMode] = light.selectItem;
    bytes[kBrightness] = Level(light.light);
    bytes[kSpeed] = Level(light.speed);
    bytes[kMultiColour] = light.multiColor;
    bytes[kRed] = light.red;
    bytes[kGreen] = light.green;
    bytes[kBlue] = light.blue;
}

MousePadSettingsBlock::Bytes MousePadSettingsBlock::ToDevice(std::span<const std::int32_t> mode_codes) const {
    Bytes out = bytes;
    out[kMode] = CodeForMode(mode_codes, bytes[kMode]);
    out[kBrightness] = Level(bytes[kBrightness]);
    // Memory level 3 goes out as 1. FromDevice inverts it back, so a level within 0 to 4 survives
    // the round trip.
    out[kSpeed] = static_cast<std::uint8_t>(kMaxLevel - Level(bytes[kSpeed]));
    return out;
}

}  // namespace lumora
