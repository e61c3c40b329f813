/*
 * Turns a light frame into the headset's twelve colour reports. Each LED's red, green and blue are
 * first scaled by its brightness into three per-channel arrays. Then each channel is cut into a
 * low and a high half for both groups.
 */
#include "devices/ear_cup_reports.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr uint8_t kGroups[2] = {0x22, 0x44};
constexpr size_t kLowLeds = 7;  // LEDs 0 to 6 in the first block of a colour, 7 to 12 in the second
constexpr size_t kDataOffset = 4;

}  // namespace

uint8_t EarCupReports::Value(uint8_t colour, uint8_t alpha) {
    // Caps at kMaxValue, e.g. 255 × 255 / 256 = 254 goes out as 247.
    return static_cast<uint8_t>(std::min<int>(colour * alpha / 256, kMaxValue));
}

EarCupReports::Frame EarCupReports::Build(const LightFrame& frame) {
    std::array<std::array<uint8_t, kLeds>, 3> channels{};
    // With fewer than 13 lights, the rest stay 0 (dark). Lights past 13 are dropped.
    for (size_t led = 0; led < std::min(frame.count, kLeds); ++led) {
        const LedColour& c = frame.lights[led];
        channels[0][led] = Value(c.red, c.brightness);
        channels[1][led] = Value(c.green, c.brightness);
        channels[2][led] = Value(c.blue, c.brightness);
    }
    Frame reports{};
    size_t n = 0;
    for (size_t channel = 0; channel < 3; ++channel)
        for (uint8_t group : kGroups)
            for (size_t half = 0; half < 2; ++half) {
                Report& r = reports[n++];
                r[0] = kReportId;
                r[1] = group;
                // The block is 0xAA + channel + 3 × half, e.g. green's high half is 0xAA + 1 + 3 =
                // 0xAE.
                r[2] = static_cast<uint8_t>(0xAA + channel + 3 * half);
                const size_t first = half == 0 ? 0 : kLowLeds;
                // The low half carries 7 LEDs in bytes 4–10, the high half 6 (13 − 7) in bytes
                // 4–9. Unused bytes stay zero.
                const size_t count = half == 0 ? kLowLeds : kLeds - kLowLeds;
                std::copy_n(channels[channel].begin() + static_cast<std::ptrdiff_t>(first), count,
                            r.begin() + kDataOffset);
            }
    return reports;
}

}  // namespace lumora
