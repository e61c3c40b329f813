/*
 * Runs up to kRipples ripples over the keyboard matrix, each kept as two per-column bitmasks in
 * the shared EffectState: mask 2r is the current front and mask 2r + 1 is every place the ripple
 * has reached. A turn fades the key levels, lights the front at full level with Apply, moves the
 * front outward with Spread, and draws the levels with ShowKeyLevels. Apply must run before
 * Spread, or the start place would never light, because Spread never returns to a reached place.
 * The show sequence, fireworks and music ripple all use ripple 0 and keep their progress in stage,
 * counter, colour and audio_sum.
 */
#include "devices/ripple_effects.h"

#include <algorithm>

#include "devices/keyboard_light_layout.h"
#include "devices/light_random.h"
#include "devices/light_tables.h"
#include "devices/reactive_effects.h"

namespace lumora {
namespace {

using T = LightTables;
using K = KeyboardLightLayout;
using R = ReactiveEffects;

// Bit r of a column mask is row r; this keeps only the row bits, so a shift past the last row is
// dropped (six rows give 63).
constexpr uint8_t kAllRows = (1u << K::kRows) - 1;
// Show sequence parts and their lengths in turns.
constexpr uint8_t kShowColumns = 0;
constexpr uint8_t kShowPairs = 1;
constexpr uint8_t kShowRipple = 2;
// The pairs part lasts 31 turns, cycling through the K::kShowPairs pair sets by counter modulo.
constexpr uint16_t kPairTurns = 31;

// Ripple r owns masks 2r and 2r + 1, which is why kRipples is kMasks / 2.
std::array<uint8_t, EffectState::kColumns>& FrontMask(EffectState& s, size_t ripple) { return s.masks[2 * ripple]; }
std::array<uint8_t, EffectState::kColumns>& ReachedMask(EffectState& s, size_t ripple) { return s.masks[2 * ripple + 1]; }

}  // namespace

void RippleEffects::Start(EffectState& s, size_t ripple, size_t light) {
    size_t column = 0, row = 0;
    // Unplaced lights and ripple numbers past kRipples leave the masks untouched, so a running
    // ripple goes on.
    if (ripple >= kRipples || !K::Place(light, &column, &row)) return;
    // A restart drops any front still running and forgets what was reached.
    FrontMask(s, ripple).fill(0);
    ReachedMask(s, ripple).fill(0);
    FrontMask(s, ripple)[column] = static_cast<uint8_t>(1u << row);
    // The start place counts as reached, so Spread never moves back onto it.
    ReachedMask(s, ripple)[column] = FrontMask(s, ripple)[column];
}

void RippleEffects::Spread(EffectState& s, size_t ripple) {
    if (ripple >= kRipples) return;
    auto& front = FrontMask(s, ripple);
    auto& reached = ReachedMask(s, ripple);
    // The new front is built apart so that every column sees its neighbours' old front, not one
    // already moved this turn.
    std::array<uint8_t, EffectState::kColumns> next{};
    for (size_t c = 0; c < K::kColumns; ++c) {
        // Shifting the column's bits gives the rows above and below; a bit shifted under row 0
        // falls away.
        uint8_t around = static_cast<uint8_t>((front[c] << 1) | (front[c] >> 1));
        if (c > 0) around |= front[c - 1];
        if (c + 1 < K::kColumns) around |= front[c + 1];
        // Only places not reached before join the front, so it moves outward and empties once
        // nothing new is left; a front at column 3 row 2 becomes column 3 rows 1 and 3 plus
        // columns 2 and 4 at row 2.
        next[c] = static_cast<uint8_t>(around & kAllRows & ~reached[c]);
    }
    for (size_t c = 0; c < K::kColumns; ++c) reached[c] |= next[c];
    front = next;
}

void RippleEffects::Apply(EffectState& s, size_t ripple, uint8_t hue) {
    if (ripple >= kRipples) return;
    const auto& front = FrontMask(s, ripple);
    for (size_t c = 0; c < K::kColumns; ++c)
        for (size_t r = 0; r < K::kRows; ++r) {
            if (!(front[c] & (1u << r))) continue;
            const uint8_t light = K::Matrix()[c][r];
            // Matrix places holding kLights or more stand for no light and are skipped.
            if (light >= K::kLights) continue;
            s.SetKeyLevel(light, 255);
            s.hues[light] = hue;
        }
}

bool RippleEffects::Running(const EffectState& s, size_t ripple) {
    if (ripple >= kRipples) return false;
    const auto& front = s.masks[2 * ripple];
    // Once Spread finds no new place, the front is all zero and the ripple counts as finished.
    return std::any_of(front.begin(), front.end(), [](uint8_t bits) { return bits != 0; });
}

bool RippleEffects::Reached(const EffectState& s, size_t ripple, size_t light) {
    size_t column = 0, row = 0;
    if (ripple >= kRipples || !K::Place(light, &column, &row)) return false;
    return (s.masks[2 * ripple + 1][column] & (1u << row)) != 0;
}

void RippleEffects::KeyboardRipples(EffectContext& c, int mode) {
    // Fading before Apply makes the newly reached lights show at 255 this turn while older ones
    // fall.
    R::FadeAll(c.state, c.frame.count, mode);
    for (size_t ripple = 0; ripple < kRipples; ++ripple) {
        // Both ripples share the state's single colour.
        Apply(c.state, ripple, c.state.colour);
        Spread(c.state, ripple);
    }
    R::ShowKeyLevels(c, c.settings.multiColor);
}

void RippleEffects::Light(EffectContext& c, size_t light, int /*mode*/) {
    if (light >= K::kLights) return;
    c.state.SetKeyLevel(light, 255);
    c.state.hues[light] = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
}

void RippleEffects::KeyboardShow(EffectContext& c) {
    EffectState& s = c.state;
    R::FadeAll(s, c.frame.count, 14);
    switch (s.stage) {
        case kShowColumns:
            // The counter picks the column set; after kShowSteps turns the show moves on to the
            // pairs.
            for (uint8_t light : K::ShowColumns()[s.counter % K::kShowSteps]) Light(c, light, 14);
            if (++s.counter >= K::kShowSteps) {
                s.stage = kShowPairs;
                s.counter = 0;
            }
            break;
        case kShowPairs:
            for (uint8_t light : K::ShowPairs()[s.counter % K::kShowPairs]) Light(c, light, 14);
            if (++s.counter >= kPairTurns) {
                s.stage = kShowRipple;
                s.counter = 0;
                // The ripple starts when the pairs end, so its first turn already lights
                // kShowOrigin.
                Start(s, 0, kShowOrigin);
            }
            break;
        default: {
            // A new random hue each turn gives every ring of the show ripple its own colour.
            const uint8_t hue = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
            Apply(s, 0, hue);
            Spread(s, 0);
            // Round again once the far light was reached and has gone dark.
            if (Reached(s, 0, kShowEnd) && !Running(s, 0) && s.KeyLevel(kShowEnd) == 0) {
                s.stage = kShowColumns;
                s.counter = 0;
            }
            break;
        }
    }
    R::ShowKeyLevels(c, c.settings.multiColor);
}

void RippleEffects::EnterKeyboardFireworks(EffectContext& c) {
    Start(c.state, 0, LightRandom::Below(K::kKeys));
    c.state.colour = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
}

void RippleEffects::KeyboardFireworks(EffectContext& c) {
    EffectState& s = c.state;
    R::FadeAll(s, c.frame.count, 16);
    // A new ripple only once the last has run out; if the random key has no matrix place, Start
    // does nothing and the next turn tries again.
    if (!Running(s, 0)) {
        Start(s, 0, LightRandom::Below(K::kKeys));
        s.colour = static_cast<uint8_t>(LightRandom::Below(T::kWheelSteps));
    }
    Apply(s, 0, s.colour);
    Spread(s, 0);
    // Fireworks are always drawn in their own hues, whatever the multicolour setting.
    R::ShowKeyLevels(c, true);
}

void RippleEffects::MoveMusicRipple(EffectContext& c) {
    EffectState& s = c.state;
    // Nothing is drawn here; the music effect shows the key levels afterwards.
    R::FadeAll(s, c.frame.count, 29);
    s.colour = T::StepCounter(1, T::kWheelSteps, s.colour, 2);
    Apply(s, 0, s.colour);
    Spread(s, 0);
}

int RippleEffects::AudioLevel(std::span<const int32_t, kAudioBands> bands) {
    int64_t sum = 0;
    for (int32_t x : bands) {
        // Negative values are no sound; huge ones cannot overflow in 64 bits.
        const int64_t scaled = static_cast<int64_t>(std::max<int32_t>(x, 0)) * 600 / 2000;
        sum += scaled > 600 ? 500 : 600 - scaled;
    }
    const int64_t average = sum / static_cast<int64_t>(kAudioBands);
    return static_cast<int>(std::clamp<int64_t>(25 - average * 25 / 600, 0, 25));
}

void RippleEffects::AddAudioLevel(EffectState& s, int level) {
    // Negative levels add nothing; at level 13 a turn, the sum reaches 78 on the sixth turn and
    // starts a ripple, restarting any music ripple still running.
    s.audio_sum += static_cast<uint32_t>(std::max(level, 0));
    if (s.audio_sum < kMusicThreshold) return;
    s.audio_sum = 0;
    Start(s, 0, kMusicOrigin);
}

bool RippleEffects::KeyboardRipplesActive(const EffectState& s, size_t lights) {
    // Key levels still lit keep the effect active after both fronts have emptied.
    return Running(s, 0) || Running(s, 1) || R::AnyKeyLit(s, lights);
}

}  // namespace lumora
