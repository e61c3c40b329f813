/*
 * Keyboard effects that draw each frame from the light settings and a few counters kept in
 * EffectState, placing colours by the layout's columns and diagonal bands. Brightness comes from
 * T::Level of the light setting and goes into the alpha of each light. Colours come from the
 * colour wheel when multicolour is on, or from the fixed red, green and blue otherwise.
 */
#include "devices/keyboard_pattern_effects.h"

#include "devices/keyboard_light_layout.h"
#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;
using K = KeyboardLightLayout;

// The heartbeat cycle is 96 steps: the first beat takes steps 0 to 15, the second 16 to 31, and
// the last 64 steps stay dark.
constexpr uint8_t kBeatSteps = 16;
constexpr uint8_t kHeartbeatSteps = 96;

Rgb Fixed(const LightInfo& s) { return {s.red, s.green, s.blue}; }

}  // namespace

// The breathing position sets one alpha for all lights, scaled by brightness over 256. Column c
// takes wheel entry 7c, so column 22 reads entry 154.
void KeyboardPatternEffects::Breathing(EffectContext& c) {
    EffectState& s = c.state;
    s.position = T::StepCounter(c.settings.fx, T::kBreathingSteps, s.position, 1);
    const uint8_t alpha = static_cast<uint8_t>(T::BreathAt(s.position) * T::Level(c.settings.light) / 256);
    c.frame.Clear();
    for (size_t col = 0; col < K::kColumns; ++col) {
        const Rgb colour = c.settings.multiColor ? T::WheelAt(7 * static_cast<int>(col)) : Fixed(c.settings);
        for (uint8_t light : K::Matrix()[col]) c.frame.Set(light, colour, alpha);
    }
}

// Without multicolour every light in the frame takes the fixed colour. With it the frame is
// cleared first, so lights outside the matrix (Band gives kBands) stay dark.
void KeyboardPatternEffects::Static(EffectContext& c) {
    const uint8_t level = T::Level(c.settings.light);
    if (!c.settings.multiColor) {
        c.frame.Fill(Fixed(c.settings), level);
        return;
    }
    c.frame.Clear();
    for (size_t light = 0; light < c.frame.count; ++light) {
        const uint8_t band = K::Band(light);
        if (band < K::kBands) c.frame.Set(light, T::WheelAt(12 * band), level);
    }
}

// With a non-zero direction the columns fill from 0 upwards; with 0 they fill from 22 down, e.g.
// counter 0 gives column 22 and counter 22 gives column 0. After all 23 columns the colour moves
// 24 wheel steps on. Only lights with a non-zero key level are drawn, so lights not yet reached
// stay off.
void KeyboardPatternEffects::Fill(EffectContext& c) {
    EffectState& s = c.state;
    const size_t column = c.settings.fx ? s.counter : K::kColumns - 1 - s.counter % K::kColumns;
    for (uint8_t light : K::Matrix()[column % K::kColumns]) {
        if (light >= K::kLights) continue;
        s.hues[light] = s.colour;
        s.SetKeyLevel(light, 255);
    }
    if (++s.counter >= K::kColumns) {
        s.counter = 0;
        s.colour = static_cast<uint8_t>((s.colour + 24) % T::kWheelSteps);
    }
    const uint8_t level = T::Level(c.settings.light);
    for (size_t light = 0; light < c.frame.count; ++light)
        c.frame.lights[light] = s.KeyLevel(light) ? LedColour::Of(T::WheelAt(s.hues[light]), level) : LedColour{};
}

void KeyboardPatternEffects::SingleColour(EffectContext& c) {
    int entry;
    switch (c.settings.fx) {
        case 1: entry = 25; break;
        case 2: entry = 70; break;
        case 3: entry = 95; break;
        default: entry = 174; break;
    }
    c.frame.Fill(T::WheelAt(entry), T::Level(c.settings.light));
}

// Lights beyond the frame's count or beyond the custom list stay cleared.
void KeyboardPatternEffects::Custom(EffectContext& c) {
    const uint8_t level = T::Level(c.settings.light);
    c.frame.Clear();
    for (size_t light = 0; light < c.frame.count && light < c.custom.size(); ++light)
        c.frame.Set(light, {c.custom[light].red, c.custom[light].green, c.custom[light].blue}, level);
}

// Step 20, for example, is in the second beat and gives BreathAt(32) × 2 / 3. With multicolour the
// colour advances 32 wheel steps each time the cycle wraps to step 0.
void KeyboardPatternEffects::Heartbeat(EffectContext& c) {
    EffectState& s = c.state;
    s.position = static_cast<uint8_t>((s.position + 1) % kHeartbeatSteps);
    if (s.position == 0 && c.settings.multiColor) s.colour = static_cast<uint8_t>((s.colour + 32) % T::kWheelSteps);
    int curve = 0;
    if (s.position < kBeatSteps) curve = T::BreathAt(s.position * 8);
    else if (s.position < 2 * kBeatSteps) curve = T::BreathAt((s.position - kBeatSteps) * 8) * 2 / 3;
    const Rgb colour = c.settings.multiColor ? T::WheelAt(s.colour) : Fixed(c.settings);
    c.frame.Fill(colour, static_cast<uint8_t>(curve * T::Level(c.settings.light) / 256));
}

}  // namespace lumora
