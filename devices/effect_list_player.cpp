/*
 * Plays a list of light steps, keeping its place in EffectState::Player. Turn restarts or advances
 * that place and renders the current step's kind into the frame. Current picks the playing step,
 * falling back to the first when the index lies past a replaced list. NextChange tells the caller
 * when a turn is next needed: at once while something moves, later while the lights stand still.
 */
#include "devices/effect_list_player.h"

#include <algorithm>

#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;

Rgb StepColour(const LedEffectStep& step) { return {step.red, step.green, step.blue}; }

// A negative time counts as zero, so such a step ends at the next turn.
std::chrono::milliseconds Duration(const LedEffectStep& step) { return std::chrono::milliseconds(std::max(step.time, 0)); }

}  // namespace

const LedEffectStep* EffectListPlayer::Current(const EffectContext& c) {
    if (c.steps.empty()) return nullptr;
    return &c.steps[c.state.player.index < c.steps.size() ? c.state.player.index : 0];
}

void EffectListPlayer::Turn(EffectContext& c) {
    EffectState::Player& p = c.state.player;
    if (c.steps.empty()) {
        p = EffectState::Player{};
        c.frame.Clear();
        return;
    }
    // An index past the end means the list was replaced by a shorter one, so play restarts at step
    // 0.
    const bool replaced = p.index >= c.steps.size();
    if (!p.running || replaced) {
        p = EffectState::Player{};
        p.running = true;
        p.step_started = c.now;
    } else if (c.now - p.step_started >= Duration(c.steps[p.index])) {
        // A single step plays on without starting over.
        if (c.steps.size() > 1) p = EffectState::Player{(p.index + 1) % c.steps.size(), true, c.now};
        else p.step_started = c.now;
    }
    const LedEffectStep& step = c.steps[p.index];
    const uint8_t level = T::Level(step.brightness);
    switch (step.kind) {
        case kBreathing:
            p.position = static_cast<uint8_t>((p.position + 1) % T::kBreathingSteps);
            // The colour moves 16 wheel positions each time the breathing curve wraps to 0, i.e.
            // once per full breath.
            if (p.position == 0) p.colour = static_cast<uint8_t>((p.colour + 16) % T::kWheelSteps);
            c.frame.Fill(step.multiColor ? T::WheelAt(p.colour) : StepColour(step),
                         static_cast<uint8_t>(T::BreathAt(p.position) * level / 256));
            break;
        case kStatic: c.frame.Fill(StepColour(step), level); break;
        case kFlash:
            // After a reset, toggled is the default time point, so the first flash turn toggles at
            // once and starts lit.
            if (c.now - p.toggled >= T::FlashPeriod(step.speed)) {
                p.phase = !p.phase;
                p.toggled = c.now;
                p.colour = static_cast<uint8_t>((p.colour + 16) % T::kWheelSteps);
            }
            if (p.phase) c.frame.Fill(step.multiColor ? T::WheelAt(p.colour) : StepColour(step), level);
            else c.frame.Clear();
            break;
        case kWave:
            p.position = T::StepCounter(step.direction, T::kWheelSteps, p.position, 1);
            for (size_t light = 0; light < c.frame.count; ++light)
                c.frame.lights[light] = LedColour::Of(T::WheelAt(p.position + 12 * static_cast<int>(light)), level);
            break;
        case kWheel:
            p.position = static_cast<uint8_t>((p.position + 1) % T::kWheelSteps);
            c.frame.Fill(T::WheelAt(p.position), level);
            break;
        default: c.frame.Clear(); break;
    }
}

Clock::TimePoint EffectListPlayer::NextChange(const EffectContext& c, Clock::TimePoint next_turn) {
    const EffectState::Player& p = c.state.player;
    const LedEffectStep* step = Current(c);
    // A running player on an empty list needs one more turn, so Turn clears the frame and stops
    // it. After that, nothing changes.
    if (!step) return p.running ? next_turn : Clock::TimePoint::max();  // one more turn to go dark
    // A player not yet started, or an index past a replaced list, needs the next turn to restart.
    if (!p.running || p.index >= c.steps.size()) return next_turn;
    Clock::TimePoint change = Clock::TimePoint::max();
    // A single step never ends, so only a flash toggle can set a time for it.
    if (c.steps.size() > 1) change = p.step_started + Duration(*step);
    switch (step->kind) {
        case kStatic: break;
        case kFlash: change = std::min(change, p.toggled + T::FlashPeriod(step->speed)); break;
        case kBreathing:
        case kWave:
        case kWheel: return next_turn;
        default: break;
    }
    // Never earlier than the next turn.
    return std::max(change, next_turn);
}

}  // namespace lumora
