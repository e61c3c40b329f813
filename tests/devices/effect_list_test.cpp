// The effect-list player and the per-light effects on the manual clock, and the engine
// around them: mode changes, sleeping while nothing moves, the frame shared with the UI.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/headset_light_effects.h"
#include "devices/keyboard_light_effects.h"
#include "devices/light_engine.h"
#include "devices/light_tables.h"
#include "devices/mouse_light_effects.h"
#include "platform/manual_clock.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using T = LightTables;
using Time = Clock::TimePoint;

LedEffectStep Step(uint8_t kind, Rgb colour, int32_t time, uint8_t speed = 4, uint8_t multi = 0, uint8_t brightness = 4) {
    LedEffectStep s;
    s.kind = kind;
    s.red = colour.red;
    s.green = colour.green;
    s.blue = colour.blue;
    s.time = time;
    s.speed = speed;
    s.multiColor = multi;
    s.brightness = brightness;
    return s;
}

class EngineTest : public ::testing::Test {
protected:
    void Use(const DeviceLightEffects& effects, size_t lights, uint8_t mode, uint8_t speed = 4) {
        engine_.SetEffects(&effects);
        engine_.SetLedCount(lights);
        LightInfo s;
        s.selectItem = mode;
        s.speed = speed;
        s.light = 4;
        s.fx = 1;
        s.red = 10;
        s.green = 20;
        s.blue = 30;
        engine_.SetSettings(s);
    }
    Time At(std::chrono::milliseconds t) {
        clock_.SetNow(start_ + t);
        return engine_.Advance(clock_.Now());
    }
    LedColour Light(size_t i) const { return engine_.Frame().At(i); }

    ManualClock clock_;
    const Time start_ = clock_.Now();
    LightEngine engine_;
};

TEST_F(EngineTest, EffectListPlaysEachStepForItsTimeAndCycles) {
    Use(MouseLightEffects::Instance(), 15, 12);  // the mouse's first light-file position
    engine_.SetEffectList({Step(1, {255, 0, 0}, 100), Step(1, {0, 255, 0}, 50, 4, 0, 2), Step(5, {}, 30)});
    At(0ms);
    EXPECT_EQ(Light(0), (LedColour{255, 0, 0, 255}));
    At(98ms);
    EXPECT_EQ(Light(0), (LedColour{255, 0, 0, 255}));
    At(112ms);  // the first turn after 100 ms (turns every 7 ticks at speed 4)
    EXPECT_EQ(Light(14), (LedColour{0, 255, 0, 135}));
    At(168ms);
    EXPECT_EQ(Light(3), LedColour::Of(T::WheelAt(1), 255)) << "a wheel colour that moves along the wheel";
    At(182ms);
    EXPECT_EQ(Light(3), LedColour::Of(T::WheelAt(2), 255));
    At(210ms);
    EXPECT_EQ(Light(3), (LedColour{255, 0, 0, 255})) << "after the last step the first";
}

TEST_F(EngineTest, EffectListKindsAndTheirSpeeds) {
    // Breathing takes its turns from the step's own speed: every tick at 4, every fifth at 0.
    Use(KeyboardLightEffects::Instance(), 170, 0, 4);
    engine_.SetEffectList({Step(0, {100, 100, 100}, 0, 0)});
    At(0ms);
    EXPECT_EQ(Light(5).brightness, T::BreathAt(1) * 255 / 256);
    At(8ms);
    EXPECT_EQ(Light(5).brightness, T::BreathAt(1) * 255 / 256);
    At(10ms);
    EXPECT_EQ(Light(5).brightness, T::BreathAt(2) * 255 / 256);
    // A wave: neighbours 12 wheel steps apart; a flash toggling with its speed.
    engine_.SetEffectList({Step(4, {}, 0, 4)});
    At(12ms);
    EXPECT_EQ(Light(3).red, T::WheelAt(engine_.State().player.position + 36).red);
    engine_.SetEffectList({Step(2, {1, 2, 3}, 0, 4)});
    At(14ms);
    EXPECT_EQ(Light(0), (LedColour{1, 2, 3, 255}));
    At(14ms + 1390ms);
    EXPECT_EQ(Light(0), (LedColour{1, 2, 3, 255}));
    At(14ms + 1400ms);
    EXPECT_EQ(Light(0), LedColour{});
    // Kinds the player does not know leave the lights dark.
    engine_.SetEffectList({Step(3, {1, 2, 3}, 0)});
    At(2000ms);
    EXPECT_EQ(Light(0), LedColour{});
}

TEST_F(EngineTest, EmptyOrShortenedListsNeverReachPastTheirEnd) {
    Use(HeadsetLightEffects::Instance(), 13, 5);
    At(0ms);
    EXPECT_EQ(Light(0), LedColour{}) << "no light file: dark";
    EXPECT_EQ(At(1000ms), Time::max()) << "and asleep";

    engine_.SetEffectList({Step(1, {1, 1, 1}, 10), Step(1, {2, 2, 2}, 10), Step(1, {3, 3, 3}, 10000)});
    At(1000ms);
    At(1030ms);
    ASSERT_EQ(engine_.State().player.index, 2u);
    // Replaced by a shorter list while on its third step: it starts again at the first.
    engine_.SetEffectList({Step(1, {9, 9, 9}, 50)});
    At(1032ms);
    EXPECT_EQ(Light(0), (LedColour{9, 9, 9, 255}));
    EXPECT_EQ(engine_.State().player.index, 0u);
    EXPECT_EQ(At(1100ms), Time::max()) << "one static step: nothing changes any more";
    engine_.SetEffectList({});
    At(1102ms);
    EXPECT_EQ(Light(0), LedColour{});
}

TEST_F(EngineTest, PerLightRecordsRunTheirOwnEffectsOverTheMode) {
    Use(HeadsetLightEffects::Instance(), 13, 3, 0);  // static 10, 20, 30
    std::vector<LightZone> zones(13);
    auto zone = [](uint8_t mode, uint8_t speed, Rgb colour, uint8_t brightness = 4) {
        LightZone z;
        z.mode = mode;
        z.speed = speed;
        z.brightness = brightness;
        z.direction = 1;
        z.red = colour.red;
        z.green = colour.green;
        z.blue = colour.blue;
        z.present = 1;
        return z;
    };
    zones[1] = zone(1, 0, {7, 7, 7}, 9);   // static, brightness beyond 4 reads as 4
    zones[2] = zone(0, 4, {100, 0, 0});    // breathing, a step every 7 ticks
    zones[3] = zone(2, 4, {0, 0, 100});    // flash every 1400 ms
    zones[4] = zone(3, 9, {});             // colour cycle, speed beyond 4 reads as 4
    zones[5] = zone(4, 0, {});             // off
    zones[6] = zone(7, 0, {1, 1, 1});      // an unknown effect leaves the mode's colour
    engine_.SetZones(zones);
    At(0ms);
    EXPECT_EQ(Light(0), (LedColour{10, 20, 30, 255})) << "no record: the mode";
    EXPECT_EQ(Light(1), (LedColour{7, 7, 7, 255}));
    EXPECT_EQ(Light(2), (LedColour{100, 0, 0, 0}));
    EXPECT_EQ(Light(3), (LedColour{0, 0, 100, 255}));
    EXPECT_EQ(Light(4), LedColour::Of(T::WheelAt(0), 255));
    EXPECT_EQ(Light(5), LedColour{});
    EXPECT_EQ(Light(6), (LedColour{10, 20, 30, 255}));
    At(14ms);
    EXPECT_EQ(Light(2).brightness, T::BreathAt(1) * 255 / 256);
    EXPECT_EQ(Light(4), LedColour::Of(T::WheelAt(1), 255));
    At(1400ms);
    EXPECT_EQ(Light(3).brightness, 0);
    // New records: every light's counters start again.
    engine_.SetZones(zones);
    At(1402ms);
    EXPECT_EQ(Light(2).brightness, 0);
    EXPECT_EQ(Light(3).brightness, 255);
    // Without records the lights show the mode again.
    engine_.SetZones(std::vector<LightZone>(13));
    At(1404ms);
    EXPECT_EQ(Light(5), (LedColour{10, 20, 30, 255}));
}

TEST_F(EngineTest, AModeChangeResetsTheEffectAndPosition20ResetsAlways) {
    Use(KeyboardLightEffects::Instance(), 170, 1);
    At(0ms);
    At(40ms);
    EXPECT_EQ(engine_.State().position, 21);
    LightInfo s = engine_.Settings();
    s.speed = 0;  // not a mode change: the wave goes on
    engine_.SetSettings(s);
    At(42ms);
    EXPECT_EQ(engine_.State().position, 22);
    s.selectItem = 4;
    engine_.SetSettings(s);
    At(44ms);
    EXPECT_EQ(engine_.State().position, 1) << "the colour cycle starts from 0";
    // The custom colour mode is set up again even when it stays selected.
    s.selectItem = 20;
    engine_.SetSettings(s);
    engine_.SetCustomColours(std::vector<RgbaColor>(170, RgbaColor{5, 6, 7, 200}));
    At(46ms);
    EXPECT_EQ(Light(9), (LedColour{5, 6, 7, 255}));
    engine_.SetKeyLevel(3, 99);
    engine_.RestartEffect();
    At(48ms);
    EXPECT_EQ(engine_.KeyLevel(3), 0);
}

TEST_F(EngineTest, SleepsUntilTheNextChange) {
    // Static: asleep after the first turn, woken by a change of settings.
    int wakes = 0;
    engine_.SetWakeHandler([&] { ++wakes; });
    Use(MouseLightEffects::Instance(), 15, 3, 0);
    EXPECT_GT(wakes, 0);
    EXPECT_EQ(At(0ms), Time::max());
    EXPECT_EQ(At(5000ms), Time::max());
    // A flash wakes only to toggle: speed 4 every 1400 ms.
    LightInfo s = engine_.Settings();
    s.selectItem = 4;
    s.speed = 4;
    engine_.SetSettings(s);
    const Time start = clock_.Now();
    const Time toggle = At(5000ms);
    EXPECT_GE(toggle, start + 1400ms);
    EXPECT_LT(toggle, start + 1400ms + 7 * LightEngine::kTick);
    // A wave wakes for its next turn: 7 ticks at speed 4.
    s.selectItem = 0;
    engine_.SetSettings(s);
    EXPECT_EQ(At(6000ms), start_ + 6000ms + 7 * LightEngine::kTick);
    // The reactive fade: dark after its first fade, asleep until the mouse's event.
    s.selectItem = 6;
    engine_.SetSettings(s);
    Time next = At(7000ms);
    for (int i = 0; next != Time::max() && i < 100; ++i) {
        clock_.SetNow(next);
        next = engine_.Advance(next);
    }
    EXPECT_EQ(next, Time::max());
    EXPECT_EQ(Light(0), LedColour{}) << "dark once its first fade is over";
    const int before = wakes;
    EXPECT_TRUE(engine_.Trigger());
    EXPECT_GT(wakes, before);
    EXPECT_NE(At(20000ms), Time::max());
    EXPECT_EQ(Light(0).brightness, 255) << "every light lit again";
    // Other modes ignore the event.
    s.selectItem = 3;
    engine_.SetSettings(s);
    At(20002ms);
    EXPECT_FALSE(engine_.Trigger());
}

TEST_F(EngineTest, AThreadThatFellBehindDropsTheOldTicks) {
    Use(KeyboardLightEffects::Instance(), 170, 1);
    At(0ms);
    At(10000ms);
    EXPECT_EQ(engine_.State().position, 1 + LightEngine::kMaxCatchUpTicks);
}

// The light thread renders while the UI thread takes frames and replaces the inputs.
TEST(LightEngineThreads, RenderAndFrameFromTwoThreads) {
    LightEngine engine;
    engine.SetEffects(&KeyboardLightEffects::Instance());
    engine.SetLedCount(170);
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        Clock::TimePoint t{};
        while (!stop) engine.Advance(t += 1ms);
    });
    uint8_t frame[512];
    for (int i = 0; i < 2000; ++i) {
        LightInfo s;
        s.selectItem = static_cast<uint8_t>(i % 31);
        s.light = static_cast<uint8_t>(i % 5);
        engine.SetSettings(s);
        if (i % 100 == 0) engine.SetEffectList({LedEffectStep{}});
        if (i % 70 == 0) engine.SetZones(std::vector<LightZone>(170));
        EXPECT_EQ(engine.BuildFrame(frame, sizeof frame), 510u);
        engine.Trigger();
        engine.AddAudioLevel(80);
    }
    stop = true;
    renderer.join();
}

}  // namespace
}  // namespace lumora
