#pragma once
// What a device's light effects remember between turns: positions and phases, the
// per-light brightness bytes (the reactive key levels), colour-wheel positions and fade
// states, the ripple masks and ring, and the effect-list player's place. Owned by the
// light engine and touched only under its lock; a mode change resets all of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/led_colour.h"
#include "devices/light_frame.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

// How the keyboard's music mode draws the sound (the profile's audio lighting and
// the selected audio style's colour); kept by the light engine across mode changes.
struct MusicStyle {
    static constexpr uint8_t kSpectrum = 0;  // band levels as bars over the columns
    static constexpr uint8_t kPulse = 1;     // the whole keyboard follows the overall level
    static constexpr uint8_t kRipples = 2;   // the levels start ripples
    static constexpr uint8_t kRainbow = 3;   // bars in moving wheel colours, no colours of its own

    uint8_t style = kSpectrum;
    Rgb background;      // where no sound lights the keys
    Rgb foreground;      // what the sound lights
    bool rainbow = false;  // the foreground in wheel colours, by column
    Rgb peak;            // the bars' falling peak marks

    bool operator==(const MusicStyle&) const = default;
};

struct EffectState {
    static constexpr size_t kLights = LightFrame::kMaxLights;
    static constexpr size_t kKeyLevels = kLights + 1;  // entry 1 + k is light k
    static constexpr size_t kColumns = 23;
    static constexpr size_t kRing = 23;
    static constexpr size_t kMasks = 4;

    uint8_t position = 0;  // on the wheel, the breathing or the wave curve, or the effect's own
    uint8_t colour = 0;    // colour position
    uint16_t counter = 0;  // the effect's own counter (sequence step, sweep place, …)
    uint8_t stage = 0;     // the effect's own phase (part of a sequence, …)
    bool phase = false;    // flashing: lit
    Clock::TimePoint toggled{};  // flashing: last toggle
    Clock::TimePoint entered{};  // when the mode began (time-based effects)
    uint32_t audio_sum = 0;

    // The music mode's bars (one per matrix column) and their peak marks, and the
    // pulse, in 1/256 of a light: they jump up with the sound and sink turn by turn.
    struct Music {
        std::array<uint16_t, kColumns> bars{};
        std::array<uint16_t, kColumns> peaks{};
        uint16_t pulse = 0;
        bool fresh = false;  // new levels: the next turn shows them before they sink
    } music;

    std::array<uint8_t, kKeyLevels> key_levels{};
    std::array<uint8_t, kLights> hues{};
    std::array<uint8_t, kLights> fades{};
    // Ripples: for each of the 23 matrix columns one bit per row; masks 2n and 2n + 1
    // are the front and the lights already reached of ripple n.
    std::array<std::array<uint8_t, kColumns>, kMasks> masks{};
    std::array<uint8_t, kRing> ring{};

    struct Player {
        size_t index = 0;
        bool running = false;
        Clock::TimePoint step_started{};
        uint8_t position = 0;
        uint8_t colour = 0;
        bool phase = false;
        Clock::TimePoint toggled{};
    } player;

    uint8_t KeyLevel(size_t light) const { return light + 1 < kKeyLevels ? key_levels[light + 1] : 0; }
    void SetKeyLevel(size_t light, uint8_t level) {
        if (light + 1 < kKeyLevels) key_levels[light + 1] = level;
    }
};

// Everything a renderer reads and writes for one turn.
struct EffectContext {
    EffectState& state;
    LightFrame& frame;
    const LightInfo& settings;
    Clock::TimePoint now;
    std::span<const LedEffectStep> steps;  // the effect list
    std::span<const RgbaColor> custom;     // per-light custom colours (keyboard position 20)
    const MusicStyle& music;               // the music mode's style (keyboard position 29)
};

}  // namespace lumora
