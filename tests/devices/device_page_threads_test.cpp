// The page's workers against emulated devices: the event threads that wait in a read
// without a time-out, the lighting thread rendering while the UI thread sends frames,
// and pages destroyed while their workers run.

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <set>

#include "device_page_test_support.h"
#include "devices/base_effects.h"
#include "devices/device_light_effects.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_pad_device.h"
#include "tests/platform/log_lines.h"
#include "ui/device_key_button_ui.h"

namespace lumora::test {
namespace {

// An effect table that counts its turns: a colour cycle on every tick.
class CountingEffects : public DeviceLightEffects {
public:
    int Threshold(uint8_t, const EffectContext&) const override { return 1; }
    void Turn(uint8_t, EffectContext& c) const override {
        BaseEffects::ColourCycle(c);
        ++turns;
    }
    Clock::TimePoint NextChange(uint8_t, const EffectContext&, Clock::TimePoint next_turn) const override {
        return next_turn;
    }
    mutable std::atomic<int> turns{0};
};

// A page with a reaction to device events and an effect for its lighting thread, as the
// device classes give them.
template <typename Page>
class Reactive : public Page {
public:
    Reactive() { this->Engine().SetEffects(&effects); }
    // This class's hooks run on the workers: stop them before this part goes.
    ~Reactive() override { this->StopWorkers(); }

    std::atomic<int> events{0};
    std::atomic<uint16_t> last_usage{0};
    CountingEffects effects;
    int Turns() const { return effects.turns.load(); }
    // kind << 16 | usage of every event, in order
    std::vector<uint32_t> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

protected:
    void OnDeviceEvent(uint16_t device_kind, uint16_t usage) override {
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(static_cast<uint32_t>(device_kind) << 16 | usage);
        }
        last_usage = usage;
        ++events;
        this->ArmTabTimer(COrvaneUSBDevice::kTimerReload, 500);
    }

private:
    std::mutex mutex_;
    std::vector<uint32_t> seen_;
};
using ReactivePad = Reactive<COrvaneMousePadDevice>;
using ReactiveKeyboard = Reactive<COrvaneKeyboardDevice>;

// The names of this process's threads.
std::multiset<std::string> ThreadNames() {
    std::multiset<std::string> names;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return names;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.insert(name);
    }
    ::closedir(tasks);
    return names;
}

class DeviceWorkersTest : public DevicePageTest {
protected:
    void SetUp() override {
        DevicePageTest::SetUp();
        Rig();
        callback_.overrides["OrvaneMousePadDevice"] = [] { return std::make_unique<ReactivePad>(); };
        pad_ = AddPage<ReactivePad>(kPadRow);
        ASSERT_TRUE(pad_);
    }
    ReactivePad* pad_ = nullptr;
};

TEST_F(DeviceWorkersTest, EventThreadPassesTheUsageAndStopsOutOfAnEndlessRead) {
    ASSERT_TRUE(pad_->EventTransport().Open(SimPath("mousepad", "1004", 3), false));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    EXPECT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));  // begins afresh
    ASSERT_TRUE(Rig().InjectEvent("mousepad", 0x401));
    ASSERT_TRUE(WaitFor([&] { return pad_->events.load() == 1; }));
    EXPECT_EQ(pad_->last_usage.load(), 0x401);
    EXPECT_EQ(owner_.Timers(), (std::vector<RecordingOwner::Timer>{{0, COrvaneUSBDevice::kTimerReload, 500}}));
    // The thread is back in its read without a time-out; only the abort gets it out.
    pad_->StopWorker(COrvaneUSBDevice::Worker::Event);
    EXPECT_FALSE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    // The record is still open and serves a new thread.
    EXPECT_TRUE(pad_->EventTransport().Opened());
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(Rig().InjectEvent("mousepad", 0x404));
    ASSERT_TRUE(WaitFor([&] { return pad_->events.load() == 2; }));
    EXPECT_EQ(pad_->last_usage.load(), 0x404);
    pad_->StopWorker(COrvaneUSBDevice::Worker::Event);
    EXPECT_FALSE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Event));
}

TEST_F(DeviceWorkersTest, NoEventThreadWithoutAnOpenRecord) {
    EXPECT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    EXPECT_FALSE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    EXPECT_TRUE(pad_->StopWorker(COrvaneUSBDevice::Worker::Event));
}

// Which record a connection's events come through says nothing: the receiver's record
// may be the primary one and the cable's the secondary one. Both are read, and each
// event carries the kind its path names.
TEST_F(DeviceWorkersTest, BothEventRecordsAreReadAndTellTheirConnection) {
    callback_.overrides["OrvaneKeyboardDevice"] = [] { return std::make_unique<ReactiveKeyboard>(); };
    auto* keyboard = AddPage<ReactiveKeyboard>(kKeyboardRow);
    ASSERT_TRUE(keyboard);
    DeviceTransport& events = keyboard->EventTransport();
    ASSERT_TRUE(events.Primary().Open(SimPath("keyboard-receiver", "5001", 3), true, true, true, false));
    ASSERT_TRUE(events.Secondary().Open(SimPath("keyboard", "5055", 3), true, true, true, false));
    events.SetOpened(true);
    ASSERT_TRUE(keyboard->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(Rig().InjectEvent("keyboard", 0x401));
    ASSERT_TRUE(WaitFor([&] { return keyboard->events.load() == 1; }));
    ASSERT_TRUE(Rig().InjectEvent("keyboard-receiver", 0x402));
    ASSERT_TRUE(WaitFor([&] { return keyboard->events.load() == 2; }));
    EXPECT_EQ(keyboard->Seen(), (std::vector<uint32_t>{kKindKeyboard << 16 | 0x401,
                                                       kKindKeyboardReceiver << 16 | 0x402}));
    keyboard->StopWorker(COrvaneUSBDevice::Worker::Event);
    EXPECT_FALSE(keyboard->WorkerRunning(COrvaneUSBDevice::Worker::Event));
}

// A device that hangs up under the event thread's read: the thread says so once and
// waits to be stopped, instead of failing its read a thousand times a second.
TEST_F(DeviceWorkersTest, EventThreadWaitsAfterItsDeviceHungUp) {
    lumora::testing::LogLines log;
    ASSERT_TRUE(pad_->EventTransport().Open(SimPath("mousepad", "1004", 3), false));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(Rig().Unplug("mousepad"));
    ASSERT_TRUE(WaitFor([&] { return log.Count("the device hung up") > 0; }));
    EXPECT_TRUE(pad_->EventTransport().Primary().HungUp());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a spinning thread to show
    EXPECT_EQ(log.Count("the device hung up"), 1);
    EXPECT_TRUE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    EXPECT_TRUE(pad_->StopWorker(COrvaneUSBDevice::Worker::Event));
}

TEST_F(DeviceWorkersTest, WorkersAreNamedAfterThePageKind) {
    ASSERT_TRUE(pad_->EventTransport().Open(SimPath("mousepad", "1004", 3), false));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Lighting));
    // A thread names itself as it starts.
    auto named = [](const char* name) { return WaitFor([&] { return ThreadNames().count(name) == 1; }); };
    EXPECT_TRUE(named("light:MousePad"));
    EXPECT_TRUE(named("event:MousePad"));
    EXPECT_TRUE(named("sim:mousepad"));  // the emulated pad's firmware
    pad_->StopWorkers();
}

// The lighting thread writes the LED colours and the effect state while the UI thread
// reads them for frames and the preview and replaces the settings.
TEST_F(DeviceWorkersTest, LightingThreadAndUiThreadShareTheColours) {
    ASSERT_TRUE(pad_->CommandTransport().Open(SimPath("mousepad", "1004"), false));
    pad_->CommandTransport().SetTransportMode(1);
    LightInfo fast;
    fast.speed = 4;
    fast.light = 4;
    pad_->SetLightSettings(fast);
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Lighting));
    for (int i = 0; pad_->Turns() < 20 && i < 200000; ++i) {
        pad_->RefreshLights();
        fast.light = static_cast<uint8_t>(i % 5);
        pad_->SetLightSettings(fast);
        pad_->FadeKey(2, 0);
        pad_->SetLedColour(i % 15, {1, 2, 3, 4});
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GE(pad_->Turns(), 20);
    // Restarting replaces the running thread.
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Lighting));
    EXPECT_TRUE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Lighting));
    pad_->StopWorker(COrvaneUSBDevice::Worker::Lighting);
    EXPECT_FALSE(pad_->WorkerRunning(COrvaneUSBDevice::Worker::Lighting));
    EXPECT_GT(Rig().MousePad()->FramesStreamed(), 0u);
}

// The lighting thread idles while the transport is closed or synced.
TEST_F(DeviceWorkersTest, LightingThreadIdlesWhileClosedOrSynced) {
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Lighting));
    pad_->CommandTransport().SetSynced(true);
    ASSERT_TRUE(pad_->CommandTransport().Open(SimPath("mousepad", "1004"), false));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(pad_->Turns(), 0);
    pad_->CommandTransport().SetSynced(false);
    ASSERT_TRUE(WaitFor([&] { return pad_->Turns() > 0; }));
    pad_->CommandTransport().Close();
    pad_->StopWorkers();
}

// Pages are destroyed with their workers running and their reads waiting.
TEST_F(DeviceWorkersTest, DestroyingAPageStopsItsWorkers) {
    ASSERT_TRUE(pad_->EventTransport().Open(SimPath("mousepad", "1004", 3), false));
    ASSERT_TRUE(pad_->CommandTransport().Open(SimPath("mousepad", "1004"), false));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(pad_->StartWorker(COrvaneUSBDevice::Worker::Lighting));
    ASSERT_TRUE(WaitFor([&] { return pad_->Turns() > 0; }));
    auto page = Find("pages")->Detach(pad_);
    page.reset();
    pad_ = nullptr;
}

}  // namespace
}  // namespace lumora::test
