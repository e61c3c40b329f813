#pragma once
// What a device's light effects remember between turns: positions and phases, the
// per-light brightness bytes (the reactive key levels), colour-wheel positions and fade
// states, the ripple masks and ring, and the effect-list player's place. Owned by the
// light engine and touched only under its lock; a mode change resets all of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/light_frame.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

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
};

}  // namespace lumora
