/*
 * Maps the mouse's mode positions onto the shared effect routines. Threshold picks the tick count
 * for a mode, Enter prepares state for the ripple and reactive fade, Turn renders one step,
 * NextChange tells the engine when it next has to wake, and Trigger starts a reactive fade. The
 * object holds no state of its own, and positions above 9 go to the effect list player.
 */
#include "devices/mouse_light_effects.h"

#include "devices/base_effects.h"
#include "devices/effect_list_player.h"
#include "devices/light_tables.h"
#include "devices/reactive_effects.h"
#include "devices/wave_effects.h"

namespace lumora {

const MouseLightEffects& MouseLightEffects::Instance() {
    // A function-local static, constructed once on first use and shared by every caller.
    static const MouseLightEffects effects;
    return effects;
}

int MouseLightEffects::SpeedThreshold(uint8_t speed) { return LightTables::SpeedTicks(speed); }

int MouseLightEffects::Threshold(uint8_t mode, const EffectContext& c) const {
    if (mode > 9) {
        // For effect-list positions the current list step's own speed sets the threshold, so a
        // step at speed 4 turns every 7 ticks. With no current step the settings' speed is used.
        const LedEffectStep* step = EffectListPlayer::Current(c);
        return LightTables::SpeedTicks(step ? step->speed : c.settings.speed);
    }
    return LightTables::SpeedTicks(c.settings.speed);
}

void MouseLightEffects::Enter(uint8_t mode, EffectContext& c) const {
    if (mode == 5) ReactiveEffects::EnterMouseRipple(c);
    if (mode == kReactiveFade) ReactiveEffects::EnterMouseFade(c);
}

void MouseLightEffects::Turn(uint8_t mode, EffectContext& c) const {
    switch (mode) {
        case 0: WaveEffects::MouseGroups(c); break;
        case 1: BaseEffects::ColourCycle(c); break;
        case 2: BaseEffects::Breathing(c); break;
        case 3: BaseEffects::Static(c); break;
        case 4: BaseEffects::Flash(c); break;
        case 5: ReactiveEffects::MouseRipple(c); break;
        case kReactiveFade: ReactiveEffects::MouseFade(c); break;
        case 7: BaseEffects::BreathingFourColour(c); break;
        case 8: BaseEffects::FlashFourColour(c); break;
        case 9: BaseEffects::Off(c); break;
        default: EffectListPlayer::Turn(c); break;
    }
}

Clock::TimePoint MouseLightEffects::NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const {
    switch (mode) {
        case 3:
        // Static and off never change on their own, so the engine need not wake for them.
        case 9: return Clock::TimePoint::max();
        case 4:
        // Flash waits for whichever is later, the next turn or the next toggle.
        case 8: return std::max(next_turn, BaseEffects::NextToggle(c));
        case kReactiveFade:
            // One more turn shows the last step of a fade.
            return ReactiveEffects::MouseFadeActive(c.state, c.frame.count) ||
                           ReactiveEffects::AnyKeyLit(c.state, c.frame.count)
                       ? next_turn
                       : Clock::TimePoint::max();
        default: break;
    }
    // Effect-list positions let the player decide; every other mode wakes for its next turn.
    return mode > 9 ? EffectListPlayer::NextChange(c, next_turn) : next_turn;
}

bool MouseLightEffects::Trigger(uint8_t mode, EffectState& s, size_t lights) const {
    // Every other mode returns false and leaves the state untouched.
    if (mode != kReactiveFade) return false;
    ReactiveEffects::TriggerMouseFade(s, lights);
    return true;
}

}  // namespace lumora
