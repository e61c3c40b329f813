/*
 * Draws colour waves: every mode but aurora first moves state.position one step with Step, clears
 * the frame, then gives each group of lights a wheel index of position plus a fixed per-group
 * offset and turns it into a colour with WaveColour. With multicolour the index picks a wheel
 * colour; otherwise the fixed colour is dimmed along the wave curve. Aurora instead derives its
 * phase from the time since state.entered, and NextAuroraChange tells the caller when the next
 * phase begins. Lights at or past frame.count are never written.
 */
#include "devices/wave_effects.h"

#include <array>

#include "devices/keyboard_light_layout.h"
#include "devices/light_random.h"
#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;
using K = KeyboardLightLayout;

// Mouse light groups; -1 is an empty place.
constexpr std::array<std::array<int8_t, 3>, 7> kMouseGroups = {
    {{0, -1, 13}, {1, -1, 12}, {2, -1, 11}, {3, -1, 10}, {4, -1, 9}, {5, -1, 8}, {6, 14, 7}}};
// Aurora phases per wheel cycle: two wheel steps per change.
constexpr int kAuroraPhases = T::kWheelSteps / 2;

// One wave step: the wheel colour at `wheel` with multicolour, else the fixed colour on
// the wave curve at `wave`.
LedColour WaveColour(const EffectContext& c, int wheel, int wave) {
    // The brightness setting scales both the wheel colour and the fixed colour.
    const uint8_t level = T::Level(c.settings.light);
    if (c.settings.multiColor) return LedColour::Of(T::WheelAt(wheel), level);
    // The wave value scales the level out of 256: a level of 200 at a wave value of 128 gives 100.
    return LedColour::Of({c.settings.red, c.settings.green, c.settings.blue},
                         static_cast<uint8_t>(level * T::WaveAt(wave) / 256));
}

void SetColumn(LightFrame& frame, size_t column, LedColour colour) {
    for (uint8_t light : K::Matrix()[column])
        if (light < frame.count) frame.lights[light] = colour;
}

void Step(EffectContext& c) {
    // The direction comes from settings.fx, and the position wraps within the kWheelSteps wheel
    // steps.
    c.state.position = T::StepCounter(c.settings.fx, T::kWheelSteps, c.state.position, 1);
}

}  // namespace

void WaveEffects::KeyboardColumns(EffectContext& c) {
    Step(c);
    // Clearing first leaves dark any light that no group covers.
    c.frame.Clear();
    for (size_t col = 0; col < K::kColumns; ++col) {
        // Past the end of the wheel the index jumps on by 64, onto its start.
        const int index = c.state.position + 1 + 7 * static_cast<int>(col);
        SetColumn(c.frame, col, WaveColour(c, index, index));
    }
}

void WaveEffects::KeyboardGentle(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    for (size_t col = 0; col < K::kColumns; ++col) {
        const int column = static_cast<int>(col);
        // Across the columns the wheel moves twice as fast as the wave: column 10 takes wheel
        // position + 20 and wave position + 10.
        SetColumn(c.frame, col, WaveColour(c, c.state.position + 2 * column, c.state.position + column));
    }
}

void WaveEffects::KeyboardRows(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    for (size_t col = 0; col < K::kColumns; ++col)
        for (size_t row = 0; row < K::kRows; ++row) {
            const uint8_t light = K::Matrix()[col][row];
            // Rows are 24 steps apart, so row 5 takes position + 121.
            const int index = c.state.position + 1 + 24 * static_cast<int>(row);
            if (light < c.frame.count) c.frame.lights[light] = WaveColour(c, index, index);
        }
}

void WaveEffects::KeyboardSpiral(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    const auto& spiral = K::Spiral();
    for (size_t s = 0; s < spiral.size(); ++s) {
        const int index = c.state.position + 5 * static_cast<int>(s);
        if (spiral[s] < c.frame.count) c.frame.lights[spiral[s]] = WaveColour(c, index, index);
    }
}

void WaveEffects::KeyboardDiagonal(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    for (size_t light = 0; light < c.frame.count; ++light) {
        const uint8_t band = K::Band(light);
        // Lights outside every diagonal band are skipped and stay dark.
        if (band >= K::kBands) continue;
        const int index = c.state.position + 7 * (band + 1);
        c.frame.lights[light] = WaveColour(c, index, index);
    }
}

void WaveEffects::EnterKeyboardOffsets(EffectContext& c) {
    for (size_t col = 0; col < K::kColumns; ++col)
        c.state.hues[col] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
}

void WaveEffects::KeyboardOffsets(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    for (size_t col = 0; col < K::kColumns; ++col) {
        const int index = c.state.position + c.state.hues[col];
        // The wave index is halved, so the fixed colour's brightness moves at half the wheel's
        // pace.
        SetColumn(c.frame, col, WaveColour(c, index, index / 2));
    }
}

std::chrono::milliseconds WaveEffects::AuroraPeriod(uint8_t speed) {
    static constexpr std::array<std::chrono::milliseconds, 5> kPeriods = {
        std::chrono::milliseconds(9600), std::chrono::milliseconds(7200), std::chrono::milliseconds(4800),
        std::chrono::milliseconds(3600), std::chrono::milliseconds(2400)};
    // Speeds above 4 use the fastest period, 2400 ms.
    return kPeriods[speed < 5 ? speed : 4];
}

namespace {
// Aurora phases passed since the mode began.
int64_t AuroraPhase(const EffectContext& c) {
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(c.now - c.state.entered).count();
    const auto period = std::chrono::duration_cast<std::chrono::microseconds>(WaveEffects::AuroraPeriod(c.settings.speed)).count();
    // A clock at or before entry counts as phase 0; a whole period gives kAuroraPhases phases, one
    // wheel cycle, and half a 9600 ms period gives half of them.
    return since <= 0 ? 0 : since * kAuroraPhases / period;
}
}  // namespace

void WaveEffects::KeyboardAurora(EffectContext& c) {
    const int64_t phase = AuroraPhase(c) % kAuroraPhases;
    // With fx set the shift moves forward, otherwise backward, two wheel steps per phase.
    const int shift = static_cast<int>(c.settings.fx ? phase : kAuroraPhases - phase) * 2;
    c.frame.Clear();
    for (size_t light = 0; light < c.frame.count; ++light) {
        const uint8_t band = K::Band(light);
        if (band >= K::kBands) continue;
        // Bands lie 16 wheel steps apart, with the wave at half the index.
        const int index = shift + 16 * band;
        c.frame.lights[light] = WaveColour(c, index, index / 2);
    }
}

Clock::TimePoint WaveEffects::NextAuroraChange(const EffectContext& c) {
    const int64_t next = AuroraPhase(c) + 1;
    const auto period = std::chrono::duration_cast<std::chrono::microseconds>(AuroraPeriod(c.settings.speed));
    // The first microsecond of the next phase.
    return c.state.entered + std::chrono::microseconds((next * period.count() + kAuroraPhases - 1) / kAuroraPhases);
}

void WaveEffects::MouseGroups(EffectContext& c) {
    Step(c);
    c.frame.Clear();
    for (size_t g = 0; g < kMouseGroups.size(); ++g) {
        const int index = c.state.position + 1 + 7 * static_cast<int>(g);
        const LedColour colour = WaveColour(c, index, index);
        for (int8_t light : kMouseGroups[g])
            if (light >= 0 && static_cast<size_t>(light) < c.frame.count) c.frame.lights[static_cast<size_t>(light)] = colour;
    }
}

void WaveEffects::HeadsetLights(EffectContext& c) {
    Step(c);
    // No clear here, since every light up to frame.count is written.
    for (size_t light = 0; light < c.frame.count; ++light) {
        const int index = c.state.position + 16 * static_cast<int>(light);
        c.frame.lights[light] = WaveColour(c, index, index);
    }
}

}  // namespace lumora
