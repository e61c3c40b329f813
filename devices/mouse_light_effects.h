#pragma once
// The mouse's effect for each mode position: 0 wave over its light groups, 1 colour
// cycle, 2 breathing, 3 static, 4 flash, 5 ripple, 6 reactive fade (set off by the
// mouse's event 0x403), 7 four-colour breathing, 8 four-colour flash, 9 off; other
// positions play the effect list. Turns every 28, 23, 18, 13 or 7 ticks for speed 0 to 4.

#include "devices/device_light_effects.h"

namespace lumora {

class MouseLightEffects : public DeviceLightEffects {
public:
    static constexpr uint8_t kReactiveFade = 6;

    static const MouseLightEffects& Instance();

    int Threshold(uint8_t mode, const EffectContext& c) const override;
    void Enter(uint8_t mode, EffectContext& c) const override;
    void Turn(uint8_t mode, EffectContext& c) const override;
    Clock::TimePoint NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const override;
    bool Trigger(uint8_t mode, EffectState& s, size_t lights) const override;
    // Lights painted over the page's picture keep their own record over the mode.
    bool HasPerLightEffects() const override { return true; }
    PerLightEffects::Threshold PerLightThreshold() const override { return &SpeedThreshold; }

private:
    static int SpeedThreshold(uint8_t speed);
};

}  // namespace lumora
