#pragma once
// The common animation of synchronised lighting: one colour for every LED of every
// synchronised device, stepped on the caller's clock. Each step says when the next one
// is due, so the thread that drives it sleeps until then.

#include <cstdint>
#include <optional>

#include "devices/led_colour.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class SyncRenderer {
public:
    // The synchronised effect (SyncEffectMap::Effect) and the shared bytes of the record
    // it was taken from.
    struct Settings {
        std::uint8_t effect = 0;
        std::uint8_t brightness = 0;
        std::uint8_t speed = 0;
        std::uint8_t direction = 0;
        std::uint8_t multicolour = 0;
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;

        static Settings From(const LightInfo& record, std::uint8_t effect);
        bool operator==(const Settings&) const = default;
    };

    struct Step {
        LedColour colour;
        // When the colour may change next; max(): not before the settings change.
        Clock::TimePoint next = Clock::TimePoint::max();
    };

    // Advances the effect by one step at `now`. Positions carry over between effects.
    Step Advance(const Settings& settings, Clock::TimePoint now);

private:
    std::uint8_t cycle_ = 0;
    std::uint8_t breath_ = 0;
    std::uint8_t breath_colour_ = 0;
    std::uint8_t flash_colour_ = 0;
    bool flash_on_ = false;
    std::optional<Clock::TimePoint> last_toggle_;
};

}  // namespace lumora
