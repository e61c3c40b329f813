#pragma once
// Colour waves: groups of lights (matrix columns, rows, diagonal bands, the spiral, the
// mouse's light groups, the headset's lights) each take the colour-wheel entry a fixed
// distance further on, or, with multicolour off, the fixed colour on the wave curve.
// Each turn moves the wave one step in the light settings' direction.

#include <chrono>

#include "devices/effect_state.h"

namespace lumora {

class WaveEffects {
public:
    // Keyboard: along the 23 columns (column c at position + 1 + 7c).
    static void KeyboardColumns(EffectContext& c);
    // Keyboard: gently along the columns (wheel at position + 2c, wave at position + c).
    static void KeyboardGentle(EffectContext& c);
    // Keyboard: along the 6 rows (row r at position + 1 + 24r).
    static void KeyboardRows(EffectContext& c);
    // Keyboard: the 126 keys of the spiral, 5 steps apart.
    static void KeyboardSpiral(EffectContext& c);
    // Keyboard: the 12 diagonal bands (band r at position + 7 (r + 1)).
    static void KeyboardDiagonal(EffectContext& c);
    // Keyboard: each column cycles the wheel from its own offset, chosen on entry.
    static void EnterKeyboardOffsets(EffectContext& c);
    static void KeyboardOffsets(EffectContext& c);
    // Keyboard, streamed by the host: the diagonal bands drift through the wheel by the
    // clock, one wheel cycle per AuroraPeriod.
    static void KeyboardAurora(EffectContext& c);
    static Clock::TimePoint NextAuroraChange(const EffectContext& c);
    static std::chrono::milliseconds AuroraPeriod(uint8_t speed);
    // Mouse: 7 groups of up to 3 lights, group g at position + 1 + 7g.
    static void MouseGroups(EffectContext& c);
    // Headset: light j at position + 16j.
    static void HeadsetLights(EffectContext& c);
};

}  // namespace lumora
