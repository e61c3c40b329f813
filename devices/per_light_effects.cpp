/*
 * Draws each present zone's own effect over the frame the mode already rendered, one light per
 * zone index. Each light keeps a private record in `lights_` holding a tick count, breath
 * position, wheel colour, flash phase and last toggle time. `Tick` advances those records and
 * writes the frame. `NextChange` reads the same records to say when a redraw is next due, and
 * `Restart` zeroes them so both start over.
 */
#include "devices/per_light_effects.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace lumora {
namespace {
using T = LightTables;
}  // namespace

void PerLightEffects::Restart() { lights_.fill(Light{}); }

void PerLightEffects::Tick(std::span<const LightZone> zones, LightFrame& frame, Clock::TimePoint now,
                           Threshold threshold) {
    // Only lights that have a zone and fit in the frame are touched; lights past either bound keep
    // what the mode drew.
    const size_t count = std::min(zones.size(), frame.count);
    for (size_t i = 0; i < count; ++i) {
        const LightZone& zone = zones[i];
        if (!zone.present) continue;
        Light& light = lights_[i];
        const Rgb fixed{zone.red, zone.green, zone.blue};
        const uint8_t level = T::Level(zone.brightness);
        // The tick count climbs once per call and resets when it reaches `threshold(speed)`, so a
        // threshold of 3 steps the effect on every third call.
        const bool step = ++light.ticks >= threshold(zone.speed);
        if (step) light.ticks = 0;
        switch (zone.mode) {
            case kBreathing:
                if (step) {
                    light.position = T::StepCounter(zone.direction, T::kBreathingSteps, light.position, 1);
                    // The hue moves 16 wheel steps each time the breath wraps back to position 0,
                    // so a multicolour breath changes colour once per cycle.
                    if (light.position == 0) light.colour = static_cast<uint8_t>((light.colour + 16) % T::kWheelSteps);
                }
                frame.Set(i, zone.multiColor ? T::WheelAt(light.colour) : fixed,
                          static_cast<uint8_t>(T::BreathAt(light.position) * level / 256));
                break;
            case kStatic: frame.Set(i, fixed, level); break;
            case kFlash:
                // Flash timing uses elapsed time rather than ticks, so its rate does not depend on
                // how often `Tick` runs.
                if (now - light.toggled >= T::FlashPeriod(zone.speed)) {
                    light.phase = !light.phase;
                    light.toggled = now;
                    light.colour = static_cast<uint8_t>((light.colour + 16) % T::kWheelSteps);
                }
                frame.Set(i, zone.multiColor ? T::WheelAt(light.colour) : fixed, light.phase ? level : 0);
                break;
            case kColourCycle:
                if (step) light.colour = T::StepCounter(zone.direction, T::kWheelSteps, light.colour, 1);
                frame.Set(i, T::WheelAt(light.colour), level);
                break;
            case kOff: frame.Set(i, {}, 0); break;
            default: break;  // an effect we do not know leaves the mode's colour
        }
    }
}

Clock::TimePoint PerLightEffects::NextChange(std::span<const LightZone> zones, size_t lights,
                                             Clock::TimePoint next_tick) const {
    Clock::TimePoint next = Clock::TimePoint::max();
    const size_t count = std::min(zones.size(), lights);
    for (size_t i = 0; i < count; ++i) {
        const LightZone& zone = zones[i];
        if (!zone.present) continue;
        // A single breathing or cycling light changes every tick, so no later time can be earlier
        // than `next_tick`.
        if (zone.mode == kBreathing || zone.mode == kColourCycle) return next_tick;
        // A flash next changes one period after its last toggle, but never before `next_tick`.
        // Static and off lights add nothing, so if every light is one of those the result stays at
        // `max()`.
        if (zone.mode == kFlash) next = std::min(next, std::max(next_tick, lights_[i].toggled + T::FlashPeriod(zone.speed)));
    }
    return next;
}

}  // namespace lumora
