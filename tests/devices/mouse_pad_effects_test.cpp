// The mouse pad's wave and reactive effects, its light sequence player and per-LED zone
// effects, on a manual clock.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "devices/light_sequence_player.h"
#include "devices/light_tables.h"
#include "devices/mouse_pad_effects.h"
#include "devices/zone_effects.h"
#include "platform/manual_clock.h"
#include "tests/devices/light_test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using T = LightTables;

constexpr auto kTick = 2ms;

LedEffectStep Step(uint8_t kind, Rgb colour, int32_t ms, uint8_t speed = 4, uint8_t brightness = 4) {
    return LedEffectStep{.kind = kind,
                         .brightness = brightness,
                         .speed = speed,
                         .red = colour.red,
                         .green = colour.green,
                         .blue = colour.blue,
                         .time = ms};
}

struct Lights {
    std::array<LedColour, 15> leds{};
    std::span<LedColour> span() { return leds; }
};

// The pad's reactive position with a fixed colour.
LightInfo Settings(uint8_t multi, uint8_t direction, uint8_t brightness = 4) {
    return testing::LightSettings(7, 0, multi, direction, {200, 100, 50}, brightness);
}

// A fade that is easy to follow: 5 levels per turn.
uint8_t FadeByFive(uint8_t level, int /*mode*/) { return static_cast<uint8_t>(level > 5 ? level - 5 : 0); }

TEST(MousePadEffects, WaveCurveAndWaveStayOnTheirTables) {
    const std::array<uint8_t, 48> rising = {22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,
                                            61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109,
                                            114, 119, 124, 129, 134, 140, 146, 152, 158, 164, 170, 176,
                                            182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
    for (size_t i = 0; i < 48; ++i) {
        EXPECT_EQ(T::WaveCurve()[i], rising[i]) << i;
        EXPECT_EQ(T::WaveCurve()[95 - i], rising[i]) << i;
    }
    // From a fresh start: the first LED's wave or wheel index, then 7 more per LED.
    // Backwards the single-colour wave starts one past the curve's end, which is its
    // first entry again; a brightness beyond the levels reads as the brightest.
    struct Case {
        uint8_t multi, direction, brightness;
        int first;
    };
    for (const Case c : {Case{0, 1, 4, 2}, Case{0, 0, 4, 0}, Case{0, 1, 200, 2}, Case{1, 1, 2, 2}, Case{1, 0, 4, 0}}) {
        SCOPED_TRACE(::testing::Message() << int(c.multi) << " " << int(c.direction) << " " << int(c.brightness));
        MousePadEffects effects(&FadeByFive);
        Lights lights;
        effects.Wave(Settings(c.multi, c.direction, c.brightness), lights.span());
        const uint8_t level = T::Level(c.brightness);
        for (size_t j = 0; j < lights.leds.size(); ++j) {
            const int at = c.first + 7 * static_cast<int>(j);
            const LedColour want = c.multi ? LedColour::Of(T::WheelAt(at), level)
                                           : LedColour::Of({200, 100, 50}, static_cast<uint8_t>(level * T::WaveAt(at) / 256));
            EXPECT_EQ(lights.leds[j], want) << j;
        }
    }
}

TEST(MousePadEffects, PairsLightFromTheRingEverySecondTurnAndFade) {
    MousePadEffects effects(&FadeByFive);
    Lights lights;
    const LightInfo forwards = Settings(0, 0);
    effects.SetRingEntry(0, 1);
    effects.PairReactive(forwards, lights.span());
    effects.PairReactive(forwards, lights.span());
    for (const auto& led : lights.leds) EXPECT_EQ(led.brightness, 0);
    // Third turn: ring entry 0 lights key 0 (LEDs 1 and 14), the ring moves on.
    effects.PairReactive(forwards, lights.span());
    const LedColour lit = LedColour::Of({200, 100, 50}, 250 * 255 / 256);
    EXPECT_EQ(lights.leds[1], lit);
    EXPECT_EQ(lights.leds[14], lit);
    EXPECT_EQ(lights.leds[0].brightness, 0);  // in no pair
    EXPECT_EQ(lights.leds[2].brightness, 0);
    EXPECT_EQ(effects.RingEntry(1), 1);
    effects.PairReactive(forwards, lights.span());
    effects.PairReactive(forwards, lights.span());
    EXPECT_EQ(lights.leds[2], LedColour::Of({200, 100, 50}, 250 * 255 / 256));
    EXPECT_EQ(lights.leds[13], lights.leds[2]);
    EXPECT_EQ(lights.leds[1].brightness, 240 * 255 / 256);

    // The other direction moves the first 8 entries towards the front: 0 comes round to 7.
    MousePadEffects back(&FadeByFive);
    back.SetRingEntry(0, 1);
    back.SetRingEntry(8, 1);  // beyond the 8 that move
    for (int i = 0; i < 3; ++i) back.PairReactive(Settings(0, 1), lights.span());
    EXPECT_EQ(back.RingEntry(7), 1);
    EXPECT_EQ(back.RingEntry(0), 0);
    EXPECT_EQ(back.RingEntry(8), 1);

    // A shorter light list gets the same colours and is never written past.
    MousePadEffects same = back;
    std::array<LedColour, 5> few{};
    lights.leds.fill(LedColour{});
    back.PairReactive(Settings(1, 1), few);
    same.PairReactive(Settings(1, 1), lights.span());
    for (size_t j = 0; j < few.size(); ++j) EXPECT_EQ(few[j], lights.leds[j]) << j;
    EXPECT_GT(few[1].brightness, 0);
}

TEST(MousePadEffects, ReactiveLedsKeepTheirColourWhileTheFarEndIsLit) {
    Lights lights;
    lights.leds.fill(LedColour{1, 2, 3, 0});
    // Multicolour, forwards: each LED takes the wheel 12 steps on from the one before.
    MousePadEffects effects(&FadeByFive);
    effects.SetKeyLevel(3, 255);
    effects.LedReactive(Settings(1, 0), lights.span());
    const uint8_t step = effects.StepPosition();
    EXPECT_EQ(step, static_cast<uint8_t>(191 + 12 * 15));
    EXPECT_EQ(lights.leds[3], LedColour::Of(T::WheelAt((191 + 12 * 4) % 256 % 192), 250 * 255 / 256));
    EXPECT_EQ(lights.leds[4].brightness, 0);

    // With key 14 lit (forwards) every LED keeps the colour it has.
    lights.leds.fill(LedColour{1, 2, 3, 0});
    MousePadEffects keeping(&FadeByFive);
    keeping.SetKeyLevel(14, 255);
    keeping.LedReactive(Settings(1, 0), lights.span());
    EXPECT_EQ(lights.leds[14], (LedColour{1, 2, 3, 250 * 255 / 256}));
    EXPECT_EQ(lights.leds[0], (LedColour{1, 2, 3, 0}));
    // Backwards it is key 0 that holds the colours; key 14 no longer does.
    keeping.LedReactive(Settings(1, 1), lights.span());
    EXPECT_NE(lights.leds[14].red + lights.leds[14].green * 256 + lights.leds[14].blue * 65536, 1 + 2 * 256 + 3 * 65536);

    // Every second turn all 23 ring entries move; backwards towards the end, the last
    // coming round to the front.
    MousePadEffects ring(&FadeByFive);
    ring.SetRingEntry(22, 1);
    for (int i = 0; i < 3; ++i) ring.LedReactive(Settings(0, 1), lights.span());
    EXPECT_EQ(ring.RingEntry(0), 1);
    EXPECT_EQ(ring.RingEntry(22), 0);
    EXPECT_EQ(ring.ReactiveTick(), 1u);
    ring.Reset();
    EXPECT_EQ(ring.RingEntry(0), 0);
    EXPECT_EQ(ring.ReactiveTick(), 0u);
}

TEST(LightSequencePlayer, StepsPlayForTheirTimesInOrderAndStartOver) {
    const std::vector<LedEffectStep> steps = {Step(LightSequencePlayer::kStatic, {255, 0, 0}, 1000),
                                              Step(LightSequencePlayer::kStatic, {0, 255, 0}, 2000),
                                              Step(LightSequencePlayer::kStatic, {0, 0, 255}, 500)};
    ManualClock clock;
    const auto start = clock.Now();
    LightSequencePlayer player;
    Lights lights;
    // Record when each step's colour first shows.
    std::vector<std::pair<Rgb, std::chrono::milliseconds>> shown;
    for (int i = 0; i < 2000; ++i) {  // 4 s
        player.Tick(steps, clock.Now(), 0, lights.span());
        const LedColour c = lights.leds[14];
        const Rgb rgb{c.red, c.green, c.blue};
        if (shown.empty() || !(shown.back().first == rgb))
            shown.emplace_back(rgb, std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start));
        EXPECT_EQ(c.brightness, 255);
        clock.Advance(kTick);
    }
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, (Rgb{255, 0, 0}));
    EXPECT_EQ(shown[1].first, (Rgb{0, 255, 0}));
    EXPECT_EQ(shown[2].first, (Rgb{0, 0, 255}));
    EXPECT_EQ(shown[3].first, (Rgb{255, 0, 0}));
    // A step moves on in the first tick after its time has passed.
    EXPECT_EQ(shown[1].second, 1004ms);
    EXPECT_EQ(shown[2].second, 3006ms);
    EXPECT_EQ(shown[3].second, 3508ms);
}

TEST(LightSequencePlayer, AnEmptySequenceTurnsEveryLightOff) {
    ManualClock clock;
    LightSequencePlayer player;
    Lights lights;
    lights.leds.fill(LedColour{1, 2, 3, 4});
    player.Tick({}, clock.Now(), 0, lights.span());
    for (const auto& led : lights.leds) EXPECT_EQ(led, LedColour{});
    // A sequence replaced by a shorter one starts from its first step.
    const std::vector<LedEffectStep> one = {Step(LightSequencePlayer::kStatic, {9, 9, 9}, 100)};
    player.Tick(one, clock.Now(), 0, lights.span());
    EXPECT_EQ(player.Position(), 0u);
    EXPECT_EQ(lights.leds[0], (LedColour{9, 9, 9, 255}));
}

TEST(LightSequencePlayer, WaveStaysOnItsCurveWhereverItStarts) {
    ManualClock clock;
    Lights lights;
    LedEffectStep wave = Step(LightSequencePlayer::kWave, {200, 100, 50}, 60000);
    // Single colour, forwards: the first turn starts at curve index 1 + 12 and moves 12 per LED.
    LightSequencePlayer forward;
    std::vector<LedEffectStep> steps = {wave};
    for (int i = 0; i < 7; ++i) forward.Tick(steps, clock.Now(), 0, lights.span());  // speed 4: 7 ticks
    for (size_t j = 0; j < lights.leds.size(); ++j) {
        SCOPED_TRACE(j);
        const int index = static_cast<int>((1 + 1 + 12 * (j + 1)) % 96);
        EXPECT_EQ(lights.leds[j], LedColour::Of({200, 100, 50}, static_cast<uint8_t>(255 * T::WaveAt(index) / 256)));
    }
    // Backwards the start lies at the wheel's end (191): the curve index wraps onto its 96
    // entries instead of reading past them.
    steps[0].direction = 1;
    LightSequencePlayer backward;
    for (int i = 0; i < 7; ++i) backward.Tick(steps, clock.Now(), 0, lights.span());
    EXPECT_EQ(lights.leds[0].brightness, 255 * T::WaveCurve()[(191 + 12) % 96] / 256);
    EXPECT_EQ(lights.leds[1].brightness, 255 * T::WaveCurve()[(191 + 24) % 96] / 256);
    // Multicolour: wheel colours 12 steps apart.
    steps[0].multiColor = 1;
    steps[0].direction = 0;
    LightSequencePlayer rainbow;
    for (int i = 0; i < 7; ++i) rainbow.Tick(steps, clock.Now(), 0, lights.span());
    EXPECT_EQ(lights.leds[0], LedColour::Of(T::WheelAt(2), 255));
    EXPECT_EQ(lights.leds[3], LedColour::Of(T::WheelAt(38), 255));
}

TEST(LightSequencePlayer, ColourCycleAndFlashKeepTheirPace) {
    ManualClock clock;
    Lights lights;
    // Colour cycle at speed 4 moves one wheel step every tick, at speed 0 every fifth.
    for (const auto& [speed, ticks] : {std::pair<uint8_t, int>{4, 1}, {0, 5}}) {
        LightSequencePlayer player;
        const std::vector<LedEffectStep> steps = {Step(LightSequencePlayer::kColourCycle, {}, 60000, speed, 2)};
        for (int i = 0; i < ticks * 3; ++i) player.Tick(steps, clock.Now(), 0, lights.span());
        EXPECT_EQ(lights.leds[5], LedColour::Of(T::WheelAt(3), T::Level(2))) << int(speed);
    }
    // Flash toggles every flash period of the page's speed (speed 4: 1400 ms), lit first.
    LightSequencePlayer flash;
    const std::vector<LedEffectStep> steps = {Step(LightSequencePlayer::kFlash, {7, 8, 9}, 60000)};
    flash.Tick(steps, clock.Now(), 4, lights.span());
    EXPECT_EQ(lights.leds[0], (LedColour{7, 8, 9, 255}));
    clock.Advance(1398ms);
    flash.Tick(steps, clock.Now(), 4, lights.span());
    EXPECT_EQ(lights.leds[0].brightness, 255);
    clock.Advance(2ms);
    flash.Tick(steps, clock.Now(), 4, lights.span());
    EXPECT_EQ(lights.leds[0], LedColour{});
}

LightZone Zone(uint8_t mode, Rgb colour, uint8_t speed = 4, uint8_t brightness = 4, uint8_t multi = 0) {
    return LightZone{.mode = mode,
                     .brightness = brightness,
                     .speed = speed,
                     .multiColor = multi,
                     .red = colour.red,
                     .green = colour.green,
                     .blue = colour.blue,
                     .present = 1};
}

TEST(ZoneEffects, PresentZonesOverwriteTheirLedsOnly) {
    ManualClock clock;
    Lights lights;
    lights.leds.fill(LedColour{5, 5, 5, 5});
    std::vector<LightZone> zones(20);
    zones[2] = Zone(ZoneEffects::kStatic, {1, 2, 3}, 4, 2);
    zones[3] = Zone(ZoneEffects::kOff, {1, 2, 3});
    zones[4] = Zone(9, {1, 2, 3});                 // no such effect: the mode's colour stays
    zones[16] = Zone(ZoneEffects::kStatic, {9, 9, 9});  // beyond the pad's 15 LEDs
    ZoneEffects effects;
    effects.Tick(zones, clock.Now(), lights.span());
    EXPECT_EQ(lights.leds[0], (LedColour{5, 5, 5, 5}));
    EXPECT_EQ(lights.leds[2], LedColour::Of({1, 2, 3}, T::Level(2)));
    EXPECT_EQ(lights.leds[3], LedColour{});
    EXPECT_EQ(lights.leds[4], (LedColour{5, 5, 5, 5}));
    EXPECT_EQ(lights.leds[14], (LedColour{5, 5, 5, 5}));
}

TEST(ZoneEffects, BreathingFlashAndColourCycleRunPerLed) {
    ManualClock clock;
    Lights lights;
    std::vector<LightZone> zones(15);
    zones[0] = Zone(ZoneEffects::kBreathing, {}, 4, 4, 1);       // +8 per tick
    zones[1] = Zone(ZoneEffects::kFlash, {10, 20, 30}, 9);       // speed 9 reads as 4: 1400 ms
    zones[2] = Zone(ZoneEffects::kColourCycle, {}, 0, 9);        // every 28 ticks; brightness 9 reads as 4
    zones[3] = Zone(ZoneEffects::kFlash, {}, 4, 4, 1);           // wheel colours, 14 steps per toggle
    ZoneEffects effects;
    for (int tick = 1; tick <= 16; ++tick) {
        effects.Tick(zones, clock.Now(), lights.span());
        clock.Advance(kTick);
        if (tick == 15) {
            EXPECT_EQ(lights.leds[0], LedColour::Of(T::WheelAt(0), static_cast<uint8_t>(T::BreathAt(120) * 255 / 256)));
        }
    }
    // The 16th tick passed 127: the breath starts again in the next wheel colour.
    EXPECT_EQ(lights.leds[0], LedColour::Of(T::WheelAt(1), 0));
    EXPECT_EQ(lights.leds[1], (LedColour{10, 20, 30, 255}));
    EXPECT_EQ(lights.leds[3], LedColour::Of(T::WheelAt(14), 255));
    for (int tick = 17; tick <= 28; ++tick) effects.Tick(zones, clock.Now(), lights.span());
    EXPECT_EQ(lights.leds[2], LedColour::Of(T::WheelAt(1), 255));
    clock.Advance(1400ms);
    effects.Tick(zones, clock.Now(), lights.span());
    EXPECT_EQ(lights.leds[1], LedColour{});
    clock.Advance(1400ms);
    effects.Tick(zones, clock.Now(), lights.span());
    EXPECT_EQ(lights.leds[3], LedColour::Of(T::WheelAt(42), 255));

    // Replaced records start every LED's counters again.
    effects.Restart();
    effects.Tick(zones, clock.Now(), lights.span());
    EXPECT_EQ(lights.leds[0], LedColour::Of(T::WheelAt(0), static_cast<uint8_t>(T::BreathAt(8) * 255 / 256)));
    EXPECT_EQ(lights.leds[3], LedColour::Of(T::WheelAt(14), 255));
}

}  // namespace
}  // namespace lumora
