#pragma once
// The mouse pad's own light effects, rendered on the host into its 15 LEDs:
//   Wave          a colour wave over the wheel (7 wheel steps between neighbours) with
//                 multicolour, else the fixed colour along the 96-entry wave curve;
//   PairReactive  the reactive effect by mirrored LED pairs (kLedPairs);
//   LedReactive   the reactive effect per LED.
// The reactive effects fade each LED's key level every turn and, every second turn,
// light the LEDs whose ring entry is set and rotate the ring. A LED keeps the colour it
// shows while the far end of the ring is still lit, so a lit run does not change colour
// as it travels.
//
// Indexes from the settings (brightness, direction) are bounded, and every table read
// wraps, so nothing reads past the wheel or the wave curve. Owned by the pad's light
// engine and used on the light thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "devices/led_colour.h"
#include "profiles/profile_records.h"

namespace lumora {

class MousePadEffects {
public:
    static constexpr size_t kLeds = 15;
    static constexpr size_t kRing = 23;
    // Mirrored LEDs lit together by PairReactive; LED 0 belongs to no pair.
    static constexpr std::array<std::pair<uint8_t, uint8_t>, 7> kLedPairs = {
        {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};
    // The next key level of a fading LED at a mode (the engine's fade steps).
    using Fade = uint8_t (*)(uint8_t level, int mode);

    explicit MousePadEffects(Fade fade) : fade_(fade) {}

    void Wave(const LightInfo& settings, std::span<LedColour> lights);
    void PairReactive(const LightInfo& settings, std::span<LedColour> lights);
    void LedReactive(const LightInfo& settings, std::span<LedColour> lights);
    // A new mode begins: positions, key levels and the ring start again.
    void Reset();

    uint8_t KeyLevel(size_t led) const { return led < kLeds ? key_levels_[led] : 0; }
    void SetKeyLevel(size_t led, uint8_t level) {
        if (led < kLeds) key_levels_[led] = level;
    }
    uint8_t RingEntry(size_t index) const { return index < kRing ? ring_[index] : 0; }
    void SetRingEntry(size_t index, uint8_t value) {
        if (index < kRing) ring_[index] = value;
    }
    uint8_t StepPosition() const { return step_; }
    uint32_t ReactiveTick() const { return reactive_tick_; }

private:
    // Every second call: the LEDs whose ring entry is set light fully, then the first
    // `count` ring entries move one place (towards the end when `to_end`).
    void AdvanceRing(size_t count, bool to_end);
    // The next wheel colour of a reactive LED, or the colour it already has.
    Rgb ReactiveColour(const LightInfo& settings, const LedColour& current);

    Fade fade_;
    uint8_t step_ = 0;
    uint32_t reactive_tick_ = 0;
    std::array<uint8_t, kLeds> key_levels_{};
    std::array<uint8_t, kRing> ring_{};
};

}  // namespace lumora
