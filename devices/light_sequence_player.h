#pragma once
// The mouse pad's player of a custom light sequence (the steps of the selected light
// file), in the pad's mode 5 and any mode without an effect of its own. Called on every
// tick of the light thread; the step that plays decides what each tick renders:
//   0 breathing of the step colour (the wheel colour with multicolour), one curve step
//     per speed ticks;
//   1 the step colour;
//   2 flash, toggling every flash period of the page's speed, a new wheel colour at each
//     toggle with multicolour;
//   4 a wave: a colour wave over the wheel (12 steps between neighbours) with
//     multicolour, else the step colour along the wave curve;
//   5 colour cycle, one wheel step every 5, 4, 3, 2 or 1 ticks for speed 0 to 4;
//   3 and others: nothing is rendered.
// Once a step has played longer than its time the next one starts, after the last the
// first. An empty sequence turns every light off.
//
// Owned by the page's light engine and used on the light thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/led_colour.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class LightSequencePlayer {
public:
    enum Kind : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kWave = 4, kColourCycle = 5 };

    // The sequence was replaced: its first step plays from the next tick.
    void Restart();
    // One tick at `now`. `flash_speed` is the speed level of the page's light settings,
    // which sets the flash period.
    void Tick(std::span<const LedEffectStep> steps, Clock::TimePoint now, uint8_t flash_speed,
              std::span<LedColour> lights);

    // The step playing now (index into the sequence).
    size_t Position() const { return position_; }

private:
    size_t position_ = 0;
    std::optional<Clock::TimePoint> step_started_;
    uint8_t ticks_ = 0;
    uint8_t sub_ = 0;
    uint8_t colour_ = 0;
    bool lit_ = false;
    std::optional<Clock::TimePoint> toggled_;
};

}  // namespace lumora
