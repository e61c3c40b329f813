/*
 * Maps headset mode positions to shared renderers. Positions 0 to 8 except 5 have their own
 * effect; any other position plays the effect list. Threshold, Turn and NextChange all branch on
 * OwnEffect, so a list position takes its speed, rendering and timing from the list's current
 * step.
 */
#include "devices/headset_light_effects.h"

#include "devices/base_effects.h"
#include "devices/effect_list_player.h"
#include "devices/light_tables.h"
#include "devices/reactive_effects.h"
#include "devices/wave_effects.h"

namespace lumora {
namespace {
bool OwnEffect(uint8_t mode) { return mode <= 8 && mode != 5; }
}  // namespace

const HeadsetLightEffects& HeadsetLightEffects::Instance() {
    // One shared instance, built on first use.
    static const HeadsetLightEffects effects;
    return effects;
}

int HeadsetLightEffects::SpeedThreshold(uint8_t speed) { return LightTables::SpeedTicks(speed); }

int HeadsetLightEffects::Threshold(uint8_t mode, const EffectContext& c) const {
    if (!OwnEffect(mode)) {
        const LedEffectStep* step = EffectListPlayer::Current(c);
        // With an empty list, the profile's speed is used instead.
        return SpeedThreshold(step ? step->speed : c.settings.speed);
    }
    return SpeedThreshold(c.settings.speed);
}

void HeadsetLightEffects::Enter(uint8_t mode, EffectContext& c) const {
    // Only the orbit modes set anything up on entry, with mode 7 choosing the twin variant.
    if (mode == 6 || mode == 7) ReactiveEffects::EnterHeadsetOrbit(c, mode == 7);
}

void HeadsetLightEffects::Turn(uint8_t mode, EffectContext& c) const {
    switch (mode) {
        case 0: WaveEffects::HeadsetLights(c); break;
        case 1: BaseEffects::ColourCycle(c); break;
        case 2: BaseEffects::Breathing(c); break;
        case 3: BaseEffects::Static(c); break;
        case 4: BaseEffects::Flash(c); break;
        case 6:
        case 7: ReactiveEffects::HeadsetOrbit(c); break;
        case 8: BaseEffects::Off(c); break;
        default: EffectListPlayer::Turn(c); break;
    }
}

Clock::TimePoint HeadsetLightEffects::NextChange(uint8_t mode, const EffectContext& c,
                                                 Clock::TimePoint next_turn) const {
    switch (mode) {
        case 3:
        // Static and off never change on their own, so no turn is ever needed.
        case 8: return Clock::TimePoint::max();
        // Flash waits for its next toggle, but not less than until the next turn.
        case 4: return std::max(next_turn, BaseEffects::NextToggle(c));
        default: break;
    }
    // Every other own effect moves each turn.
    return OwnEffect(mode) ? next_turn : EffectListPlayer::NextChange(c, next_turn);
}

}  // namespace lumora
