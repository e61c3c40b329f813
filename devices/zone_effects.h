#pragma once
// The mouse pad's per-LED effects: LED i follows zone record i of the profile's
// `LightList` when that record is present, over whatever the pad's mode rendered in the
// same tick:
//   0 breathing: the LED's step grows by speed + 4 each tick; each breath ends at 127 and
//     moves the LED's wheel colour on by one (multicolour), else the zone colour;
//   1 static: the zone colour;
//   2 flash: on and off every speed ticks × 200 ms, 14 wheel steps on at each toggle;
//   3 colour cycle: one wheel step every speed ticks;
//   4 off.
// Brightness is the zone's brightness level. Runs after every tick of the light thread;
// Restart (the records were replaced) starts every LED's counters again.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/led_colour.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class ZoneEffects {
public:
    enum Mode : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kColourCycle = 3, kOff = 4 };
    static constexpr size_t kMaxLeds = 170;

    void Restart();
    void Tick(std::span<const LightZone> zones, Clock::TimePoint now, std::span<LedColour> lights);

private:
    struct Led {
        uint8_t step = 0;
        uint8_t colour = 0;
        uint8_t ticks = 0;
        bool lit = false;
        std::optional<Clock::TimePoint> toggled;
    };
    std::array<Led, kMaxLeds> leds_{};
};

}  // namespace lumora
