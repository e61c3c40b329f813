/*
 * Converts between the keyboard's 26-byte settings record and the profile's LightInfo and packed
 * system words. Build produces the record for writing; DecodeLight and ApplyFlags read it back.
 * The mode byte is translated through the mode list both ways. Brightness and speed are clamped to
 * 0 to 4, and speed is stored inverted.
 */
#include "devices/keyboard_settings_record.h"

#include <algorithm>

#include "devices/light_mode_codes.h"

namespace lumora {

namespace {
// Clamps a level to kMaxLevel; for example 9 becomes 4.
std::uint8_t Level(std::uint8_t value) { return std::min(value, KeyboardSettingsRecord::kMaxLevel); }
}  // namespace

KeyboardSettingsRecord KeyboardSettingsRecord::Build(std::uint8_t profile, const LightInfo& light,
                                                     const SystemWords& system, std::span<const int> mode_codes) {
    KeyboardSettingsRecord r;
    auto& b = r.bytes;
    b[0] = profile;
    std::uint8_t code = LightModeCodes::CodeOf(mode_codes, light.selectItem);
    // The keyboard does not run these two positions itself, so it is told the host drives its
    // lights.
    if (code == kHostModeA || code == kHostModeB) code = kHostDriven;
    b[kMode] = code;
    b[kBrightness] = Level(light.light);
    // Speed 1 is stored as 3; a speed of 9 clamps to 4 and is stored as 0.
    b[kSpeed] = static_cast<std::uint8_t>(kMaxLevel - Level(light.speed));
    b[kDirection] = light.fx;
    b[kMultiColour] = light.multiColor;
    b[kRed] = light.red;
    b[kRed + 1] = light.green;
    b[kRed + 2] = light.blue;
    b[kZzcc] = light.zzccLedMode;
    // Masking with 0xFFFF and narrowing to a byte keeps only the low 8 bits of the word.
    b[kWFlag] = static_cast<std::uint8_t>(system[2] & 0xFFFF);
    b[kKey6Flag] = static_cast<std::uint8_t>(system[1] & 0xFFFF);
    b[kWinFlag] = static_cast<std::uint8_t>(system[2] >> 16);
    const std::uint32_t polling = system[1] >> 16;
    // A polling option of 4 or more goes out as option 0.
    b[kPolling] = static_cast<std::uint8_t>(polling < kPollingOptions ? polling : 0);
    b[kCustomLayout] = light.customGroup;
    return r;
}

// Rewrites the record's own mode and cleared bytes before reading them, so the record afterwards
// holds mode positions, not device codes.
LightInfo KeyboardSettingsRecord::DecodeLight(std::span<const int> mode_codes, std::uint8_t current_position,
                                              const LightInfo& base) {
    auto& b = bytes;
    if (b[kMode] == kHostDriven) {
        b[kMode] = current_position;
    } else {
        b[kMode] = static_cast<std::uint8_t>(LightModeCodes::PositionOf(mode_codes, b[kMode]));
    }
    b[kClearedOnRead] = 0;
    LightInfo light = base;
    light.selectItem = b[kMode];
    light.light = Level(b[kBrightness]);
    // Undoes the inversion: a stored 3 reads back as speed 1.
    light.speed = static_cast<std::uint8_t>(kMaxLevel - Level(b[kSpeed]));
    light.fx = b[kDirection];
    light.multiColor = b[kMultiColour];
    light.red = b[kRed];
    light.green = b[kRed + 1];
    light.blue = b[kRed + 2];
    light.zzccLedMode = b[kZzcc];
    light.customGroup = b[kCustomLayout];
    return light;
}

// The second word keeps its high half, the polling rate, and takes Key6Flag in its low half; the
// third word is rebuilt from WinFlag and WFlag. The polling byte of the record is not read back,
// and the first word passes through unchanged.
SystemWords KeyboardSettingsRecord::ApplyFlags(const SystemWords& words) const {
    SystemWords out = words;
    out[1] = (words[1] & 0xFFFF0000u) | bytes[kKey6Flag];
    out[2] = static_cast<std::uint32_t>(bytes[kWinFlag]) << 16 | bytes[kWFlag];
    return out;
}

}  // namespace lumora
