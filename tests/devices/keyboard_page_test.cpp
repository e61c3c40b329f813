// The keyboard page against the emulated keyboard, wired and through its receiver: the
// layout, the settings record both ways, the key map with macros, the custom colours and
// live frames, the power status and the device's events. Real skin, real files in a
// temporary data folder, the real hid code.

#include <gtest/gtest.h>

#include <fstream>

#include "device_page_test_support.h"
#include "devices/key_map_codec.h"
#include "devices/keyboard_settings_record.h"
#include "devices/orvane_keyboard_device.h"
#include "profiles/json_file.h"
#include "ui/device_key_button_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace lumora::test {
namespace {

using namespace std::chrono_literals;

// The page with its event thread's reaction callable from the test.
class TestKeyboard : public COrvaneKeyboardDevice {
public:
    using COrvaneKeyboardDevice::OnDeviceEvent;
};

class KeyboardPageTest : public DevicePageTest {
protected:
    void SetUp() override {
        DevicePageTest::SetUp();
        Rig();
        callback_.overrides["OrvaneKeyboardDevice"] = [] { return std::make_unique<TestKeyboard>(); };
        page_ = AddPage<TestKeyboard>(kKeyboardRow);
        ASSERT_TRUE(page_);
    }

    // Opens the page on the cable (or the receiver) and connects it as the device-ready timer does.
    void Connect(bool wireless = false) {
        const std::string path = wireless ? SimPath("keyboard-receiver", "5001") : SimPath("keyboard", "5055");
        ASSERT_TRUE(page_->CommandTransport().Open(path, wireless));
        page_->ConnectDevice();
        page_->StopWorker(COrvaneUSBDevice::Worker::Lighting);
    }
    SimDevice& Wire(bool wireless = false) { return *Rig().Device(wireless ? "keyboard-receiver" : "keyboard"); }
    FirmwareMemory Memory() {
        return Rig().Keyboard()->WithMemory([](FirmwareMemory& m) { return m; });
    }
    // Commands with this code the device saw since its recording was cleared.
    static int Count(const SimDevice& device, uint8_t code) {
        int n = 0;
        for (const auto& r : device.Recording())
            if (r.direction == 'W' && r.bytes.size() > 3 && r.bytes[3] == code) ++n;
        return n;
    }
    void Set(const std::string& region, int offset, const std::string& hex) {
        ASSERT_EQ(Rig().Execute({"set", "keyboard", region, std::to_string(offset), hex}).status, SimRig::kOk);
    }
    void Fault(const char* kind, int at) {
        ASSERT_EQ(Rig().Execute({"fault", "keyboard", kind, "at=" + std::to_string(at)}).status, SimRig::kOk);
    }
    std::filesystem::path Folder() { return page_->UserDataFolder(); }
    Json::Value ProfileFile() { return CJsonFile::ReadJson(page_->CurrentProfilePath()); }
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(Folder() / name) << text; }
    // A macro list of `count` macros "m0" … with files of `steps` steps each.
    void WriteMacros(int count, int steps) {
        std::string list = R"({"MacroInfo": [)";
        for (int i = 0; i < count; ++i) {
            list += std::string(i ? "," : "") + R"({"MacroName": "m)" + std::to_string(i) + R"(", "Guid": "g)" +
                    std::to_string(i) + "\"}";
            std::string events;
            for (int s = 0; s < steps; ++s)
                events += std::string(s ? "," : "") + R"({"Action":"down","Button":)" + std::to_string(i) +
                          R"(,"Delay":")" + std::to_string(s) + R"(","Type":10})";
            WriteFile("g" + std::to_string(i) + ".mac", "{\"Events\": [" + events + "]}");
        }
        WriteFile("macro.config", list + "]}");
    }
    void Assign(size_t key, KeyFunction function) {
        auto keys = page_->Profile().GetKeyList();
        keys[key].assignment = function;
        page_->Profile().SetKeyAssignments(keys);
        page_->SaveProfile();
        page_->LoadProfile();
    }
    static std::array<uint8_t, 3> SlotCode(const FirmwareMemory& m, uint8_t slot) {
        return {m.key_slots[slot * 3u], m.key_slots[slot * 3u + 1], m.key_slots[slot * 3u + 2]};
    }

    TestKeyboard* page_ = nullptr;
};

uint8_t SlotOf(size_t key) {
    uint8_t slot = 0;
    EXPECT_TRUE(KeyboardModel::KeyPosition(key, &slot, nullptr)) << key;
    return slot;
}

TEST_F(KeyboardPageTest, ConnectReadsTheLayoutAndTheSettingsIntoTheProfile) {
    Connect();
    ASSERT_TRUE(page_->LayoutRead());
    EXPECT_EQ(page_->Info().KeySlots(), 170);
    for (size_t j = 0; j < 126; ++j) {
        uint8_t slot = 0, led = 0;
        if (KeyboardModel::KeyPosition(j, &slot, &led)) {
            EXPECT_EQ(page_->SlotMap()[j], slot) << j;
            EXPECT_EQ(page_->LedMap()[j], led) << j;
        } else if (KeyMapCodec::DefaultKeyCodeTable()[j] != KeyMapCodec::Code{0x20, 0, 0}) {
            EXPECT_EQ(page_->SlotMap()[j], 255) << j;  // not on this ANSI board
        }
    }
    // The no-key rows share the first slot that holds 20 00 00.
    EXPECT_EQ(page_->SlotMap()[18], page_->SlotMap()[104]);

    // On-board profile 0: mode 1, brightness 4, speed 2, rainbow, red.
    const LightInfo light = page_->GetLightSettings();
    EXPECT_EQ(light.selectItem, 1);
    EXPECT_EQ(light.light, 4);
    EXPECT_EQ(light.speed, 2);
    EXPECT_EQ(light.multiColor, 1);
    EXPECT_EQ(light.red, 0xFF);
    const Json::Value saved = ProfileFile()["Device"][0];
    EXPECT_EQ(saved["LightInfo"]["SelectItem"].asInt(), 1);
    EXPECT_EQ(saved["SystemStages"]["PollingRate"].asInt(), 3);  // the profile's own value stays
    EXPECT_FALSE(Rig().Keyboard()->InConfig());
    EXPECT_EQ(Rig().Keyboard()->WritesOutsideConfig(), 0u);
}

// A layout that cannot be read leaves the previous maps and closes the configuration; until
// a layout is read the key map, colour uploads and frames send nothing.
TEST_F(KeyboardPageTest, AFailedLayoutReadKeepsTheMapsAndBlocksLayoutWrites) {
    Connect();
    const auto slots = page_->SlotMap();
    const auto leds = page_->LedMap();
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"171 key slots", [&] { Set("info", 5, "ab"); }},
        {"key slot table", [&] { Fault("status-ff", 3); }},   // BeginConfig, info, then the table
        {"key LED table", [&] { Fault("status-fe", 13); }},   // after ten pages of key slots
        {"information block", [&] { Fault("no-reply", 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("info", 5, "aa");
        Rig().Execute({"fault", "keyboard", "clear"});
        page_->ReadLayout();
        ASSERT_TRUE(page_->LayoutRead());
        c.spoil();
        Set("keys", 0, "200000");  // a changed table that must not be taken
        page_->ReadLayout();
        Set("keys", 0, "200029");
        EXPECT_FALSE(page_->LayoutRead());
        EXPECT_EQ(page_->SlotMap(), slots);
        EXPECT_EQ(page_->LedMap(), leds);
        EXPECT_FALSE(Rig().Keyboard()->InConfig());

        Rig().Execute({"fault", "keyboard", "clear"});
        Wire().ClearRecording();
        EXPECT_EQ(page_->WriteCurrentKeyAssignments(0), 0);
        LightInfo custom = page_->GetLightSettings();
        custom.selectItem = COrvaneKeyboardDevice::kCustomColourMode;
        page_->SetLightSettings(custom);
        page_->UploadCustomColours();
        custom.selectItem = COrvaneKeyboardDevice::kHostModeA;
        page_->SetLightSettings(custom);
        page_->Streamer().ForgetSent();
        page_->Streamer().Step(clock_->Now());
        EXPECT_EQ(Count(Wire(), 0x09) + Count(Wire(), 0x0B) + Count(Wire(), 0x12), 0);
    }
}

TEST_F(KeyboardPageTest, ARecordThatCouldNotBeReadIsNotSaved) {
    Connect();
    const Json::Value before = ProfileFile();
    // The keyboard now plays mode 5, but the record's read fails.
    Set("settings", 1, "05");
    Fault("status-ff", 2);
    page_->ReadDeviceSettings();
    EXPECT_EQ(page_->GetLightSettings().selectItem, 1);
    EXPECT_EQ(ProfileFile(), before);
    // Read again without the fault: taken.
    page_->ReadDeviceSettings();
    EXPECT_EQ(page_->GetLightSettings().selectItem, 5);
    EXPECT_EQ(page_->PreviousRecord().bytes[1], 1);
    EXPECT_EQ(page_->LastRecord().bytes[1], 5);
}

TEST_F(KeyboardPageTest, SettingsRecordGoesOutByteForByteAndReportsTheFirstFailure) {
    Connect();
    LightInfo light = page_->GetLightSettings();
    light.selectItem = 29;  // host-driven
    light.speed = 3;
    light.light = 2;
    light.red = 0x12;
    page_->SetLightSettings(light);
    page_->OnPollingRateOption(2);  // stores, saves and writes
    auto& words = page_->System();
    EXPECT_EQ(words[1] >> 16, 2u);
    const FirmwareMemory m = Memory();
    const auto expected = KeyboardSettingsRecord::Build(0, light, words, {});
    EXPECT_EQ(std::vector<uint8_t>(m.settings.begin(), m.settings.begin() + 26),
              std::vector<uint8_t>(expected.bytes.begin(), expected.bytes.end()));
    EXPECT_EQ(m.settings[1], 0xFE);
    EXPECT_EQ(m.settings[3], 1);
    EXPECT_EQ(ProfileFile()["Device"][0]["SystemStages"]["PollingRate"].asInt(), 2);

    // Reading 0xFE back keeps the page's mode position.
    page_->ReadDeviceSettings();
    EXPECT_EQ(page_->GetLightSettings().selectItem, 29);

    // A 0xFE status on the record's write is the result; the configuration is still closed.
    Fault("status-fe", 2);
    EXPECT_EQ(page_->WriteDeviceSettings(0, 0, 1, 0, 0), DeviceTransport::kStatusFE);
    EXPECT_FALSE(Rig().Keyboard()->InConfig());
    EXPECT_EQ(page_->WriteDeviceSettings(0, 0, 1, 0, 0), 1);
}

TEST_F(KeyboardPageTest, MacrosGoOutRenumberedInOrderOfFirstUse) {
    WriteMacros(10, 3);
    Connect();
    Assign(1, {0x70, 7, 2});  // F1 plays macro 7
    Assign(5, {0x71, 2, 4});  // F5 macro 2, repeated
    Assign(9, {0x70, 7, 0});
    const auto used = page_->CollectUsedMacros();
    EXPECT_EQ(used, (std::vector<int>{7, 2}));
    EXPECT_EQ(page_->WriteMacros(used), 0);
    EXPECT_EQ(page_->WriteCurrentKeyAssignments(0), 1);
    const FirmwareMemory m = Memory();
    // Image: header, two offsets, macro 7's record (button 7) first.
    EXPECT_EQ(std::vector<uint8_t>(m.macro.begin(), m.macro.begin() + 8), (std::vector<uint8_t>{0xAA, 0x55, 52, 0, 2, 0, 0, 0}));
    EXPECT_EQ(m.macro[16] | m.macro[17] << 8, 20);
    EXPECT_EQ(m.macro[20], 3);
    EXPECT_EQ(m.macro[24 + 3], 7);
    EXPECT_EQ(SlotCode(m, SlotOf(1)), (std::array<uint8_t, 3>{0x70, 0, 2}));
    EXPECT_EQ(SlotCode(m, SlotOf(5)), (std::array<uint8_t, 3>{0x71, 1, 4}));
    EXPECT_EQ(SlotCode(m, SlotOf(9)), (std::array<uint8_t, 3>{0x70, 0, 0}));
    EXPECT_FALSE(Rig().Keyboard()->InConfig());
    EXPECT_EQ(Rig().Keyboard()->WritesOutsideConfig(), 0u);
}

// When the macros cannot go to the keyboard, the key map must not point into whatever its
// macro memory holds: macro keys go out with their default codes in that run.
TEST_F(KeyboardPageTest, RefusedMacrosSendMacroKeysWithTheirDefaultCodes) {
    WriteMacros(3, 20);
    struct Case {
        const char* what;
        const char* macro_units;  // byte 6 of the information block
        const char* fault;
        int result;
    };
    const Case cases[] = {
        {"too large for the memory", "01", nullptr, (16 + 6 * 2 + 4 * 40 - 128) / 4 + 1},
        {"write failed", "40", "status-fe", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("info", 6, c.macro_units);
        Connect();
        Assign(1, {0x70, 0, 0});
        Assign(5, {0x70, 2, 0});
        if (c.fault) Fault(c.fault, 2);
        EXPECT_EQ(page_->WriteMacros(page_->CollectUsedMacros()), c.result);
        EXPECT_FALSE(page_->MacrosOnDevice());
        ASSERT_EQ(page_->WriteCurrentKeyAssignments(0), 1);
        const FirmwareMemory m = Memory();
        EXPECT_EQ(SlotCode(m, SlotOf(1)), (std::array<uint8_t, 3>{0x20, 0, 0x3A}));
        EXPECT_EQ(SlotCode(m, SlotOf(5)), (std::array<uint8_t, 3>{0x20, 0, 0x3E}));
        page_->CommandTransport().Close();
    }
    // Written again once they fit: the keys point at them.
    Set("info", 6, "40");
    Connect();
    EXPECT_EQ(page_->WriteMacros(page_->CollectUsedMacros()), 0);
    ASSERT_EQ(page_->WriteCurrentKeyAssignments(0), 1);
    EXPECT_EQ(SlotCode(Memory(), SlotOf(5)), (std::array<uint8_t, 3>{0x70, 1, 0}));
}

TEST_F(KeyboardPageTest, AnUnreadableMacroListNeverResetsMacroKeys) {
    WriteMacros(5, 1);
    Connect();
    Assign(1, {0x70, 4, 0});
    Assign(2, {0x70, 7, 0});  // beyond the five macros
    WriteFile("macro.config", "{\"MacroInfo\": [");
    page_->ValidateMacroAssignments();
    EXPECT_EQ(page_->KeyList()[1].assignment, (KeyFunction{0x70, 4, 0}));
    EXPECT_EQ(page_->KeyList()[2].assignment, (KeyFunction{0x70, 7, 0}));
    EXPECT_EQ(ProfileFile()["Device"][0]["KeyList"][1]["Assignment"].asInt(), 0x700400);
    EXPECT_TRUE(page_->CollectUsedMacros().empty());
    ASSERT_EQ(page_->WriteCurrentKeyAssignments(0), 1);
    EXPECT_EQ(SlotCode(Memory(), SlotOf(1)), (std::array<uint8_t, 3>{0x20, 0, 0x3A}));  // not a stale pointer

    // A readable list of five: macro 7 is gone, its key gets its default back, in the file too.
    WriteMacros(5, 1);
    page_->ValidateMacroAssignments();
    EXPECT_EQ(page_->KeyList()[1].assignment, (KeyFunction{0x70, 4, 0}));
    EXPECT_EQ(page_->KeyList()[2].assignment, (KeyFunction{0x20, 0, 0x3B}));
    EXPECT_EQ(ProfileFile()["Device"][0]["KeyList"][2]["Assignment"].asInt(), 0x20003B);
}

TEST_F(KeyboardPageTest, KeyMapIsRefusedWhenTheSlotCountChanged) {
    Connect();
    for (const char* slots : {"64", "ab"}) {
        SCOPED_TRACE(slots);
        Set("info", 5, slots);
        Wire().ClearRecording();
        EXPECT_EQ(page_->WriteCurrentKeyAssignments(0), 0);
        EXPECT_EQ(Count(Wire(), 0x09), 0);
        EXPECT_FALSE(page_->LayoutRead());
        Set("info", 5, "aa");
        page_->ReadLayout();
    }
    EXPECT_EQ(page_->WriteCurrentKeyAssignments(0), 1);
    EXPECT_EQ(page_->WriteCurrentKeyAssignments(1), DeviceTransport::kBadBank);
}

TEST_F(KeyboardPageTest, CustomColoursLandAtTheKeyboardsLedPositionsOnly) {
    // Esc's LED position is 254 on this keyboard: outside any frame.
    Set("leds", 0, "fe");
    Connect();
    ASSERT_EQ(page_->LedMap()[0], 254);
    LightInfo light = page_->GetLightSettings();
    light.selectItem = COrvaneKeyboardDevice::kCustomColourMode;
    light.customGroup = 1;
    light.red = 0x10;
    light.green = 0x20;
    light.blue = 0x30;
    page_->SetLightSettings(light);
    page_->CustomColours().assign(170, RgbaColor{0xFF, 0x80, 0x00, 128});
    const FirmwareMemory before = Memory();
    page_->UploadCustomColours();
    FirmwareMemory m = Memory();
    uint8_t led = 0;
    ASSERT_TRUE(KeyboardModel::KeyPosition(1, nullptr, &led));
    EXPECT_EQ(m.light[512 + led * 3u], 0x7F);  // 255 × 128 / 256
    EXPECT_EQ(m.light[512 + led * 3u + 1], 0x40);
    // Nothing past layout 1's 510 bytes.
    EXPECT_EQ(std::vector<uint8_t>(m.light.begin() + 1024, m.light.end()),
              std::vector<uint8_t>(before.light.begin() + 1024, before.light.end()));

    page_->PaintCustomKey(0);  // Esc: stored, but the keyboard has no place for it
    page_->PaintCustomKey(1);
    m = Memory();
    EXPECT_EQ(m.light[512 + led * 3u], 0x10);  // unscaled
    EXPECT_EQ(std::vector<uint8_t>(m.light.begin() + 1024, m.light.end()),
              std::vector<uint8_t>(before.light.begin() + 1024, before.light.end()));
    const Json::Value group = ProfileFile()["Device"][0]["CustomLightMode"]["LightColorInfo"][1];
    EXPECT_EQ(group[1]["Red"].asInt(), 0x10);
    EXPECT_EQ(group[0]["Blue"].asInt(), 0x30);
    EXPECT_EQ(group[2]["Red"].asInt(), 0xFF);

    // Through the receiver the single-key paint is not sent.
    page_->CommandTransport().Close();
    Connect(true);
    page_->SetLightSettings(light);
    Wire(true).ClearRecording();
    page_->PaintCustomKey(2);
    EXPECT_EQ(Count(Wire(true), 0x0B), 0);
}

// The light thread's pass (run here on the test thread) sends a frame in the host-driven
// modes only, by the key LED map the keyboard reported, and nothing through the receiver.
TEST_F(KeyboardPageTest, LiveFramesOnlyInTheHostModesAndOnlyWired) {
    Connect();
    page_->SetLightingControl(1);
    LightInfo light = page_->GetLightSettings();
    light.light = 4;
    light.speed = 4;
    for (int mode : {1, 20, 29, 30, 6}) {
        light.selectItem = static_cast<uint8_t>(mode);
        page_->SetLightSettings(light);
        const uint32_t frames = Rig().Keyboard()->FramesStreamed();
        page_->Streamer().ForgetSent();
        page_->Streamer().Step(clock_->Now());
        EXPECT_EQ(Rig().Keyboard()->FramesStreamed() - frames, mode >= 29 ? 1u : 0u) << mode;
        if (mode != 30) continue;
        // Light 1 sits at the LED position the keyboard gave it, scaled by its alpha.
        uint8_t led = 0;
        ASSERT_TRUE(KeyboardModel::KeyPosition(1, nullptr, &led));
        const LedColour c = page_->Engine().Frame().lights[1];
        const FirmwareMemory memory = Memory();
        EXPECT_EQ(memory.frame[led * 3u], c.red * c.brightness / 256);
        EXPECT_EQ(memory.frame[led * 3u + 1], c.green * c.brightness / 256);
        EXPECT_EQ(memory.frame[led * 3u + 2], c.blue * c.brightness / 256);
        EXPECT_GT(int{c.red} + c.green + c.blue, 0);
    }

    page_->CommandTransport().Close();
    Connect(true);
    light.selectItem = 30;
    page_->SetLightSettings(light);
    Wire(true).ClearRecording();
    page_->Streamer().ForgetSent();
    page_->Streamer().Step(clock_->Now());
    EXPECT_EQ(Count(Wire(true), 0x12), 0);
}

TEST_F(KeyboardPageTest, PowerStatusThroughTheReceiverReachesThePanel) {
    Connect(true);
    Set("status", 0, "2a01");
    page_->ReadPowerStatus();
    const auto& status = page_->PowerPanel()->GetStatus();
    EXPECT_EQ(status[0], 42);
    EXPECT_EQ(status[1], 1);
    EXPECT_EQ(status[3], 1);
    // Paused, or the receiver cannot reach the keyboard: the panel keeps what it shows.
    Set("status", 0, "1002");
    page_->SetStatusReadsPaused(true);
    page_->ReadPowerStatus();
    page_->SetStatusReadsPaused(false);
    Rig().SetLink("keyboard-receiver", false);
    page_->ReadPowerStatus();
    EXPECT_FALSE(page_->QueryLinkAlive());
    EXPECT_EQ(page_->PowerPanel()->GetStatus()[0], 42);
    Rig().SetLink("keyboard-receiver", true);
    EXPECT_TRUE(page_->QueryLinkAlive());
}

TEST_F(KeyboardPageTest, EventsDecodeByTheKindOfTheirInterface) {
    struct Case {
        uint16_t kind;
        uint16_t usage;
        bool reload;
        bool posted;
    };
    const Case cases[] = {
        {kKindKeyboard, 0x401, true, false},         {kKindKeyboard, 0x402, true, false},
        {kKindKeyboard, 0x1003, false, true},        {kKindKeyboard, 0x300, false, false},
        {kKindKeyboardReceiver, 0x401, true, false}, {kKindKeyboardReceiver, 0x402, false, true},
        {kKindKeyboardReceiver, 0x1123, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.usage));
        owner_.Clear();
        page_->OnDeviceEvent(c.kind, c.usage);
        EXPECT_EQ(owner_.Timers().size(), c.reload ? 1u : 0u);
        if (c.reload) {
            EXPECT_EQ(owner_.Timers()[0].id, COrvaneUSBDevice::kTimerReload);
        }
        std::vector<RecordingOwner::Post> posts;
        if (c.posted) posts.push_back({COrvaneUSBDevice::WM_DEVICE_EVENT, 0, c.usage});
        EXPECT_EQ(owner_.Posts(), posts);
    }

    page_->HandleDeviceEvent(0x1123);  // closed: ignored
    EXPECT_EQ(page_->ActiveProfile(), 0);
    Connect();
    owner_.Clear();
    page_->HandleDeviceEvent(0x1123);
    EXPECT_EQ(page_->ActiveProfile(), 3);
    EXPECT_EQ(page_->LastRecord().bytes[17], 2);
    EXPECT_EQ(owner_.Timers().size(), 1u);  // and the page reads the new profile's record
    page_->HandleDeviceEvent(0x1005);
    EXPECT_EQ(page_->ActiveProfile(), 5);
    EXPECT_EQ(page_->LastRecord().bytes[17], 2);
    page_->HandleDeviceEvent(0x1203);
    EXPECT_EQ(page_->ActiveProfile(), 5);
}

TEST_F(KeyboardPageTest, SystemControlsShowAndStoreTheProfilesValues) {
    Connect();
    page_->SelectFunctionPage(4);
    auto option = [&](const std::string& name) { return dynamic_cast<COptionUI*>(page_->FindSubControl(name)); };
    ASSERT_TRUE(option("polling_rate_option_3") && option("winlockflag_option"));
    EXPECT_TRUE(option("polling_rate_option_3")->IsSelected());  // PollingRate 3 of the default profile
    EXPECT_TRUE(option("repeat_delay_check_1")->IsSelected());
    EXPECT_EQ(page_->FindSubControl("repeat_delay_time_label1")->GetText(), "Repeat_Delay_Time500ms");
    EXPECT_EQ(dynamic_cast<CSliderUI*>(page_->FindSubControl("repeat_rate_slider"))->GetValue(), 31);

    option("winlockflag_option")->Selected(true, false);
    page_->OnSystemFlag("winlockflag_option");
    EXPECT_EQ(Memory().settings[21], 1);
    page_->OnRepeatDelayOption(3);
    page_->OnRepeatRate(12);
    const Json::Value stages = ProfileFile()["Device"][0]["SystemStages"];
    EXPECT_EQ(stages["WinFlag"].asInt(), 1);
    EXPECT_EQ(stages["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(stages["Repeat"].asInt(), 12);
    EXPECT_EQ(page_->FindSubControl("repeat_delay_time_label1")->GetText(), "Repeat_Delay_Time1000ms");

    // The keyboard's own flags come back with its record.
    Set("settings", 19, "01");
    page_->ReadDeviceSettings();
    page_->RefreshPage();
    EXPECT_TRUE(option("wflag_option")->IsSelected());
    EXPECT_EQ(ProfileFile()["Device"][0]["SystemStages"]["WFlag"].asInt(), 1);

    // The Fn key cannot be given another function on the key page.
    page_->SelectFunctionPage(2);
    EXPECT_FALSE(page_->KeyButton(COrvaneKeyboardDevice::kFnKeyIndex)->IsEnabled());
    page_->SelectFunctionPage(1);
    EXPECT_TRUE(page_->KeyButton(COrvaneKeyboardDevice::kFnKeyIndex)->IsEnabled());
}

}  // namespace
}  // namespace lumora::test
