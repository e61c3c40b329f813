// Hot-plug under load: every emulated device is plugged and unplugged 200 times by its
// own thread while the real discovery thread runs, every page's light thread streams a
// moving effect and the UI thread keeps writing a setting to every open device.
// Afterwards the visible tabs are exactly those of the plugged devices, and every visible
// page talks to its device. LUMORA_STORM_SEED=N repeats a run's pauses (the seed is printed).

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "app/device_hub.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_usb_device.h"
#include "sim/headset_model.h"
#include "tests/app/app_test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;

constexpr int kCycles = 200;

class HotPlugStormTest : public AppFixture {};

TEST_F(HotPlugStormTest, TabsMatchThePluggedDevicesAfterAStorm) {
    LumoraApp::Options options;
    options.demoDevices = SimRig::Names();
    options.demoPacing = false;
    LumoraApp& app = Start(options);
    SimRig& rig = *app.Rig();
    CMainWnd& main = Main();
    DeviceHub& hub = main.Devices();

    // Every page streams a moving effect from its light thread at the fastest speed: the
    // keyboard its host-driven position 30, the others their colour cycle (position 1).
    // Once connected: a connecting keyboard takes its mode from its own record.
    auto stream_everywhere = [&] {
        if (!PumpUntil([&] {
                for (CDeviceOptionUI* tab : hub.TabsInOrder())
                    if (!tab->GetPage()->WorkerRunning(COrvaneUSBDevice::Worker::Lighting)) return false;
                return hub.TabsInOrder().size() == 4;
            }))
            return false;
        for (CDeviceOptionUI* tab : hub.TabsInOrder()) {
            LightInfo cycle;
            cycle.selectItem = tab->GetPage()->GetKindIndex() == 0 ? 30 : 1;
            cycle.speed = 4;
            cycle.light = 4;
            cycle.fx = 1;
            tab->GetPage()->SetLightSettings(cycle);
        }
        return true;
    };
    ASSERT_TRUE(stream_everywhere());
    const uint32_t keyboard_frames = rig.Device("keyboard")->Model().FramesStreamed();
    const uint32_t mouse_frames = rig.Device("mouse")->Model().FramesStreamed();
    const uint32_t headset_reports = rig.Headset()->LightReports();

    // A setting written to every open device, over and over, from the UI thread.
    std::atomic<int> writes{0};
    const auto writer = app.Loop().NewTimerId();
    app.Loop().SetTimer(writer, 7ms, MessageLoop::TimerMode::Repeating, [&] {
        const uint8_t record[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        for (CDeviceOptionUI* tab : hub.TabsInOrder()) {
            DeviceTransport& transport = tab->GetPage()->CommandTransport();
            if (transport.Opened() && transport.WriteSettings(record, sizeof record, 0) == DeviceTransport::kSuccess)
                ++writes;
        }
    });

    std::map<std::string, bool> plugged;
    for (const std::string& name : SimRig::Names()) plugged[name] = true;
    std::atomic<int> finished{0};
    std::vector<std::thread> storm;
    const char* given = std::getenv("LUMORA_STORM_SEED");
    unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("storm seed %u\n", seed);
    RecordProperty("seed", std::to_string(seed));
    for (auto& [name, final_state] : plugged) {
        storm.emplace_back([&, name = name, state = &final_state, s = seed++] {
            std::mt19937 random(s);
            std::uniform_int_distribution<int> pause(0, 9);
            for (int cycle = 0; cycle < kCycles; ++cycle) {
                rig.Unplug(name);
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
                rig.Plug(name);
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            }
            // Each device ends plugged or not, at random.
            *state = random() % 2 == 0;
            if (!*state) rig.Unplug(name);
            ++finished;
            app.Loop().Post([] {});
        });
    }
    EXPECT_TRUE(PumpUntil([&] { return finished == static_cast<int>(storm.size()); }));
    for (std::thread& t : storm) t.join();

    auto shown = [&](std::string_view kind) {
        COrvaneUSBDevice* page = main.FindPage(kind);
        return page && hub.Tab(page->TabIndex())->GetVisibleFlag();
    };
    const std::map<std::string_view, bool> expected = {
        {"mouse", plugged["mouse"] || plugged["mouse-receiver"]},
        {"keyboard", plugged["keyboard"] || plugged["keyboard-receiver"]},
        {"MousePad", plugged["mousepad"]},
        {"HD", plugged["headset"]},
    };
    auto settled = [&] {
        for (const auto& [kind, visible] : expected)
            if (shown(kind) != visible) return false;
        return true;
    };
    // Discovery needs a pass, a receiver's tab its device-ready check.
    EXPECT_TRUE(PumpUntil(settled));
    for (const auto& [kind, visible] : expected) EXPECT_EQ(shown(kind), visible) << kind;
    EXPECT_EQ(main.FindControl("No_device_Link")->GetVisibleFlag(), hub.VisibleTabCount() == 0);
    EXPECT_GT(writes.load(), 0);
    app.Loop().KillTimer(writer);

    // Every visible page talks to its device, none is left on the dead channel of a
    // connection that went.
    auto talking = [&] {
        const uint8_t record[4] = {4, 3, 2, 1};
        for (CDeviceOptionUI* tab : hub.TabsInOrder()) {
            if (!tab->GetVisibleFlag()) continue;
            if (tab->GetPage()->CommandTransport().WriteSettings(record, sizeof record, 0) != DeviceTransport::kSuccess)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil(talking));

    // Everything plugged again comes back, and the lights stream again.
    for (const std::string& name : SimRig::Names()) rig.Plug(name);
    EXPECT_TRUE(PumpUntil([&] { return hub.VisibleTabCount() == 4; }));
    EXPECT_TRUE(PumpUntil(talking));
    EXPECT_TRUE(stream_everywhere());
    EXPECT_TRUE(PumpUntil([&] {
        return rig.Device("keyboard")->Model().FramesStreamed() > keyboard_frames &&
               rig.Device("mouse")->Model().FramesStreamed() > mouse_frames &&
               rig.Headset()->LightReports() > headset_reports;
    }));
}

}  // namespace
}  // namespace lumora
