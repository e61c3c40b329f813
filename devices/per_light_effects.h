#pragma once
// Per-light effects of the keyboard and the headset: a light with a per-light record of
// its own (the profile's `LightList`) runs that record's effect over whatever the mode
// rendered: 0 breathing, 1 static, 2 flash, 3 colour cycle, 4 off, each with its own
// brightness, speed, direction and colour. Runs after every tick of the light thread;
// the breathing and colour cycle step once per `threshold(speed)` ticks, the flash
// toggles every flash period of its speed.

#include <array>
#include <span>

#include "devices/light_frame.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class PerLightEffects {
public:
    enum Mode : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kColourCycle = 3, kOff = 4 };
    using Threshold = int (*)(uint8_t speed);

    // Every light's counters start again (the records were replaced).
    void Restart();
    void Tick(std::span<const LightZone> zones, LightFrame& frame, Clock::TimePoint now, Threshold threshold);
    // When a light changes next: `next_tick` while one breathes or cycles, a flash's next
    // toggle, never while all stand still.
    Clock::TimePoint NextChange(std::span<const LightZone> zones, size_t lights, Clock::TimePoint next_tick) const;

private:
    struct Light {
        uint8_t position = 0;
        uint8_t colour = 0;
        uint16_t ticks = 0;
        bool phase = false;
        Clock::TimePoint toggled{};
    };
    std::array<Light, LightFrame::kMaxLights> lights_{};
};

}  // namespace lumora
