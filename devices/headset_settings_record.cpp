/*
 * Wraps the pad's settings block as the headset record. Reading goes straight to the block, while
 * writing encodes a copy of the mirror with light-file positions replaced.
 */
#include "devices/headset_settings_record.h"

namespace lumora {

HeadsetSettingsRecord HeadsetSettingsRecord::FromDevice(std::uint8_t profile,
                                                        std::span<const std::uint8_t, kWindow> window,
                                                        std::span<const std::int32_t> mode_codes) {
    return HeadsetSettingsRecord{MousePadSettingsBlock::FromDevice(profile, window, mode_codes)};
}

HeadsetSettingsRecord::Bytes HeadsetSettingsRecord::ToDevice(std::span<const std::int32_t> mode_codes) const {
    MousePadSettingsBlock out = mirror;
    // Only the copy changes: position 11 goes out as mode 0 while the mirror keeps 11.
    if (out.bytes[MousePadSettingsBlock::kMode] >= kBuiltinModes) out.bytes[MousePadSettingsBlock::kMode] = 0;
    return out.ToDevice(mode_codes);
}

}  // namespace lumora
