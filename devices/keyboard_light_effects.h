#pragma once
// The keyboard's effect for each of its mode positions 1 to 30; 0, 19 and positions
// beyond 30 play the effect list. Turns come every 5, 4, 3, 2 or 1 counted ticks for
// speed 0 to 4, except positions 16 and 18 (every 3), 29 (every 2) and 30 (every tick).

#include "devices/device_light_effects.h"

namespace lumora {

class KeyboardLightEffects : public DeviceLightEffects {
public:
    static const KeyboardLightEffects& Instance();
    // 5, 4, 3, 2, 1 ticks for speed 0 to 4 (above 4 reads as 4).
    static int SpeedThreshold(uint8_t speed);
    static bool OwnEffect(uint8_t mode);

    int Threshold(uint8_t mode, const EffectContext& c) const override;
    void Enter(uint8_t mode, EffectContext& c) const override;
    void Turn(uint8_t mode, EffectContext& c) const override;
    Clock::TimePoint NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const override;
    bool HasPerLightEffects() const override { return true; }
    PerLightEffects::Threshold PerLightThreshold() const override { return &SpeedThreshold; }
    bool AudioLevel(uint8_t mode, EffectState& s, int level) const override;
    bool AudioBands(uint8_t mode, EffectState& s, const MusicStyle& style,
                    std::span<const int32_t, 25> bands) const override;
};

}  // namespace lumora
