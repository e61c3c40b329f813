#pragma once
// Ripples over the keyboard's LED matrix: a front of lights that spreads from where it
// started to the neighbouring places (left, right, up, down) a turn at a time, lighting
// what it reaches, which then fades. Two ripples can run at once, each in a pair of
// masks (the front, and the places already reached). Also the show sequence, the
// fireworks and the audio-driven ripple of the music mode, which are built on them.

#include <array>
#include <cstdint>
#include <span>

#include "devices/effect_state.h"

namespace lumora {

class RippleEffects {
public:
    static constexpr size_t kRipples = EffectState::kMasks / 2;
    // Where the music mode's ripple starts, and the sum of audio levels that starts one.
    static constexpr uint8_t kMusicOrigin = 51;
    static constexpr uint32_t kMusicThreshold = 71;
    static constexpr size_t kAudioBands = 25;
    // Where the show sequence's ripple starts, and the light it waits for.
    static constexpr uint8_t kShowOrigin = 69;
    static constexpr uint8_t kShowEnd = 114;

    // Starts ripple `ripple` at a light of the matrix (anything else is ignored).
    static void Start(EffectState& s, size_t ripple, size_t light);
    // Moves the front on to the places next to it not reached before (`RenderExtra3`).
    static void Spread(EffectState& s, size_t ripple);
    // Lights the front's lights fully in colour `hue` (`RenderExtra2`).
    static void Apply(EffectState& s, size_t ripple, uint8_t hue);
    static bool Running(const EffectState& s, size_t ripple);
    static bool Reached(const EffectState& s, size_t ripple, size_t light);

    // Keyboard positions 8 and 9: running ripples spread and fade (a trigger starts them).
    static void KeyboardRipples(EffectContext& c, int mode);
    // Keyboard position 14: columns, then pairs, then a ripple from light 69 until light
    // 114 has lit and gone dark again, and round again.
    static void KeyboardShow(EffectContext& c);
    // Keyboard position 16: a ripple from a random key; when it has run out, the next.
    static void EnterKeyboardFireworks(EffectContext& c);
    static void KeyboardFireworks(EffectContext& c);
    // Keyboard position 29, ripple style: the audio-started ripple fades, spreads and
    // moves its colour on; the music effect draws the key levels.
    static void MoveMusicRipple(EffectContext& c);

    // The level (0 to 25) of 25 audio band values x: w = 600 − x × 600 / 2000 (500 when
    // x × 600 / 2000 exceeds 600), level = 25 − (average of the w) × 25 / 600.
    static int AudioLevel(std::span<const int32_t, kAudioBands> bands);
    // Adds a level to the music mode's sum; at 71 a ripple starts at light 51 and the sum restarts.
    static void AddAudioLevel(EffectState& s, int level);
    // Whether a keyboard ripple effect still changes the lights.
    static bool KeyboardRipplesActive(const EffectState& s, size_t lights);

private:
    static void Light(EffectContext& c, size_t light, int mode);
};

}  // namespace lumora
