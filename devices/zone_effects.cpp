/*
 * Renders per-LED zone effects on top of what the pad's mode already put in the lights. Tick pairs
 * zone record i with light i and with leds_[i], whose step, colour, tick and toggle state carry
 * each effect from one tick to the next; Restart clears that state.
 */
#include "devices/zone_effects.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace lumora {
namespace {
using T = LightTables;
// Highest wheel index; every mode wraps the colour back to 0 once it would pass this.
constexpr uint8_t kWheelLast = T::kWheelSteps - 1;
}  // namespace

void ZoneEffects::Restart() { leds_.fill(Led{}); }

void ZoneEffects::Tick(std::span<const LightZone> zones, Clock::TimePoint now, std::span<LedColour> lights) {
    // LEDs past the shorter span or past kMaxLeds are left alone, which also keeps leds_[i] in
    // bounds.
    const size_t count = std::min({zones.size(), lights.size(), kMaxLeds});
    for (size_t i = 0; i < count; ++i) {
        const LightZone& zone = zones[i];
        if (!zone.present) continue;
        Led& led = leds_[i];
        const Rgb own{zone.red, zone.green, zone.blue};
        const uint8_t level = T::Level(zone.brightness);
        const uint8_t speed = std::min<uint8_t>(zone.speed, 4);
        LedColour& light = lights[i];
        switch (zone.mode) {
            case kBreathing: {
                // Summed in int so the step cannot wrap; at speed 2 a step of 120 becomes 126 and
                // is kept, and the next tick's 132 ends the breath.
                const int step = led.step + speed + 4;
                if (step > 127) {
                    led.step = 0;
                    // The colour goes round the wheel breath by breath.
                    led.colour = led.colour >= kWheelLast ? 0 : static_cast<uint8_t>(led.colour + 1);
                } else {
                    led.step = static_cast<uint8_t>(step);
                }
                light = LedColour::Of(zone.multiColor ? T::WheelAt(led.colour) : own,
                                      static_cast<uint8_t>(T::BreathAt(led.step) * level / 256));
                break;
            }
            case kStatic: light = LedColour::Of(own, level); break;
            case kFlash:
                // After Restart toggled is empty, so the first flash tick switches the LED at
                // once.
                if (!led.toggled || now - *led.toggled >= T::FlashPeriod(speed)) {
                    led.lit = !led.lit;
                    led.toggled = now;
                    led.colour = led.colour + 14 > kWheelLast ? 0 : static_cast<uint8_t>(led.colour + 14);
                }
                light = led.lit ? LedColour::Of(zone.multiColor ? T::WheelAt(led.colour) : own, level) : LedColour{};
                break;
            case kColourCycle:
                if (++led.ticks >= T::SpeedTicks(speed)) {
                    led.ticks = 0;
                    led.colour = led.colour >= kWheelLast ? 0 : static_cast<uint8_t>(led.colour + 1);
                }
                light = LedColour::Of(T::WheelAt(led.colour), level);
                break;
            case kOff: light = LedColour{}; break;
            default: break;
        }
    }
}

}  // namespace lumora
