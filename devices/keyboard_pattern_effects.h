#pragma once
// The keyboard's effects that colour its lights by where they sit without moving a wave:
// its own breathing (columns coloured along the wheel), static (in diagonal bands with
// multicolour), the column fill, the single wheel colour of position 17, the custom
// per-key colours of position 20 and the heartbeat.

#include "devices/effect_state.h"

namespace lumora {

class KeyboardPatternEffects {
public:
    // Every light breathes together; with multicolour column c takes wheel entry 7c.
    static void Breathing(EffectContext& c);
    // The fixed colour at brightness alpha; with multicolour band r takes wheel entry 12r.
    static void Static(EffectContext& c);
    // One more column per turn takes the current colour; after the last the colour moves on.
    static void Fill(EffectContext& c);
    // Wheel entry 25, 70 or 95 for direction values 1, 2 and 3, else 174, at brightness alpha.
    static void SingleColour(EffectContext& c);
    // Each light its custom colour, alpha = brightness.
    static void Custom(EffectContext& c);
    // Two quick beats and a rest.
    static void Heartbeat(EffectContext& c);
};

}  // namespace lumora
