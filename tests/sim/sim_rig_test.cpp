// The rig's textual commands (what `lumora-ctl sim …` runs) and their effect on the devices.

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <cerrno>
#include <linux/input.h>
#include <thread>
#include <unistd.h>

#include "audio/audio_backends.h"
#include "audio/headset_audio.h"
#include "hid/hid_device.h"
#include "sim_test_support.h"
#include "transport/device_transport.h"

// Transports live on the heap in these tests: ThreadSanitizer keeps the lock history of a
// mutex whose stack slot is reused by another object's mutex, and would join the lock
// orders of unrelated transports into a false inversion.
namespace lumora {
namespace {

using RigTest = SimRigTest;

// An empty list selects every known device, six of them, in the order Names() gives. A comma list
// keeps its own order.
TEST(SimRigList, ParsesDeviceLists) {
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(SimRig::ParseDeviceList("", &names, &error));
    EXPECT_EQ(names, SimRig::Names());
    EXPECT_EQ(names.size(), 6u);
    ASSERT_TRUE(SimRig::ParseDeviceList("mouse,headset", &names, &error));
    EXPECT_EQ(names, (std::vector<std::string>{"mouse", "headset"}));
    // Names must match exactly, so 'Mouse' fails just as 'toaster' does. An empty item between
    // commas or after the last one also counts as an unknown device.
    for (const char* bad : {"mouse,,headset", "toaster", "mouse,", "Mouse"}) {
        EXPECT_FALSE(SimRig::ParseDeviceList(bad, &names, &error)) << bad;
        EXPECT_NE(error.find("unknown device"), std::string::npos) << bad;
    }
}

// A rig built from a subset of the devices. Commands aimed at a device that was left out fail with
// kFailed rather than kUsage, because the name itself is valid.
TEST(SimRigPartial, OnlyTheChosenDevicesExist) {
    SimRig rig(false);
    std::string error;
    // The wrong name comes second, yet mouse is not made either: creation is all or nothing.
    EXPECT_FALSE(rig.Create({"mouse", "toaster"}, &error));
    EXPECT_TRUE(rig.Created().empty());  // nothing made when a name is wrong
    ASSERT_TRUE(rig.Create({"mouse", "mouse-receiver"}, &error));
    // Created lists the devices that were made, in the order they were given.
    EXPECT_EQ(rig.Created(), (std::vector<std::string>{"mouse", "mouse-receiver"}));
    HidDevice list;
    ASSERT_TRUE(list.EnumeratePaths());
    // Eight paths: each 0x320F device enumerates four collections, and two devices were made.
    EXPECT_EQ(list.PathCount(), 8u);
    const auto result = rig.Execute({"plug", "headset"});
    EXPECT_EQ(result.status, SimRig::kFailed);
    EXPECT_NE(result.text.find("not part of this demo"), std::string::npos);
    // Plug gives the same error text when called directly, without Execute.
    EXPECT_FALSE(rig.Plug("keyboard", &error));
    EXPECT_EQ(error, "keyboard is not part of this demo");
}

// Every row runs through Execute on the same rig, in order, so state set by one row is seen by
// later rows. The last two status rows show this: charge=0 keeps the level of 90 set just before.
TEST_F(RigTest, CommandsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* text;  // a piece of the answer
    };
    // kUsage means a malformed command line, kFailed a well-formed one the device refused, and kOk
    // success. A leading 'sim' is optional. USAGE may be hex or decimal (0x401 and 1025 are the
    // same usage) and must lie between 1 and 0xFFFF. It is echoed as four hex digits.
    const Case cases[] = {
        {{}, SimRig::kUsage, "missing command"},
        {{"sim"}, SimRig::kUsage, "missing command"},
        {{"sim", "frobnicate", "mouse"}, SimRig::kUsage, "unknown command 'frobnicate'"},
        {{"help"}, SimRig::kOk, "sim fault DEVICE KIND"},
        {{"plug"}, SimRig::kUsage, "plug: missing DEVICE"},
        {{"unplug", "toaster"}, SimRig::kUsage, "unknown device 'toaster'"},
        {{"plug", "mouse", "now"}, SimRig::kUsage, "too many arguments"},
        {{"sim", "plug", "mouse"}, SimRig::kOk, "mouse plugged in"},
        {{"event", "mouse"}, SimRig::kUsage, "missing USAGE or ACTION"},
        {{"event", "mouse", "0x401"}, SimRig::kOk, "mouse: event 0x0401 sent"},
        {{"event", "mouse", "1025"}, SimRig::kOk, "event 0x0401 sent"},
        {{"event", "mouse", "0"}, SimRig::kUsage, "usage 0"},
        {{"event", "mouse", "0x10000"}, SimRig::kUsage, "unknown event '0x10000'"},
        {{"event", "mouse", "light"}, SimRig::kUsage, "profile, dpi, click"},
        {{"event", "mouse", "dpi", "twice"}, SimRig::kUsage, "too many arguments"},
        {{"event", "mouse-receiver", "dpi"}, SimRig::kOk, "event 0x1120 sent"},
        {{"event", "headset", "0x401"}, SimRig::kFailed, "headset has no event collection"},
        {{"event", "headset", "profile"}, SimRig::kUsage, "actions: none"},
        {{"event", "mousepad", "phone", "4"}, SimRig::kUsage, "phone type"},
        {{"event", "mousepad", "phone", "3"}, SimRig::kOk, "event 0x0404 sent"},
        {{"fault", "keyboard"}, SimRig::kUsage, "missing KIND"},
        {{"fault", "keyboard", "melt"}, SimRig::kUsage, "unknown kind 'melt'"},
        {{"fault", "keyboard", "late-reply", "delay=99999"}, SimRig::kUsage, "bad option 'delay=99999'"},
        {{"fault", "keyboard", "wrong-reply", "count=0"}, SimRig::kUsage, "bad option"},
        {{"fault", "keyboard", "no-reply", "at=0"}, SimRig::kUsage, "bad option"},
        {{"fault", "keyboard", "no-reply", "sometime"}, SimRig::kUsage, "bad option"},
        {{"fault", "keyboard", "clear"}, SimRig::kOk, "faults cleared"},
        {{"link", "mousepad", "down"}, SimRig::kFailed, "no wireless link"},
        {{"link", "mouse-receiver", "sideways"}, SimRig::kUsage, "up|down"},
        {{"link", "mouse", "up"}, SimRig::kOk, "mouse: link up"},
        {{"dump", "keyboard", "twice"}, SimRig::kUsage, "too many arguments"},
        {{"set", "mouse", "info", "5"}, SimRig::kUsage, "expected 'set DEVICE REGION OFFSET HEX...'"},
        {{"set", "mouse", "flash", "0", "00"}, SimRig::kUsage, "unknown region 'flash'"},
        {{"set", "mouse", "info", "x", "00"}, SimRig::kUsage, "bad offset"},
        {{"set", "mouse", "info", "0", "0g"}, SimRig::kUsage, "not hex bytes"},
        {{"set", "mouse", "info", "0", "abc"}, SimRig::kUsage, "not hex bytes"},
        {{"set", "mouse", "info", "33", "0102"}, SimRig::kFailed, "info holds 34 bytes"},
        {{"set", "mouse", "status", "0", "3201"}, SimRig::kOk, "mouse: 2 bytes at status offset 0"},
        {{"set", "keyboard-receiver", "info", "0x5", "aa", "bb"}, SimRig::kOk, "2 bytes at info offset 5"},
        {{"list"}, SimRig::kOk, "keyboard-receiver: plugged, link up"},
        {{"audio", "keyboard", "monitor", "off"}, SimRig::kFailed, "keyboard has no audio chip"},
        {{"audio", "headset"}, SimRig::kUsage, "missing SETTING"},
        {{"audio", "headset", "monitor", "maybe"}, SimRig::kUsage, "unknown or incomplete setting 'monitor'"},
        {{"audio", "headset", "init", "on"}, SimRig::kUsage, "unknown or incomplete"},
        {{"audio", "headset", "property", "Bogus", "off"}, SimRig::kUsage, "unknown property 'Bogus'"},
        {{"audio", "headset", "set", "MuteControl", "x"}, SimRig::kUsage, "cannot set 'MuteControl' to 'x'"},
        {{"audio", "headset", "set", "VolumeScalarControl", "1.5"}, SimRig::kUsage, "cannot set"},
        {{"audio", "headset", "set", "GetMaxVol", "3"}, SimRig::kUsage, "cannot set"},
        {{"audio", "headset", "endpoints", "2", "1:1"}, SimRig::kUsage, "FLOW is 0"},
        {{"audio", "headset", "endpoints", "0", "12"}, SimRig::kUsage, "TYPE:STATE"},
        {{"audio", "headset", "set", "MuteControl", "1"}, SimRig::kOk, "headset: audio set done"},
        {{"audio", "headset", "reset"}, SimRig::kOk, "headset: audio reset done"},
        {{"input", "keyboard"}, SimRig::kUsage, "input DEVICE key CODE"},
        {{"input", "keyboard", "key", "30"}, SimRig::kUsage, "input DEVICE key CODE"},
        {{"input", "keyboard", "key", "0", "press"}, SimRig::kUsage, "1 to 0x2ff"},
        {{"input", "keyboard", "key", "0x300", "press"}, SimRig::kUsage, "1 to 0x2ff"},
        {{"input", "keyboard", "key", "a", "press"}, SimRig::kUsage, "1 to 0x2ff"},
        {{"input", "keyboard", "key", "30", "tap"}, SimRig::kUsage, "press, release or repeat"},
        {{"input", "keyboard", "key", "30", "press"}, SimRig::kOk, "keyboard: key 30 press, not read"},
        {{"input", "mouse", "button", "back", "repeat"}, SimRig::kUsage, "press or release"},
        {{"input", "mouse", "button", "wheel", "press"}, SimRig::kUsage, "unknown button 'wheel'"},
        {{"input", "keyboard", "button", "left", "press"}, SimRig::kFailed, "keyboard has no mouse buttons"},
        {{"input", "mousepad", "key", "30", "press"}, SimRig::kFailed, "mousepad has no keys or buttons"},
        {{"input", "mouse-receiver", "button", "forward", "release"}, SimRig::kOk, "button forward release"},
        {{"status", "mouse"}, SimRig::kUsage, "expected 'status DEVICE"},
        {{"status", "mouse", "level=101"}, SimRig::kUsage, "bad option 'level=101'"},
        {{"status", "mouse", "charge=3"}, SimRig::kUsage, "bad option 'charge=3'"},
        {{"status", "mouse", "level=5", "level=6"}, SimRig::kUsage, "bad option 'level=6'"},
        {{"status", "mouse", "full"}, SimRig::kUsage, "bad option 'full'"},
        {{"status", "mouse", "level=90"}, SimRig::kOk, "mouse: battery 90 %"},
        {{"status", "mouse", "charge=0"}, SimRig::kOk, "mouse: battery 90 %, charge state 0"},  // the level stays
    };
    // The joined arguments label any failure, so the row that failed can be told apart.
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const auto result = rig_.Execute(c.args);
        EXPECT_EQ(result.status, c.status);
        // Only a piece of each answer is checked, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(result.text.find(c.text), std::string::npos) << result.text;
    }
}

// Commands change what the program's own HID and transport code observes: presence, injected
// faults, link state, battery and the effects of button actions.
TEST_F(RigTest, CommandsDriveTheDevices) {
    const std::string path = Path("keyboard");
    ASSERT_EQ(rig_.Execute({"unplug", "keyboard"}).status, SimRig::kOk);
    // Unplugging removes the path from what HidDevice can see, and an event sent to an unplugged
    // device fails.
    EXPECT_FALSE(HidDevice::IsPathPresent(path));
    EXPECT_EQ(rig_.Execute({"event", "keyboard", "0x401"}).status, SimRig::kFailed);  // unplugged
    ASSERT_EQ(rig_.Execute({"plug", "keyboard"}).status, SimRig::kOk);
    EXPECT_TRUE(HidDevice::IsPathPresent(path));

    auto t_owner = std::make_unique<DeviceTransport>();

    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(path, false));
    // at=2 makes the fault hit the second command. The first BeginConfig still succeeds and the
    // next one gets kStatusFE.
    ASSERT_EQ(rig_.Execute({"fault", "keyboard", "status-fe", "at=2"}).status, SimRig::kOk);
    EXPECT_EQ(t.BeginConfig(), 1);
    EXPECT_EQ(t.BeginConfig(), DeviceTransport::kStatusFE);

    auto air_owner = std::make_unique<DeviceTransport>();

    DeviceTransport& air = *air_owner;
    ASSERT_TRUE(air.Open(Path("keyboard-receiver"), true));
    // The link is taken down by naming the receiver and brought up by naming the keyboard, so both
    // names control the same link.
    ASSERT_EQ(rig_.Execute({"link", "keyboard-receiver", "down"}).status, SimRig::kOk);
    EXPECT_EQ(air.BeginConfig(), DeviceTransport::kWirelessUnreachable);
    ASSERT_EQ(rig_.Execute({"link", "keyboard", "up"}).status, SimRig::kOk);
    EXPECT_EQ(air.BeginConfig(), 1);
    // The battery lives in the device, whichever way it is reached.
    ASSERT_EQ(rig_.Execute({"status", "keyboard-receiver", "level=15", "charge=2"}).status, SimRig::kOk);
    uint8_t status[6] = {};
    // The values 15 and 2, set through the receiver's name, are read back over the wired transport
    // t.
    ASSERT_EQ(t.ReadStatus(status, sizeof status, 0), 1);
    EXPECT_EQ(status[0], 15);
    EXPECT_EQ(status[1], 2);

    // The profile action steps the active profile from 0 to 1 and sends usage 0x1001.
    const auto pressed = rig_.Execute({"event", "keyboard", "profile"});
    EXPECT_EQ(pressed.status, SimRig::kOk);
    EXPECT_NE(pressed.text.find("event 0x1001 sent"), std::string::npos) << pressed.text;
    EXPECT_EQ(rig_.Keyboard()->ActiveProfile(), 1);
    // Button presses reach the device's memory whatever way they come in.
    rig_.Keyboard()->WithMemory([](FirmwareMemory& m) { m.settings[26] = 0x7E; });
    ASSERT_EQ(rig_.Execute({"event", "keyboard", "reset"}).status, SimRig::kOk);
    EXPECT_EQ(rig_.Keyboard()->ActiveProfile(), 0);
    rig_.Keyboard()->WithMemory([](FirmwareMemory& m) { EXPECT_EQ(m.settings[26], 2); });
}

// The headset's audio chip: found by the headset's path, shaped by commands, and every
// write it took in the dump.
TEST_F(RigTest, HeadsetAudioChipThroughCommandsAndDump) {
    // ForHeadset finds an emulated audio chip from the headset's path, and HeadsetAudio talks to
    // it. Rig commands reshape the chip behind HeadsetAudio's back.
    const std::string path = Path("headset");
    auto choice = AudioBackends::ForHeadset(path);
    ASSERT_EQ(choice.kind, AudioBackends::Kind::kEmulated);
    HeadsetAudio audio(std::move(choice.library));
    audio.Start();
    // The volume 37 shows in the dump as 0.370000, the level divided by 100. One write is listed,
    // so Start itself wrote nothing.
    ASSERT_EQ(audio.SetMicVolume(37), HeadsetAudio::Result::kDone);
    std::string dump = rig_.Execute({"dump", "headset"}).text;
    EXPECT_NE(dump.find("audio writes: 1\n  mic VolumeScalarControl = 0.370000 [-1,0,0] ok\n"), std::string::npos)
        << dump;

    ASSERT_EQ(rig_.Execute({"audio", "headset", "monitor", "off"}).status, SimRig::kOk);
    ASSERT_EQ(rig_.Execute({"audio", "headset", "endpoints", "0", "12:1,4:1"}).status, SimRig::kOk);
    ASSERT_EQ(rig_.Execute({"audio", "headset", "set", "MuteControl", "1"}).status, SimRig::kOk);
    // Start is called again so that HeadsetAudio reads the state the commands just changed:
    // monitor off, and MuteControl 1 showing as the mic being off.
    audio.Start();
    EXPECT_FALSE(audio.Current().monitor);
    EXPECT_EQ(audio.Current().mic.on, false);
    dump = rig_.Execute({"dump", "headset"}).text;
    // The two TYPE:STATE pairs 12:1 and 4:1 appear in the dump as endpoints with ids 16 and 17, in
    // the order given.
    EXPECT_NE(dump.find("audio endpoints, flow 0: {id 16, type 12, 0, state 1} {id 17, type 4, 0, state 1}"),
              std::string::npos)
        << dump;
    // A property the chip lacks is shown as (missing).
    EXPECT_NE(dump.find("GetAAMaxVol=(missing)"), std::string::npos) << dump;

    // Pulled out: no endpoints until it is back.
    ASSERT_EQ(rig_.Execute({"unplug", "headset"}).status, SimRig::kOk);
    // With the headset unplugged, Start finds neither a microphone nor a playback endpoint. Both
    // come back once it is plugged in again.
    audio.Start();
    EXPECT_FALSE(audio.Current().microphone || audio.Current().playback);
    ASSERT_EQ(rig_.Execute({"plug", "headset"}).status, SimRig::kOk);
    audio.Start();
    EXPECT_TRUE(audio.Current().microphone && audio.Current().playback);

    // 'init fail' makes Start return only the init-failed message. 'library off' makes ForHeadset
    // choose no backend. 'reset' undoes both, as the last check shows.
    ASSERT_EQ(rig_.Execute({"audio", "headset", "init", "fail"}).status, SimRig::kOk);
    EXPECT_EQ(audio.Start(), std::vector<std::string>{std::string(HeadsetAudio::kInitFailedMessage)});
    ASSERT_EQ(rig_.Execute({"audio", "headset", "library", "off"}).status, SimRig::kOk);
    EXPECT_EQ(AudioBackends::ForHeadset(path).kind, AudioBackends::Kind::kNone);
    EXPECT_NE(rig_.Execute({"dump", "headset"}).text.find("audio library: missing, init fails"), std::string::npos);
    ASSERT_EQ(rig_.Execute({"audio", "headset", "reset"}).status, SimRig::kOk);
    EXPECT_EQ(AudioBackends::ForHeadset(path).kind, AudioBackends::Kind::kEmulated);
}

// The bus thread dumps the chip while the UI thread talks to it.
TEST_F(RigTest, HeadsetAudioChipDumpsWhileInUse) {
    // A dumper thread runs Execute dump in a loop while this thread calls Start, sets the volume
    // and sends mute commands. The rig must guard the chip state that both threads reach.
    auto choice = AudioBackends::ForHeadset(Path("headset"));
    ASSERT_NE(choice.library, nullptr);
    HeadsetAudio audio(std::move(choice.library));
    std::atomic<bool> done{false};
    std::thread dumper([&] {
        while (!done) EXPECT_EQ(rig_.Execute({"dump", "headset"}).status, SimRig::kOk);
    });
    for (int i = 0; i < 50; ++i) {
        audio.Start();
        audio.SetMicVolume(i);
        // The expected count of 50 matches the SetMicVolume calls alone. The mute commands reach
        // the chip without adding to WriteCount.
        rig_.Execute({"audio", "headset", "set", "MuteControl", i % 2 ? "1" : "0"});
    }
    done = true;
    dumper.join();
    EXPECT_EQ(rig_.Headset()->Audio()->WriteCount(), 50u);
}

// Emulated input nodes behave like evdev. A reader sees only the events sent while it is open, and
// each key event is followed by a SYN_REPORT.
TEST_F(RigTest, InputNodesStreamEventsToTheReadersOpenAtTheTime) {
    const auto nodes = rig_.InputNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].name, "Orvane K1 RGB Keyboard");
    // The mousepad has no input node, so opening one fails and sets ENOENT.
    EXPECT_EQ(rig_.OpenInput(EvdevNode{"sim-input:mousepad", ""}), -1);
    EXPECT_EQ(errno, ENOENT);

    // Typed before anyone reads: gone, as on a real node.
    EXPECT_EQ(rig_.SendInput("keyboard", KEY_B, 1), 0);
    const int fd = rig_.OpenInput(nodes[0]);
    ASSERT_GE(fd, 0);
    // SendInput returns the number of readers that got the event: 0 before the open, 1 after it.
    EXPECT_EQ(rig_.SendInput("keyboard", KEY_A, 1), 1);
    input_event records[4];
    // Only the press of KEY_A and its SYN_REPORT are queued. KEY_B, sent while nobody read, never
    // arrives.
    ASSERT_EQ(::read(fd, records, sizeof records), static_cast<ssize_t>(2 * sizeof(input_event)));
    EXPECT_EQ(records[0].type, EV_KEY);
    EXPECT_EQ(records[0].code, KEY_A);
    EXPECT_EQ(records[0].value, 1);
    EXPECT_EQ(records[1].type, EV_SYN);
    EXPECT_EQ(records[1].code, SYN_REPORT);
    // An empty queue makes read return -1 at once instead of blocking, which the test relies on to
    // end.
    EXPECT_EQ(::read(fd, records, sizeof records), -1);  // nothing more

    // A device that is not connected sends nothing.
    std::string error;
    rig_.Unplug("keyboard");
    // Unplugged devices and devices with the link down refuse input with -1, and the error text
    // names the reason.
    EXPECT_EQ(rig_.SendInput("keyboard", KEY_A, 0, &error), -1);
    EXPECT_EQ(error, "keyboard is unplugged");
    rig_.Plug("keyboard");
    rig_.SetLink("keyboard-receiver", false);
    EXPECT_EQ(rig_.SendInput("keyboard-receiver", KEY_A, 1, &error), -1);
    EXPECT_EQ(error, "keyboard-receiver: the link is down");

    // A reader that closed its end is forgotten.
    ::close(fd);
    // After the close the event reaches no reader, so the result is a count of 0 rather than an
    // error.
    EXPECT_EQ(rig_.SendInput("keyboard", KEY_A, 0), 0);
}

// The dump gathers identity, plug and link state, command counters and decoded memory into one
// text. Each expected piece is searched for on its own.
TEST_F(RigTest, DumpShowsIdentityStateAndMemory) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(Path("keyboard"), false));
    ASSERT_EQ(t.BeginConfig(), 1);
    // Two BeginConfig calls make 'commands seen: 2' while the config stays open, which the dump
    // reports as 'in config: yes'.
    ASSERT_EQ(t.BeginConfig(), 1);
    const auto result = rig_.Execute({"dump", "keyboard"});
    ASSERT_EQ(result.status, SimRig::kOk);
    const std::string& text = result.text;
    for (const char* piece : {"keyboard (sim:keyboard)", "vendor 0x320f product 0x5055 interface 1",
                              "commands: sim:keyboard#vid_320f&pid_5055&mi_01&col04", "plugged: yes",
                              "receiver link: up", "commands seen: 2", "in config: yes",
                              "writes outside BeginConfig/EndConfig: 0", "active profile: 0",
                              "key slots: 170, macro memory: 8192 bytes",
                              "settings record 0 (offset 0):\n  profile 0: mode code 0x01, brightness 4, speed byte 2 "
                              "(speed 2), direction 1, multicolour 1\n  colour ff0000",
                              "polling rate option 0, custom colour layout 0",
                              "key slot table:\n    0: 200029 20003a", "key LED table:", "status:\n  0000: 50 01",
                              "macro image:\n  0 macros, 16 bytes"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;

    // With the mouse unplugged and its link down, the receiver's dump still shows the mouse's DPI
    // stages, screen size and recoil image, with the cable shown as out.
    rig_.Unplug("mouse");
    rig_.SetLink("mouse", false);
    const std::string receiver = rig_.Dump("mouse-receiver");
    for (const char* piece : {"link: down", "commands: sim:mouse-receiver#vid_320f&pid_221d&mi_01&col04",
                              "DPI stage: 1 (800 DPI), cable: out",
                              "stage 4: on, XY 0, X 127, Y 127, colour ff00ff", "screen 1920 x 1080",
                              "recoil image:\n  4 patterns, 40 bytes\n  pattern 0 at 24: 0 steps"})
        EXPECT_NE(receiver.find(piece), std::string::npos) << piece << "\n" << receiver;
    const std::string headset = rig_.Dump("headset");
    EXPECT_NE(headset.find("path: sim:headset#vid_0c76&pid_1630&mi_03\n"), std::string::npos) << headset;
    EXPECT_NE(headset.find("ear cups 0x22:"), std::string::npos) << headset;
    // An unknown name gives a text that starts with the error; rfind at position 0 tests for that
    // prefix.
    EXPECT_EQ(rig_.Dump("toaster").rfind("unknown device 'toaster'", 0), 0u);
}

// What scripts write into a device's memory is what the program then reads; config writes
// made without BeginConfig are counted, and the dump decodes the images the program wrote.
TEST_F(RigTest, SetMemoryCountWritesOutsideConfigAndDecodeImages) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(Path("mouse-receiver"), true));
    // The hex argument 2533 fills info offsets 9 and 10, and 64 fills offset 11, which reads back
    // as decimal 100. The program reads them over the receiver.
    ASSERT_EQ(rig_.Execute({"set", "mouse-receiver", "info", "9", "2533", "64"}).status, SimRig::kOk);
    uint8_t info[34] = {};
    ASSERT_EQ(t.ReadDeviceInfo(info), 1);
    EXPECT_EQ(info[9], 0x25);
    EXPECT_EQ(info[10], 0x33);
    EXPECT_EQ(info[11], 100);
    // The status set under the mouse's name is read through the receiver transport: hex 1e is 30.
    ASSERT_EQ(rig_.Execute({"set", "mouse", "status", "0", "1e00"}).status, SimRig::kOk);
    uint8_t status[6] = {};
    ASSERT_EQ(t.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 30);
    EXPECT_EQ(status[1], 0);

    // Two settings writes without BeginConfig, one within it.
    const uint8_t record[4] = {0, 3, 4, 2};
    // Settings writes before BeginConfig and after EndConfig count as outside the config, while
    // the one in between does not. That gives the 2 checked below.
    ASSERT_EQ(t.WriteSettings(record, sizeof record, 0), 1);
    ASSERT_EQ(t.BeginConfig(), 1);
    ASSERT_EQ(t.WriteSettings(record, sizeof record, 0), 1);
    // A macro image with one macro of two steps and a recoil image, inside the config.
    const uint8_t image[] = {0xAA, 0x55, 0x1E, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0,
                             2, 0, 0, 0, 0x2C, 0x01, 0x8A, 0x04, 0, 0, 0x0A, 0x04};
    // The macro image is written inside the config, and the dump then decodes it.
    ASSERT_EQ(t.WriteMacroData(image, sizeof image), 1);
    ASSERT_EQ(t.EndConfig(), 1);
    ASSERT_EQ(t.WriteSettings(record, sizeof record, 0), 1);
    EXPECT_EQ(rig_.Mouse()->WritesOutsideConfig(), 2u);
    const std::string dump = rig_.Dump("mouse");
    for (const char* piece : {"writes outside BeginConfig/EndConfig: 2", "mode code 0x03, brightness 4",
                              "macro image:\n  1 macros, 30 bytes\n  macro 0 at 18: 2 steps: 300ms down 10/4, 0ms up 10/4"})
        EXPECT_NE(dump.find(piece), std::string::npos) << piece << "\n" << dump;

    // Macro memory ends where the information block says: 2 × 128 bytes now.
    ASSERT_EQ(rig_.Execute({"set", "mouse", "info", "6", "02"}).status, SimRig::kOk);
    // With info offset 6 set to 2, macro memory is 2 × 128 = 256 bytes (the fresh 64 gave 8192),
    // so a 300-byte image is refused with kStatusFF.
    std::vector<uint8_t> big(300, 0);
    EXPECT_EQ(t.WriteMacroData(big.data(), big.size()), DeviceTransport::kStatusFF);
}

// Commands from a control connection while the program talks to the devices: no race, no
// deadlock between the rig, the event routes and the firmware threads.
TEST_F(RigTest, CommandsWhileTrafficFlows) {
    // A traffic thread keeps the receiver, the cable and the event collection busy while this
    // thread plugs, unplugs, changes the link and dumps. This runs the rig's locks and the
    // firmware threads together.
    std::atomic<bool> stop{false};
    std::thread traffic([&] {
        DeviceTransport air, wired;
        air.Open(Path("keyboard-receiver"), true);
        HidDevice events;
        events.Open(Path("keyboard-receiver", 3), true, true, true, false);
        uint8_t byte = 0;
        uint8_t report[64];
        while (!stop) {
            air.ReadSettings(&byte, 1, 0);
            // The wired transport is reopened whenever it is closed, and closed once the
            // keyboard's path is gone, so it follows the plug commands of the other thread. Failed
            // calls in this loop are ignored.
            if (!wired.Opened()) wired.Open(Path("keyboard"), false);
            wired.ReadSettings(&byte, 1, 0);
            if (!HidDevice::IsPathPresent(Path("keyboard"))) wired.Close();
            events.Read(report, sizeof report, nullptr, 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(rig_.Execute({"event", "keyboard", i % 2 ? "profile" : "light"}).status, SimRig::kOk);
        // i % 3 unplugs on two rounds out of three and plugs on the third. A plug often meets a
        // plugged device, and an unplug an unplugged one, and both must still answer kOk.
        EXPECT_EQ(rig_.Execute({i % 3 ? "unplug" : "plug", "keyboard"}).status, SimRig::kOk);
        // The link goes down on one round in five.
        EXPECT_EQ(rig_.Execute({"link", "keyboard", i % 5 ? "up" : "down"}).status, SimRig::kOk);
        EXPECT_EQ(rig_.Execute({"dump", "keyboard-receiver"}).status, SimRig::kOk);
    }
    stop = true;
    traffic.join();
    // Plug and link are restored after the threads stop. One BeginConfig through the receiver then
    // shows the rig still answers.
    ASSERT_TRUE(rig_.Plug("keyboard"));
    ASSERT_TRUE(rig_.SetLink("keyboard", true));
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(Path("keyboard-receiver"), true));
    EXPECT_EQ(t.BeginConfig(), 1);
}

}  // namespace
}  // namespace lumora
