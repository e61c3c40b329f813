/*
 * Effect table for one pad. Behind a const interface it keeps mutable state: the pad's wave and
 * reactive effects, a light sequence player and zone counters. Turn sends positions 0 to 4 and 6
 * to 8 to their own effects, and 5 and every position above 8 to the sequence player. Those
 * sequence positions get a threshold of 1, so the player runs on every tick and times its own
 * steps. The zone methods run the zone records over the frame the mode rendered.
 */
#include "devices/mouse_pad_light_effects.h"

#include <algorithm>

#include "devices/base_effects.h"
#include "devices/light_tables.h"
#include "devices/reactive_effects.h"

namespace lumora {
namespace {

// Only the frame's used lights, `count` of them, are handed to the renderers.
std::span<LedColour> Lights(LightFrame& frame) { return {frame.lights.data(), frame.count}; }

}  // namespace

// The reactive effects fade key levels with ReactiveEffects::Fade.
MousePadLightEffects::MousePadLightEffects() : effects_(&ReactiveEffects::Fade) {}

int MousePadLightEffects::Threshold(uint8_t mode, const EffectContext& c) const {
    // The sequence player counts the ticks of its own steps.
    return OwnEffect(mode) ? LightTables::SpeedTicks(c.settings.speed) : 1;
}

// Entering any mode resets both the pad's effects and the sequence player, whatever the mode is.
void MousePadLightEffects::Enter(uint8_t /*mode*/, EffectContext& /*c*/) const {
    effects_.Reset();
    player_.Restart();
}

void MousePadLightEffects::Turn(uint8_t mode, EffectContext& c) const {
    switch (mode) {
        case kWave: effects_.Wave(c.settings, Lights(c.frame)); break;
        case 1: BaseEffects::ColourCycle(c); break;
        case 2: BaseEffects::Breathing(c); break;
        case 3: BaseEffects::Static(c); break;
        case 4: BaseEffects::Flash(c); break;
        case kLedReactive: effects_.LedReactive(c.settings, Lights(c.frame)); break;
        case kPairReactive: effects_.PairReactive(c.settings, Lights(c.frame)); break;
        case kOff: BaseEffects::Off(c); break;
        default: player_.Tick(c.steps, c.now, c.settings.speed, Lights(c.frame)); break;
    }
}

Clock::TimePoint MousePadLightEffects::NextChange(uint8_t mode, const EffectContext& c,
                                                  Clock::TimePoint next_turn) const {
    switch (mode) {
        case 3:
        case kOff: return Clock::TimePoint::max();
        case 4: return std::max(next_turn, BaseEffects::NextToggle(c));
        default: break;
    }
    // An empty sequence stays dark.
    if (!OwnEffect(mode) && c.steps.empty()) return Clock::TimePoint::max();
    return next_turn;
}

void MousePadLightEffects::RestartZones() const { zones_.Restart(); }

void MousePadLightEffects::TickZones(std::span<const LightZone> zones, EffectContext& c) const {
    zones_.Tick(zones, c.now, Lights(c.frame));
}

Clock::TimePoint MousePadLightEffects::NextZoneChange(std::span<const LightZone> zones, size_t lights,
                                                      Clock::TimePoint next_tick) const {
    // Zones past the light count are ignored. The first present zone with a mode other than static
    // or off needs the next tick; if there is none, nothing does.
    const size_t count = std::min(zones.size(), lights);
    for (size_t i = 0; i < count; ++i)
        if (zones[i].present && zones[i].mode != ZoneEffects::kStatic && zones[i].mode != ZoneEffects::kOff)
            return next_tick;
    return Clock::TimePoint::max();
}

}  // namespace lumora
