// Synchronised lighting: the common animation step by step, and the thread that writes it
// into every synchronised page.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/sync_lighting.h"
#include "app/sync_renderer.h"
#include "devices/light_tables.h"
#include "lighting/sync_effect_map.h"
#include "platform/monotonic_clock.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using Settings = SyncRenderer::Settings;

const Clock::TimePoint kStart{std::chrono::hours(1)};

TEST(SyncRenderer, FlashTogglesEverySpeedPeriodWithTheRecordsColour) {
    SyncRenderer renderer;
    const Settings flash{SyncEffectMap::kFlash, 4, 4, 0, 0, 255, 10, 0};  // speed 4: 7 × 200 ms
    auto step = renderer.Advance(flash, kStart);
    EXPECT_EQ(step.colour, (LedColour{255, 10, 0, 255}));
    EXPECT_EQ(step.next, kStart + 1400ms);
    step = renderer.Advance(flash, kStart + 1399ms);
    EXPECT_EQ(step.colour, (LedColour{255, 10, 0, 255}));
    EXPECT_EQ(step.next, kStart + 1400ms);
    step = renderer.Advance(flash, kStart + 1400ms);
    EXPECT_EQ(step.colour, LedColour{});
    EXPECT_EQ(step.next, kStart + 2800ms);

    // Multicolour flashes walk the wheel 14 steps per toggle.
    SyncRenderer wheel;
    Settings rainbow = flash;
    rainbow.multicolour = 1;
    rainbow.speed = 0;  // 28 × 200 ms
    step = wheel.Advance(rainbow, kStart);
    EXPECT_EQ(step.colour, LedColour::Of(LightTables::WheelAt(14), 255));
    EXPECT_EQ(step.next, kStart + 5600ms);
    wheel.Advance(rainbow, kStart + 5600ms);
    step = wheel.Advance(rainbow, kStart + 11200ms);
    EXPECT_EQ(step.colour, LedColour::Of(LightTables::WheelAt(42), 255));
}

TEST(SyncRenderer, MovingEffectsStepEverySpeedTickAndStillOnesWait) {
    SyncRenderer renderer;
    const Settings cycle{SyncEffectMap::kColourCycle, 2, 1, 0, 0, 0, 0, 0};
    auto step = renderer.Advance(cycle, kStart);
    EXPECT_EQ(step.colour, LedColour::Of(LightTables::WheelAt(1), 135));
    EXPECT_EQ(step.next, kStart + 23ms);
    for (int i = 0; i < 191; ++i) step = renderer.Advance(cycle, kStart);
    EXPECT_EQ(step.colour, LedColour::Of(LightTables::WheelAt(0), 135));  // wrapped after 192 steps

    const Settings breathing{SyncEffectMap::kBreathing, 4, 0, 1, 0, 9, 8, 7};
    step = renderer.Advance(breathing, kStart);
    EXPECT_EQ(step.colour, (LedColour{9, 8, 7, static_cast<uint8_t>((255 * LightTables::BreathAt(1)) >> 8)}));
    EXPECT_EQ(step.next, kStart + 28ms);

    step = renderer.Advance({SyncEffectMap::kStatic, 1, 0, 0, 0, 1, 2, 3}, kStart);
    EXPECT_EQ(step.colour, (LedColour{1, 2, 3, 80}));
    EXPECT_EQ(step.next, Clock::TimePoint::max());
    step = renderer.Advance({SyncEffectMap::kOff, 4, 4, 0, 0, 1, 2, 3}, kStart);
    EXPECT_EQ(step.colour, LedColour{});
    EXPECT_EQ(step.next, Clock::TimePoint::max());
}

TEST(SyncRenderer, MulticolourBreathingChangesColourAtTheBottomOfEachBreath) {
    SyncRenderer renderer;
    const Settings breathing{SyncEffectMap::kBreathing, 4, 4, 1, 1, 0, 0, 0};
    const auto first = renderer.Advance(breathing, kStart);  // level 1: next colour
    EXPECT_EQ(first.colour.red, LightTables::WheelAt(16).red);
    EXPECT_EQ(first.colour.green, LightTables::WheelAt(16).green);
    SyncRenderer::Step step;
    for (int i = 0; i < 127; ++i) step = renderer.Advance(breathing, kStart);  // level 0
    EXPECT_EQ(step.colour.blue, LightTables::WheelAt(32).blue);
    EXPECT_EQ(step.colour.brightness, static_cast<uint8_t>((255 * LightTables::BreathAt(0)) >> 8));
}

class FakePage final : public SyncLighting::Page {
public:
    explicit FakePage(int kind, bool synced = true) : synced_(synced), kind_(kind) {}
    int Kind() const override { return kind_; }
    bool Opened() const override { return opened_.load(); }
    bool Synced() const override { return synced_.load(); }
    void SetAllLeds(LedColour colour) override {
        std::lock_guard lock(mutex_);
        writes_.push_back(colour);
    }
    std::vector<LedColour> Writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    size_t Count() const { return Writes().size(); }

    std::atomic<bool> opened_{true};
    std::atomic<bool> synced_;

private:
    const int kind_;
    mutable std::mutex mutex_;
    std::vector<LedColour> writes_;
};

// Waits on the real clock for `done`, at most 10 s (sanitizer builds are slow).
template <typename F>
bool Eventually(F done) {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

TEST(SyncLightingThread, EverySynchronisedPageTakesTheSameColourAndOthersAreLeftAlone) {
    MonotonicClock clock;
    SyncLighting sync(clock);
    FakePage keyboard(1), mouse(2), pad(3), headset(7), own(2, false);
    for (FakePage* page : {&keyboard, &mouse, &pad, &headset, &own}) sync.AddPage(page);
    sync.SetSettings({SyncEffectMap::kColourCycle, 4, 4, 0, 0, 0, 0, 0});
    ASSERT_TRUE(sync.Start());
    ASSERT_TRUE(Eventually([&] { return keyboard.Count() >= 20; }));

    // Leaving sync on one page stops its writes; the others go on.
    mouse.synced_ = false;
    const size_t mouse_left = mouse.Count();
    const size_t pad_before = pad.Count();
    ASSERT_TRUE(Eventually([&] { return pad.Count() >= pad_before + 20; }));
    ASSERT_TRUE(sync.Stop());

    EXPECT_LE(mouse.Count(), mouse_left + 1);  // at most the step under way when the flag fell
    EXPECT_EQ(own.Count(), 0u);
    // Each step wrote every synchronised page in one go: the same colours in the same order.
    const auto k = keyboard.Writes();
    EXPECT_EQ(pad.Writes(), k);
    EXPECT_EQ(headset.Writes(), k);
    for (size_t i = 1; i < k.size(); ++i) EXPECT_NE(k[i], k[i - 1]) << i;  // the cycle moves every step
}

TEST(SyncLightingThread, SleepsWhileNothingFollowsAndWakesForNewSettings) {
    MonotonicClock clock;
    SyncLighting sync(clock);
    FakePage mouse(2, false);
    sync.AddPage(&mouse);
    sync.SetSettings({SyncEffectMap::kStatic, 4, 0, 0, 0, 255, 0, 0});
    ASSERT_TRUE(sync.Start());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sync.Steps(), 0u);

    // Synchronising sets the flag, then the settings: the thread writes the colour once
    // and sleeps again (a still effect).
    mouse.synced_ = true;
    sync.SetSettings({SyncEffectMap::kStatic, 4, 0, 0, 0, 0, 255, 0});
    ASSERT_TRUE(Eventually([&] { return mouse.Count() >= 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(mouse.Writes(), (std::vector<LedColour>{{0, 255, 0, 255}}));

    // A closed device is not written; the thread goes on when it is back.
    mouse.opened_ = false;
    sync.SetSettings({SyncEffectMap::kStatic, 4, 0, 0, 0, 0, 0, 255});
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(mouse.Count(), 1u);
    mouse.opened_ = true;
    sync.Wake();
    ASSERT_TRUE(Eventually([&] { return mouse.Count() >= 2; }));
    EXPECT_EQ(mouse.Writes().back(), (LedColour{0, 0, 255, 255}));

    // Stopping a thread asleep without a time limit is prompt.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(sync.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST(SyncLightingThread, RemovedPagesAreNeverWrittenAgain) {
    MonotonicClock clock;
    SyncLighting sync(clock);
    auto page = std::make_unique<FakePage>(1);
    FakePage other(2);
    sync.AddPage(page.get());
    sync.AddPage(&other);
    sync.SetSettings({SyncEffectMap::kBreathing, 4, 4, 1, 1, 0, 0, 0});
    ASSERT_TRUE(sync.Start());
    ASSERT_TRUE(Eventually([&] { return page->Count() >= 5; }));
    sync.RemovePage(page.get());
    page.reset();  // a write after this would be a use after free
    const size_t other_before = other.Count();
    ASSERT_TRUE(Eventually([&] { return other.Count() >= other_before + 5; }));
    EXPECT_TRUE(sync.Stop());
}

}  // namespace
}  // namespace lumora
