// Every device's light effects on the manual clock: the shared tables, then a table of
// effects checked turn by turn for their timing (counted 2 ms ticks per turn) and the
// colour and alpha of chosen lights.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "devices/headset_light_effects.h"
#include "devices/keyboard_light_effects.h"
#include "devices/keyboard_light_layout.h"
#include "devices/light_engine.h"
#include "devices/light_random.h"
#include "devices/light_tables.h"
#include "devices/mouse_light_effects.h"
#include "devices/music_effects.h"
#include "devices/reactive_effects.h"
#include "devices/ripple_effects.h"
#include "devices/wave_effects.h"
#include "platform/manual_clock.h"
#include "tests/devices/light_test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using T = LightTables;
using K = KeyboardLightLayout;

// Pins entries of the shared tables. The wheel repeats after 192 steps, since entries 192 to 255
// copy 0 to 63. The breathing curve runs from 0 up to 255 at entries 63 and 64 and back to 0 at
// 127. The wave curve does the same over 96 entries, between 22 and 255.
TEST(LightTables, TheTablesAsTheDeviceKnowsThem) {
    const auto& wheel = T::Wheel();
    EXPECT_EQ(wheel[0], (Rgb{255, 1, 0}));
    EXPECT_EQ(wheel[31], (Rgb{255, 255, 0}));
    EXPECT_EQ(wheel[32], (Rgb{248, 255, 0}));
    EXPECT_EQ(wheel[63], (Rgb{0, 255, 0}));
    EXPECT_EQ(wheel[96], (Rgb{0, 248, 255}));
    EXPECT_EQ(wheel[128], (Rgb{1, 0, 255}));
    EXPECT_EQ(wheel[191], (Rgb{255, 0, 0}));
    EXPECT_EQ(wheel[192], wheel[0]);
    EXPECT_EQ(wheel[255], wheel[63]);
    const auto& breath = T::BreathingCurve();
    EXPECT_EQ(breath[0], 0);
    EXPECT_EQ(breath[17], 24);
    EXPECT_EQ(breath[63], 255);
    EXPECT_EQ(breath[64], 255);
    EXPECT_EQ(breath[127], 0);
    const auto& wave = T::WaveCurve();
    EXPECT_EQ(wave[0], 22);
    EXPECT_EQ(wave[1], 24);
    EXPECT_EQ(wave[47], 255);
    EXPECT_EQ(wave[48], 255);
    EXPECT_EQ(wave[95], 22);
    // Indexes from files and devices never read past a table.
    EXPECT_EQ(T::WaveAt(250), wave[250 % 96]);
    // WaveAt also wraps negative indexes, so -1 reads the last entry, 95. WheelAt wraps on the
    // 192-step period, so 346 - 192 = 154.
    EXPECT_EQ(T::WaveAt(-1), wave[95]);
    EXPECT_EQ(T::WheelAt(346), wheel[154]);
    // Inputs beyond the usual ranges still give table values: level 200 gives 255 and speed 9
    // gives 7 ticks.
    EXPECT_EQ(T::Level(200), 255);
    EXPECT_EQ(T::SpeedTicks(9), 7);
    // The flash period shrinks as speed rises. These are the same periods the flash test below
    // waits for.
    EXPECT_EQ(T::FlashPeriod(0), 5600ms);
    EXPECT_EQ(T::FlashPeriod(4), 1400ms);
}

// StepCounter moves a position one step down (direction 0) or up (direction 1) within 0 to limit -
// 1, wrapping at both ends. A position already past the limit, such as 200 or 250 with limit 192,
// lands on 191 going down and on 0 going up.
TEST(LightTables, StepCounterWrapsBothWays) {
    struct Case {
        uint8_t direction, limit, position, step, expected;
    };
    for (const Case c : {Case{0, 128, 0, 1, 127}, Case{1, 128, 127, 1, 0}, Case{1, 128, 5, 1, 6},
                         Case{0, 128, 5, 1, 4}, Case{1, 192, 191, 1, 0}, Case{0, 192, 0, 1, 191},
                         Case{0, 192, 200, 1, 191}, Case{1, 192, 250, 1, 0}}) {
        // Names the failing case by direction and position, since several cases share a limit.
        SCOPED_TRACE(::testing::Message() << int(c.direction) << " " << int(c.position));
        EXPECT_EQ(T::StepCounter(c.direction, c.limit, c.position, c.step), c.expected);
    }
}

// Each of the 132 matrix lights must appear once in the matrix; entries of 170 or more are skipped
// as empty places. The spiral must name each of the 126 keys once, and the sweep each of the 170
// lights once.
TEST(KeyboardLightLayout, EveryLightHasOnePlaceAndEveryOrderIsComplete) {
    std::array<int, 170> seen{};
    for (const auto& column : K::Matrix())
        for (uint8_t light : column)
            if (light < 170) ++seen[light];
    for (size_t light = 0; light < 132; ++light) EXPECT_EQ(seen[light], 1) << light;
    std::array<int, 170> spiral{}, sweep{};
    for (uint8_t key : K::Spiral()) ++spiral[key];
    for (uint8_t light : K::Sweep()) ++sweep[light];
    for (size_t key = 0; key < 126; ++key) EXPECT_EQ(spiral[key], 1) << key;
    for (size_t light = 0; light < 170; ++light) EXPECT_EQ(sweep[light], 1) << light;
    // Matrix lights get a band below kBands, and kBands itself marks a light in no band.
    for (size_t light = 0; light < 132; ++light) EXPECT_LT(K::Band(light), K::kBands) << light;
    EXPECT_EQ(K::Band(140), K::kBands) << "lights outside the matrix are in no band";
}

// Fades one key to zero step by step, checks single fade steps per level and mode, then turns the
// ring both ways.
TEST(ReactiveKeys, FadeAndRing) {
    EffectState s;
    s.SetKeyLevel(0, 255);
    std::vector<int> seen;
    // The 40-step cap stops the loop if a fade never reaches 0. The size check below then shows it
    // ended at 0 after 20 steps.
    while (s.KeyLevel(0) != 0 && seen.size() < 40) {
        ReactiveEffects::FadeKey(s, 0, 0);
        seen.push_back(s.KeyLevel(0));
    }
    // Mode 0 takes 255 to 0 in 20 steps.
    const std::vector<int> head = {215, 175, 135, 95, 65, 35, 20, 12, 11};
    ASSERT_EQ(seen.size(), 20u);
    // Only the first nine levels are pinned; the other eleven steps are free as long as the total
    // is twenty.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), seen.begin()));
    struct Case {
        uint8_t level;
        int mode;
        uint8_t after;
    };
    // The step depends on both level and mode. 85 falls to 60 in mode 29 but to 55 in mode 0,
    // while 40 falls to 30 in both mode 29 and mode 3. A dark key stays at 0.
    for (const Case c : {Case{150, 29, 105}, Case{40, 29, 30}, Case{40, 3, 30}, Case{20, 29, 15}, Case{20, 7, 12},
                         Case{85, 29, 60}, Case{85, 0, 55}, Case{0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.level) << " in mode " << c.mode);
        EXPECT_EQ(ReactiveEffects::Fade(c.level, c.mode), c.after);
    }
    ReactiveEffects::FadeKey(s, -1, 0);  // out of range: ignored
    // 170 is one past the last light, the upper edge of the same rule as -1.
    ReactiveEffects::FadeKey(s, 170, 0);

    // Direction 1 moves each entry up one index, so the 7 goes from ring[0] to ring[1].
    s.ring[0] = 7;
    ReactiveEffects::RotateRing(s, 1, EffectState::kRing);
    EXPECT_EQ(s.ring[1], 7);
    s.ring[22] = 9;
    ReactiveEffects::RotateRing(s, 1, EffectState::kRing);
    EXPECT_EQ(s.ring[0], 9) << "the last entry moves to the front";
    // After the two forward turns the 7 sits at ring[2] and the 9 at ring[0]. Turning back leaves
    // the 7 at ring[1] and the 9 at ring[22].
    ReactiveEffects::RotateRing(s, 0, EffectState::kRing);
    EXPECT_EQ(s.ring[22], 9) << "the first entry moves to the end";
    // With that ring, key 1 is lit at full 255 while key 0 stays dark.
    ReactiveEffects::LightHeldKeys(s, 9);
    EXPECT_EQ(s.KeyLevel(1), 255);
    EXPECT_EQ(s.KeyLevel(0), 0);
}

// --- the table of effects

// Runs one device's effects on the manual clock.
class Bench {
public:
    // Seeding the random source with 7 makes random effects such as rain come out the same on
    // every run. The engine gets its effects, light count and settings before any Advance.
    Bench(const DeviceLightEffects& effects, size_t lights, const LightInfo& settings) {
        LightRandom::Seed(7);
        engine.SetEffects(&effects);
        engine.SetLedCount(lights);
        engine.SetSettings(settings);
    }
    // Jumps the clock straight to the given time and advances the engine once, like a single
    // wake-up. The tests pass times that never go back.
    LightFrame At(std::chrono::milliseconds since_start) {
        clock.SetNow(start + since_start);
        engine.Advance(clock.Now());
        return engine.Frame();
    }
    // As the light thread runs: woken whenever the engine says the lights change next.
    LightFrame RunTo(std::chrono::milliseconds since_start) {
        // Each pass advances at t, then moves to the engine's next change time, but at least one
        // tick later and never past end. Because the check comes after Advance, the last pass
        // lands exactly on end. An idle engine that answers TimePoint::max jumps straight to end.
        const Clock::TimePoint end = start + since_start;
        for (Clock::TimePoint t = clock.Now();;) {
            clock.SetNow(t);
            const Clock::TimePoint next = engine.Advance(t);
            if (t >= end) break;
            // With 2 ms ticks, a next time 1 ms ahead is raised to 2 ms. A next time of 30 ms with
            // end at 10 ms is cut to 10 ms.
            t = std::min(end, std::max(next, t + LightEngine::kTick));
        }
        return engine.Frame();
    }
    ManualClock clock;
    // Declared after clock, so it is initialised from a clock already built. Every offset given to
    // At and RunTo counts from here.
    const Clock::TimePoint start = clock.Now();
    LightEngine engine;
};

// The defaults give fixed colour {200, 100, 50} and brightness 4, which shows as full alpha 255 in
// cases such as "ms static". fx is the direction in the cases that vary it.
LightInfo Settings(uint8_t mode, uint8_t speed, uint8_t multi, uint8_t fx = 1, Rgb fixed = {200, 100, 50},
                   uint8_t light = 4) {
    return testing::LightSettings(mode, speed, multi, fx, fixed, light);
}

// The wheel colour at any position, wrapped through WheelAt, with full alpha unless another is
// given.
LedColour Wheel(int position, uint8_t alpha = 255) { return LedColour::Of(T::WheelAt(position), alpha); }
// The default fixed colour, with alpha scaled by the wave curve. At a wave entry of 255 and level
// 255 the alpha is 255 * 255 / 256 = 254.
LedColour FixedOnWave(int index, uint8_t level = 255) {
    return {200, 100, 50, static_cast<uint8_t>(level * T::WaveAt(index) / 256)};
}

// One row of the effects table: the device, how many lights it drives, its settings, how many
// ticks each turn takes, and the light whose colour expected gives.
struct EffectCase {
    std::string name;
    const DeviceLightEffects* effects;
    size_t lights;
    LightInfo settings;
    int ticks_per_turn;
    size_t light;
    // The light after turn n (n = 1 is the turn the mode begins with).
    std::function<LedColour(int n)> expected;
};

// Runs each case for 200 turns and checks the chosen light on each turn and one tick before it. An
// effect that moves early, late or by a wrong step fails at the turn where that happens.
TEST(LightEffects, EveryEffectTurnsOnTimeWithItsColours) {
    const DeviceLightEffects* kb = &KeyboardLightEffects::Instance();
    const DeviceLightEffects* ms = &MouseLightEffects::Instance();
    const DeviceLightEffects* hs = &HeadsetLightEffects::Instance();
    // Band is cast to int so it can be multiplied into wheel steps. The lambdas that use it
    // capture it by reference.
    const auto band = [](size_t light) { return static_cast<int>(K::Band(light)); };
    const std::vector<EffectCase> cases = {
        // Keyboard: 5 to 1 ticks per turn for speed 0 to 4.
        {"kb wave, rainbow, every tick", kb, 170, Settings(1, 4, 1), 1, 69,
         [](int n) { return Wheel(n + 1 + 7 * 7); }},  // light 69 is in column 7
        {"kb wave, single colour, every fifth tick", kb, 170, Settings(1, 0, 0), 5, 0,
         [](int n) { return FixedOnWave(n + 1 + 7); }},
        {"kb wave, backwards", kb, 170, Settings(1, 4, 1, 0), 1, 21,
         [](int n) { return Wheel(192 - n + 1 + 7 * 2); }},
        {"kb gentle wave", kb, 170, Settings(2, 2, 1), 3, 21, [](int n) { return Wheel(n + 2 * 2); }},
        {"kb gentle wave, single colour", kb, 170, Settings(2, 2, 0), 3, 21, [](int n) { return FixedOnWave(n + 2); }},
        {"kb spiral starts at the top left key", kb, 170, Settings(3, 3, 1), 2, 21, [](int n) { return Wheel(n); }},
        {"kb spiral, second key 5 steps on", kb, 170, Settings(3, 3, 1), 2, 1, [](int n) { return Wheel(n + 5); }},
        {"kb colour cycle", kb, 170, Settings(4, 1, 1), 4, 100, [](int n) { return Wheel(n); }},
        {"kb breathing, column colours", kb, 170, Settings(5, 4, 1), 1, 69,
         [](int n) { return Wheel(7 * 7, static_cast<uint8_t>(T::BreathAt(n) * 255 / 256)); }},
        {"kb static at brightness 2", kb, 170, Settings(6, 0, 0, 1, {9, 8, 7}, 2), 5, 77,
         [](int) { return LedColour{9, 8, 7, 135}; }},
        {"kb static in rainbow bands", kb, 170, Settings(6, 0, 1), 5, 117,
         [&](int) { return Wheel(12 * band(117)); }},
        {"kb row wave", kb, 170, Settings(12, 4, 1), 1, 120, [](int n) { return Wheel(n + 1 + 24); }},
        {"kb wheel colour by direction 2", kb, 170, Settings(17, 4, 0, 2), 1, 5, [](int) { return Wheel(70); }},
        {"kb wheel colour by direction 0", kb, 170, Settings(17, 4, 0, 0), 1, 5, [](int) { return Wheel(174); }},
        {"kb diagonal: every third tick at speed 0", kb, 170, Settings(18, 0, 1), 3, 114,
         [&](int n) { return Wheel(n + 7 * (band(114) + 1)); }},
        {"kb diagonal: every third tick at speed 4", kb, 170, Settings(18, 4, 1), 3, 114,
         [&](int n) { return Wheel(n + 7 * (band(114) + 1)); }},
        {"kb four-colour breathing, the next colour each breath", kb, 170, Settings(26, 4, 0), 1, 3,
         [](int n) {
             // A breath spans 128 turns, so turns below 128 use colour 0, the next 128 use colour
             // 1, and the colour wraps after four breaths. The alpha is the breath value scaled by
             // 255 / 256.
             return LedColour::Of(T::kFourColours[(n / 128) & 3], static_cast<uint8_t>(T::BreathAt(n) * 255 / 256));
         }},
        {"kb off", kb, 170, Settings(28, 4, 1), 1, 3, [](int) { return LedColour{}; }},
        {"kb lights beyond the matrix stay dark", kb, 170, Settings(1, 4, 1), 1, 150, [](int) { return LedColour{}; }},
        {"kb music mode is dark without sound", kb, 170, Settings(29, 0, 1), 2, 3, [](int) { return LedColour{}; }},
        // Mouse: 28, 23, 18, 13, 7 ticks for speed 0 to 4.
        {"ms wave, group 6", ms, 15, Settings(0, 0, 1), 28, 14, [](int n) { return Wheel(n + 1 + 7 * 6); }},
        {"ms wave, group 2 single colour", ms, 15, Settings(0, 4, 0), 7, 11, [](int n) { return FixedOnWave(n + 1 + 14); }},
        {"ms colour cycle", ms, 15, Settings(1, 2, 0), 18, 4, [](int n) { return Wheel(n); }},
        {"ms breathing", ms, 15, Settings(2, 1, 0, 1, {200, 100, 50}, 3), 23, 0,
         [](int n) { return LedColour{200, 100, 50, static_cast<uint8_t>(T::BreathAt(n) * 195 / 256)}; }},
        {"ms static", ms, 15, Settings(3, 3, 0), 13, 9, [](int) { return LedColour{200, 100, 50, 255}; }},
        {"ms four-colour breathing", ms, 15, Settings(7, 3, 0), 13, 9,
         [](int n) {
             // The mouse uses the same four colours and breath length as the keyboard, at 13 ticks
             // per turn for speed 3.
             return LedColour::Of(T::kFourColours[(n / 128) & 3], static_cast<uint8_t>(T::BreathAt(n) * 255 / 256));
         }},
        {"ms off", ms, 15, Settings(9, 3, 1), 13, 9, [](int) { return LedColour{}; }},
        // Headset: as the mouse; the wave puts its lights 16 wheel steps apart.
        {"hs wave", hs, 13, Settings(0, 4, 1), 7, 12, [](int n) { return Wheel(n + 16 * 12); }},
        {"hs colour cycle", hs, 13, Settings(1, 0, 1), 28, 12, [](int n) { return Wheel(n); }},
        {"hs static", hs, 13, Settings(3, 0, 1, 1, {1, 2, 3}, 1), 28, 12, [](int) { return LedColour{1, 2, 3, 80}; }},
        {"hs off", hs, 13, Settings(8, 0, 1), 28, 12, [](int) { return LedColour{}; }},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(*c.effects, c.lights, c.settings);
        // Turn 1 falls at 0 ms. With 5 ticks per turn and 2 ms ticks, turn 3 falls at 20 ms and
        // the check before it at 18 ms.
        const auto turn_time = [&](int n) { return (n - 1) * c.ticks_per_turn * LightEngine::kTick; };
        EXPECT_EQ(bench.At(0ms).At(c.light), c.expected(1));
        for (int n = 2; n <= 200; ++n) {
            // Nothing moves a tick before the turn is due, and the turn lands on time.
            ASSERT_EQ(bench.At(turn_time(n) - LightEngine::kTick).At(c.light), c.expected(n - 1)) << "before turn " << n;
            ASSERT_EQ(bench.At(turn_time(n)).At(c.light), c.expected(n)) << "turn " << n;
        }
    }
}

// Checks that each device's flash mode toggles once its period has passed. All four cases share a
// bench of 13 lights and check light 2.
TEST(LightEffects, FlashesToggleByTheClock) {
    struct Case {
        const DeviceLightEffects* effects;
        uint8_t mode, speed;
        std::chrono::milliseconds period;
    };
    for (const Case c : {Case{&KeyboardLightEffects::Instance(), 23, 0, 5600ms},
                         Case{&KeyboardLightEffects::Instance(), 23, 4, 1400ms},
                         Case{&MouseLightEffects::Instance(), 4, 2, 3600ms},
                         Case{&HeadsetLightEffects::Instance(), 4, 1, 4600ms}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " speed " << int(c.speed));
        Bench bench(*c.effects, 13, Settings(c.mode, c.speed, 1));
        // The first turn lights it at wheel step 16; it stays lit until the period has
        // passed and toggles on the turn after (turns come at most 56 ms apart).
        EXPECT_EQ(bench.At(0ms).At(2), Wheel(16));
        EXPECT_EQ(bench.At(c.period - 10ms).At(2), Wheel(16));
        EXPECT_EQ(bench.At(c.period + 60ms).At(2), LedColour{});
        // Lit again after the second period, the light shows wheel step 48, 32 steps past the
        // first lit phase.
        EXPECT_EQ(bench.At(2 * c.period + 120ms).At(2), Wheel(48));
    }
    // Four colours in turn.
    Bench four(KeyboardLightEffects::Instance(), 170, Settings(27, 4, 0));
    // At speed 4 the period is 1400 ms. Colour 1 shows first, the light is dark after one period,
    // and colour 3 shows after two periods.
    EXPECT_EQ(four.At(0ms).At(0), LedColour::Of(T::kFourColours[1], 255));
    EXPECT_EQ(four.At(1410ms).At(0), LedColour{});
    EXPECT_EQ(four.At(2810ms).At(0), LedColour::Of(T::kFourColours[3], 255));
}

// Checks effects whose lights change without input: random rain, the sweep, the staged show
// sequence and the time-driven aurora.
TEST(LightEffects, KeyboardEffectsThatMoveThemselves) {
    // Rain: six random keys per turn, fading; sweep: one light per turn at 254.
    Bench rain(KeyboardLightEffects::Instance(), 170, Settings(10, 4, 1));
    const LightFrame first = rain.At(0ms);
    // Counts only the 170 keyboard lights of a frame that have any brightness.
    const auto lit = [](const LightFrame& f) {
        return std::count_if(f.lights.begin(), f.lights.begin() + 170, [](const LedColour& l) { return l.brightness > 0; });
    };
    EXPECT_GE(lit(first), 1);
    EXPECT_LE(lit(first), 6);
    // At 20 ms, ten turns later at one tick per turn, new drops have fallen while older ones still
    // glow, so more lights are lit.
    EXPECT_GT(lit(rain.At(20ms)), lit(first)) << "earlier drops are still fading";
    // Lights 126 to 169 lie past the 126 keys.
    for (size_t light = 126; light < 170; ++light) EXPECT_EQ(first.At(light), LedColour{}) << "only keys rain";

    Bench sweep(KeyboardLightEffects::Instance(), 170, Settings(21, 4, 0));
    // Turns fall at 0, 2 and 4 ms at one tick per turn. So the third sweep light is the fresh one
    // at 254, and the second has faded once by mode 21's step.
    sweep.At(0ms);
    const LightFrame after_three = sweep.At(4ms);
    EXPECT_EQ(after_three.At(K::Sweep()[2]), (LedColour{200, 100, 50, 254}));
    EXPECT_EQ(after_three.At(K::Sweep()[1]).brightness, static_cast<uint8_t>(ReactiveEffects::Fade(254, 21)));

    // The show sequence lights a column first, then pairs, then a ripple from light 69.
    Bench show(KeyboardLightEffects::Instance(), 170, Settings(14, 4, 0));
    // The first turn lights every real light of show column 0 at full brightness; entries of 170
    // or more are empty places.
    const LightFrame shown = show.At(0ms);
    for (uint8_t light : K::ShowColumns()[0]) {
        if (light < 170) {
            EXPECT_EQ(shown.At(light).brightness, 255) << int(light);
        }
    }
    // One turn per tick at speed 4: 20 column turns, 31 pair turns, then the ripple.
    int tick = 0;
    EffectState state = show.engine.State();
    // Steps one tick at a time and re-reads the engine state until stage 2, the ripple, begins.
    // The 100-tick cap keeps a stage that never changes from looping forever.
    for (; state.stage != 2 && tick < 100; state = show.engine.State()) show.At(++tick * LightEngine::kTick);
    ASSERT_EQ(state.stage, 2);
    EXPECT_EQ(tick, 20 + 31 - 1);
    int ripple_turns = 0;
    // Advances until Reached reports kShowEnd, capped at 200 turns.
    for (; state.stage == 2 && ripple_turns < 200; ++ripple_turns, state = show.engine.State()) {
        show.At(++tick * LightEngine::kTick);
        if (RippleEffects::Reached(show.engine.State(), 0, RippleEffects::kShowEnd)) break;
    }
    EXPECT_TRUE(RippleEffects::Reached(show.engine.State(), 0, RippleEffects::kShowEnd));
    // The front lights what it reached on the next turn.
    EXPECT_EQ(show.At(++tick * LightEngine::kTick).At(RippleEffects::kShowEnd).brightness, 255);
    // Runs until the stage leaves 2. ripple_turns keeps counting, so the one 200-turn cap covers
    // both loops.
    for (state = show.engine.State(); state.stage == 2 && ripple_turns < 200; ++ripple_turns, state = show.engine.State())
        show.At(++tick * LightEngine::kTick);
    EXPECT_EQ(state.stage, 0) << "once light 114 was reached and went dark the show starts again";
    EXPECT_EQ(show.engine.Frame().At(RippleEffects::kShowEnd).brightness, 0);

    // Aurora (streamed, position 30) drifts by the clock: a wheel cycle per period.
    Bench aurora(KeyboardLightEffects::Instance(), 170, Settings(30, 2, 1));
    // Aurora follows elapsed time: half a period shows another colour, and a full period returns
    // to the starting colour.
    const LedColour start = aurora.At(0ms).At(69);
    EXPECT_NE(aurora.At(WaveEffects::AuroraPeriod(2) / 2).At(69), start);
    EXPECT_EQ(aurora.At(WaveEffects::AuroraPeriod(2)).At(69), start);
}

TEST(LightEffects, MusicModeRipplesFromTheAudioLevels) {
    struct Case {
        int32_t x;
        int level;
    };
    // Every band gets the same value. Negative input gives level 0, and INT32_MAX still yields a
    // bounded level.
    for (const Case c : {Case{0, 0}, Case{1000, 13}, Case{2000, 25}, Case{3000, 5}, Case{-5, 0}, Case{INT32_MAX, 5}}) {
        std::array<int32_t, RippleEffects::kAudioBands> bands;
        bands.fill(c.x);
        EXPECT_EQ(RippleEffects::AudioLevel(bands), c.level) << c.x;
    }
    Bench music(KeyboardLightEffects::Instance(), 170, Settings(29, 0, 0));
    MusicStyle ripples;
    ripples.style = MusicStyle::kRipples;
    ripples.foreground = {10, 20, 30};
    // The ripple uses the style's foreground {10, 20, 30}, not the fixed colour from the settings.
    music.engine.SetMusicStyle(ripples);
    music.At(0ms);
    // Levels add up: 70 alone leaves the origin dark a turn later, and the next 1 starts the
    // ripple.
    EXPECT_TRUE(music.engine.AddAudioLevel(70));
    music.At(4ms);
    EXPECT_EQ(music.engine.Frame().At(RippleEffects::kMusicOrigin).brightness, 0) << "the sum has not reached 71";
    EXPECT_TRUE(music.engine.AddAudioLevel(1));
    EXPECT_EQ(music.At(8ms).At(RippleEffects::kMusicOrigin), (LedColour{10, 20, 30, 255})) << "the foreground colour";
    // The ripple spreads to the neighbours one turn later and fades behind its front.
    const LightFrame next = music.At(12ms);
    // At speed 0 turns are two ticks, 4 ms, apart, so 12 ms is one turn after the origin lit.
    EXPECT_EQ(next.At(RippleEffects::kMusicOrigin + 1), (LedColour{10, 20, 30, 255}));
    EXPECT_LT(next.At(RippleEffects::kMusicOrigin).blue, 30);
    // Other modes take no audio.
    Bench wave(KeyboardLightEffects::Instance(), 170, Settings(1, 0, 0));
    wave.At(0ms);
    // AddAudioLevel returns false outside the music mode.
    EXPECT_FALSE(wave.engine.AddAudioLevel(80));
}

// The music mode's styles: band levels in, the colours of chosen lights out. Places are
// (matrix column, lights up from the bottom row); the bars' partly lit tops are not checked.
TEST(LightEffects, MusicStylesDrawTheBandLevels) {
    // Background, foreground and peak colours differ in their channels, so a light drawn with the
    // wrong one fails the comparison.
    constexpr Rgb kBk{0, 0, 40}, kFg{0, 200, 0}, kPeak{255, 0, 255};
    using Bands = std::array<int32_t, MusicEffects::kBands>;
    const auto all = [](int32_t v) {
        Bands b;
        b.fill(v);
        return b;
    };
    // Only the lowest band is loud, at the full 600.
    Bands low_only{};
    low_only[0] = 600;
    struct Place {
        size_t column, up;
        LedColour colour;
    };
    struct Case {
        std::string name;
        uint8_t style;
        bool rainbow;
        uint8_t fx;
        Bands bands;
        std::chrono::milliseconds after;  // since the levels came
        std::vector<Place> places;
    };
    const LedColour bk = LedColour::Of(kBk, 255), fg = LedColour::Of(kFg, 255), peak = LedColour::Of(kPeak, 255);
    const Case cases[] = {
        {"a third of full: two lights of each column", MusicStyle::kSpectrum, false, 0, all(200), 0ms,
         {{0, 0, fg}, {22, 1, fg}, {11, 2, bk}, {11, 5, bk}}},
        {"full: the whole column", MusicStyle::kSpectrum, false, 0, all(600), 0ms, {{3, 0, fg}, {3, 4, fg}}},
        {"beyond full and absurd values stay within the column", MusicStyle::kSpectrum, false, 0, all(INT32_MAX), 0ms,
         {{3, 4, fg}}},
        {"no sound (or negative levels): background", MusicStyle::kSpectrum, false, 0, all(-50), 0ms,
         {{0, 0, bk}, {22, 4, bk}}},
        {"low bands on the left", MusicStyle::kSpectrum, false, 0, low_only, 0ms, {{0, 4, fg}, {22, 0, bk}}},
        {"direction 1: low bands on the right", MusicStyle::kSpectrum, false, 1, low_only, 0ms,
         {{22, 4, fg}, {0, 0, bk}}},
        {"rainbow: wheel colours by column", MusicStyle::kSpectrum, true, 0, all(600), 0ms,
         {{0, 0, Wheel(0)}, {12, 2, Wheel(12 * 192 / 23)}}},
        // After 1 s the bars (0.8 s) are gone and the peaks (3 s) have sunk 250 turns × 2 = 500 of 1536.
        {"the bars sink back, the peak marks more slowly", MusicStyle::kSpectrum, false, 0, all(600), 1000ms,
         {{5, 0, bk}, {5, 3, bk}, {5, 4, peak}, {5, 5, bk}}},
        {"pulse: every light by the overall level", MusicStyle::kPulse, false, 0, all(400), 0ms,
         {{0, 0, fg}, {22, 4, fg}}},
        {"pulse at half the level: half way from the background", MusicStyle::kPulse, false, 0, all(200), 0ms,
         {{9, 2, LedColour::Of({0, 100, 20}, 255)}}},
        {"pulse back to the background when the sound stopped", MusicStyle::kPulse, false, 0, all(400), 600ms,
         {{9, 2, bk}}},
        {"rainbow style: wheel colours over dark lights, whatever the colours", MusicStyle::kRainbow, false, 0,
         low_only, 0ms, {{0, 0, Wheel(0)}, {0, 1, Wheel(12)}, {1, 0, LedColour{}}}},
        {"pulse in rainbow colours, by column", MusicStyle::kPulse, true, 0, all(400), 600ms,
         {{0, 0, bk}}},
        {"pulse in rainbow colours", MusicStyle::kPulse, true, 0, all(400), 0ms,
         {{0, 0, Wheel(0)}, {12, 3, Wheel(12 * 192 / 23)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Music mode 29 at speed 0; fx sets which side the low bands are drawn on.
        Bench bench(KeyboardLightEffects::Instance(), 170, Settings(29, 0, 0, c.fx));
        // The style fields go in order: style, background, foreground, rainbow, peak.
        bench.engine.SetMusicStyle({c.style, kBk, kFg, c.rainbow, kPeak});
        bench.At(0ms);
        // Bands are taken only in the music mode, so this must succeed before any frame means
        // anything.
        ASSERT_TRUE(bench.engine.AddAudioBands(c.bands));
        // The levels are drawn at once (their first turn also sinks them by one step).
        const LightFrame frame = bench.RunTo(c.after);
        for (const Place& p : c.places) {
            // up counts from the bottom row, so up 0 is row kRows - 1. A place with no light maps
            // to kLights or more.
            const uint8_t light = K::At(p.column, K::kRows - 1 - p.up);
            ASSERT_LT(light, K::kLights) << "no light at " << p.column << ", " << p.up;
            EXPECT_EQ(frame.At(light), p.colour) << p.column << ", " << p.up;
        }
    }
}

TEST(LightEffects, MusicSettlesWhenTheSoundStopsAndOnlyItsModeListens) {
    Bench bench(KeyboardLightEffects::Instance(), 170, Settings(29, 0, 0));
    bench.engine.SetMusicStyle({MusicStyle::kSpectrum, {0, 0, 40}, {0, 200, 0}, false, {255, 0, 255}});
    std::array<int32_t, MusicEffects::kBands> loud;
    loud.fill(600);
    bench.At(0ms);
    ASSERT_TRUE(bench.engine.AddAudioBands(loud));
    // The top light of a column fades out smoothly, a little every turn.
    const size_t top = K::At(4, 0);
    // Green carries the foreground, so its fall shows the fade. Each 4 ms step is one turn at
    // speed 0.
    int last = bench.At(0ms).At(top).green;
    for (auto t = 4ms; t <= 40ms; t += 4ms) {
        const int now = bench.At(t).At(top).green;
        EXPECT_LT(now, last) << t.count() << " ms";
        EXPECT_GT(last - now, 0);
        last = now;
    }
    // Once bars and peaks are down the lights are the background and the thread may sleep.
    EXPECT_EQ(bench.RunTo(3500ms).At(top), (LedColour{0, 0, 40, 255}));
    // An answer of TimePoint::max means the engine asks for no further wake-up.
    EXPECT_EQ(bench.engine.Advance(bench.clock.Now()), Clock::TimePoint::max());

    // A new style starts afresh; the brightness scales every light.
    bench.engine.SetMusicStyle({MusicStyle::kPulse, {0, 0, 40}, {0, 200, 0}, false, {}});
    // Brightness 2 instead of 4. With no new sound the pulse draws the background at alpha
    // Level(2).
    LightInfo dim = Settings(29, 0, 0, 1, {200, 100, 50}, 2);
    bench.engine.SetSettings(dim);
    bench.At(3504ms);
    EXPECT_EQ(bench.engine.Frame().At(top), (LedColour{0, 0, 40, T::Level(2)}));

    Bench other(KeyboardLightEffects::Instance(), 170, Settings(5, 0, 0));
    other.At(0ms);
    // Breathing mode 5 refuses bands.
    EXPECT_FALSE(other.engine.AddAudioBands(loud));
}

}  // namespace
}  // namespace lumora
