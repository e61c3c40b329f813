// The main window with emulated devices: discovery and hot-plug, pages, tabs and their
// timers, the tray, language and the device table, on a manual clock with discovery
// passes run on the UI thread.

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "app/about_wnd.h"
#include "app/device_hub.h"
#include "app/main_wnd.h"
#include "app/work_tool_record.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "platform/bus_client.h"
#include "platform/registered_messages.h"
#include "sim/mouse_model.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_host.h"
#include "tests/app/app_test_support.h"
#include "tests/update/local_http_server.h"
#include "tests/platform/log_lines.h"
#include "ui/device_key_button_ui.h"
#include "ui/menu_cmd.h"
#include "ui/menu_wnd.h"
#include "ui/ui_renderer.h"
#include "update/set_wnd.h"
#include "update/update_info_list_item_ui.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::DemoFixture;
using testing::kWait;

// The mouse page asking the receiver for its link, as the mouse protocol does; counts the questions.
class LinkAskingMouse : public COrvaneMouseDevice {
public:
    bool QueryLinkAlive() override {
        ++queries;
        DeviceTransport& transport = CommandTransport();
        return transport.Opened() && transport.Wireless() && transport.QueryWirelessLink();
    }
    std::atomic<int> queries{0};
};

// The keyboard page noting the events it is told of, with the connection they came through.
class EventKeyboard : public COrvaneKeyboardDevice {
public:
    ~EventKeyboard() override { StopWorkers(); }
    std::atomic<int> count{0};
    std::atomic<uint32_t> last{0};  // kind << 16 | usage

protected:
    void OnDeviceEvent(uint16_t device_kind, uint16_t usage) override {
        last = static_cast<uint32_t>(device_kind) << 16 | usage;
        ++count;
    }
};

// Waits (bounded) for what a worker thread does; the loop's clock stays where it is.
bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return done();
}

class MainWindowTest : public DemoFixture {
protected:
    // Starts with every emulated device created and only `plugged` plugged in.
    LumoraApp& StartWith(const std::vector<std::string>& plugged, const std::function<void(CMainWnd&)>& before = {},
                         bool manual_clock = true) {
        return StartDemo(plugged, before, manual_clock);
    }
    void Scan() {
        ASSERT_TRUE(Main().RunDiscoveryPass());
        app_->Loop().RunUntilIdle();
    }
    DeviceHub& Hub() { return Main().Devices(); }
    CDeviceOptionUI* TabOf(std::string_view kind) {
        COrvaneUSBDevice* page = Page(kind);
        return page ? Hub().Tab(page->TabIndex()) : nullptr;
    }
    bool Shown(std::string_view kind) {
        CDeviceOptionUI* tab = TabOf(kind);
        return tab && tab->GetVisibleFlag();
    }
    bool NoDeviceShown() { return Main().FindControl("No_device_Link")->GetVisibleFlag(); }

    // A renderer that draws nothing: someone watches the window.
    IUiRenderer viewer_;
};

TEST_F(MainWindowTest, WithoutDevicesTheWindowSaysSoAndOnlyMouseAndKeyboardPagesExist) {
    StartWith({});
    // Hidden, at the skin's 1000 x 640 and centred until the first scan is over.
    EXPECT_FALSE(Main().IsWindowVisible());
    EXPECT_EQ(Main().GetWindowRect(), (UiRect{460, 220, 1460, 860}));
    ASSERT_NE(Page("mouse"), nullptr);
    ASSERT_NE(Page("keyboard"), nullptr);
    EXPECT_EQ(Page("MousePad"), nullptr);
    EXPECT_EQ(Page("HD"), nullptr);
    EXPECT_EQ(Hub().TabsInOrder().size(), 2u);

    Scan();
    EXPECT_TRUE(Main().IsWindowVisible());
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_EQ(Hub().VisibleTabCount(), 0);
    EXPECT_EQ(Main().SelectedPage(), nullptr);
    EXPECT_FALSE(Hub().SyncAvailable());
    // The product message comes once per run, whatever the number of scans.
    Scan();
    Scan();
    EXPECT_EQ(Main().ProductMessageCount(), 1);
    EXPECT_EQ(Main().LastProductLParam(), 0);

    // 100 ms after start the window is fitted: 1000 x 640 at DPI 144 on the 1920 x 1080 screen.
    Advance(100ms);
    EXPECT_EQ(Main().Dpi(), 144);
    EXPECT_EQ(Main().GetWindowRect(), (UiRect{210, 60, 1710, 1020}));
    EXPECT_EQ(Main().ScreenWidth(), 1920);
    EXPECT_EQ(Main().ScreenHeight(), 1080);
}

TEST_F(MainWindowTest, DpiFollowsTheMonitorSize) {
    StartWith({});
    struct Case {
        UiRect screen;
        int dpi;
    };
    for (const Case& c : {Case{{0, 0, 1920, 1080}, 144}, Case{{0, 0, 1500, 960}, 96}, Case{{0, 0, 1501, 961}, 144},
                          Case{{0, 0, 1366, 768}, 96}}) {
        CWindowWnd::SetHeadlessScreen(c.screen);
        Main().FitToMonitor();
        EXPECT_EQ(Main().Dpi(), c.dpi) << c.screen.right;
        EXPECT_EQ(Main().GetWindowRect().Width(), 1000 * c.dpi / 96);
        EXPECT_EQ(Main().GetWindowRect().left, (c.screen.Width() - 1000 * c.dpi / 96) / 2);
    }
    CWindowWnd::SetHeadlessScreen(UiRect{0, 0, 1920, 1080});
}

TEST_F(MainWindowTest, MousePadPageIsBuiltOnItsFirstArrivalAndReused) {
    StartWith({});
    Scan();
    ASSERT_EQ(Page("MousePad"), nullptr);

    ASSERT_TRUE(Rig().Plug("mousepad"));
    Scan();
    COrvaneUSBDevice* pad = Page("MousePad");
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(Shown("MousePad"));
    EXPECT_EQ(Main().SelectedPage(), pad);  // the only tab: selected
    EXPECT_FALSE(NoDeviceShown());
    EXPECT_TRUE(pad->CommandTransport().Opened());
    EXPECT_TRUE(pad->EventTransport().Opened());
    EXPECT_TRUE(pad->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    EXPECT_EQ(Hub().TabsInOrder().size(), 3u);

    ASSERT_TRUE(Rig().Unplug("mousepad"));
    Scan();
    EXPECT_FALSE(Shown("MousePad"));
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_FALSE(pad->CommandTransport().Opened());
    EXPECT_FALSE(pad->EventTransport().Opened());
    EXPECT_FALSE(pad->WorkerRunning(COrvaneUSBDevice::Worker::Event));

    ASSERT_TRUE(Rig().Plug("mousepad"));
    Scan();
    EXPECT_EQ(Page("MousePad"), pad);
    EXPECT_EQ(Hub().TabsInOrder().size(), 3u);
    EXPECT_EQ(Hub().FamilyPages(DeviceHub::Family::MousePad).size(), 1u);
    EXPECT_TRUE(Shown("MousePad"));
    EXPECT_TRUE(pad->CommandTransport().Opened());
}

// Pulled out and plugged in again between two scans, the pad keeps its path: the page
// must still end up on the new connection, not on the dead channel of the old one.
TEST_F(MainWindowTest, ADeviceReplugedBetweenTwoScansIsReallyReopened) {
    StartWith({"mousepad"});
    Scan();
    COrvaneUSBDevice* pad = Page("MousePad");
    ASSERT_NE(pad, nullptr);
    const std::string path = pad->CommandTransport().Primary().Path();
    ASSERT_TRUE(Rig().Unplug("mousepad"));
    ASSERT_TRUE(Rig().Plug("mousepad"));
    Scan();  // the connection claimed is gone
    Scan();  // the new one is claimed
    EXPECT_TRUE(Shown("MousePad"));
    EXPECT_EQ(pad->CommandTransport().Primary().Path(), path);
    const uint8_t record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(pad->CommandTransport().WriteSettings(record, sizeof record, 0), DeviceTransport::kSuccess);
    EXPECT_TRUE(pad->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    EXPECT_FALSE(pad->EventTransport().Primary().HungUp());
}

// The cable of a keyboard is pulled and plugged again while its receiver stays in: the
// events of both connections keep coming, each with the connection it came through.
TEST_F(MainWindowTest, EventsOfBothConnectionsAreReadAfterTheCableComesBack) {
    EventKeyboard* keyboard = nullptr;
    StartWith({"keyboard", "keyboard-receiver"}, [&](CMainWnd& main) {
        main.OverrideElement("OrvaneKeyboardDevice", [&] {
            auto page = std::make_unique<EventKeyboard>();
            keyboard = page.get();
            return std::unique_ptr<CControlUI>(std::move(page));
        });
    });
    ASSERT_NE(keyboard, nullptr);
    auto event = [&](const char* device, uint16_t usage, uint16_t kind) {
        const int before = keyboard->count;
        ASSERT_TRUE(Rig().InjectEvent(device, usage));
        EXPECT_TRUE(Eventually([&] { return keyboard->count > before; })) << device << " " << usage;
        EXPECT_EQ(keyboard->last.load(), static_cast<uint32_t>(kind) << 16 | usage) << device;
    };
    Scan();
    event("keyboard", 0x401, kKindKeyboard);
    event("keyboard-receiver", 0x402, kKindKeyboardReceiver);
    ASSERT_TRUE(Rig().Unplug("keyboard"));
    Scan();
    event("keyboard-receiver", 0x403, kKindKeyboardReceiver);
    ASSERT_TRUE(Rig().Plug("keyboard"));
    Scan();
    event("keyboard", 0x404, kKindKeyboard);
    event("keyboard-receiver", 0x405, kKindKeyboardReceiver);
}

// A pad the user may read but not write: not taken and given up again on every pass,
// the window does not come up for it, one log line, and the user is told once what to do.
TEST_F(MainWindowTest, AnInterfaceTheUserMayNotWriteIsLeftAloneUntilReplugged) {
    testing::LogLines log(LogLevel::Warning);
    SimHost host;
    auto pad = [&](bool writable) {
        SimDevice::Config config;
        config.node = "sim:pad";
        config.identity = HidIdentity{0x320F, 0x1004, 0x0102, 1, "Orvane P1 Charge Mouse Pad", {}};
        config.descriptor = SimDescriptors::CommandInterface();
        config.pacing = false;
        config.writable = writable;
        return host.Add(config);
    };
    std::shared_ptr<SimDevice> read_only = pad(false);
    LumoraApp::Options options;
    options.clock = clock_;
    options.startDiscovery = false;
    Start(options);
    std::vector<std::string> told;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        told.push_back(dynamic_cast<WindowImplBase&>(modal).FindControl("MessageText")->GetText());
        WindowImplBase::AnswerModal("confirm_btn");
    });
    Scan();  // the first scan brings the window up, as always
    Main().ShowWindow(false);
    for (int pass = 0; pass < 10; ++pass) Scan();
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_FALSE(Main().IsWindowVisible());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Allow access to the device: install the udev rule 70-lumora.rules, then re-plug the device."}));
    EXPECT_EQ(log.Count("sim:pad"), 2);  // one line for each of its two interfaces
    EXPECT_TRUE(Hub().Slots().Connected().empty());
    // Nothing of ours keeps it open (the emulator drops a closed channel on its own time).
    EXPECT_TRUE(Eventually([&] { return read_only->OpenChannels() == 0; }));
    EXPECT_FALSE(Shown("MousePad"));

    // Once it is gone, a pad plugged in there is used.
    host.Remove(read_only);
    Scan();
    std::shared_ptr<SimDevice> writable = pad(true);
    Scan();
    ASSERT_NE(Page("MousePad"), nullptr);
    EXPECT_TRUE(Page("MousePad")->CommandTransport().Opened());
    EXPECT_TRUE(Shown("MousePad"));
    EXPECT_TRUE(Main().IsWindowVisible());
    app_.reset();  // the page closes its channels before the pad goes
}

// Only the keyboard's page hears the window's notifications beside the router: handlers
// the other pages add to their message maps do not run beside it.
TEST_F(MainWindowTest, OnlyTheKeyboardPageHearsTheWindowsNotifications) {
    StartWith({"keyboard", "mouse", "mousepad", "headset"});
    Scan();
    std::vector<std::string> heard;
    for (const char* kind : {"keyboard", "mouse", "MousePad", "HD"}) {
        COrvaneUSBDevice* page = Page(kind);
        ASSERT_NE(page, nullptr) << kind;
        CControlUI* light = page->LightButton(0);
        ASSERT_NE(light, nullptr) << kind;
        page->OnNotify("click", light->GetName(), [&heard, kind](TNotifyUI&) { heard.emplace_back(kind); });
        Main().GetPaintManager().SendNotify(light, "click");
    }
    EXPECT_EQ(heard, std::vector<std::string>{"keyboard"});
}

// "windowdeviceset_" 0 and 1 open the desktop's keyboard and mouse settings, where the
// desktop has a settings program we know; elsewhere the controls are hidden.
TEST_F(MainWindowTest, DesktopSettingsOpenFromTheKeyboardAndMousePages) {
    testing::TempFolder bin;
    const std::filesystem::path calls = bin / "calls";
    const std::filesystem::path program = bin / "gnome-control-center";
    std::ofstream(program) << "#!/bin/sh\necho \"$@\" >> '" << calls.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    testing::ScopedEnv path("PATH", bin.Path().string());
    testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    StartWith({"keyboard", "mouse"});
    Scan();
    auto lines = [&] {
        std::ifstream in(calls);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    size_t started = 0;
    for (const auto& [kind, control] : {std::pair{"keyboard", "windowdeviceset_0"}, {"mouse", "windowdeviceset_1"}}) {
        COrvaneUSBDevice* page = Page(kind);
        Hub().ShowDeviceTab(page->TabIndex(), true, true);
        page->SelectFunctionPage(4);  // the system page
        EXPECT_EQ(Ctl({"notify", "click", std::string(kind) + ":" + control}).status, 0) << kind;
        EXPECT_TRUE(Eventually([&] { return lines().size() == started + 1; })) << kind;
        ++started;
    }
    EXPECT_EQ(lines(), (std::vector<std::string>{"keyboard", "mouse"}));
}

TEST_F(MainWindowTest, DesktopSettingsControlsAreHiddenWithoutASettingsProgram) {
    testing::TempFolder empty;
    testing::ScopedEnv path("PATH", empty.Path().string());
    StartWith({});
    for (const auto& [kind, control] : {std::pair{"keyboard", "windowdeviceset_0"}, {"mouse", "windowdeviceset_1"}}) {
        CControlUI* button = Page(kind)->FindSubControl(control);
        ASSERT_NE(button, nullptr) << kind;
        EXPECT_FALSE(button->GetVisibleFlag()) << kind;
    }
}

// Link queries (command 0xAA) a device saw since its recording was last cleared.
int LinkQueries(const SimDevice& device) {
    int count = 0;
    for (const auto& r : device.Recording())
        if (r.direction == 'W' && r.bytes.size() > 3 && r.bytes[3] == 0xAA) ++count;
    return count;
}

TEST_F(MainWindowTest, ReceiverThenCableSharesOnePageAndPullingTheCableGoesBackToWireless) {
    LinkAskingMouse* mouse = nullptr;
    StartWith({"mouse-receiver"}, [&](CMainWnd& main) {
        main.OverrideElement("OrvaneMouseDevice", [&] {
            auto page = std::make_unique<LinkAskingMouse>();
            mouse = page.get();
            return std::unique_ptr<CControlUI>(std::move(page));
        });
    });
    ASSERT_NE(mouse, nullptr);
    ASSERT_EQ(Page("mouse"), mouse);
    DeviceTransport& transport = mouse->CommandTransport();

    Scan();
    EXPECT_TRUE(transport.Opened());
    EXPECT_TRUE(transport.Wireless());
    EXPECT_EQ(transport.PageSize(), 24);
    // A receiver's tab waits for the device-ready check of its link.
    EXPECT_FALSE(Shown("mouse"));
    Advance(500ms);
    EXPECT_TRUE(Shown("mouse"));
    EXPECT_EQ(mouse->queries, 1);

    ASSERT_TRUE(Rig().Plug("mouse"));
    Scan();
    EXPECT_EQ(Page("mouse"), mouse);
    EXPECT_EQ(Hub().FamilyPages(DeviceHub::Family::Mouse).size(), 1u);
    EXPECT_TRUE(transport.Opened());
    EXPECT_FALSE(transport.Wireless());
    EXPECT_EQ(transport.PageSize(), 56);
    EXPECT_NE(transport.Primary().Path().find("pid_221c"), std::string::npos) << transport.Primary().Path();
    EXPECT_TRUE(Shown("mouse"));
    Advance(500ms);  // device ready on the cable

    // The cable goes while the mouse is out of reach of its receiver.
    ASSERT_TRUE(Rig().SetLink("mouse-receiver", false));
    std::shared_ptr<SimDevice> receiver = Rig().Device("mouse-receiver");
    receiver->ClearRecording();
    const int before = mouse->queries;
    ASSERT_TRUE(Rig().Unplug("mouse"));
    Scan();
    EXPECT_TRUE(transport.Opened());
    EXPECT_TRUE(transport.Wireless());
    EXPECT_EQ(transport.PageSize(), 24);
    EXPECT_NE(transport.Secondary().Path().find("pid_221d"), std::string::npos) << transport.Secondary().Path();
    EXPECT_TRUE(Hub().LinkProbeRunning(mouse->TabIndex()));
    Advance(1500ms);
    EXPECT_FALSE(Hub().LinkProbeRunning(mouse->TabIndex()));
    EXPECT_EQ(mouse->queries - before, DeviceHub::kLinkAttempts);
    // The receiver saw the probe's questions and those of the two power status reads
    // (timer 1005 and the end of the probe), which ask for the link first.
    EXPECT_EQ(LinkQueries(*receiver), DeviceHub::kLinkAttempts + 2);
    // The link watchdog then hides the tab of the unreachable mouse, and shows it again once it answers.
    Advance(2000ms);
    EXPECT_FALSE(Shown("mouse"));
    EXPECT_TRUE(NoDeviceShown());
    ASSERT_TRUE(Rig().SetLink("mouse-receiver", true));
    Advance(3000ms);
    EXPECT_TRUE(Shown("mouse"));

    // The receiver goes too: the page is closed and its timers end.
    ASSERT_TRUE(Rig().Unplug("mouse-receiver"));
    Scan();
    EXPECT_FALSE(transport.Opened());
    EXPECT_FALSE(Shown("mouse"));
    const int after = mouse->queries;
    Advance(10s);
    EXPECT_EQ(mouse->queries, after);
    EXPECT_FALSE(Shown("mouse"));
}

TEST_F(MainWindowTest, ASecondMouseOfTheSameModelChangesNothing) {
    // Two mice of one model, each with its own firmware, as the only devices.
    SimHost host;
    auto addMouse = [&](const std::string& node) {
        SimDevice::Config config;
        config.node = node;
        config.identity = HidIdentity{0x320F, 0x221C, 0x0102, 1, "Orvane M1 Wireless Mouse", {}};
        config.descriptor = SimDescriptors::CommandInterface();
        config.pacing = false;
        config.model = std::make_shared<MouseModel>();
        return host.Add(config);
    };
    const std::shared_ptr<SimDevice> first = addMouse("sim:mouse");
    LumoraApp::Options options;
    options.clock = clock_;
    options.startDiscovery = false;
    Start(options);
    Scan();
    COrvaneUSBDevice* mouse = Page("mouse");
    ASSERT_TRUE(mouse->CommandTransport().Opened());
    const std::string path = mouse->CommandTransport().Primary().Path();
    const auto claimed = Hub().Slots().Connected();
    ASSERT_EQ(claimed.size(), 2u);

    const std::shared_ptr<SimDevice> second = addMouse("sim:mouse-2");
    Scan();
    EXPECT_EQ(Hub().Slots().Connected(), claimed);
    EXPECT_EQ(mouse->CommandTransport().Primary().Path(), path);
    EXPECT_EQ(second->OpenChannels(), 0u);
    EXPECT_EQ(Hub().TabsInOrder().size(), 2u);
    EXPECT_EQ(Hub().VisibleTabCount(), 1);

    // Once the first is gone, the second one is served by the same page.
    first->Unplug();
    Scan();
    Scan();
    EXPECT_TRUE(mouse->CommandTransport().Opened());
    EXPECT_EQ(mouse->CommandTransport().Primary().Path().rfind("sim:mouse-2", 0), 0u);
    EXPECT_TRUE(Shown("mouse"));
    app_.reset();  // the pages close their channels before the mice go
}

TEST_F(MainWindowTest, HeadsetIsFoundOnInterfaceThreeWithoutACollection) {
    StartWith({"headset"});
    Scan();
    const InterfaceSlot slot = Hub().Slots().Get(10);
    EXPECT_EQ(slot.connected, 1);
    EXPECT_NE(slot.path.find("&mi_03"), std::string::npos) << slot.path;
    EXPECT_EQ(slot.path.find("&col"), std::string::npos) << slot.path;
    ASSERT_NE(Page("HD"), nullptr);
    EXPECT_TRUE(Page("HD")->CommandTransport().Opened());
    EXPECT_TRUE(Shown("HD"));
    EXPECT_EQ(Hub().Slots().Connected().size(), 1u);
}

// A ready device gets its frames from its page's light thread; the tab timer 1000 only
// refreshes the preview of the page on screen, and stops when the window hides.
TEST_F(MainWindowTest, ReadyDeviceStreamsFromItsLightThreadAndThePreviewFollowsThePage) {
    StartWith({"keyboard", "mouse"});
    Scan();
    COrvaneUSBDevice* keyboard_page = Page("keyboard");
    COrvaneUSBDevice* mouse_page = Page("mouse");
    const int keyboard = keyboard_page->TabIndex();
    const int mouse = mouse_page->TabIndex();
    EXPECT_TRUE(Hub().TabTimerArmed(keyboard, 1001));
    Advance(500ms);
    EXPECT_TRUE(keyboard_page->WorkerRunning(COrvaneUSBDevice::Worker::Lighting));
    EXPECT_TRUE(mouse_page->WorkerRunning(COrvaneUSBDevice::Worker::Lighting));
    EXPECT_FALSE(Hub().TabTimerArmed(keyboard, 1005));  // no power panel
    EXPECT_TRUE(Hub().TabTimerArmed(mouse, 1005));
    EXPECT_FALSE(Hub().TabTimerArmed(mouse, 1007));  // wired
    EXPECT_TRUE(Hub().SyncAvailable());

    // Headless nobody watches the window: no preview, no preview timer.
    Hub().ShowDeviceTab(keyboard, true, true);
    ASSERT_TRUE(Main().IsWindowVisible());
    EXPECT_FALSE(keyboard_page->PreviewShown());
    EXPECT_FALSE(Hub().TabTimerArmed(keyboard, 1000));

    // Drawn, exactly the selected page shows its preview.
    CPaintManagerUI::SetRenderer(&viewer_);
    Hub().UpdatePreviews();
    EXPECT_TRUE(keyboard_page->PreviewShown());
    EXPECT_FALSE(mouse_page->PreviewShown());
    EXPECT_TRUE(Hub().TabTimerArmed(keyboard, 1000));
    Advance(40ms);
    EXPECT_TRUE(Hub().TabTimerArmed(keyboard, 1000));
    EXPECT_FALSE(Hub().TabTimerArmed(mouse, 1000));

    // The mouse's first frame reaches it from the light thread; the keyboard streams
    // only in its host-driven modes.
    const FirmwareModel& firmware = Rig().Device("mouse")->Model();
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (firmware.FramesStreamed() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_GT(firmware.FramesStreamed(), 0u);

    // Hidden to the tray: no preview, and the timer ends with its next tick.
    Main().ShowWindow(false);
    EXPECT_FALSE(keyboard_page->PreviewShown());
    Advance(40ms);
    EXPECT_FALSE(Hub().TabTimerArmed(keyboard, 1000));
    Main().ShowWindow(true);
    EXPECT_TRUE(Hub().TabTimerArmed(keyboard, 1000));

    ASSERT_TRUE(Rig().Unplug("keyboard"));
    Scan();
    Advance(40ms);
    EXPECT_FALSE(Hub().TabTimerArmed(keyboard, 1000));
    EXPECT_FALSE(keyboard_page->PreviewShown());
    EXPECT_FALSE(Hub().SyncAvailable());
}

// Headless the lights are not refreshed for nobody; a script that asks gets what the
// page renders at that moment.
TEST_F(MainWindowTest, WithNobodyWatchingAScriptGetsTheLightsThePageRendersNow) {
    StartWith({"keyboard"});
    Scan();
    Advance(500ms);
    COrvaneUSBDevice* keyboard = Page("keyboard");
    ASSERT_TRUE(keyboard->WorkerRunning(COrvaneUSBDevice::Worker::Lighting));
    Hub().ShowDeviceTab(keyboard->TabIndex(), true, true);
    ASSERT_FALSE(keyboard->PreviewShown());
    auto light = [&] { return Ctl({"get", "keyboard:light_40", "colour"}).text; };
    LightInfo still;
    still.selectItem = 6;  // static: the keyboard animates it itself, the host only previews it
    still.light = 4;
    still.red = 255;
    keyboard->SetLightSettings(still);
    EXPECT_EQ(light(), "#000000FF\n");  // as the button keeps it: red | blue << 8 | green << 16
    still.red = 0;
    still.blue = 255;
    keyboard->SetLightSettings(still);
    EXPECT_EQ(light(), "#0000FF00\n");
    EXPECT_FALSE(Hub().TabTimerArmed(keyboard->TabIndex(), 1000));
}

TEST_F(MainWindowTest, PreviousAndNextDeviceStopAtTheEnds) {
    StartWith({"keyboard", "mouse", "mousepad"});
    Scan();
    // Tab order: mouse, keyboard (built at start), mouse pad.
    ASSERT_EQ(Hub().VisibleTabCount(), 3);
    auto click = [&](const char* name) {
        EXPECT_EQ(Ctl({"notify", "click", std::string("main:") + name}).status, 0) << name;
        app_->Loop().RunUntilIdle();
    };
    Hub().ShowDeviceTab(Page("keyboard")->TabIndex(), true, true);
    EXPECT_EQ(Main().SelectedPage(), Page("keyboard"));
    const struct {
        const char* button;
        const char* selected;
    } steps[] = {{"device_select_prev", "mouse"},    {"device_select_prev", "mouse"},
                 {"device_select_next", "keyboard"}, {"device_select_next", "MousePad"},
                 {"device_select_next", "MousePad"}, {"device_select_prev", "keyboard"}};
    for (const auto& step : steps) {
        click(step.button);
        EXPECT_EQ(Main().SelectedPage(), Page(step.selected)) << step.button << " -> " << step.selected;
        EXPECT_EQ(Main().SelectedTabIndex(), Page(step.selected)->TabIndex());
    }
    // Hidden tabs are passed over; hiding the selected tab selects the first visible one.
    ASSERT_TRUE(Rig().Unplug("keyboard"));
    Scan();
    EXPECT_EQ(Main().SelectedPage(), Page("mouse"));
    click("device_select_next");
    EXPECT_EQ(Main().SelectedPage(), Page("MousePad"));
    click("device_select_prev");
    EXPECT_EQ(Main().SelectedPage(), Page("mouse"));
}

TEST_F(MainWindowTest, WorkToolGetsTheDeviceTable) {
    StartWith({}, {}, false);
    std::optional<BusMessage> table;
    std::atomic<bool> done{false};
    std::thread tool([&] {
        BusClient client;
        if (client.Connect(WorkToolRecord::kClientName, kWait) &&
            client.Send(RegisteredMessages::kGuidNames[3], 0, 0))
            table = client.Receive(kWait);
        done = true;
        app_->Loop().Post([] {});
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    tool.join();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->name, "WM_COPYDATA");
    EXPECT_EQ(table->wParam, 5u);
    ASSERT_EQ(table->data.size(), 1024u);
    auto u32 = [&](size_t index) {
        const uint8_t* b = table->data.data() + 4 * index;
        return static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    };
    const std::vector<uint32_t> head = {2, 3, 0, 2, 4, 0x320F, 0x221C, 2, 0x320F, 0x5055, 1,
                                        0x320F, 0x1004, 3, 0x0C76, 0x1630, 7};
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(u32(i), head[i]) << "field " << i;
    EXPECT_TRUE(std::all_of(table->data.begin() + 68, table->data.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(MainWindowTest, SavedLanguageFallsBackTo520ThenToTheFirstEntry) {
    StartWith({});
    // No language stored: the one with identifier 520 (English), which is then stored.
    EXPECT_EQ(Main().LanguageIndex(), 1);
    EXPECT_EQ(Main().Settings().GetInteger(CMainWnd::kSettingsKey, "LANGUAGE"), 520);
    EXPECT_EQ(Ctl({"get", "No_device_Link", "text"}).text,
              "No device connected. Plug in your keyboard, mouse, mouse pad or headset.\n");

    const std::string two = R"({"Language":[{"Language_ID":2052,"Language_name":"cn","Language_file":"lan_cn.xml"},
                                           {"Language_ID":520,"Language_name":"en","Language_file":"lan_en.xml"}]})";
    const std::string no520 = R"({"Language":[{"Language_ID":7,"Language_name":"a","Language_file":"a.xml"},
                                             {"Language_ID":8,"Language_name":"b","Language_file":"b.xml"}]})";
    struct Case {
        const char* name;
        std::optional<std::string> config;  // nothing: no file
        std::optional<int> stored;
        int index;
    };
    const Case cases[] = {
        {"nothing stored", two, std::nullopt, 1},
        {"no 520 listed", no520, std::nullopt, 0},
        {"stored identifier", two, 2052, 0},
        {"stored identifier not listed", two, 99, 0},
        {"stored listed last", no520, 8, 1},
        {"no list", std::nullopt, 520, 0},
        {"not a list", std::string("{\"Language\": 5"), std::nullopt, 0},
    };
    const std::filesystem::path file = program_ / "DefaultData" / "Language.config";
    for (const Case& c : cases) {
        if (c.config)
            WriteProgramFile("DefaultData/Language.config", *c.config);
        else
            std::filesystem::remove(file);
        if (c.stored)
            Main().Settings().SetInteger(CMainWnd::kSettingsKey, "LANGUAGE", *c.stored);
        else
            Main().Settings().RemoveValue(CMainWnd::kSettingsKey, "LANGUAGE");
        EXPECT_EQ(Main().GetSavedLanguage(), c.index) << c.name;
    }

    // Choosing a language switches the texts and stores its identifier.
    WriteProgramFile("DefaultData/Language.config", two);
    Main().SendMessage(CMainWnd::WM_LANGUAGE_CHANGED, 0);
    EXPECT_EQ(Main().LanguageIndex(), 0);
    EXPECT_EQ(Main().Settings().GetInteger(CMainWnd::kSettingsKey, "LANGUAGE"), 2052);
    EXPECT_EQ(Ctl({"get", "No_device_Link", "text"}).text, "未连接设备。请插入键盘、鼠标、鼠标垫或耳机。\n");
}

TEST_F(MainWindowTest, FontsFollowTheLanguageIndex) {
    StartWith({});
    auto face = [&] { return Main().GetPaintManager().GetDefaultFontInfo()->face; };
    Main().SelectLanguage(15);
    EXPECT_EQ(face(), "Noto Sans Thai");
    EXPECT_EQ(Main().GetPaintManager().GetFont(50)->size, 18);
    EXPECT_TRUE(Main().GetPaintManager().GetFont(50)->bold);
    EXPECT_TRUE(Main().GetPaintManager().GetFont(1)->underline);
    Main().SelectLanguage(5);
    EXPECT_EQ(face(), "Verdana Unicode MS");
    Main().ApplyFonts("Marker");
    Main().SelectLanguage(7);
    EXPECT_EQ(face(), "Marker");
    Main().SelectLanguage(0);
    EXPECT_EQ(face(), "汉仪菱心体简");
    Main().SelectLanguage(2);
    EXPECT_EQ(face(), "Noto Sans CJK TC Regular");
    // Positions past the list name no language: the stored choice stays.
    EXPECT_EQ(Main().Settings().GetInteger(CMainWnd::kSettingsKey, "LANGUAGE"), 2052);
}

TEST_F(MainWindowTest, CloseHidesToTheTrayAndTheTrayBringsItBackUnlessSuspended) {
    StartWith({"keyboard"});
    Scan();
    CTrayIcon& tray = Main().Tray();
    EXPECT_TRUE(tray.IsCreated());
    EXPECT_EQ(tray.GetIconResource(), 107);
    EXPECT_EQ(tray.GetTooltipText(), "Halvek Trine 1.02");
    EXPECT_EQ(tray.GetMessage(), 1025u);

    auto close = [&] {
        EXPECT_EQ(Ctl({"notify", "click", "main:closebtn"}).status, 0);
        app_->Loop().RunUntilIdle();
    };
    auto leftClick = [&] {
        ASSERT_TRUE(tray.Click(WM_LBUTTONUP, UiPoint{1800, 1070}));
        app_->Loop().RunUntilIdle();
    };
    close();
    EXPECT_FALSE(Main().IsWindowVisible());
    EXPECT_TRUE(Main().IsWindow());
    EXPECT_TRUE(tray.IsCreated());
    leftClick();
    EXPECT_TRUE(Main().IsWindowVisible());
    EXPECT_EQ(Main().GetWindowRect(), (UiRect{210, 60, 1710, 1020}));
    EXPECT_FALSE(Main().IsTopmost());
    leftClick();
    EXPECT_FALSE(Main().IsWindowVisible());

    // While the system sleeps the tray does nothing and no page drives the lighting.
    COrvaneUSBDevice* keyboard = Page("keyboard");
    Main().SendMessage(WM_POWERBROADCAST, CMainWnd::PBT_APMSUSPEND);
    EXPECT_FALSE(Main().Awake());
    EXPECT_EQ(keyboard->LightingControl(), 0);
    EXPECT_EQ(Main().LightingControl(), 1);
    leftClick();
    EXPECT_FALSE(Main().IsWindowVisible());
    Main().SendMessage(WM_POWERBROADCAST, CMainWnd::PBT_APMRESUMEAUTOMATIC);
    EXPECT_TRUE(Main().Awake());
    EXPECT_EQ(keyboard->LightingControl(), 1);
    leftClick();
    EXPECT_TRUE(Main().IsWindowVisible());
}

TEST_F(MainWindowTest, TrayMenuOpensBesideTheTaskbarAndExitEndsTheProgram) {
    struct Case {
        std::optional<UiRect> taskbar;
        UiPoint point;
        int alignment;
    };
    const Case cases[] = {
        {std::nullopt, {500, 500}, 6},
        {UiRect{0, 1040, 1920, 1080}, {500, 1020}, 24},  // bottom
        {UiRect{0, 0, 1920, 40}, {500, 41}, 12},         // top
        {UiRect{0, 0, 60, 1080}, {61, 500}, 18},         // left
        {UiRect{1860, 0, 1920, 1080}, {1859, 500}, 24},  // right
    };
    for (const Case& c : cases) {
        UiPoint point{500, 500};
        int alignment = 6;
        CMainWnd::PlaceMenuAtTaskbar(point, alignment, c.taskbar);
        EXPECT_EQ(point, c.point);
        EXPECT_EQ(alignment, c.alignment);
    }

    LumoraApp& app = StartWith({"mouse"});
    Scan();
    Main().SetTaskbarRect(UiRect{0, 1040, 1920, 1080});
    ASSERT_TRUE(Main().Tray().Click(WM_RBUTTONUP, UiPoint{1700, 1060}));
    app.Loop().RunUntilIdle();
    EXPECT_EQ(Main().TrayMenu(), nullptr);
    Advance(10ms);
    CMenuWnd* menu = Main().TrayMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsWindow());
    EXPECT_EQ(menu->GetPoint(), (UiPoint{1700, 1020}));
    EXPECT_EQ(menu->GetAlignment(), 24);

    COrvaneUSBDevice* mouse = Page("mouse");
    ASSERT_TRUE(mouse->WorkerRunning(COrvaneUSBDevice::Worker::Event));
    std::string error;
    ASSERT_TRUE(menu->FindControl("exit")->PerformUserAction("click", {}, &error)) << error;
    app.Loop().RunUntilIdle();
    EXPECT_FALSE(Main().IsWindow());
    EXPECT_TRUE(app.Loop().IsQuitting());
    EXPECT_FALSE(Main().Tray().IsCreated());
    EXPECT_FALSE(mouse->WorkerRunning(COrvaneUSBDevice::Worker::Event));
}

TEST_F(MainWindowTest, AboutWindowIsModalOneAtATimeAndClosedWithTheChildWindows) {
    StartWith({});
    Scan();
    int shown = 0;
    std::string version;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        ++shown;
        auto* about = Main().AboutWindow();
        ASSERT_EQ(&modal, static_cast<CWindowWnd*>(about));
        EXPECT_EQ(modal.GetWindowClassName(), "AboutWnd");
        EXPECT_EQ(modal.GetOwner(), &Main());
        EXPECT_EQ(modal.GetExStyle(), 0x80u);
        version = about->FindControl("about_version")->GetText();
        Main().OpenAboutWindow();  // already open: nothing more
        Main().CloseChildWindows();
    });
    Main().SendMessage(WM_MENUCLICK, 0, 0, MenuCmd{"about_menu", {}, {}, false});
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(version, "1.02");
    EXPECT_EQ(Main().AboutWindow(), nullptr);
    EXPECT_TRUE(Main().IsWindow());
}

TEST_F(MainWindowTest, SettingsWindowListsTheConnectedDevicesByTheirFirmwareAndTalksToTheMainWindow) {
    testing::LocalHttpServer service;
    ASSERT_TRUE(service.Start());
    service.SetHandler([](const testing::LocalHttpServer::Request& request) {
        if (request.body.starts_with("app_key=ZELKO_1_HT_KB_2&"))
            return testing::LocalHttpServer::Reply{200, R"({"name":"KB","version":"0203","path":"https://h.invalid/kb"})"};
        return testing::LocalHttpServer::Reply{200, R"({"name":"x","version":"0"})"};
    });
    testing::ScopedEnv url("LUMORA_UPDATE_URL", service.Url("/api/"));
    StartWith({"keyboard", "mouse", "mousepad"});
    // The mouse runs newer firmware than the others: each row gets its own device's.
    Rig().Mouse()->WithMemory([](FirmwareMemory& memory) { memory.info[2] = 0x10, memory.info[3] = 0x02; });
    Scan();
    EXPECT_EQ(Page("keyboard")->FirmwareVersion(), 0);  // not read before the device is ready
    Advance(600ms);
    EXPECT_EQ(Page("keyboard")->FirmwareVersion(), 0x0102);
    EXPECT_EQ(Page("mouse")->FirmwareVersion(), 0x0210);
    std::vector<CatalogueRow> rows = Main().BuildUpdateRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[DeviceCatalogue::kMouseRow].version, 0x0210);
    EXPECT_EQ(rows[DeviceCatalogue::kKeyboardRow].version, 0x0102);
    EXPECT_EQ(rows[DeviceCatalogue::kMousePadRow].version, 0x0102);
    EXPECT_EQ(rows[DeviceCatalogue::kApplicationRow].version, 102);
    EXPECT_EQ(Main().GetInstalledVersion(), 102);
    ASSERT_TRUE(Rig().Unplug("mousepad"));
    Scan();
    EXPECT_EQ(Main().BuildUpdateRows()[DeviceCatalogue::kMousePadRow].version, 0);

    int shown = 0;
    std::vector<std::string> names;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        ++shown;
        auto* settings = Main().SettingsWindow();
        ASSERT_EQ(&modal, static_cast<CWindowWnd*>(settings));
        EXPECT_EQ(modal.GetWindowClassName(), "SetWnd");
        EXPECT_EQ(modal.GetOwner(), &Main());
        EXPECT_EQ(modal.GetExStyle(), 0x80u);
        // Beside the main window's right edge, at the main window's DPI.
        const UiRect main = Main().GetWindowRect();
        EXPECT_EQ(settings->GetDpi(), Main().Dpi());
        EXPECT_EQ(modal.GetWindowRect().Width(), 630 * Main().Dpi() / 96);
        EXPECT_EQ(modal.GetWindowRect().right, main.right - 30 * Main().Dpi() / 96);
        EXPECT_EQ(modal.GetWindowRect().top, main.top + 60 * Main().Dpi() / 96);
        Main().OpenSettingsWindow(true);  // already open: nothing more
        ASSERT_TRUE(PumpUntil([&] { return settings->Status() != CSetWnd::kChecking && !settings->CheckRunning(); }));
        for (int k = 0; k < settings->RowCount(); ++k) names.push_back(settings->Row(k)->GetRowName());
        EXPECT_EQ(settings->Row(1)->GetState(), UpdateRowState::kNeedUpdate);
        EXPECT_EQ(settings->Row(1)->GetLatestVersion(), "V0203");
        EXPECT_EQ(settings->Status(), CSetWnd::kUpdatesAvailable);

        // The language chosen here is the program's.
        EXPECT_EQ(Ctl({"notify", "itemselect", "SetWnd:Language_combox_info", "0"}).status, 0);
        EXPECT_EQ(Main().LanguageIndex(), 0);
        EXPECT_EQ(Ctl({"get", "SetWnd:Update_Status_text", "text"}).text, "有新版本可用\n");
        EXPECT_EQ(Ctl({"get", "SetWnd:check_name_select#1", "text"}).text, "KB\n");

        // The installer's messages reach the window through the main window.
        EXPECT_EQ(Ctl({"notify", "click", "SetWnd:update_fw_and_ap"}).status, 0);
        EXPECT_EQ(Ctl({"notify", "click", "SetWnd:update_OK_btn"}).status, 0);
        Main().SendMessage(RegisteredMessages::UWM_UPDATE_STATE_MSG(), 4, 50);
        ASSERT_TRUE(PumpUntil([&] { return settings->Row(1)->GetProgress() == 50; }));
        Main().CloseChildWindows();
    });
    ASSERT_TRUE(Main().FindControl("setbtn")->PerformUserAction("click", {}, nullptr));
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"MS", "KB", "AP"}));
    EXPECT_EQ(Main().SettingsWindow(), nullptr);
    EXPECT_TRUE(Main().IsWindow());

    // From the tray menu and by message: centred on the main window.
    for (int way = 0; way < 2; ++way) {
        UiRect placed;
        CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
            placed = modal.GetWindowRect();
            EXPECT_EQ(WindowImplBase::AnswerModal("closebtn"), true);
        });
        if (way == 0)
            Main().SendMessage(WM_MENUCLICK, 0, 0, MenuCmd{"setwnd_menu", {}, {}, false});
        else
            Main().SendMessage(CMainWnd::WM_OPEN_SETTINGS);
        CWindowWnd::SetModalResponder(nullptr);
        const UiRect main = Main().GetWindowRect();
        EXPECT_NEAR(placed.left - main.left, main.right - placed.right, 1) << way;
        EXPECT_EQ(Main().SettingsWindow(), nullptr) << way;
    }
}

TEST_F(MainWindowTest, LightingControlIsToggledHereOrByAnotherProgram) {
    StartWith({"keyboard", "mousepad"});
    Scan();
    auto label = [&] { return Ctl({"get", "main:control_light_status", "text"}).text; };
    EXPECT_EQ(label(), "Lighting: controlled here\n");
    EXPECT_EQ(Ctl({"notify", "click", "main:control_light_status"}).status, 0);
    EXPECT_EQ(Main().LightingControl(), 0);
    EXPECT_EQ(label(), "Lighting: left to other programs\n");
    EXPECT_EQ(Page("keyboard")->LightingControl(), 0);
    EXPECT_EQ(Page("MousePad")->LightingControl(), 0);

    Main().SendMessage(RegisteredMessages::UWM_LIGHT_CONTROL_MSG(), 1, 1);
    EXPECT_EQ(Main().LightingControl(), 1);
    EXPECT_EQ(label(), "Lighting: controlled here\n");
    EXPECT_EQ(Page("mouse")->LightingControl(), 1);
    Main().SendMessage(RegisteredMessages::UWM_LIGHT_CONTROL_MSG(), 0, 0);  // only wParam 1 counts
    EXPECT_EQ(Main().LightingControl(), 1);
}

TEST_F(MainWindowTest, GameMessagesSwitchTheLightModeForFiveSeconds) {
    StartWith({"keyboard"});
    Scan();
    COrvaneUSBDevice* keyboard = Page("keyboard");
    ASSERT_EQ(Main().SelectedPage(), keyboard);
    Advance(500ms);  // connected: the keyboard's own settings are read first
    LightInfo light = keyboard->GetLightSettings();
    light.selectItem = 3;
    light.oldLedmode = 1;
    keyboard->SetLightSettings(light);

    keyboard->CommandTransport().SetSynced(true);
    Main().SendMessage(RegisteredMessages::GameMessage(2), 0, 0x0105);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 5);
    EXPECT_FALSE(keyboard->CommandTransport().Synced());  // the game's mode leaves synchronised lighting
    // A second message before the timer keeps the user's mode as the one to return to.
    Advance(1000ms);
    Main().SendMessage(RegisteredMessages::GameMessage(2), 0, 0x0107);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 7);
    Advance(4999ms);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 7);
    Advance(1ms);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 3);  // the user's mode, not the stale old one

    // Other wParam values only start the return to the old mode; asleep, nothing happens.
    Main().SendMessage(RegisteredMessages::GameMessage(0), 3, 4);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 3);
    Main().SendMessage(WM_POWERBROADCAST, CMainWnd::PBT_APMSUSPEND);
    Main().SendMessage(RegisteredMessages::GameMessage(1), 0, 6);
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 3);
}

TEST(NotifyRouterTest, ControlNamesSplitAtTheirLastUnderscore) {
    struct Case {
        const char* name;
        bool split;
        const char* prefix;
        int number;
    };
    const Case cases[] = {
        {"DPI_slider_3", true, "DPI_slider_", 3}, {"zelko_DPI_edit_12", true, "zelko_DPI_edit_", 12},
        {"key_x", true, "key_", 0},              {"key_", true, "key_", 0},
        {"closebtn", false, "", 0},              {"light_99999999999", true, "light_", 0},
        {"a_-4", true, "a_", 0},
    };
    for (const Case& c : cases) {
        const auto split = NotifyRouter::SplitControlName(c.name);
        ASSERT_EQ(split.has_value(), c.split) << c.name;
        if (!split) continue;
        EXPECT_EQ(split->prefix, c.prefix) << c.name;
        EXPECT_EQ(split->number, c.number) << c.name;
    }
}

TEST(NotifyRouterTest, FirstMatchingRowOfAStageActsAndSwallowedTypesStop) {
    NotifyRouter router;
    std::vector<std::string> ran;
    auto row = [&](NotifyRouter::Match match, std::string name, bool last) {
        return NotifyRouter::Row{match, name, nullptr,
                                 [&ran, name](TNotifyUI&, int n) { ran.push_back(name + ":" + std::to_string(n)); },
                                 last};
    };
    router.Add("click", 0, row(NotifyRouter::Match::Name, "Stop_btn", true));
    router.Add("click", 0, row(NotifyRouter::Match::Name, "go_btn", false));
    router.Add("click", 1, row(NotifyRouter::Match::Prefix, "GO_", false));
    router.Add("click", 2, row(NotifyRouter::Match::ExactName, "go_btn", false));
    router.Add("click", 2, row(NotifyRouter::Match::Name, "GO_BTN", false));
    router.Swallow("click_wpremove");
    CControlUI stop, go;
    stop.SetName("stop_btn");
    go.SetName("go_btn");
    TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = &stop;
    EXPECT_TRUE(router.Route(msg));
    msg.pSender = &go;
    EXPECT_TRUE(router.Route(msg));
    EXPECT_EQ(ran, (std::vector<std::string>{"Stop_btn:0", "go_btn:0", "GO_:0", "go_btn:0"}));
    msg.sType = "CLICK_WPREMOVE";
    EXPECT_FALSE(router.Route(msg));
}

}  // namespace
}  // namespace lumora
