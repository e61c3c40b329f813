#pragma once
// The effects every device has, each lighting all its lights alike: colour cycle,
// breathing, four-colour breathing, static, flash, four-colour flash and off. One call is
// one turn; the colour and brightness come from the light settings.

#include "devices/effect_state.h"

namespace lumora {

class BaseEffects {
public:
    // Position moves 1 within 192; the wheel colour at the position, alpha = brightness.
    static void ColourCycle(EffectContext& c);
    // Position moves 1 within 128; alpha = brightness × breathing curve / 256; with
    // multicolour each breath moves the colour on by 16 wheel steps.
    static void Breathing(EffectContext& c);
    // As breathing, the four fixed colours in turn.
    static void BreathingFourColour(EffectContext& c);
    static void Static(EffectContext& c);
    // Toggles every flash period (speed ticks × 200 ms); each toggle moves the colour
    // on by 16 wheel steps; lit: that colour (or the fixed one) at brightness alpha.
    static void Flash(EffectContext& c);
    static void FlashFourColour(EffectContext& c);
    static void Off(EffectContext& c);

    // When a flashing effect toggles next.
    static Clock::TimePoint NextToggle(const EffectContext& c);

private:
    static void Breathe(EffectContext& c, bool four_colours);
    static void Blink(EffectContext& c, bool four_colours);
};

}  // namespace lumora
