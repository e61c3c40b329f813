/*
 * Tables, one per device kind, that map the five common effects to that kind's light mode.
 * EffectOf and ModeOf read the same table in opposite directions, and Follow takes the following
 * kind's mode through ModeOf.
 */
#include "lighting/sync_effect_map.h"

#include <array>

namespace lumora {
namespace {

// Modes by effect, in effect order.
constexpr std::array<std::uint8_t, SyncEffectMap::kEffectCount> kKeyboard = {5, 6, 23, 4, 28};
constexpr std::array<std::uint8_t, SyncEffectMap::kEffectCount> kMouse = {2, 3, 4, 1, 9};
// Differs from the mouse table only in the mode for off.
constexpr std::array<std::uint8_t, SyncEffectMap::kEffectCount> kPadOrHeadset = {2, 3, 4, 1, 8};

const std::array<std::uint8_t, SyncEffectMap::kEffectCount>* Modes(int kind) {
    switch (kind) {
    case 1: return &kKeyboard;
    case 2: return &kMouse;
    case 3:
    // Mouse pad and headset share one table.
    case 7: return &kPadOrHeadset;
    default: return nullptr;
    }
}

}  // namespace

std::optional<std::uint8_t> SyncEffectMap::EffectOf(int kind, std::uint8_t mode) {
    const auto* modes = Modes(kind);
    if (!modes) return std::nullopt;
    // Keyboard mode 23 sits at index 2, which is flash; a mode in no slot, such as keyboard mode
    // 1, gives none.
    for (size_t effect = 0; effect < modes->size(); ++effect)
        if ((*modes)[effect] == mode) return static_cast<std::uint8_t>(effect);
    return std::nullopt;
}

std::optional<std::uint8_t> SyncEffectMap::ModeOf(int kind, std::uint8_t effect) {
    const auto* modes = Modes(kind);
    if (!modes || effect >= modes->size()) return std::nullopt;
    return (*modes)[effect];
}

std::optional<LightInfo> SyncEffectMap::Follow(const LightInfo& source, std::uint8_t effect, int kind,
                                               const LightInfo& own) {
    const auto mode = ModeOf(kind, effect);
    if (!mode) return std::nullopt;
    // Starts from the follower's own record, so every byte not overwritten below stays its own.
    // For example, a mouse following breathing gets mode 2.
    LightInfo record = own;
    record.selectItem = *mode;
    record.light = source.light;
    record.speed = source.speed;
    record.fx = source.fx;
    record.multiColor = source.multiColor;
    record.red = source.red;
    record.green = source.green;
    record.blue = source.blue;
    return record;
}

}  // namespace lumora
