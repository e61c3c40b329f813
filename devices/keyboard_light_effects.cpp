/*
 * Maps each keyboard mode position to its effect and tells the engine how often and until when to
 * turn it. Threshold gives the ticks per turn, Enter prepares the few effects that need state
 * before their first turn, Turn draws one step, and NextChange lets the engine sleep through turns
 * that would change nothing. Audio input is taken only at position 29. Position 19, 0 and anything
 * past 30 go to the effect list player, whose current step's speed sets the pace.
 */
#include "devices/keyboard_light_effects.h"

#include "devices/base_effects.h"
#include "devices/effect_list_player.h"
#include "devices/keyboard_pattern_effects.h"
#include "devices/music_effects.h"
#include "devices/reactive_effects.h"
#include "devices/ripple_effects.h"
#include "devices/wave_effects.h"

namespace lumora {

// Built on first call as a function-local static and then shared by reference.
const KeyboardLightEffects& KeyboardLightEffects::Instance() {
    static const KeyboardLightEffects effects;
    return effects;
}

// Speed 0 gives 5 ticks, speed 3 gives 2; any speed of 4 or more reads as 4 and gives 1.
int KeyboardLightEffects::SpeedThreshold(uint8_t speed) { return 5 - (speed < 5 ? speed : 4); }

// Positions 1 to 30 except 19 draw their own effect; everything else belongs to the effect list
// player.
bool KeyboardLightEffects::OwnEffect(uint8_t mode) { return mode >= 1 && mode <= 30 && mode != 19; }

// Fixed paces come first, so they hold whatever the speed setting is. Position 30 returns 0 for
// speeds above 0, and the engine raises any threshold below 1 to 1, so it turns every tick either
// way.
int KeyboardLightEffects::Threshold(uint8_t mode, const EffectContext& c) const {
    switch (mode) {
        case 16:
        case 18: return 3;
        case 29: return 2;  // its own effect runs once the count exceeds 1
        case 30: return c.settings.speed == 0 ? 1 : 0;
        default: break;
    }
    // List positions use the speed of the step being played; with no current step they fall back
    // to the settings' speed.
    if (!OwnEffect(mode)) {
        const LedEffectStep* step = EffectListPlayer::Current(c);
        return SpeedThreshold(step ? step->speed : c.settings.speed);
    }
    return SpeedThreshold(c.settings.speed);
}

// Only 11, 16 and 22 set anything up on entry; the other effects start from the fresh EffectState
// the engine made just before this call.
void KeyboardLightEffects::Enter(uint8_t mode, EffectContext& c) const {
    switch (mode) {
        case 11: ReactiveEffects::EnterKeyboardTwinkle(c); break;
        case 16: RippleEffects::EnterKeyboardFireworks(c); break;
        case 22: WaveEffects::EnterKeyboardOffsets(c); break;
        default: break;
    }
}

// Positions 7 and 25 share one fade and differ only by its last flag, 8 and 9 share the ripples
// with the mode passed in, and every other position falls to the effect list.
void KeyboardLightEffects::Turn(uint8_t mode, EffectContext& c) const {
    switch (mode) {
        case 1: WaveEffects::KeyboardColumns(c); break;
        case 2: WaveEffects::KeyboardGentle(c); break;
        case 3: WaveEffects::KeyboardSpiral(c); break;
        case 4: BaseEffects::ColourCycle(c); break;
        case 5: KeyboardPatternEffects::Breathing(c); break;
        case 6: KeyboardPatternEffects::Static(c); break;
        case 7: ReactiveEffects::KeyboardFade(c, mode, false); break;
        case 25: ReactiveEffects::KeyboardFade(c, mode, true); break;
        case 8:
        case 9: RippleEffects::KeyboardRipples(c, mode); break;
        case 10: ReactiveEffects::KeyboardRain(c); break;
        case 11: ReactiveEffects::KeyboardTwinkle(c); break;
        case 12: WaveEffects::KeyboardRows(c); break;
        case 13: ReactiveEffects::KeyboardScanner(c); break;
        case 14: RippleEffects::KeyboardShow(c); break;
        case 15: KeyboardPatternEffects::Fill(c); break;
        case 16: RippleEffects::KeyboardFireworks(c); break;
        case 17: KeyboardPatternEffects::SingleColour(c); break;
        case 18: WaveEffects::KeyboardDiagonal(c); break;
        case 20: KeyboardPatternEffects::Custom(c); break;
        case 21: ReactiveEffects::KeyboardSweep(c); break;
        case 22: WaveEffects::KeyboardOffsets(c); break;
        case 23: BaseEffects::Flash(c); break;
        case 24: KeyboardPatternEffects::Heartbeat(c); break;
        case 26: BaseEffects::BreathingFourColour(c); break;
        case 27: BaseEffects::FlashFourColour(c); break;
        case 28: BaseEffects::Off(c); break;
        case 29: MusicEffects::Turn(c); break;
        case 30: WaveEffects::KeyboardAurora(c); break;
        default: EffectListPlayer::Turn(c); break;
    }
}

// Static positions return the far-future time so the engine can go idle. Key-driven positions stay
// active only while something is still lit, and the flash and aurora positions wait for their next
// change, but never less than until the next turn.
Clock::TimePoint KeyboardLightEffects::NextChange(uint8_t mode, const EffectContext& c,
                                                  Clock::TimePoint next_turn) const {
    constexpr Clock::TimePoint kNever = Clock::TimePoint::max();
    switch (mode) {
        case 6:
        case 17:
        case 20:
        case 28: return kNever;
        case 7:
        // Once no key is lit nothing moves until a trigger arrives, and the engine's Trigger wakes
        // the driver again.
        case 25: return ReactiveEffects::AnyKeyLit(c.state, c.frame.count) ? next_turn : kNever;
        case 8:
        case 9: return RippleEffects::KeyboardRipplesActive(c.state, c.frame.count) ? next_turn : kNever;
        case 29: return MusicEffects::Active(c) ? next_turn : kNever;
        case 23:
        case 27: return std::max(next_turn, BaseEffects::NextToggle(c));
        case 30: return std::max(next_turn, WaveEffects::NextAuroraChange(c));
        default: break;
    }
    // List positions let the player judge, since the step being played may be static or moving.
    return OwnEffect(mode) ? next_turn : EffectListPlayer::NextChange(c, next_turn);
}

// A false return tells the engine the level was not used, so it neither redraws nor wakes.
bool KeyboardLightEffects::AudioLevel(uint8_t mode, EffectState& s, int level) const {
    if (mode != 29) return false;
    RippleEffects::AddAudioLevel(s, level);
    return true;
}

// The 25 bands reach the music effect together with the current music style; every other position
// refuses them.
bool KeyboardLightEffects::AudioBands(uint8_t mode, EffectState& s, const MusicStyle& style,
                                      std::span<const int32_t, 25> bands) const {
    if (mode != 29) return false;
    MusicEffects::AddBands(s, style, bands);
    return true;
}

}  // namespace lumora
