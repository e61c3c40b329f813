/*
 * Builds the 96-entry wave curve once from the light engine's breathing curve and looks up the
 * wheel and breathing tables through Wrap, so a negative or oversized index cycles around its
 * table.
 */
#include "devices/mouse_pad_tables.h"

#include "devices/light_engine.h"

namespace lumora {

const std::array<uint8_t, 96>& MousePadTables::WaveCurve() {
    // The function-local static builds the curve on first call; each pass fills both ends, so
    // entry i equals entry 95 − i.
    static const auto curve = [] {
        // The breathing curve's rising half from its entry 22 on: 48 values, then back.
        const auto& breath = LightEngine::BreathingCurve();
        std::array<uint8_t, 96> c{};
        constexpr size_t kFrom = 16;  // breath[16] == 22
        for (size_t i = 0; i < 48; ++i) {
            c[i] = breath[kFrom + i];
            c[95 - i] = breath[kFrom + i];
        }
        return c;
    }();
    return curve;
}

Rgb MousePadTables::WheelAt(int position) {
    // Wrap(-1, 192) gives 191, so position −1 reads the wheel's last entry.
    const auto& w = LightEngine::Wheel()[static_cast<size_t>(Wrap(position, kWheelSteps))];
    return {w.red, w.green, w.blue};
}

uint8_t MousePadTables::BreathAt(int index) {
    return LightEngine::BreathingCurve()[static_cast<size_t>(Wrap(index, kBreathingSteps))];
}

}  // namespace lumora
