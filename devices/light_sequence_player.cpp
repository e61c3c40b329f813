/*
 * Plays a custom light sequence one tick at a time. Each Tick renders the current step's kind into
 * every light, then moves to the next step once the step has outlasted its time. The counters
 * ticks_, sub_, colour_ and lit_, and the flash clock, carry over from step to step. Restart
 * rewinds only the position and the step clock, so an effect's phase continues into the next step.
 */
#include "devices/light_sequence_player.h"

#include <algorithm>
#include <chrono>

#include "devices/light_tables.h"

namespace lumora {
namespace {

using T = LightTables;

void Fill(std::span<LedColour> lights, Rgb colour, uint8_t alpha) {
    std::fill(lights.begin(), lights.end(), LedColour::Of(colour, alpha));
}

Rgb StepColour(const LedEffectStep& step) { return {step.red, step.green, step.blue}; }

// Ticks between two steps of the colour cycle at speed 0 to 4.
constexpr uint8_t kCycleTicks[5] = {5, 4, 3, 2, 1};

}  // namespace

void LightSequencePlayer::Restart() {
    position_ = 0;
    step_started_.reset();
}

void LightSequencePlayer::Tick(std::span<const LedEffectStep> steps, Clock::TimePoint now, uint8_t flash_speed,
                               std::span<LedColour> lights) {
    // Pulls a position back to the start when the sequence has shrunk. An empty sequence also
    // lands on 0 here before the early return.
    if (position_ >= steps.size()) position_ = 0;
    if (steps.empty()) {
        Fill(lights, {}, 0);
        step_started_.reset();
        return;
    }
    // The first tick of a step, or the first after Restart, starts the step clock that the
    // end-of-step check compares against.
    if (!step_started_) step_started_ = now;
    const LedEffectStep step = steps[position_];
    ++ticks_;
    const uint8_t level = T::Level(step.brightness);
    // Most kinds compare the shared tick counter with the step's speed and reset ticks_ only when
    // they act on it.
    const bool due = ticks_ >= T::SpeedTicks(step.speed);
    switch (step.kind) {
        case kBreathing:
            if (due) {
                sub_ = static_cast<uint8_t>((sub_ + 1) % T::kBreathingSteps);
                ticks_ = 0;
            }
            Fill(lights, step.multiColor ? T::WheelAt(colour_) : StepColour(step),
                 static_cast<uint8_t>(T::BreathAt(sub_) * level / 256));
            break;
        case kStatic:
            if (due) {
                sub_ = sub_ >= 8 ? 0 : static_cast<uint8_t>(sub_ + 1);
                ticks_ = 0;
            }
            Fill(lights, StepColour(step), level);
            break;
        case kFlash:
            // Flash moves sub_ on every tick, whatever the speed. sub_ only picks the wheel colour
            // at the next toggle.
            sub_ = static_cast<uint8_t>((sub_ + 1) % T::kBreathingSteps);
            if (due) ticks_ = 0;
            // The first flash tick toggles at once. Later toggles wait a full flash period of real
            // time, not a count of ticks.
            if (!toggled_ || now - *toggled_ >= T::FlashPeriod(flash_speed)) {
                lit_ = !lit_;
                toggled_ = now;
                colour_ = sub_ >= 178 && sub_ <= 241 ? 0 : static_cast<uint8_t>(sub_ + 14);
            }
            if (lit_)
                Fill(lights, step.multiColor ? T::WheelAt(colour_) : StepColour(step), level);
            else
                Fill(lights, {}, 0);
            break;
        case kWave: {
            if (due) {
                sub_ = static_cast<uint8_t>((sub_ + 1) % T::kWheelSteps);
                ticks_ = 0;
            }
            // With no direction, the wave starts one wheel step ahead of sub_. With a direction,
            // it starts at Wrap(-sub_ - 64, 256), capped to the wheel's last index.
            int d = sub_ + 1 >= T::kWheelSteps ? 0 : sub_ + 1;
            if (step.direction) d = std::min(T::Wrap(-sub_ - 64, 256), T::kWheelSteps - 1);
            for (LedColour& light : lights) {
                if (step.multiColor) {
                    light = LedColour::Of(T::WheelAt(d), level);
                    // Neighbouring lights sit 12 wheel steps apart, wrapping at the wheel's end.
                    d = (d + 12) % T::kWheelSteps;
                } else {
                    // The wave curve has 96 entries; the start may lie anywhere on the wheel.
                    const int w = (d + 12) % T::kWaveSteps;
                    light = LedColour::Of(StepColour(step), static_cast<uint8_t>(level * T::WaveAt(w) / 256));
                    // Chaining d to w makes each light sit 12 curve entries past the one before.
                    d = w;
                }
            }
            break;
        }
        case kColourCycle:
            // Colour cycle ignores SpeedTicks. Any speed above 4 uses the fastest rate; speed 7,
            // for example, reads kCycleTicks[4] and steps every tick.
            if (ticks_ >= kCycleTicks[std::min<uint8_t>(step.speed, 4)]) {
                sub_ = static_cast<uint8_t>((sub_ + 1) % T::kWheelSteps);
                ticks_ = 0;
            }
            Fill(lights, T::WheelAt(sub_), level);
            break;
        default: break;
    }
    // Kinds that never reset ticks_, such as 3 and unknown kinds, cycle it back to 0 here.
    if (ticks_ == 255) ticks_ = 0;
    // A negative time counts as 0, so that step ends on the first later tick whose time has moved
    // on.
    const auto duration = std::chrono::milliseconds(std::max(step.time, 0));
    if (now - *step_started_ > duration) {
        // After the last step the sequence wraps to the first, and the new step's clock starts
        // now.
        position_ = (position_ + 1) % steps.size();
        step_started_ = now;
    }
}

}  // namespace lumora
