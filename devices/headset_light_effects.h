#pragma once
// The headset's effect for each mode position: 0 colour wave over its lights, 1 colour
// cycle, 2 breathing, 3 static, 4 flash, 6 orbit, 7 twin orbit, 8 off; other positions
// (5 among them) play the effect list. Turns every 28, 23, 18, 13 or 7 ticks for speed
// 0 to 4; the per-light records run after every tick.

#include "devices/device_light_effects.h"

namespace lumora {

class HeadsetLightEffects : public DeviceLightEffects {
public:
    static const HeadsetLightEffects& Instance();
    static int SpeedThreshold(uint8_t speed);

    int Threshold(uint8_t mode, const EffectContext& c) const override;
    void Enter(uint8_t mode, EffectContext& c) const override;
    void Turn(uint8_t mode, EffectContext& c) const override;
    Clock::TimePoint NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const override;
    bool HasPerLightEffects() const override { return true; }
    PerLightEffects::Threshold PerLightThreshold() const override { return &SpeedThreshold; }
};

}  // namespace lumora
