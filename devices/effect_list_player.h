#pragma once
// Plays the device's effect list (the steps of a light file) in mode positions without
// an effect of their own. Each turn the current step's kind renders: 0 breathing of the
// step colour, 1 the step colour, 2 flash, 4 a colour wave across the lights (12 wheel
// steps between neighbours), 5 one wheel colour for all lights moving along the wheel;
// brightness comes from the step. Once the step's time has passed the next step starts,
// after the last the first. An empty list leaves the lights dark.

#include "devices/effect_state.h"

namespace lumora {

class EffectListPlayer {
public:
    enum Kind : uint8_t { kBreathing = 0, kStatic = 1, kFlash = 2, kWave = 4, kWheel = 5 };

    static void Turn(EffectContext& c);
    // The step that plays now (the list may have been replaced by a shorter one), or null.
    static const LedEffectStep* Current(const EffectContext& c);
    // When the lights change next without a turn being due sooner: `next_turn` while
    // the step moves, its end (or a flash toggle) while it stands still, never for a
    // list that cannot change.
    static Clock::TimePoint NextChange(const EffectContext& c, Clock::TimePoint next_turn);
};

}  // namespace lumora
