/*
 * Runs the animated and key-driven effects for keyboard, mouse and headset lights, all working on
 * one shared `EffectState`. That state holds per-key levels stored one slot up, hues, fade
 * directions, a ring of held flags, a counter, a position and a phase. A tick usually fades the
 * levels, lights new keys, then turns each level scaled by brightness into the frame. The `Enter`
 * functions seed the state before an effect's first tick. `TriggerMouseFade`, `MouseFadeActive`
 * and `AnyKeyLit` let the caller restart a fade or see whether anything is still lit.
 */
#include "devices/reactive_effects.h"

#include <algorithm>
#include <array>

#include "devices/keyboard_light_layout.h"
#include "devices/light_random.h"
#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;
using K = KeyboardLightLayout;

constexpr size_t kRainDrops = 6;
constexpr uint8_t kSweepLevel = 254;
constexpr uint8_t kFadeStep = 15;
constexpr uint8_t kRising = 1;
constexpr uint8_t kFalling = 2;
// Seven mouse groups of up to three light indices each, with -1 marking an unused slot; group g
// takes the level of key entry g.
constexpr std::array<std::array<int8_t, 3>, 7> kMouseGroups = {
    {{0, -1, 13}, {1, -1, 12}, {2, -1, 11}, {3, -1, 10}, {4, -1, 9}, {5, -1, 8}, {6, 14, 7}}};

Rgb Fixed(const LightInfo& s) { return {s.red, s.green, s.blue}; }

// For example, a level of 255 with a table level of 128 gives 255*128/255 = 128.
uint8_t Scaled(uint8_t level, uint8_t brightness) { return static_cast<uint8_t>(level * T::Level(brightness) / 255); }

}  // namespace

// The step grows with the level, so bright lights drop fast and dim ones linger. `mode` picks a
// variant step in some bands: 150 falls by 45 under mode 29 and by 40 otherwise, 5 falls to 4, and
// 0 stays 0.
uint8_t ReactiveEffects::Fade(uint8_t v, int mode) {
    int step;
    if (v >= 144) step = mode == 29 ? 45 : 40;
    else if (v >= 128) step = 40;
    else if (v >= 112) step = mode == 29 ? 35 : 30;
    else if (v >= 96) step = 30;
    else if (v >= 80) step = mode == 29 ? 25 : 30;
    else if (v >= 64) step = mode == 29 ? 20 : 30;
    else if (v >= 32) step = mode == 0 ? 15 : 10;
    else if (v >= 17) step = mode == 29 ? 5 : 8;
    else if (v >= 1) step = 1;
    else step = 0;
    return static_cast<uint8_t>(std::max(0, v - step));
}

void ReactiveEffects::FadeKey(EffectState& s, int key, int mode) {
    // Key k's level lives at index k+1, so a key whose slot would fall outside `key_levels` is
    // ignored.
    if (key < 0 || static_cast<size_t>(key) + 1 >= EffectState::kKeyLevels) return;
    uint8_t& level = s.key_levels[static_cast<size_t>(key) + 1];
    level = Fade(level, mode);
}

void ReactiveEffects::FadeAll(EffectState& s, size_t lights, int mode) {
    for (size_t k = 0; k < std::min(lights, EffectState::kLights); ++k) FadeKey(s, static_cast<int>(k), mode);
}

void ReactiveEffects::LightHeldKeys(EffectState& s, size_t entries) {
    // Each nonzero ring entry i puts key i at full level. It writes slot i+1 directly, matching
    // the one-slot offset.
    entries = std::min(entries, EffectState::kRing);
    for (size_t i = 0; i < entries; ++i)
        if (s.ring[i] != 0) s.key_levels[i + 1] = 255;
}

// Rotates the first `count` ring entries by one place. A nonzero direction moves each entry up one
// place, with the last wrapping to the front; zero moves them down.
void ReactiveEffects::RotateRing(EffectState& s, int direction, size_t count) {
    count = std::min(count, EffectState::kRing);
    if (count < 2) return;
    const auto first = s.ring.begin();
    const auto end = first + static_cast<std::ptrdiff_t>(count);
    if (direction != 0) std::rotate(first, end - 1, end);
    else std::rotate(first, first + 1, end);
}

bool ReactiveEffects::AnyKeyLit(const EffectState& s, size_t lights) {
    const auto first = s.key_levels.begin() + 1;
    return std::any_of(first, first + static_cast<std::ptrdiff_t>(std::min(lights, EffectState::kLights)),
                       [](uint8_t level) { return level != 0; });
}

void ReactiveEffects::ShowKeyLevels(EffectContext& c, bool rainbow) {
    for (size_t light = 0; light < c.frame.count; ++light) {
        // Each frame light gets its key level scaled by brightness, coloured by its own hue in
        // rainbow mode or by the fixed colour otherwise.
        const uint8_t alpha = Scaled(c.state.KeyLevel(light), c.settings.light);
        // A dark light is all zero, whatever colour it had.
        c.frame.lights[light] =
            alpha == 0 ? LedColour{} : LedColour::Of(rainbow ? T::WheelAt(c.state.hues[light]) : Fixed(c.settings), alpha);
    }
}

void ReactiveEffects::KeyboardFade(EffectContext& c, int mode, bool rainbow) {
    FadeAll(c.state, c.frame.count, mode);
    ShowKeyLevels(c, rainbow || c.settings.multiColor);
}

void ReactiveEffects::KeyboardRain(EffectContext& c) {
    // Six keys are drawn at random with replacement, so the same key can be lit twice in one tick.
    FadeAll(c.state, c.frame.count, 10);
    for (size_t drop = 0; drop < kRainDrops; ++drop) {
        const size_t key = LightRandom::Below(K::kKeys);
        c.state.SetKeyLevel(key, 255);
        c.state.hues[key] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
    }
    ShowKeyLevels(c, true);
}

void ReactiveEffects::KeyboardSweep(EffectContext& c) {
    EffectState& s = c.state;
    FadeAll(s, c.frame.count, 21);
    const auto& order = K::Sweep();
    // The counter walks the sweep order and wraps. Its hue spreads the wheel evenly over the
    // order, so position n of N gets hue n*kWheelSteps/N.
    const uint8_t light = order[s.counter % order.size()];
    s.SetKeyLevel(light, kSweepLevel);
    s.hues[light] = static_cast<uint8_t>(s.counter * T::kWheelSteps / order.size());
    // `fx` is passed as the direction, so the sweep can run either way through the order.
    s.counter = T::StepCounter(c.settings.fx, static_cast<uint8_t>(order.size()), static_cast<uint8_t>(s.counter), 1);
    ShowKeyLevels(c, c.settings.multiColor);
}

void ReactiveEffects::EnterKeyboardTwinkle(EffectContext& c) {
    for (size_t key = 0; key < K::kKeys; ++key) {
        c.state.SetKeyLevel(key, static_cast<uint8_t>(LightRandom::Below(256)));
        c.state.hues[key] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
        // Random start levels and directions keep the keys out of step with each other.
        c.state.fades[key] = LightRandom::Below(2) ? kRising : kFalling;
    }
}

void ReactiveEffects::KeyboardTwinkle(EffectContext& c) {
    EffectState& s = c.state;
    for (size_t key = 0; key < K::kKeys; ++key) {
        const uint8_t level = s.KeyLevel(key);
        // A rising key gains 15 per tick and turns to falling once it reaches 255, so 250 becomes
        // 255 and then falls.
        if (s.fades[key] == kRising) {
            s.SetKeyLevel(key, static_cast<uint8_t>(std::min(255, level + kFadeStep)));
            if (level + kFadeStep >= 255) s.fades[key] = kFalling;
        } else {
            s.SetKeyLevel(key, static_cast<uint8_t>(std::max(0, level - kFadeStep)));
            // Reaching the bottom turns the key back to rising and gives it a new random hue.
            if (level <= kFadeStep) {
                s.fades[key] = kRising;
                s.hues[key] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
            }
        }
    }
    ShowKeyLevels(c, c.settings.multiColor);
}

void ReactiveEffects::KeyboardScanner(EffectContext& c) {
    EffectState& s = c.state;
    FadeAll(s, c.frame.count, 13);
    // The position is clamped to the last column. Matrix entries at or above `kLights` are gaps
    // and are skipped, and each column's hue is the column number times 8.
    const size_t column = std::min<size_t>(s.position, K::kColumns - 1);
    for (uint8_t light : K::Matrix()[column]) {
        if (light >= K::kLights) continue;
        s.SetKeyLevel(light, 255);
        s.hues[light] = static_cast<uint8_t>(column * 8);
    }
    // Back at either end.
    if (s.phase) {
        if (s.position == 0) s.phase = false;
        else --s.position;
    } else {
        if (s.position + 1u >= K::kColumns) s.phase = true;
        else ++s.position;
    }
    ShowKeyLevels(c, c.settings.multiColor);
}

void ReactiveEffects::EnterMouseFade(EffectContext& c) {
    // One first fade in a random colour; afterwards only a trigger lights the mouse.
    for (size_t light = 0; light < c.frame.count; ++light) {
        c.state.fades[light] = kRising;
        c.state.SetKeyLevel(light, 0);
        c.state.hues[light] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
    }
}

void ReactiveEffects::MouseFade(EffectContext& c) {
    EffectState& s = c.state;
    for (size_t light = 0; light < c.frame.count; ++light) {
        const uint8_t level = s.KeyLevel(light);
        if (s.fades[light] == kRising) {
            // A light that reached 255 turns to falling only on the next tick.
            if (level >= 255) s.fades[light] = kFalling;
            else s.SetKeyLevel(light, static_cast<uint8_t>(std::min(255, level + kFadeStep)));
        } else if (s.fades[light] == kFalling) {
            s.SetKeyLevel(light, static_cast<uint8_t>(std::max(0, level - kFadeStep)));
            // Once falling ends at or below 15, the state becomes 0, which means idle. An idle
            // light stays dark until a trigger.
            if (level <= kFadeStep) s.fades[light] = 0;
        }
    }
    ShowKeyLevels(c, true);
}

void ReactiveEffects::TriggerMouseFade(EffectState& s, size_t lights) {
    for (size_t light = 0; light < std::min(lights, EffectState::kLights); ++light) {
        s.fades[light] = kRising;
        // Starts at full level while rising, so the very next tick turns the light to falling.
        s.SetKeyLevel(light, 255);
        s.hues[light] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
    }
}

// Stays true until every light has finished falling back to idle.
bool ReactiveEffects::MouseFadeActive(const EffectState& s, size_t lights) {
    const auto first = s.fades.begin();
    return std::any_of(first, first + static_cast<std::ptrdiff_t>(std::min(lights, EffectState::kLights)),
                       [](uint8_t state) { return state != 0; });
}

// A single held entry in the ring makes one lit group travel around the mouse.
void ReactiveEffects::EnterMouseRipple(EffectContext& c) { c.state.ring[0] = 1; }

void ReactiveEffects::MouseRipple(EffectContext& c) {
    EffectState& s = c.state;
    // The key levels of the first 7 entries are the groups' levels.
    FadeAll(s, kMouseGroups.size(), 5);
    LightHeldKeys(s, kMouseGroups.size());
    RotateRing(s, c.settings.fx, kMouseGroups.size());
    // The base hue moves 8 wheel steps each tick, and group g is offset by 24*g.
    s.position = T::StepCounter(1, T::kWheelSteps, s.position, 8);
    // Clearing first leaves lights outside every group dark.
    c.frame.Clear();
    for (size_t g = 0; g < kMouseGroups.size(); ++g) {
        const Rgb colour = c.settings.multiColor ? T::WheelAt(s.position + 24 * static_cast<int>(g)) : Fixed(c.settings);
        for (int8_t light : kMouseGroups[g])
            if (light >= 0) {
                const uint8_t alpha = Scaled(s.KeyLevel(g), c.settings.light);
                c.frame.Set(static_cast<size_t>(light), alpha ? colour : Rgb{}, alpha);
            }
    }
}

void ReactiveEffects::EnterHeadsetOrbit(EffectContext& c, bool twin) {
    c.state.ring[0] = 1;
    // The twin orbit adds a second held entry half the ring away, so two lit spots circle opposite
    // each other.
    if (twin) c.state.ring[c.frame.count / 2] = 1;
}

void ReactiveEffects::HeadsetOrbit(EffectContext& c) {
    EffectState& s = c.state;
    // The ring bounds the headset lights, and each light's hue is offset by 16 per position from a
    // base that moves 4 steps each tick.
    const size_t lights = std::min(c.frame.count, EffectState::kRing);
    FadeAll(s, lights, 6);
    LightHeldKeys(s, lights);
    RotateRing(s, c.settings.fx, lights);
    s.position = T::StepCounter(1, T::kWheelSteps, s.position, 4);
    for (size_t light = 0; light < lights; ++light) {
        const Rgb colour = c.settings.multiColor ? T::WheelAt(s.position + 16 * static_cast<int>(light)) : Fixed(c.settings);
        const uint8_t alpha = Scaled(s.KeyLevel(light), c.settings.light);
        c.frame.Set(light, alpha ? colour : Rgb{}, alpha);
    }
}

}  // namespace lumora
