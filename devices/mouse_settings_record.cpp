/*
 * Packs a profile's light, polling, DPI-stage, screen and correction settings into the mouse's
 * settings record, and reads the light settings and DPI stages back out of a record. Build starts
 * from a zeroed record and fills it field by field from Inputs. DecodeLight rewrites the mode byte
 * in place, so afterwards the record holds a list position rather than the device's mode code.
 * Sixteen-bit values are stored low byte first.
 */
#include "devices/mouse_settings_record.h"

#include <algorithm>

#include "devices/light_mode_codes.h"

namespace lumora {
namespace {

// Caps a brightness or speed level at kMaxLevel, so 7 becomes 4.
std::uint8_t Level(std::uint8_t value) { return std::min(value, MouseSettingsRecord::kMaxLevel); }

// Clamps to 0..65535 and stores the low byte first: 1920 is stored as 0x80, 0x07 and −5 as 0, 0.
void Put16(std::uint8_t* at, int value) {
    const int v = std::clamp(value, 0, 0xFFFF);
    at[0] = static_cast<std::uint8_t>(v & 0xFF);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

MouseSettingsRecord MouseSettingsRecord::Build(const Inputs& in) {
    MouseSettingsRecord r;
    auto& b = r.bytes;
    b[0] = in.profile;
    const int position = in.light.selectItem < kModePositions ? in.light.selectItem : 0;
    b[kMode] = LightModeCodes::CodeOf(in.mode_codes, position);
    b[kBrightness] = Level(in.light.light);
    // With kMaxLevel 4, speed 1 is sent as 3, and any speed above 4 is sent as 0.
    b[kSpeed] = static_cast<std::uint8_t>(kMaxLevel - Level(in.light.speed));
    b[kDirection] = in.light.fx;
    b[kMultiColour] = in.light.multiColor;
    b[kRed] = in.light.red;
    b[kRed + 1] = in.light.green;
    b[kRed + 2] = in.light.blue;
    b[kPolling] = static_cast<std::uint8_t>(in.polling_option < kPollingOptions ? in.polling_option : 0);
    b[kActiveStage] = static_cast<std::uint8_t>(std::clamp<int>(in.active_stage, 0, kStages - 1));
    const std::size_t stages = std::min(in.stages.size(), kStages);
    for (std::size_t i = 0; i < stages; ++i) {
        const DpiStage& s = in.stages[i];
        // Stage i starts at byte 14 + 9·i, so stage 4 ends at byte 58.
        std::uint8_t* at = b.data() + kFirstStage + i * kStageSize;
        at[0] = s.enabled;
        at[1] = s.xy;
        Put16(at + 2, s.dpiX);
        Put16(at + 4, s.dpiY);
        at[6] = s.red;
        at[7] = s.green;
        at[8] = s.blue;
    }
    b[kX] = static_cast<std::uint8_t>(std::clamp(in.x, 0, 0xFF));
    Put16(&b[kWidth], in.width);
    Put16(&b[kHeight], in.height);
    // Only the first correction with a non-zero select is written; with none, bytes 64 and 65 stay
    // zero.
    for (const CorrectInfo& c : in.corrections) {
        if (c.select == 0) continue;
        b[kCorrectMinSq] = c.minSq;
        b[kCorrectPixThresh] = c.pixThresh;
        break;
    }
    return r;
}

LightInfo MouseSettingsRecord::DecodeLight(std::span<const int> mode_codes, const LightInfo& base) {
    bytes[kMode] = static_cast<std::uint8_t>(LightModeCodes::PositionOf(mode_codes, bytes[kMode]));
    bytes[kClearedOnRead] = 0;
    LightInfo light = base;
    light.selectItem = bytes[kMode];
    light.light = Level(bytes[kBrightness]);
    // This reverses the inversion in Build, so a stored 3 reads back as speed 1.
    light.speed = static_cast<std::uint8_t>(kMaxLevel - Level(bytes[kSpeed]));
    light.multiColor = bytes[kMultiColour];
    light.red = bytes[kRed];
    light.green = bytes[kRed + 1];
    light.blue = bytes[kRed + 2];
    return light;
}

int MouseSettingsRecord::ActiveStage() const { return std::min<int>(bytes[kActiveStage], kStages - 1); }

// An index past the fifth stage gives a zeroed stage. Otherwise each 16-bit DPI is rebuilt from
// its low byte and its high byte.
DpiStage MouseSettingsRecord::Stage(std::size_t index) const {
    if (index >= kStages) return {};
    const std::uint8_t* at = bytes.data() + kFirstStage + index * kStageSize;
    return {at[0], at[1], static_cast<std::uint16_t>(at[2] | at[3] << 8), static_cast<std::uint16_t>(at[4] | at[5] << 8),
            at[6], at[7], at[8]};
}

}  // namespace lumora
