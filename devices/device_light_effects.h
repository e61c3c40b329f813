#pragma once
// A device kind's table of light effects: which effect each mode position runs, how
// many counted ticks lie between two of its turns at a speed, what it sets up when the
// mode begins and when its lights change next. Positions without an effect of their own
// play the effect list. The tables hold no state (except the pad's, which its page
// owns); the light engine calls them under its lock on the light thread.

#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/effect_state.h"
#include "devices/per_light_effects.h"

namespace lumora {

class DeviceLightEffects {
public:
    virtual ~DeviceLightEffects() = default;

    // Counted ticks between two turns (0 and 1: every tick).
    virtual int Threshold(uint8_t mode, const EffectContext& c) const = 0;
    // The mode's set-up after the effect state was reset.
    virtual void Enter(uint8_t /*mode*/, EffectContext& /*c*/) const {}
    virtual void Turn(uint8_t mode, EffectContext& c) const = 0;
    // When the mode's lights change next, given the time of its next turn; max() while
    // they stand still (the light thread then sleeps until something changes).
    virtual Clock::TimePoint NextChange(uint8_t mode, const EffectContext& c, Clock::TimePoint next_turn) const = 0;
    // Per-light records run after every tick (keyboard and headset).
    virtual bool HasPerLightEffects() const { return false; }
    virtual PerLightEffects::Threshold PerLightThreshold() const { return nullptr; }
    // A device whose per-light records follow rules of its own (the pad's zones): they
    // run after every tick instead of PerLightEffects, restart when the records change,
    // and say when a light changes next (max() while all stand still).
    virtual bool HasZoneEffects() const { return false; }
    virtual void RestartZones() const {}
    virtual void TickZones(std::span<const LightZone> /*zones*/, EffectContext& /*c*/) const {}
    virtual Clock::TimePoint NextZoneChange(std::span<const LightZone> /*zones*/, size_t /*lights*/,
                                            Clock::TimePoint /*next_tick*/) const {
        return Clock::TimePoint::max();
    }
    // A device event that sets the mode off (the mouse's 0x403); false when the mode ignores it.
    virtual bool Trigger(uint8_t /*mode*/, EffectState& /*s*/, size_t /*lights*/) const { return false; }
    // Audio levels reach only a mode that listens; false otherwise.
    virtual bool AudioLevel(uint8_t /*mode*/, EffectState& /*s*/, int /*level*/) const { return false; }
    // A spectrum's 25 band levels, drawn in the music style; false when the mode ignores them.
    virtual bool AudioBands(uint8_t /*mode*/, EffectState& /*s*/, const MusicStyle& /*style*/,
                            std::span<const int32_t, 25> /*bands*/) const {
        return false;
    }
};

}  // namespace lumora
