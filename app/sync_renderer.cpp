/*
 * Computes one step of the shared synchronised effect from Settings. Each call gets the brightness
 * level and the speed's tick count from LightTables, advances the counter that belongs to the
 * chosen effect, and returns the colour with the time the next step is due. The counters are
 * members, so they keep their positions across calls and across changes of effect.
 */
#include "app/sync_renderer.h"

#include <chrono>

#include "devices/light_tables.h"
#include "lighting/sync_effect_map.h"

namespace lumora {

// Brightness is taken from record.light, direction from record.fx and multicolour from
// record.multiColor.
SyncRenderer::Settings SyncRenderer::Settings::From(const LightInfo& record, std::uint8_t effect) {
    return {effect, record.light, record.speed, record.fx, record.multiColor, record.red, record.green, record.blue};
}

SyncRenderer::Step SyncRenderer::Advance(const Settings& s, Clock::TimePoint now) {
    const Rgb own{s.red, s.green, s.blue};
    const uint8_t level = LightTables::Level(s.brightness);
    // One counted tick is a millisecond.
    const Clock::TimePoint tick_due = now + std::chrono::milliseconds(LightTables::SpeedTicks(s.speed));
    switch (s.effect) {
    case SyncEffectMap::kColourCycle:
        cycle_ = LightTables::StepCounter(1, LightTables::kWheelSteps, cycle_, 1);
        return {LedColour::Of(LightTables::WheelAt(cycle_), level), tick_due};
    case SyncEffectMap::kBreathing: {
        breath_ = LightTables::StepCounter(s.direction, LightTables::kBreathingSteps, breath_, 1);
        // With multicolour on, the breathing colour moves 16 wheel positions each time the breath
        // counter is at 1 or below.
        if (s.multicolour && breath_ <= 1)
            breath_colour_ = LightTables::StepCounter(1, LightTables::kWheelSteps, breath_colour_, 16);
        const Rgb colour = s.multicolour ? LightTables::WheelAt(breath_colour_) : own;
        // The level is scaled by the breath value over 256. For example, level 200 with BreathAt
        // 128 gives 100.
        const auto scaled = static_cast<uint8_t>((level * LightTables::BreathAt(breath_)) >> 8);
        return {LedColour::Of(colour, scaled), tick_due};
    }
    // A static colour never needs another step, so the driving thread sleeps until the settings
    // change.
    case SyncEffectMap::kStatic: return {LedColour::Of(own, level), Clock::TimePoint::max()};
    case SyncEffectMap::kFlash: {
        const auto period = LightTables::FlashPeriod(s.speed);
        // The first call toggles at once. Each toggle also moves the multicolour position by 14,
        // wrapping to 0 at kWheelSteps.
        if (!last_toggle_ || now - *last_toggle_ >= period) {
            flash_on_ = !flash_on_;
            last_toggle_ = now;
            flash_colour_ = static_cast<uint8_t>(flash_colour_ + 14);
            if (flash_colour_ >= LightTables::kWheelSteps) flash_colour_ = 0;
        }
        // The next step is measured from the last toggle, not from now, so late calls do not shift
        // the rhythm.
        const Clock::TimePoint next = *last_toggle_ + period;
        if (!flash_on_) return {LedColour{}, next};
        return {LedColour::Of(s.multicolour ? LightTables::WheelAt(flash_colour_) : own, level), next};
    }
    default: return {LedColour{}, Clock::TimePoint::max()};  // off, or an effect without a renderer
    }
}

}  // namespace lumora
