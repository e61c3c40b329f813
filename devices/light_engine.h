#pragma once
// The host-side lighting of one device page: the light settings, the device's effect
// table, the effect state, the effect list, the per-light records and the custom
// colours, and the frame they render.
//
// The light thread calls Advance with the page clock's time: it counts ticks (2 ms,
// the light thread's counting unit), runs the mode's turns that are due and the
// per-light effects, publishes the frame when it changed, and says when something will
// change next (max() while nothing moves), so that the thread can sleep until then.
// The UI thread (and the event thread for triggers) replaces the inputs; a changed
// mode position resets the effect state and runs the new mode's set-up on the next
// turn. Everything is under one lock, held for a turn's few microseconds and never
// around I/O; Advance never allocates.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "devices/device_light_effects.h"
#include "devices/effect_state.h"
#include "devices/light_frame.h"
#include "devices/per_light_effects.h"
#include "platform/clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class LightEngine {
public:
    using TimePoint = Clock::TimePoint;
    using Renderer = void (*)(EffectContext&);
    static constexpr std::chrono::milliseconds kTick{2};
    // A light thread that fell further behind than this drops the older ticks.
    static constexpr int kMaxCatchUpTicks = 50;
    static constexpr size_t kMaxLights = LightFrame::kMaxLights;
    static constexpr size_t kKeyLevels = EffectState::kKeyLevels;
    static constexpr size_t kRippleSize = EffectState::kRing;

    // The device's effect table (null: nothing is rendered); set before the thread runs.
    void SetEffects(const DeviceLightEffects* effects);
    // Called (outside the lock) whenever an input changed, so a sleeping thread can wake.
    void SetWakeHandler(std::function<void()> wake);

    // Resizes the frame; every light is dark afterwards.
    void SetLedCount(size_t count);
    size_t LedCount() const;
    // A new mode position restarts the effect; any change renders again.
    void SetSettings(const LightInfo& settings);
    LightInfo Settings() const;
    // Resets the effect state and runs the mode's set-up again on the next turn.
    void RestartEffect();
    void SetEffectList(std::vector<LedEffectStep> steps);
    // Per-light records by light; their counters restart on the next tick.
    void SetZones(std::vector<LightZone> zones);
    void SetCustomColours(std::vector<RgbaColor> colours);
    // A device event for the current mode (the mouse's 0x403); true when the mode took it.
    bool Trigger();
    // An audio level for the current mode (keyboard position 29); true when it took it.
    bool AddAudioLevel(int level);
    // A spectrum's 25 band levels for the current mode, drawn in the music style; true
    // when the mode took them.
    bool AddAudioBands(std::span<const int32_t, 25> bands);
    // Another style restarts the effect; new colours draw at once.
    void SetMusicStyle(const MusicStyle& style);
    MusicStyle GetMusicStyle() const;

    // The light thread: runs what is due at `now`; returns when the lights change next.
    TimePoint Advance(TimePoint now);

    // The last published frame, and a count that moves on with every new one.
    LightFrame Frame() const;
    uint64_t FrameNumber() const;
    void SetLedColour(int index, LedColour colour);
    LedColour GetLedColour(int index) const;
    std::vector<LedColour> Colours() const;
    // 3 bytes per light, colour × alpha / 256; returns the bytes written (at most `capacity`).
    size_t BuildFrame(uint8_t* out, size_t capacity) const;
    static size_t BuildFrame(const LightFrame& frame, uint8_t* out, size_t capacity);

    // Runs one renderer at once (the page's base render operations) and publishes.
    void RenderNow(Renderer renderer, TimePoint now);
    // Runs one turn of a mode of the effect table at once, whatever mode is set, and publishes.
    void RenderMode(uint8_t mode, TimePoint now);

    // The reactive-key buffers (the page's base operations on them).
    void FadeKey(int key, int mode);
    void LightHeldKeys(size_t entries = 9);
    void RotateRippleRing(int direction, size_t count = kRippleSize);
    void ClearKeyStates();
    uint8_t KeyLevel(size_t index) const;
    void SetKeyLevel(size_t index, uint8_t level);
    uint8_t RippleEntry(size_t index) const;
    void SetRippleEntry(size_t index, uint8_t value);
    // A copy of the effect state (tests, the preview's checks).
    EffectState State() const;

private:
    EffectContext Context(TimePoint now);
    void Turn(TimePoint now);
    void TickZones(TimePoint now);
    void PublishLocked();
    void Wake();

    mutable std::mutex mutex_;
    std::function<void()> wake_;
    const DeviceLightEffects* effects_ = nullptr;
    LightInfo settings_{};
    std::vector<LedEffectStep> steps_;
    std::vector<LightZone> zones_;
    std::vector<RgbaColor> custom_;
    MusicStyle music_{};

    // Light thread state.
    EffectState state_{};
    PerLightEffects per_light_;
    LightFrame frame_{};
    bool restart_ = true;    // reset and set up the mode on the next Advance
    bool rerender_ = true;   // run a turn at once on the next Advance
    bool zones_changed_ = true;
    bool idle_ = true;       // nothing was due: count afresh from the next Advance
    bool skipping_ = false;  // the turns before `planned_` change nothing
    int counter_ = 0;
    TimePoint tick_base_{};
    TimePoint planned_{};

    LightFrame published_{};
    uint64_t frame_number_ = 0;
};

}  // namespace lumora
