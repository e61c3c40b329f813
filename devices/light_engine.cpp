/*
 * Runs the active device's light effects under one mutex. Setters record new effects, settings,
 * lists, zones or colours, raise restart_, rerender_ or zones_changed_, and call the wake handler
 * after unlocking. A driver then calls Advance, which applies those flags, runs the turns owed
 * since its last call, publishes the frame if it changed and returns when it next needs calling.
 * Readers see only published_, whose changes raise frame_number_ so they can spot a new frame.
 * Triggers and audio input act on the live effect state and are refused while a restart is
 * pending.
 */
#include "devices/light_engine.h"

#include <algorithm>

#include "devices/reactive_effects.h"

namespace lumora {

// Raising restart_ makes the next Advance reset the state and call Enter on the new effects.
void LightEngine::SetEffects(const DeviceLightEffects* effects) {
    {
        std::lock_guard lock(mutex_);
        effects_ = effects;
        restart_ = true;
    }
    Wake();
}

void LightEngine::SetWakeHandler(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

// The handler is copied under the lock and called after it is released, so it never runs with
// mutex_ held.
void LightEngine::Wake() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        wake = wake_;
    }
    if (wake) wake();
}

// Publishes the resized frame at once and marks the zones as changed, since their per-light state
// follows the LED count.
void LightEngine::SetLedCount(size_t count) {
    {
        std::lock_guard lock(mutex_);
        frame_.Resize(count);
        published_ = frame_;
        ++frame_number_;
        rerender_ = true;
        zones_changed_ = true;
    }
    Wake();
}

size_t LightEngine::LedCount() const {
    std::lock_guard lock(mutex_);
    return frame_.count;
}

void LightEngine::SetSettings(const LightInfo& settings) {
    {
        std::lock_guard lock(mutex_);
        // Only a change of mode position restarts the effect; other setting changes just redraw.
        if (settings.selectItem != settings_.selectItem) restart_ = true;
        settings_ = settings;
        rerender_ = true;
    }
    Wake();
}

LightInfo LightEngine::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void LightEngine::RestartEffect() {
    {
        std::lock_guard lock(mutex_);
        restart_ = true;
    }
    Wake();
}

void LightEngine::SetEffectList(std::vector<LedEffectStep> steps) {
    {
        std::lock_guard lock(mutex_);
        steps_.swap(steps);
        rerender_ = true;
    }
    Wake();  // the old list is freed here, outside the lock
}

void LightEngine::SetZones(std::vector<LightZone> zones) {
    {
        std::lock_guard lock(mutex_);
        zones_.swap(zones);
        zones_changed_ = true;
        rerender_ = true;
    }
    Wake();
}

void LightEngine::SetCustomColours(std::vector<RgbaColor> colours) {
    {
        std::lock_guard lock(mutex_);
        custom_.swap(colours);
        rerender_ = true;
    }
    Wake();
}

bool LightEngine::Trigger() {
    bool taken;
    {
        std::lock_guard lock(mutex_);
        // Refused while a restart is pending, because Advance would reset the state the trigger
        // writes into.
        taken = effects_ && !restart_ && effects_->Trigger(settings_.selectItem, state_, frame_.count);
        if (taken) rerender_ = true;  // show it at once
    }
    if (taken) Wake();
    return taken;
}

bool LightEngine::AddAudioLevel(int level) {
    bool taken;
    {
        std::lock_guard lock(mutex_);
        taken = effects_ && !restart_ && effects_->AudioLevel(settings_.selectItem, state_, level);
        if (taken) rerender_ = true;
    }
    if (taken) Wake();
    return taken;
}

bool LightEngine::AddAudioBands(std::span<const int32_t, 25> bands) {
    bool taken;
    {
        std::lock_guard lock(mutex_);
        taken = effects_ && !restart_ && effects_->AudioBands(settings_.selectItem, state_, music_, bands);
        if (taken) rerender_ = true;
    }
    if (taken) Wake();
    return taken;
}

void LightEngine::SetMusicStyle(const MusicStyle& style) {
    {
        std::lock_guard lock(mutex_);
        // An identical style returns early without waking; only a change of the style field
        // restarts the effect.
        if (style == music_) return;
        // Another style starts afresh: no bars or ripples of the last one linger.
        if (style.style != music_.style) restart_ = true;
        music_ = style;
        rerender_ = true;
    }
    Wake();
}

MusicStyle LightEngine::GetMusicStyle() const {
    std::lock_guard lock(mutex_);
    return music_;
}

// Turn and TickZones use this only from Advance, with mutex_ held and effects_ known to be set.
EffectContext LightEngine::Context(TimePoint now) {
    return EffectContext{state_, frame_, settings_, now, steps_, custom_, music_};
}

void LightEngine::Turn(TimePoint now) {
    EffectContext c = Context(now);
    effects_->Turn(settings_.selectItem, c);
}

void LightEngine::TickZones(TimePoint now) {
    EffectContext c = Context(now);
    effects_->TickZones(zones_, c);
}

// Returns when to call again; the far-future time means idle until a setter wakes the driver.
LightEngine::TimePoint LightEngine::Advance(TimePoint now) {
    std::lock_guard lock(mutex_);
    if (!effects_) return TimePoint::max();
    const uint8_t mode = settings_.selectItem;
    // A fresh EffectState, its entry time and Enter, then an immediate redraw with the tick count
    // starting over.
    if (restart_) {
        state_ = EffectState{};
        state_.entered = now;
        EffectContext c = Context(now);
        effects_->Enter(mode, c);
        restart_ = false;
        rerender_ = true;
        counter_ = 0;
    }
    if (zones_changed_) {
        per_light_.Restart();
        effects_->RestartZones();
        zones_changed_ = false;
    }
    // After idling, or when the clock runs backwards, counting restarts at now, so no turns are
    // owed for that time.
    if (idle_ || now < tick_base_) {
        tick_base_ = now;
        idle_ = false;
        skipping_ = false;
    }
    const bool per_light = effects_->HasPerLightEffects() && !zones_.empty();
    const PerLightEffects::Threshold zone_threshold = effects_->PerLightThreshold();
    const bool own_zones = effects_->HasZoneEffects() && !zones_.empty();
    // Draws at once and restarts the tick count from now, so the next regular turn comes a full
    // threshold later.
    if (rerender_) {
        Turn(now);
        counter_ = 0;
        tick_base_ = now;
        skipping_ = false;
        rerender_ = false;
        if (per_light && zone_threshold) per_light_.Tick(zones_, frame_, now, zone_threshold);
        if (own_zones) TickZones(now);
    }

    int threshold = 1;
    {
        const EffectContext c = Context(now);
        threshold = std::max(effects_->Threshold(mode, c), 1);
    }
    auto ticks = static_cast<int64_t>((now - tick_base_) / kTick);
    // Example with threshold 3: counter_ becomes 2 and one tick is owed, so that tick takes
    // counter_ to 3 and turns at now.
    if (skipping_ && now >= planned_ && ticks > 0) {
        // The turns before the planned change changed nothing: run the one that does.
        counter_ = threshold - 1;
        tick_base_ = now - kTick;
        ticks = 1;
    }
    skipping_ = false;
    // A long stall runs at most kMaxCatchUpTicks ticks; the older time is dropped.
    if (ticks > kMaxCatchUpTicks) {
        tick_base_ = now - kMaxCatchUpTicks * kTick;
        ticks = kMaxCatchUpTicks;
    }
    for (int64_t i = 0; i < ticks; ++i) {
        tick_base_ += kTick;
        if (++counter_ >= threshold) {
            Turn(tick_base_);
            counter_ = 0;
            const EffectContext c = Context(now);
            // Re-read after each turn, since a turn can move the effect list onto a step with
            // another speed.
            threshold = std::max(effects_->Threshold(mode, c), 1);
        }
        if (per_light && zone_threshold) per_light_.Tick(zones_, frame_, tick_base_, zone_threshold);
        if (own_zones) TickZones(tick_base_);
    }
    if (!(frame_ == published_)) {
        published_ = frame_;
        ++frame_number_;
    }

    // The ticks left until counter_ reaches the threshold. Threshold 4 with counter_ 1 gives
    // tick_base_ + 3 ticks; the min keeps this at least one tick ahead.
    const TimePoint next_turn = tick_base_ + (threshold - std::min(counter_, threshold - 1)) * kTick;
    const EffectContext c = Context(now);
    TimePoint next = effects_->NextChange(mode, c, next_turn);
    // Zone effects may need an earlier wake than the mode itself.
    if (per_light) next = std::min(next, per_light_.NextChange(zones_, frame_.count, tick_base_ + kTick));
    if (own_zones) next = std::min(next, effects_->NextZoneChange(zones_, frame_.count, tick_base_ + kTick));
    // Idle makes the next Advance restart tick counting at its own time.
    if (next == TimePoint::max()) {
        idle_ = true;
        return next;
    }
    if (next > next_turn) {
        // Nothing changes before `next`: sleep through the turns until then.
        skipping_ = true;
        planned_ = next;
    }
    // A planned time already past returns now, so the caller runs again at once.
    return std::max(next, now);
}

LightFrame LightEngine::Frame() const {
    std::lock_guard lock(mutex_);
    return published_;
}

uint64_t LightEngine::FrameNumber() const {
    std::lock_guard lock(mutex_);
    return frame_number_;
}

// Writes straight into the live frame; an out-of-range index is ignored, and the effect's next
// turn may draw over the colour.
void LightEngine::SetLedColour(int index, LedColour colour) {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= frame_.count) return;
    frame_.lights[static_cast<size_t>(index)] = colour;
    if (!(frame_ == published_)) {
        published_ = frame_;
        ++frame_number_;
    }
}

LedColour LightEngine::GetLedColour(int index) const {
    std::lock_guard lock(mutex_);
    return index < 0 ? LedColour{} : published_.At(static_cast<size_t>(index));
}

std::vector<LedColour> LightEngine::Colours() const {
    std::lock_guard lock(mutex_);
    return {published_.lights.begin(), published_.lights.begin() + static_cast<std::ptrdiff_t>(published_.count)};
}

size_t LightEngine::BuildFrame(uint8_t* out, size_t capacity) const {
    std::lock_guard lock(mutex_);
    return BuildFrame(published_, out, capacity);
}

// Writes 3 bytes per light, each channel scaled by brightness / 256: red 200 at brightness 128
// gives 100. Only whole lights that fit are written, so a capacity of 10 gives 3 lights and
// returns 9.
size_t LightEngine::BuildFrame(const LightFrame& frame, uint8_t* out, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; i < frame.count && n + 3 <= capacity; ++i) {
        const LedColour& c = frame.lights[i];
        out[n++] = static_cast<uint8_t>(c.red * c.brightness / 256);
        out[n++] = static_cast<uint8_t>(c.green * c.brightness / 256);
        out[n++] = static_cast<uint8_t>(c.blue * c.brightness / 256);
    }
    return n;
}

// Runs the caller's renderer on the live state and frame under the lock, then publishes the result
// if it changed.
void LightEngine::RenderNow(Renderer renderer, TimePoint now) {
    std::lock_guard lock(mutex_);
    EffectContext c = Context(now);
    renderer(c);
    if (!(frame_ == published_)) {
        published_ = frame_;
        ++frame_number_;
    }
}

// Draws the given mode once without changing settings_ or restarting the effect.
void LightEngine::RenderMode(uint8_t mode, TimePoint now) {
    std::lock_guard lock(mutex_);
    if (!effects_) return;
    EffectContext c = Context(now);
    effects_->Turn(mode, c);
    if (!(frame_ == published_)) {
        published_ = frame_;
        ++frame_number_;
    }
}

void LightEngine::FadeKey(int key, int mode) {
    std::lock_guard lock(mutex_);
    ReactiveEffects::FadeKey(state_, key, mode);
}

void LightEngine::LightHeldKeys(size_t entries) {
    std::lock_guard lock(mutex_);
    ReactiveEffects::LightHeldKeys(state_, entries);
}

void LightEngine::RotateRippleRing(int direction, size_t count) {
    std::lock_guard lock(mutex_);
    ReactiveEffects::RotateRing(state_, direction, count);
}

void LightEngine::ClearKeyStates() {
    std::lock_guard lock(mutex_);
    // Clears from index 1 on; key_levels[0] keeps its value.
    std::fill(state_.key_levels.begin() + 1, state_.key_levels.end(), 0);
    state_.ring.fill(0);
}

uint8_t LightEngine::KeyLevel(size_t index) const {
    std::lock_guard lock(mutex_);
    // An index outside the table reads as 0, and the setters below ignore it.
    return index < kKeyLevels ? state_.key_levels[index] : 0;
}

void LightEngine::SetKeyLevel(size_t index, uint8_t level) {
    std::lock_guard lock(mutex_);
    if (index < kKeyLevels) state_.key_levels[index] = level;
}

uint8_t LightEngine::RippleEntry(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < kRippleSize ? state_.ring[index] : 0;
}

void LightEngine::SetRippleEntry(size_t index, uint8_t value) {
    std::lock_guard lock(mutex_);
    if (index < kRippleSize) state_.ring[index] = value;
}

EffectState LightEngine::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace lumora
