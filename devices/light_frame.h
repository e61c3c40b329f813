#pragma once
// One rendered light frame: a colour and an alpha per light, for at most 170 lights. A
// fixed array, so renderers never allocate; lights at or beyond `count` do not exist.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/led_colour.h"

namespace lumora {

struct LightFrame {
    static constexpr size_t kMaxLights = 170;

    std::array<LedColour, kMaxLights> lights{};
    size_t count = 0;

    void Resize(size_t n) {
        count = std::min(n, kMaxLights);
        lights.fill(LedColour{});
    }
    void Fill(Rgb colour, uint8_t alpha) {
        std::fill_n(lights.begin(), count, LedColour::Of(colour, alpha));
    }
    void Clear() { std::fill_n(lights.begin(), count, LedColour{}); }
    // Ignored for lights that do not exist (index 170 means "no light").
    void Set(size_t light, Rgb colour, uint8_t alpha) {
        if (light < count) lights[light] = LedColour::Of(colour, alpha);
    }
    LedColour At(size_t light) const { return light < count ? lights[light] : LedColour{}; }

    bool operator==(const LightFrame& other) const {
        return count == other.count && std::equal(lights.begin(), lights.begin() + count, other.lights.begin());
    }
};

}  // namespace lumora
