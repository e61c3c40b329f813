#pragma once
// The mouse pad's effect for each mode position: 0 its wave, 1 colour cycle, 2
// breathing, 3 static, 4 flash, 6 the reactive effect per LED, 7 the reactive effect by
// LED pairs, 8 off; 5 and every other position play the light sequence on every tick.
// The other modes turn every 28, 23, 18, 13 or 7 ticks for speed 0 to 4. After every
// tick the pad's zone records run over what the mode rendered.
//
// Unlike the other devices' tables this one keeps the pad's effect state (its wave and
// reactive state, the sequence player, the zone counters), so each pad page owns one.
// The light engine calls it only under its lock.

#include "devices/device_light_effects.h"
#include "devices/light_sequence_player.h"
#include "devices/mouse_pad_effects.h"
#include "devices/zone_effects.h"

namespace lumora {

class MousePadLightEffects : public DeviceLightEffects {
public:
    static constexpr uint8_t kWave = 0;
    static constexpr uint8_t kSequence = 5;
    static constexpr uint8_t kLedReactive = 6;
    static constexpr uint8_t kPairReactive = 7;
    static constexpr uint8_t kOff = 8;

    MousePadLightEffects();

    int Threshold(uint8_t mode, const EffectContext& c) const override;
    void Enter(uint8_t mode, EffectContext& c) const override;
    void Turn(uint8_t mode, EffectContext& c) const override;
    Clock::TimePoint NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const override;
    bool HasZoneEffects() const override { return true; }
    void RestartZones() const override;
    void TickZones(std::span<const LightZone> zones, EffectContext& c) const override;
    Clock::TimePoint NextZoneChange(std::span<const LightZone> zones, size_t lights,
                                    Clock::TimePoint next_tick) const override;

    // The state, for tests (under the engine's lock or with the light thread stopped).
    const MousePadEffects& Effects() const { return effects_; }
    const LightSequencePlayer& Player() const { return player_; }

private:
    static bool OwnEffect(uint8_t mode) { return mode <= kOff && mode != kSequence; }

    mutable MousePadEffects effects_;
    mutable LightSequencePlayer player_;
    mutable ZoneEffects zones_;
};

}  // namespace lumora
