/*
 * Builds each lighting lookup table once, on first use, from the small constant arrays: a
 * 256-entry colour wheel, a 128-entry breathing curve and a 96-entry wave curve. Each is returned
 * by const reference. StepCounter moves a counter forward or back within a limit.
 */
#include "devices/light_tables.h"

namespace lumora {
namespace {

constexpr uint8_t kRise[32] = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
                               81,  89,  99,  109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr uint8_t kFall[32] = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
                               69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0};
constexpr uint8_t kBreathHalf[64] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
                                     22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
                                     77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
                                     158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
// The wave curve starts where the breathing curve reaches 22.
constexpr size_t kWaveStart = 16;

}  // namespace

const std::array<Rgb, 256>& LightTables::Wheel() {
    // A function-local static, so the table is built once on the first call and the language makes
    // that first build thread-safe.
    static const auto wheel = [] {
        std::array<Rgb, 256> w{};
        // Six 32-entry segments. In each, one channel is 255, one is 0 and the third takes kRise
        // or kFall, which fills entries 0 to 191.
        for (int i = 0; i < 32; ++i) {
            w[i] = {255, kRise[i], 0};
            w[32 + i] = {kFall[i], 255, 0};
            w[64 + i] = {0, 255, kRise[i]};
            w[96 + i] = {0, kFall[i], 255};
            w[128 + i] = {kRise[i], 0, 255};
            w[160 + i] = {255, 0, kFall[i]};
        }
        // Entries 192 to 255 repeat entries 0 to 63, so any uint8_t index lands on a wheel colour.
        for (int i = 192; i < 256; ++i) w[i] = w[i - 192];
        return w;
    }();
    return wheel;
}

const std::array<uint8_t, 128>& LightTables::BreathingCurve() {
    static const auto curve = [] {
        std::array<uint8_t, 128> c{};
        // The 64-entry half is mirrored into both ends, so entries 63 and 64 are equal and the
        // curve is symmetric about its middle.
        for (int i = 0; i < 64; ++i) {
            c[i] = kBreathHalf[i];
            c[127 - i] = kBreathHalf[i];
        }
        return c;
    }();
    return curve;
}

const std::array<uint8_t, 96>& LightTables::WaveCurve() {
    static const auto curve = [] {
        std::array<uint8_t, 96> c{};
        // Takes the 48 entries kBreathHalf[16..63] and mirrors them the same way into 96.
        for (size_t i = 0; i < 48; ++i) {
            c[i] = kBreathHalf[kWaveStart + i];
            c[95 - i] = kBreathHalf[kWaveStart + i];
        }
        return c;
    }();
    return curve;
}

uint8_t LightTables::StepCounter(uint8_t direction, uint8_t limit, uint8_t position, uint8_t step) {
    // Forward: reaching the limit wraps to 0. For example, limit 10, position 8 and step 2 give
    // 10, which returns 0.
    if (direction != 0) {
        const uint8_t next = static_cast<uint8_t>(position + step);
        return next >= limit ? 0 : next;
    }
    // Backward: uint8_t subtraction below 0 wraps high, and that lands on limit - step. For
    // example, limit 10, position 1 and step 2 give 255, which returns 8.
    const uint8_t previous = static_cast<uint8_t>(position - step);
    return previous >= limit ? static_cast<uint8_t>(limit - step) : previous;
}

}  // namespace lumora
