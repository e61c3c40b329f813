/*
 * Renders the pad's wave and reactive effects into a span of LED colours. Between turns it keeps a
 * wheel or wave position, a key level per LED and a ring of flags. Wave moves the position one
 * step and spaces neighbouring LEDs 7 steps apart. The reactive effects move the position, run
 * AdvanceRing, then fade each key level with the injected fade function and colour it through
 * ReactiveColour. Reset clears everything when a mode begins.
 */
#include "devices/mouse_pad_effects.h"

#include <algorithm>

#include "devices/light_engine.h"
#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;

// Any non-zero `fx` byte counts as direction 1.
uint8_t Direction(const LightInfo& s) { return s.fx != 0 ? 1 : 0; }

Rgb Fixed(const LightInfo& s) { return {s.red, s.green, s.blue}; }

// Scales by level / 256, so full level and full value give 254, and 195 × 128 / 256 gives 97.
uint8_t Scaled(uint8_t level, uint8_t value) { return static_cast<uint8_t>(level * value / 256); }

}  // namespace

void MousePadEffects::Reset() {
    step_ = 0;
    reactive_tick_ = 0;
    key_levels_.fill(0);
    ring_.fill(0);
}

void MousePadEffects::Wave(const LightInfo& settings, std::span<LedColour> lights) {
    const uint8_t level = T::Level(settings.light);
    if (settings.multiColor != 0) {
        step_ = LightTables::StepCounter(Direction(settings), T::kWheelSteps, step_, 1);
        // Example: with the position at 190, the first LED reads wheel step 191, the next (191 +
        // 7) % 192 = 6, then 13.
        int c = step_ + 1;
        for (LedColour& led : lights) {
            led = LedColour::Of(T::WheelAt(c), level);
            c = (c + 7) % T::kWheelSteps;
        }
        return;
    }
    step_ = LightTables::StepCounter(Direction(settings), T::kWaveSteps, step_, 1);
    // One past the last step is the curve's first entry again, never a 97th.
    int w = (step_ + 1) % T::kWaveSteps;
    for (LedColour& led : lights) {
        // The fixed colour at the brightness level scaled by the wave curve entry.
        led = LedColour::Of(Fixed(settings), Scaled(level, T::WaveAt(w)));
        w = (w + 7) % T::kWaveSteps;
    }
}

void MousePadEffects::AdvanceRing(size_t count, bool to_end) {
    // Counts calls: the first two pass, the third moves the ring and restarts the count, and from
    // then on every second call moves it.
    if (reactive_tick_ > 1) {
        reactive_tick_ = 0;
        // Only the first 15 ring entries light LEDs; entries 15 to 22 only take part in the
        // rotation.
        for (size_t i = 0; i < kLeds; ++i)
            if (ring_[i] != 0) key_levels_[i] = 255;
        const auto first = ring_.begin();
        // `count` is capped at the ring's 23 entries. PairReactive rotates only the first 8.
        const auto last = ring_.begin() + static_cast<std::ptrdiff_t>(std::min(count, kRing));
        if (to_end)
            std::rotate(first, last - 1, last);
        else
            std::rotate(first, first + 1, last);
    }
    ++reactive_tick_;
}

Rgb MousePadEffects::ReactiveColour(const LightInfo& settings, const LedColour& current) {
    if (settings.multiColor == 0) return Fixed(settings);
    // Advances by 12 for every LED it colours, wrapping as a byte before the % 192. Example: 190 +
    // 12 = 202, which reads wheel step 10.
    step_ = static_cast<uint8_t>(step_ + 12);
    // While the ring's far end is lit the LED keeps its colour.
    const bool keep = Direction(settings) == 0 ? key_levels_[14] != 0 : key_levels_[0] != 0;
    if (keep) return {current.red, current.green, current.blue};
    return T::WheelAt(step_ % T::kWheelSteps);
}

void MousePadEffects::PairReactive(const LightInfo& settings, std::span<LedColour> lights) {
    const uint8_t level = T::Level(settings.light);
    step_ = LightTables::StepCounter(Direction(settings), T::kWheelSteps, step_, 1);
    // PairReactive rotates towards the end for direction 0, while LedReactive does so for a
    // non-zero direction.
    AdvanceRing(8, Direction(settings) == 0);
    for (size_t i = 0; i < kLedPairs.size(); ++i) {
        // Pair i fades and shows key level i, not the level of either of its LEDs.
        key_levels_[i] = fade_(key_levels_[i], settings.selectItem);
        const auto [a, b] = kLedPairs[i];
        // The pair's colour comes from its first LED; an LED past the span reads as the default
        // colour.
        const LedColour current = a < lights.size() ? lights[a] : LedColour{};
        const LedColour lit = LedColour::Of(ReactiveColour(settings, current), Scaled(level, key_levels_[i]));
        if (a < lights.size()) lights[a] = lit;
        if (b < lights.size()) lights[b] = lit;
    }
}

void MousePadEffects::LedReactive(const LightInfo& settings, std::span<LedColour> lights) {
    const uint8_t level = T::Level(settings.light);
    step_ = LightTables::StepCounter(Direction(settings), T::kWheelSteps, step_, 1);
    AdvanceRing(kRing, Direction(settings) != 0);
    // At most 15 LEDs are rendered, however long the span is.
    const size_t n = std::min(lights.size(), kLeds);
    for (size_t i = 0; i < n; ++i) {
        key_levels_[i] = fade_(key_levels_[i], settings.selectItem);
        lights[i] = LedColour::Of(ReactiveColour(settings, lights[i]), Scaled(level, key_levels_[i]));
    }
}

}  // namespace lumora
