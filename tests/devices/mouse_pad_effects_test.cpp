// The mouse pad's light sequence player and per-LED zone effects, on a manual clock.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <vector>

#include "devices/light_sequence_player.h"
#include "devices/mouse_pad_tables.h"
#include "devices/zone_effects.h"
#include "platform/manual_clock.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using T = MousePadTables;

constexpr auto kTick = 2ms;

LedEffectStep Step(uint8_t kind, Rgb colour, int32_t ms, uint8_t speed = 4, uint8_t brightness = 4) {
    LedEffectStep s;
    s.kind = kind;
    s.brightness = brightness;
    s.speed = speed;
    s.red = colour.red;
    s.green = colour.green;
    s.blue = colour.blue;
    s.time = ms;
    return s;
}

struct Lights {
    std::array<LedColour, 15> leds{};
    std::span<LedColour> span() { return leds; }
};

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
    LightZone z;
    z.mode = mode;
    z.brightness = brightness;
    z.speed = speed;
    z.multiColor = multi;
    z.red = colour.red;
    z.green = colour.green;
    z.blue = colour.blue;
    z.present = 1;
    return z;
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
