#pragma once
// Synchronised lighting across device kinds: which light modes have a common effect
// (breathing, static, flash, colour cycle, off), the mode each kind takes for it, and
// the record a following device takes from the one the user synchronised from.

#include <cstdint>
#include <optional>

#include "profiles/profile_records.h"

namespace lumora {

class SyncEffectMap {
public:
    enum Effect : std::uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kColourCycle = 3, kOff = 4 };
    static constexpr int kEffectCount = 5;

    // The common effect of `mode` on a device of `kind` (1, 2, 3, 7); none when the mode
    // has no synchronised form or the kind is unknown.
    static std::optional<std::uint8_t> EffectOf(int kind, std::uint8_t mode);
    // The mode a device of `kind` takes for `effect`.
    static std::optional<std::uint8_t> ModeOf(int kind, std::uint8_t effect);

    // The record a device of `kind` takes to follow `source` in `effect`: only the shared
    // bytes (mode, brightness, speed, direction, multicolour, colour) come from the
    // source; its own sub-mode, custom colour group and old mode stay. None for a kind
    // without that effect.
    static std::optional<LightInfo> Follow(const LightInfo& source, std::uint8_t effect, int kind,
                                           const LightInfo& own);
};

}  // namespace lumora
