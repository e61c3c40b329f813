#pragma once
// Lights that something sets off and that then fade: the reactive key levels of the
// keyboard (rain, sweep, twinkle, scanner, keys lit by a trigger), the mouse's reactive
// fade and ripple, and the headset's orbits. The brightness byte of light k is key level
// 1 + k of the effect state.

#include <cstdint>

#include "devices/effect_state.h"

namespace lumora {

class ReactiveEffects {
public:
    // The next level of a fading key: the steps of the fade table, by level and mode
    // (mode 0, mode 29, any other mode).
    static uint8_t Fade(uint8_t level, int mode);
    // Fades key level 1 + key (`FadeKey`); keys outside 0 to 169 are ignored.
    static void FadeKey(EffectState& s, int key, int mode);
    static void FadeAll(EffectState& s, size_t lights, int mode);
    // `LightHeldKeys`: the first `entries` ring entries that are set light their key fully.
    static void LightHeldKeys(EffectState& s, size_t entries);
    // `RotateRippleRing`: direction non-zero moves the first `count` entries towards the
    // end (the last comes to the front), 0 towards the front.
    static void RotateRing(EffectState& s, int direction, size_t count);
    static bool AnyKeyLit(const EffectState& s, size_t lights);

    // Every light at its key level (scaled by the brightness), in its own wheel colour
    // (`rainbow`) or the fixed one.
    static void ShowKeyLevels(EffectContext& c, bool rainbow);

    // Keyboard: lit keys fade (positions 7 and 25; nothing on the host lights them).
    static void KeyboardFade(EffectContext& c, int mode, bool rainbow);
    // Keyboard: six random keys per turn light up in random colours and fade.
    static void KeyboardRain(EffectContext& c);
    // Keyboard: one light per turn lights up along the sweep order over a fading background.
    static void KeyboardSweep(EffectContext& c);
    // Keyboard: every key rises and falls on its own, taking a new colour when dark.
    static void EnterKeyboardTwinkle(EffectContext& c);
    static void KeyboardTwinkle(EffectContext& c);
    // Keyboard: a lit column runs to and fro, leaving a fading trail.
    static void KeyboardScanner(EffectContext& c);

    // Mouse: the reactive fade. State 1 rises by 15 per turn to 255, then state 2 falls
    // by 15 per turn to 0. Trigger: every light to state 1 at 255 in a random colour.
    static void EnterMouseFade(EffectContext& c);
    static void MouseFade(EffectContext& c);
    static void TriggerMouseFade(EffectState& s, size_t lights);
    static bool MouseFadeActive(const EffectState& s, size_t lights);
    // Mouse: a mark runs over the 7 light groups, leaving a fading trail.
    static void EnterMouseRipple(EffectContext& c);
    static void MouseRipple(EffectContext& c);

    // Headset: one mark (orbit) or two opposite marks (twin orbit) run around the lights.
    static void EnterHeadsetOrbit(EffectContext& c, bool twin);
    static void HeadsetOrbit(EffectContext& c);
};

}  // namespace lumora
