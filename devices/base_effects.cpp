/*
 * Whole-device light effects: each call draws one turn into the context's frame from its settings
 * and advances the effect state kept in the context. Breathing and flashing share Breathe and
 * Blink, which differ only in whether the colour walks the four fixed colours or the wheel.
 */
#include "devices/base_effects.h"

#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;

Rgb Fixed(const LightInfo& s) { return {s.red, s.green, s.blue}; }

}  // namespace

void BaseEffects::ColourCycle(EffectContext& c) {
    EffectState& s = c.state;
    s.position = T::StepCounter(c.settings.fx, T::kWheelSteps, s.position, 1);
    c.frame.Fill(T::WheelAt(s.position), T::Level(c.settings.light));
}

void BaseEffects::Breathe(EffectContext& c, bool four_colours) {
    EffectState& s = c.state;
    s.position = T::StepCounter(c.settings.fx, T::kBreathingSteps, s.position, 1);
    // A position back at 0 means a breath just ended, so the colour moves on once per breath.
    if (s.position == 0) {
        if (four_colours) {
            if (++s.colour > 3) s.colour = 0;
        } else {
            // The wheel colour moves 16 steps and wraps to 0 once it passes kWheelSteps.
            s.colour = static_cast<uint8_t>(s.colour + 16);
            if (s.colour > T::kWheelSteps) s.colour = 0;
        }
    }
    Rgb colour;
    if (four_colours) colour = T::kFourColours[s.colour & 3];
    else colour = c.settings.multiColor ? T::WheelAt(s.colour) : Fixed(c.settings);
    // Alpha scales brightness by the breathing curve: level 200 at curve value 128 gives 200 × 128
    // / 256 = 100.
    c.frame.Fill(colour, static_cast<uint8_t>(T::BreathAt(s.position) * T::Level(c.settings.light) / 256));
}

void BaseEffects::Breathing(EffectContext& c) { Breathe(c, false); }

void BaseEffects::BreathingFourColour(EffectContext& c) { Breathe(c, true); }

void BaseEffects::Static(EffectContext& c) { c.frame.Fill(Fixed(c.settings), T::Level(c.settings.light)); }

void BaseEffects::Blink(EffectContext& c, bool four_colours) {
    EffectState& s = c.state;
    // Toggles once the flash period has passed since the last toggle; NextToggle reports that same
    // moment.
    if (c.now - s.toggled >= T::FlashPeriod(c.settings.speed)) {
        s.phase = !s.phase;
        s.toggled = c.now;
        if (four_colours) {
            if (++s.position > 3) s.position = 0;
        } else {
            s.position = static_cast<uint8_t>(s.position + 16);
            if (s.position >= T::kWheelSteps) s.position = 0;
        }
    }
    // The off half of each flash clears the frame.
    if (!s.phase) {
        c.frame.Clear();
        return;
    }
    Rgb colour;
    if (four_colours) colour = T::kFourColours[s.position & 3];
    else colour = c.settings.multiColor ? T::WheelAt(s.position) : Fixed(c.settings);
    c.frame.Fill(colour, T::Level(c.settings.light));
}

void BaseEffects::Flash(EffectContext& c) { Blink(c, false); }

void BaseEffects::FlashFourColour(EffectContext& c) { Blink(c, true); }

void BaseEffects::Off(EffectContext& c) { c.frame.Clear(); }

Clock::TimePoint BaseEffects::NextToggle(const EffectContext& c) {
    return c.state.toggled + T::FlashPeriod(c.settings.speed);
}

}  // namespace lumora
